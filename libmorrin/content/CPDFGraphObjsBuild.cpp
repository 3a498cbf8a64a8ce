// The builders of content lists: each appends one element.
#include "content/CPDFGraphObj.h"

#include "content/CPDFExtObj.h"
#include "content/CPDFMatrix.h"
#include "content/CPDFPageDescOp.h"
#include "content/CPDFPathObj.h"
#include "content/CPDFTextObj.h"

namespace {

// A new unset page-description operator made into an operator by setter.
template <class Setter>
std::unique_ptr<CPDFPageDescOp> MakeOp(Setter setter)
{
    // The setter runs before the operator is handed to any list, so if it throws, the unique_ptr
    // frees the operator and the list stays as it was.
    auto op = std::make_unique<CPDFPageDescOp>();
    setter(*op);
    return op;
}

} // namespace

// Ownership passes to the list. Returning the list itself lets calls be chained in content order,
// as in Add_q().Add_cm(...).Add_Q().
CPDFGraphObjs& CPDFGraphObjs::AppendOp(std::unique_ptr<CPDFPageDescOp> op)
{
    Append(std::move(op));
    return *this;
}

// The cast down from what Append returns is valid because the element was made as a CPDFPathObj on
// the same line. The list owns the element, so the caller must not delete the returned pointer.
CPDFPathObj* CPDFGraphObjs::AddPathObj()
{
    return static_cast<CPDFPathObj*>(Append(std::make_unique<CPDFPathObj>()));
}

CPDFTextObj* CPDFGraphObjs::AddTextObj()
{
    return static_cast<CPDFTextObj*>(Append(std::make_unique<CPDFTextObj>()));
}

CPDFExtObj* CPDFGraphObjs::AddExtObj(const char* name)
{
    auto object = std::make_unique<CPDFExtObj>();
    // Do is added while the object is still held here, so a throw from Add_Do leaves no half-built
    // element in the list.
    object->Add_Do(name);
    return static_cast<CPDFExtObj*>(Append(std::move(object)));
}

// Saves the graphics state. Nothing here counts brackets, so the caller has to append the matching
// Add_Q itself.
CPDFGraphObjs& CPDFGraphObjs::Add_q()
{
    return AppendOp(MakeOp([](CPDFPageDescOp& op) { op.SetBare(CPDFPageDescOp::k_q); }));
}

CPDFGraphObjs& CPDFGraphObjs::Add_Q()
{
    return AppendOp(MakeOp([](CPDFPageDescOp& op) { op.SetBare(CPDFPageDescOp::k_Q); }));
}

CPDFGraphObjs& CPDFGraphObjs::Add_cm(float a, float b, float c, float d, float e, float f)
{
    // Capturing the parameters by reference is enough, because MakeOp calls the setter before it
    // returns and does not keep it.
    return AppendOp(MakeOp([&](CPDFPageDescOp& op) { op.Set_cm(a, b, c, d, e, f); }));
}

// values must point to at least six floats in the order a, b, c, d, e, f; neither null nor a
// shorter array is checked for.
CPDFGraphObjs& CPDFGraphObjs::Add_cmFromArray(const float* values)
{
    return Add_cm(values[0], values[1], values[2], values[3], values[4], values[5]);
}

CPDFGraphObjs& CPDFGraphObjs::Add_cmFromMatrix(const CPDFMatrix& matrix)
{
    float values[6];
    matrix.GetValues(values);
    return Add_cmFromArray(values);
}

CPDFGraphObjs& CPDFGraphObjs::Add_cmTranslate(float tx, float ty)
{
    CPDFMatrix matrix;
    // With tx 10 and ty 20 the matrix 1 0 0 1 10 20 takes the point (3, 4) to (13, 24): no scaling
    // or rotation, just the shift.
    matrix.Concat(1, 0, 0, 1, tx, ty);
    return Add_cmFromMatrix(matrix);
}

CPDFGraphObjs& CPDFGraphObjs::Add_i(float flatness)
{
    return AppendOp(MakeOp([&](CPDFPageDescOp& op) { op.Set_i(flatness); }));
}

// Takes no cap style, unlike Add_w with its width; the operand is whatever Set_J gives the
// operator.
CPDFGraphObjs& CPDFGraphObjs::Add_J()
{
    return AppendOp(MakeOp([](CPDFPageDescOp& op) { op.Set_J(); }));
}

// The phase comes first here, while in PDF content the d operator has the dash array before the
// phase. lengths holds count entries.
CPDFGraphObjs& CPDFGraphObjs::Add_d(float phase, const float* lengths, int count)
{
    return AppendOp(MakeOp([&](CPDFPageDescOp& op) { op.Set_d(phase, lengths, count); }));
}

CPDFGraphObjs& CPDFGraphObjs::Add_j()
{
    return AppendOp(MakeOp([](CPDFPageDescOp& op) { op.Set_j(); }));
}

CPDFGraphObjs& CPDFGraphObjs::Add_w(float width)
{
    return AppendOp(MakeOp([&](CPDFPageDescOp& op) { op.Set_w(width); }));
}

CPDFGraphObjs& CPDFGraphObjs::Add_M(float miterLimit)
{
    return AppendOp(MakeOp([&](CPDFPageDescOp& op) { op.Set_M(miterLimit); }));
}

CPDFGraphObjs& CPDFGraphObjs::Add_gs(const char* name)
{
    return AppendOp(MakeOp([&](CPDFPageDescOp& op) { op.Set_gs(name); }));
}

// Lower case sets the colour for filling, upper case (Add_G, Add_RG) the one for stroking. PDF
// components run from 0 to 1, with gray 0 black and 1 white; the value goes to the operator
// without a range check here.
CPDFGraphObjs& CPDFGraphObjs::Add_g(float gray)
{
    return AppendOp(MakeOp([&](CPDFPageDescOp& op) { op.Set_g(gray); }));
}

CPDFGraphObjs& CPDFGraphObjs::Add_G(float gray)
{
    return AppendOp(MakeOp([&](CPDFPageDescOp& op) { op.Set_G(gray); }));
}

CPDFGraphObjs& CPDFGraphObjs::Add_rg(float r, float g, float b)
{
    return AppendOp(MakeOp([&](CPDFPageDescOp& op) { op.Set_rg(r, g, b); }));
}

CPDFGraphObjs& CPDFGraphObjs::Add_RG(float r, float g, float b)
{
    return AppendOp(MakeOp([&](CPDFPageDescOp& op) { op.Set_RG(r, g, b); }));
}

CPDFGraphObjs& CPDFGraphObjs::Add_BMC()
{
    return AppendOp(MakeOp([](CPDFPageDescOp& op) { op.Set_BMC(); }));
}

// Closes the marked content that Add_BMC opened; like q and Q it has no operands, hence SetBare.
CPDFGraphObjs& CPDFGraphObjs::Add_EMC()
{
    return AppendOp(MakeOp([](CPDFPageDescOp& op) { op.SetBare(CPDFPageDescOp::k_EMC); }));
}
