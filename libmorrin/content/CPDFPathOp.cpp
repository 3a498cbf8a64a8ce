// The path operators: keyword table, factory, writer and setters.
#include "content/CPDFPathOp.h"

#include "base/Store.h"
#include "content/CPDFOpStack.h"
#include "object/CPDFObject.h"

namespace {

// The category is 64 for construction, 128 for clipping and 256 for painting, above the bits that
// CPDFPageDescOp uses.
struct Operator
{
    const char* mnemonic;
    int operandCount;
    uint32_t category;
};

// The row index is the operator code, so the order must follow the Code enumerators; the setters
// and the factory both depend on it.
constexpr Operator kOperators[CPDFPathOp::kCodeCount] = {
    {"m", 2, 64},   {"l", 2, 64},   {"c", 6, 64},   {"v", 4, 64},  {"y", 4, 64},
    {"re", 4, 64},  {"h", 0, 64},   {"W", 0, 128},  {"W*", 0, 128}, {"n", 0, 256},
    {"S", 0, 256},  {"s", 0, 256},  {"f", 0, 256},  {"F", 0, 256}, {"f*", 0, 256},
    {"B", 0, 256},  {"b", 0, 256},  {"B*", 0, 256}, {"b*", 0, 256},
};

const Operator* FindOperator(int32_t code)
{
    return code >= 0 && code < CPDFPathOp::kCodeCount ? &kOperators[code] : nullptr;
}

} // namespace

CPDFPathOp::CPDFPathOp() : CPDFGraphOp(kPathOp, "Path Operator", "CPDFPathOp") {}

CPDFPathOp::CPDFPathOp(int32_t code, const char* mnemonic) : CPDFPathOp()
{
    SetOperator(code, mnemonic);
}

std::unique_ptr<CPDFPathOp> CPDFPathOp::CreateFromStack(uint32_t packedCode, CPDFOpStack& stack)
{
    // Nothing is popped until a keyword matches, so a null result leaves the stack as it was.
    for (int32_t code = 0; code < kCodeCount; ++code) {
        const Operator& info = kOperators[code];
        if (PackOperatorCode(info.mnemonic) != packedCode)
            continue;
        auto op = std::make_unique<CPDFPathOp>(code, info.mnemonic);
        // The last operand is on top, so slots fill downwards: for "10 20 100 50 re" slot 3 takes
        // 50 first and slot 0 takes 10 last.
        for (int slot = info.operandCount - 1; slot >= 0; --slot) {
            std::unique_ptr<CPDFNumber> number;
            stack >> number;
            op->SetOperand(slot, std::move(number));
        }
        return op;
    }
    return nullptr;
}

uint32_t CPDFPathOp::GetCategory() const
{
    const Operator* info = FindOperator(GetCode());
    return info ? info->category : 0;
}

void CPDFPathOp::Serialize(Store& out) const
{
    const Operator* info = FindOperator(GetCode());
    // Operators without operands need their own branch, as their last slot would come out as -1.
    if (info && info->operandCount > 0)
        WriteOperandsAndMnemonic(out, 0, info->operandCount - 1);
    else if (info)
        out.InsertString(GetMnemonic());
    CheckStore(out);
}

// Serialize takes its slot range from the table, so count should equal the operator's
// operandCount.
void CPDFPathOp::SetNumbers(Code code, const float* values, int count)
{
    SetNumberOperator(code, kOperators[code].mnemonic, values, count);
}

void CPDFPathOp::SetBare(Code code)
{
    SetOperator(code, kOperators[code].mnemonic);
}
