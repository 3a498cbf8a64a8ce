// CPDFShOp: the shading operator sh.
#pragma once

#include <cstdint>
#include <memory>

#include "content/CPDFGraphObj.h"

class CPDFOpStack;

// Code 0 is sh with the name of a Shading resource; -1 unset.
class CPDFShOp : public CPDFGraphOp
{
public:
    enum Code : int32_t { k_sh = 0 };

    CPDFShOp();

    // The parser's factory: null for any code but that of sh.
    static std::unique_ptr<CPDFShOp> CreateFromStack(uint32_t packedCode, CPDFOpStack& stack);

    // "/Sh1 sh"; nothing for an unset code.
    void Serialize(Store& out) const override;
    uint32_t GetCategory() const override;
};
