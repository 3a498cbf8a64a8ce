// CBrcdPDFWriter: the barcode drawing target that turns each call into content
// operators of a page's content list, lengths converted to points.
#pragma once

#include "CBrcdWriter.h"
#include "content/CPDFGraphObj.h"

class CPDFFont;
class CPDFPathObj;
class CPDFTextObj;

class CBrcdPDFWriter : public CBrcdWriter
{
public:
    // graphObjs receives the operators; font measures the shown text (null
    // measures every text as 0 wide). Both borrowed.
    CBrcdPDFWriter(CPDFGraphObjs* graphObjs, CPDFFont* font) : graphObjs(graphObjs), font(font) {}
    ~CBrcdPDFWriter() override = default;

    // mm in points (x 2.8347), rounded to the nearest thousandth.
    static float MMToPoint(float mm);

    void Begin(const BrcdSize& size, bool transparent) override;
    void SetLineWidth(float width) override;
    void NewPath() override;
    void MoveTo(float x, float y) override;
    void LineTo(float x, float y) override;
    void FillRect(float x, float y, float width, float height) override;
    void EndPath() override;
    void BeginText() override;
    void SetFont(const char* name, float sizeX, float sizeY) override;
    void SetTextParam(int32_t value1, int32_t value2) override;
    void ShowText(float x, float y, const char* chars, int count) override;
    void EndText() override;
    // Closes the symbol and moves its operators to graphObjs: a symbol whose
    // drawing fails before End leaves graphObjs as it was.
    void End() override;

    CPDFGraphObjs* graphObjs = nullptr;
    CPDFFont* font = nullptr;
    CPDFPathObj* path = nullptr;
    CPDFTextObj* text = nullptr;
    float textSizeX = 0;
    float textSizeY = 0;
    int32_t textParam1 = 0;
    int32_t textParam2 = 0;
    bool clipClosed = false;

private:
    // The operators of the symbol from Begin to End.
    CPDFGraphObjs drawing_;
};
