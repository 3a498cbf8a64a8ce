// CPDFTextObj: the content object that groups the operators of one piece of text.
#pragma once

#include "content/CPDFGraphObj.h"

class CPDFMatrix;
class TempString;

// Holds text operators and colour operators; writes neither BT nor ET by
// itself. Each builder appends one operator and returns the object.
class CPDFTextObj : public CPDFContentObj
{
public:
    CPDFTextObj();

    CPDFTextObj* Add_BT();
    CPDFTextObj* Add_ET();
    CPDFTextObj* Add_g(float gray);
    CPDFTextObj* Add_G(float gray);
    CPDFTextObj* Add_rg(float r, float g, float b);
    CPDFTextObj* Add_RG(float r, float g, float b);
    CPDFTextObj* Add_k(float c, float m, float y, float k);
    CPDFTextObj* Add_K(float c, float m, float y, float k);
    CPDFTextObj* Add_TL(float leading);
    CPDFTextObj* Add_Tf(const char* fontName, float size);
    CPDFTextObj* Add_Tr(int mode);
    CPDFTextObj* Add_Td(float tx, float ty);
    CPDFTextObj* Add_Tm(float a, float b, float c, float d, float e, float f);
    // Tm with the matrix's six values as the matrix reads them.
    CPDFTextObj* Add_TmFromMatrix(const CPDFMatrix& matrix);
    CPDFTextObj* Add_Tj(const TempString& bytes);
    CPDFTextObj* Add_Apostrophe(const TempString& bytes);

private:
    template <class Op, class Setter>
    CPDFTextObj* AddOp(Setter setter);
};
