// CPDFPathOp: the path construction, clipping and painting operators.
#pragma once

#include <cstdint>
#include <memory>

#include "content/CPDFGraphObj.h"

class CPDFOpStack;

// All operands are numbers; F stays F.
class CPDFPathOp : public CPDFGraphOp
{
public:
    enum Code : int32_t {
        k_m = 0, k_l, k_c, k_v, k_y, k_re, k_h, k_W, k_Wstar, k_n,
        k_S, k_s, k_f, k_F, k_fstar, k_B, k_b, k_Bstar, k_bstar,
        kCodeCount
    };

    // An unset element: no operands, code -1.
    CPDFPathOp();
    CPDFPathOp(int32_t code, const char* mnemonic);

    // The parser's factory: null for a code that is no path operator;
    // otherwise the element with its numbers popped, the last one first.
    static std::unique_ptr<CPDFPathOp> CreateFromStack(uint32_t packedCode, CPDFOpStack& stack);

    // Operands and mnemonic for m to re; the mnemonic alone for h to b*;
    // nothing for an unset code.
    void Serialize(Store& out) const override;
    uint32_t GetCategory() const override;

    // Clears the element, then makes it code with count numbers.
    void SetNumbers(Code code, const float* values, int count);
    // Clears the element, then makes it code without operands.
    void SetBare(Code code);
};
