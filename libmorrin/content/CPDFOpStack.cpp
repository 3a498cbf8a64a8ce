// The content parser's operand stack: pushing, peeking and the typed pops.
#include "content/CPDFOpStack.h"

#include "object/CPDFArray.h"
#include "object/CPDFException.h"
#include "object/CPDFName.h"
#include "object/CPDFString.h"

// Holds operands as owned raw pointers in a linked list, while callers hand them over and get them
// back as unique_ptr. Push adds at the tail, and the typed operator>> take from there through
// PopTyped, so operands come out in reverse: after 10 20, the first >> gives 20. What is still on
// the stack at the end is freed through the callback registered here.
CPDFOpStack::CPDFOpStack()
{
    SetDestroyCallback(DeleteOperand);
}

CPDFOpStack::~CPDFOpStack()
{
    RemoveAll();
}

void CPDFOpStack::DeleteOperand(CPDFObject** operand)
{
    delete *operand;
    *operand = nullptr;
}

void CPDFOpStack::Push(std::unique_ptr<CPDFObject> operand)
{
    // Null is not stored, so a null Top means an empty stack, which PopTyped relies on.
    if (!operand)
        return;
    Push_Back(operand.get());
    // Ownership is given up after Push_Back has returned; if that throws, the unique_ptr still
    // frees the operand.
    operand.release();
}

CPDFObject* CPDFOpStack::Top() const
{
    return GetTail() ? GetTail()->GetValue() : nullptr;
}

CPDFObject* CPDFOpStack::Bottom() const
{
    return GetHead() ? GetHead()->GetValue() : nullptr;
}

std::unique_ptr<CPDFObject> CPDFOpStack::PopTop()
{
    // Ownership is taken before the node goes, so Pop_Back must not run the destroy callback, or
    // the operand would be freed twice.
    std::unique_ptr<CPDFObject> operand(Top());
    Pop_Back();
    return operand;
}

std::unique_ptr<CPDFObject> CPDFOpStack::PopBottom()
{
    std::unique_ptr<CPDFObject> operand(Bottom());
    Pop_Front();
    return operand;
}

void CPDFOpStack::ThrowUnderflow(const char* className, const char* methodName)
{
    throw CPDFException(className, methodName, kInvalidFormat,
                        "stackunderflow: an operator has fewer operands than it takes");
}

void CPDFOpStack::ThrowTypecheck(const char* className, const char* methodName, const CPDFObject& operand,
                                 ReadFault expected)
{
    ThrowReadFault(className, methodName, expected, operand.GetTypeName());
}

std::unique_ptr<CPDFObject> CPDFOpStack::PopTyped(uint32_t mask)
{
    static constexpr struct
    {
        uint32_t type;
        ReadFault fault;
    } kOperandFaults[] = {
        {CPDFObject::kNumber, ReadFault::kNumberOperand},
        {CPDFObject::kString, ReadFault::kStringOperand},
        {CPDFObject::kName, ReadFault::kNameOperand},
        {CPDFObject::kArray, ReadFault::kArrayOperand},
    };
    CPDFObject* top = Top();
    if (!top)
        ThrowUnderflow("CPDFOpStack", "operator>>");
    // The type is compared for equality, so mask must name a single type. A mismatch throws before
    // anything is popped and leaves the operand on the stack.
    if (top->GetType() == mask)
        return PopTop();
    for (const auto& entry : kOperandFaults)
        if (entry.type == mask)
            ThrowTypecheck("CPDFOpStack", "operator>>", *top, entry.fault);
    // Reached when the type differs and mask is not in the table; the four operators below pass
    // masks that are.
    ThrowInternal("CPDFOpStack", "operator>>", "PopTyped()");
}

CPDFOpStack& CPDFOpStack::operator>>(std::unique_ptr<CPDFNumber>& number)
{
    // PopTyped has checked the type, so the cast holds. If it throws, number keeps its former
    // value.
    number = OwnerAs<CPDFNumber>(PopTyped(CPDFObject::kNumber));
    return *this;
}

CPDFOpStack& CPDFOpStack::operator>>(std::unique_ptr<CPDFString>& string)
{
    string = OwnerAs<CPDFString>(PopTyped(CPDFObject::kString));
    return *this;
}

CPDFOpStack& CPDFOpStack::operator>>(std::unique_ptr<CPDFName>& name)
{
    name = OwnerAs<CPDFName>(PopTyped(CPDFObject::kName));
    return *this;
}

CPDFOpStack& CPDFOpStack::operator>>(std::unique_ptr<CPDFArray>& array)
{
    array = OwnerAs<CPDFArray>(PopTyped(CPDFObject::kArray));
    return *this;
}
