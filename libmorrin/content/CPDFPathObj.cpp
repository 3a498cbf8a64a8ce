// The path object's builders.
#include "content/CPDFPathObj.h"

#include "content/CPDFPathOp.h"

namespace {

// The count must agree with the operand count in CPDFPathOp's table, because the writer goes by
// the table and not by the number of values given here.
std::unique_ptr<CPDFGraphObj> Numbers(CPDFPathOp::Code code, const float* values, int count)
{
    auto op = std::make_unique<CPDFPathOp>();
    op->SetNumbers(code, values, count);
    return op;
}

std::unique_ptr<CPDFGraphObj> Bare(CPDFPathOp::Code code)
{
    auto op = std::make_unique<CPDFPathOp>();
    op->SetBare(code);
    return op;
}

} // namespace

CPDFPathObj::CPDFPathObj() : CPDFContentObj(kPathObj, "Path Object") {}

CPDFPathObj* CPDFPathObj::Add_m(float x, float y)
{
    const float values[] = {x, y};
    Append(Numbers(CPDFPathOp::k_m, values, 2));
    return this;
}

CPDFPathObj* CPDFPathObj::Add_l(float x, float y)
{
    const float values[] = {x, y};
    Append(Numbers(CPDFPathOp::k_l, values, 2));
    return this;
}

CPDFPathObj* CPDFPathObj::Add_re(float x, float y, float width, float height)
{
    const float values[] = {x, y, width, height};
    Append(Numbers(CPDFPathOp::k_re, values, 4));
    return this;
}

// The corners are not sorted. From (10, 20) and (110, 50) comes "10 20 100 30 re"; with the
// corners exchanged, width and height become -100 and -30.
CPDFPathObj* CPDFPathObj::Add_reFromRect(float x1, float y1, float x2, float y2)
{
    return Add_re(x1, y1, x2 - x1, y2 - y1);
}

// In PDF, W only marks the current path for clipping, and the clip takes effect with the next
// painting operator. Add_n ends the path without painting it.
CPDFPathObj* CPDFPathObj::Add_W()
{
    Append(Bare(CPDFPathOp::k_W));
    return this;
}

CPDFPathObj* CPDFPathObj::Add_n()
{
    Append(Bare(CPDFPathOp::k_n));
    return this;
}

CPDFPathObj* CPDFPathObj::Add_Stroke(bool close)
{
    Append(Bare(close ? CPDFPathOp::k_s : CPDFPathOp::k_S));
    return this;
}

CPDFPathObj* CPDFPathObj::Add_f()
{
    Append(Bare(CPDFPathOp::k_f));
    return this;
}
