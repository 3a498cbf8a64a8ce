// CPDFExtOp: the external operators Do (paint an XObject) and PS (PostScript fragment).
#pragma once

#include <cstdint>
#include <memory>

#include "content/CPDFGraphObj.h"

class CPDFOpStack;

class CPDFExtOp : public CPDFGraphOp
{
public:
    enum Code : int32_t { k_Do = 0, k_PS = 1 };

    CPDFExtOp();

    // The parser's factory: Do pops a name, PS a string; null for other codes.
    static std::unique_ptr<CPDFExtOp> CreateFromStack(uint32_t packedCode, CPDFOpStack& stack);

    // "/Im1 Do", "(...) PS"; nothing for an unset code.
    void Serialize(Store& out) const override;
    uint32_t GetCategory() const override;

    // Makes the element Do with a new name operand.
    void SetDo(const char* name);
};
