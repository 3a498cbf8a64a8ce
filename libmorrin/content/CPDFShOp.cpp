// The shading operator: factory and writer.
#include "content/CPDFShOp.h"

#include "base/Store.h"
#include "content/CPDFOpStack.h"
#include "object/CPDFName.h"

// Builds the sh operator from the parser's operand stack and writes it back; the code set by the
// factory decides whether operand and mnemonic are written and whether the category is 8192 or 0.
CPDFShOp::CPDFShOp() : CPDFGraphOp(kShOp, "Shading Operator", "CPDFShOp") {}

std::unique_ptr<CPDFShOp> CPDFShOp::CreateFromStack(uint32_t packedCode, CPDFOpStack& stack)
{
    if (packedCode != PackOperatorCode("sh"))
        return nullptr;
    auto op = std::make_unique<CPDFShOp>();
    op->SetOperator(k_sh, "sh");
    std::unique_ptr<CPDFName> name;
    stack >> name;
    op->SetOperand(0, std::move(name));
    return op;
}

void CPDFShOp::Serialize(Store& out) const
{
    if (GetCode() == k_sh)
        WriteOperandsAndMnemonic(out, 0, 0);
    // The store is checked even when nothing was written.
    CheckStore(out);
}

uint32_t CPDFShOp::GetCategory() const
{
    return GetCode() == k_sh ? 8192 : 0;
}
