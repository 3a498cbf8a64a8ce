// CPDFPathObj: the content object that groups the path operators the library draws.
#pragma once

#include "content/CPDFGraphObj.h"

class CPDFPathObj : public CPDFContentObj
{
public:
    CPDFPathObj();

    // Each appends one path operator and returns the object.
    CPDFPathObj* Add_m(float x, float y);
    CPDFPathObj* Add_l(float x, float y);
    CPDFPathObj* Add_re(float x, float y, float width, float height);
    // re from two corners: x1, y1, x2 - x1, y2 - y1.
    CPDFPathObj* Add_reFromRect(float x1, float y1, float x2, float y2);
    CPDFPathObj* Add_W();
    CPDFPathObj* Add_n();
    // s when close is set, else S.
    CPDFPathObj* Add_Stroke(bool close);
    CPDFPathObj* Add_f();
};
