// CPDFPageDescOp: graphics-state, colour, compatibility, marked-content and
// Type 3 glyph-metric operators of a content stream.
#pragma once

#include <cstdint>
#include <memory>

#include "content/CPDFGraphObj.h"

class CPDFOpStack;

class CPDFPageDescOp : public CPDFGraphOp
{
public:
    enum Code : int32_t {
        k_q = 0, k_Q, k_cm, k_i, k_J, k_d, k_j, k_w, k_M, k_gs,
        k_g, k_G, k_rg, k_RG, k_k, k_K, k_cs, k_CS, k_sc, k_SC, k_scn, k_SCN, k_ri,
        k_BX, k_EX, k_BMC, k_BDC, k_EMC, k_MP, k_DP, k_d0, k_d1,
        kCodeCount
    };

    // An unset element: no operands, code -1.
    CPDFPageDescOp();

    // The parser's factory: null, the stack untouched, for a packed code that
    // is none of the 32 keywords; otherwise the element with its operands
    // taken from the stack (the last operand first). On a failure the
    // half-built element is deleted and the error passes on.
    static std::unique_ptr<CPDFPageDescOp> CreateFromStack(CPDFOpStack& stack, uint32_t packedCode);

    void Serialize(Store& out) const override;
    uint32_t GetCategory() const override;

    // Setters: each clears the element first; floats become numbers made by the library.
    void Set_cm(float a, float b, float c, float d, float e, float f);
    void Set_i(float flatness);
    // Line cap 0.
    void Set_J();
    void Set_d(float phase, const float* lengths, int count);
    // Line join 0.
    void Set_j();
    void Set_w(float width);
    void Set_M(float miterLimit);
    void Set_gs(const char* name);
    void Set_g(float gray);
    void Set_G(float gray);
    void Set_rg(float r, float g, float b);
    void Set_RG(float r, float g, float b);
    void Set_k(float c, float m, float y, float k);
    void Set_K(float c, float m, float y, float k);
    // /Tx BMC.
    void Set_BMC();
    // An operator without operands: q, Q, BX, EX, EMC.
    void SetBare(Code code);

private:
    void SetNumbers(Code code, const float* values, int count);
};
