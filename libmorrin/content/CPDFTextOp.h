// CPDFTextOp: the text-object, text-state, positioning and showing operators.
#pragma once

#include <cstdint>
#include <memory>

#include "content/CPDFGraphObj.h"

class CPDFOpStack;
class TempString;

// The double-quote operator keeps a flag in slot 4 (true: written in its own
// form) and TJ one in slot 2 (true: written behind T*); both flags are owned
// operands that are never written as operands.
class CPDFTextOp : public CPDFGraphOp
{
public:
    enum Code : int32_t {
        k_BT = 0, k_ET, k_Tc, k_Tw, k_Tz, k_TL, k_Tf, k_Tr, k_Ts,
        k_Td, k_TD, k_Tm, k_Tstar, k_Tj, k_Apostrophe, k_Quote, k_TJ,
        kCodeCount
    };

    // An unset element: no operands, code -1.
    CPDFTextOp();

    // The parser's factory: null, the stack untouched, for a code that is no
    // text operator; otherwise the element with its operands popped, the
    // last one first.
    static std::unique_ptr<CPDFTextOp> CreateFromStack(CPDFOpStack& stack, uint32_t packedCode);

    void Serialize(Store& out) const override;
    uint32_t GetCategory() const override;

    // Setters: each clears the element first.
    void Set_TL(float leading);
    void Set_Tf(const char* fontName, float size);
    void Set_Tr(int mode);
    void Set_Td(float tx, float ty);
    void Set_Tm(float a, float b, float c, float d, float e, float f);
    void Set_Tj(const TempString& bytes);
    void Set_Apostrophe(const TempString& bytes);
    // BT, ET or T*.
    void SetBare(Code code);

private:
    void SetNumbers(Code code, const float* values, int count);
    void SetString(Code code, const TempString& bytes);
    // The flag of the double-quote operator or TJ; absent reads as the parser's default.
    bool GetFlag(int slot, bool absent) const;
};
