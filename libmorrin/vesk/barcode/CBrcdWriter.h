// CBrcdWriter: the drawing target of the barcode symbols, in millimetres with
// the origin at the lower-left corner of the symbol rectangle.
#pragma once

#include <cstdint>

// Width and height of a symbol rectangle in millimetres.
struct BrcdSize
{
    float width = 0;
    float height = 0;
};

class CBrcdWriter
{
public:
    virtual ~CBrcdWriter() = 0;

    // Opens the symbol: its background (unless transparent) and its clip.
    virtual void Begin(const BrcdSize& size, bool transparent) = 0;
    virtual void SetLineWidth(float width) = 0;
    virtual void NewPath() = 0;
    virtual void MoveTo(float x, float y) = 0;
    // A line from the current point that is stroked at once.
    virtual void LineTo(float x, float y) = 0;
    virtual void FillRect(float x, float y, float width, float height) = 0;
    virtual void EndPath() = 0;
    virtual void BeginText() = 0;
    virtual void SetFont(const char* name, float sizeX, float sizeY) = 0;
    virtual void SetTextParam(int32_t value1, int32_t value2) = 0;
    // count bytes of chars centred on x, their baseline on y.
    virtual void ShowText(float x, float y, const char* chars, int count) = 0;
    virtual void EndText() = 0;
    virtual void End() = 0;
};

inline CBrcdWriter::~CBrcdWriter() = default;
