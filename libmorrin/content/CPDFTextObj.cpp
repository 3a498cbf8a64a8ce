// The text object's builders.
#include "content/CPDFTextObj.h"

#include "content/CPDFMatrix.h"
#include "content/CPDFPageDescOp.h"
#include "content/CPDFTextOp.h"

// Builds the operator sequence of a text object. Each builder passes AddOp a small setter; AddOp
// makes a fresh operator, lets the setter fill it and appends it, so the operators stand in call
// order. Text operators become CPDFTextOp and colour operators CPDFPageDescOp. Nothing here checks
// the order: the caller brackets the text with Add_BT and Add_ET and selects a font before showing
// a string. Every builder returns the object itself, so calls can be chained.
CPDFTextObj::CPDFTextObj() : CPDFContentObj(kTextObj, "Text Object") {}

// Appends a new unset Op made into an operator by setter.
template <class Op, class Setter>
CPDFTextObj* CPDFTextObj::AddOp(Setter setter)
{
    auto op = std::make_unique<Op>();
    setter(*op);
    // The move gives the operator away, so the setter has to fill it before this point.
    Append(std::move(op));
    return this;
}

CPDFTextObj* CPDFTextObj::Add_BT()
{
    return AddOp<CPDFTextOp>([](CPDFTextOp& op) { op.SetBare(CPDFTextOp::k_BT); });
}

CPDFTextObj* CPDFTextObj::Add_ET()
{
    return AddOp<CPDFTextOp>([](CPDFTextOp& op) { op.SetBare(CPDFTextOp::k_ET); });
}

CPDFTextObj* CPDFTextObj::Add_g(float gray)
{
    return AddOp<CPDFPageDescOp>([&](CPDFPageDescOp& op) { op.Set_g(gray); });
}

CPDFTextObj* CPDFTextObj::Add_G(float gray)
{
    return AddOp<CPDFPageDescOp>([&](CPDFPageDescOp& op) { op.Set_G(gray); });
}

CPDFTextObj* CPDFTextObj::Add_rg(float r, float g, float b)
{
    return AddOp<CPDFPageDescOp>([&](CPDFPageDescOp& op) { op.Set_rg(r, g, b); });
}

CPDFTextObj* CPDFTextObj::Add_RG(float r, float g, float b)
{
    return AddOp<CPDFPageDescOp>([&](CPDFPageDescOp& op) { op.Set_RG(r, g, b); });
}

CPDFTextObj* CPDFTextObj::Add_k(float c, float m, float y, float k)
{
    return AddOp<CPDFPageDescOp>([&](CPDFPageDescOp& op) { op.Set_k(c, m, y, k); });
}

CPDFTextObj* CPDFTextObj::Add_K(float c, float m, float y, float k)
{
    return AddOp<CPDFPageDescOp>([&](CPDFPageDescOp& op) { op.Set_K(c, m, y, k); });
}

CPDFTextObj* CPDFTextObj::Add_TL(float leading)
{
    return AddOp<CPDFTextOp>([&](CPDFTextOp& op) { op.Set_TL(leading); });
}

CPDFTextObj* CPDFTextObj::Add_Tf(const char* fontName, float size)
{
    return AddOp<CPDFTextOp>([&](CPDFTextOp& op) { op.Set_Tf(fontName, size); });
}

CPDFTextObj* CPDFTextObj::Add_Tr(int mode)
{
    return AddOp<CPDFTextOp>([&](CPDFTextOp& op) { op.Set_Tr(mode); });
}

CPDFTextObj* CPDFTextObj::Add_Td(float tx, float ty)
{
    // Td moves relative to the start of the current line, so repeated calls add up, whereas Tm
    // replaces the text matrix.
    return AddOp<CPDFTextOp>([&](CPDFTextOp& op) { op.Set_Td(tx, ty); });
}

CPDFTextObj* CPDFTextObj::Add_Tm(float a, float b, float c, float d, float e, float f)
{
    return AddOp<CPDFTextOp>([&](CPDFTextOp& op) { op.Set_Tm(a, b, c, d, e, f); });
}

CPDFTextObj* CPDFTextObj::Add_TmFromMatrix(const CPDFMatrix& matrix)
{
    // Goes through Add_Tm, so a matrix and six loose numbers give the same operator.
    float values[6];
    matrix.GetValues(values);
    return Add_Tm(values[0], values[1], values[2], values[3], values[4], values[5]);
}

CPDFTextObj* CPDFTextObj::Add_Tj(const TempString& bytes)
{
    return AddOp<CPDFTextOp>([&](CPDFTextOp& op) { op.Set_Tj(bytes); });
}

CPDFTextObj* CPDFTextObj::Add_Apostrophe(const TempString& bytes)
{
    return AddOp<CPDFTextOp>([&](CPDFTextOp& op) { op.Set_Apostrophe(bytes); });
}
