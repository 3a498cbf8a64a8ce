// The external operators: factory, writer and the Do setter.
#include "content/CPDFExtOp.h"

#include "base/Store.h"
#include "content/CPDFOpStack.h"
#include "object/CPDFName.h"
#include "object/CPDFString.h"

// Makes, writes and classifies the operators Do and PS, each with its one operand in slot 0. The
// parser comes in through CreateFromStack, which pops the operand, and builders through SetDo,
// which makes it. Serialize and GetCategory go by the stored code, so an unset element writes no
// text and has category 0.
CPDFExtOp::CPDFExtOp() : CPDFGraphOp(kExtOp, "External Operator", "CPDFExtOp") {}

std::unique_ptr<CPDFExtOp> CPDFExtOp::CreateFromStack(uint32_t packedCode, CPDFOpStack& stack)
{
    auto op = std::make_unique<CPDFExtOp>();
    if (packedCode == PackOperatorCode("Do")) {
        // SetOperator clears every slot, so it has to run before SetOperand.
        op->SetOperator(k_Do, "Do");
        std::unique_ptr<CPDFName> name;
        stack >> name;
        op->SetOperand(0, std::move(name));
        return op;
    }
    if (packedCode == PackOperatorCode("PS")) {
        op->SetOperator(k_PS, "PS");
        std::unique_ptr<CPDFString> fragment;
        stack >> fragment;
        op->SetOperand(0, std::move(fragment));
        return op;
    }
    return nullptr;
}

void CPDFExtOp::Serialize(Store& out) const
{
    if (GetCode() == k_Do || GetCode() == k_PS)
        WriteOperandsAndMnemonic(out, 0, 0);
    CheckStore(out);
}

uint32_t CPDFExtOp::GetCategory() const
{
    return GetCode() == k_Do || GetCode() == k_PS ? 16384 : 0;
}

void CPDFExtOp::SetDo(const char* name)
{
    std::unique_ptr<CPDFObject> operands[] = {std::make_unique<CPDFName>(name)};
    SetOperator(k_Do, "Do", operands, 1);
}
