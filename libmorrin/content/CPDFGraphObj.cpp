// Content-stream elements: the operator base, the owning lists, content objects and the list writer.
#include "content/CPDFGraphObj.h"

#include <cstring>

#include "base/Store.h"
#include "object/CPDFException.h"
#include "object/CPDFObject.h"

// Holds the elements of a content stream and the lists that own them, writes them as text and
// replays them to a handler. An operator keeps its operands in fixed slots; writing and replay go
// through the slots in order and pass over empty ones. A list hands Serialize and Execute on to
// its elements in order. A content object is both element and list, so these calls descend through
// it to the operators inside.
CPDFGraphObj::~CPDFGraphObj() = default;

// ---- operator elements

CPDFGraphOp::CPDFGraphOp(uint32_t kind, const char* kindName, const char* className)
    : CPDFGraphObj(kind, kindName), className_(className)
{
}

CPDFGraphOp::~CPDFGraphOp()
{
    ClearOperands();
}

void CPDFGraphOp::ClearOperands()
{
    for (std::unique_ptr<CPDFObject>& operand : operands_)
        operand.reset();
    // Unset is -1 because 0 is a real code, such as k_Do in CPDFExtOp.
    code_ = -1;
    std::memset(mnemonic_, 0, sizeof(mnemonic_));
}

CPDFObject* CPDFGraphOp::GetOperand(int index) const
{
    return index >= 0 && index < kMaxOperands ? operands_[index].get() : nullptr;
}

int CPDFGraphOp::GetOperandCount() const
{
    // Counts filled slots, not the highest index: with slots 0 and 2 filled the result is 2, so it
    // is no bound for GetOperand.
    int count = 0;
    for (const std::unique_ptr<CPDFObject>& operand : operands_)
        count += operand != nullptr;
    return count;
}

void CPDFGraphOp::SetOperator(int32_t code, const char* mnemonic, std::unique_ptr<CPDFObject>* operands, int count)
{
    // Neither mnemonic nor operands may point into this element, since clearing would empty them
    // before they are read.
    ClearOperands();
    code_ = code;
    // Copies at most three bytes; the fourth is still zero from ClearOperands and ends the string.
    // "ABCD" would be kept as "ABC".
    if (mnemonic)
        std::strncpy(mnemonic_, mnemonic, sizeof(mnemonic_) - 1);
    for (int i = 0; operands && i < count && i < kMaxOperands; ++i)
        operands_[i] = std::move(operands[i]);
}

void CPDFGraphOp::SetOperand(int index, std::unique_ptr<CPDFObject> value)
{
    // An index out of range stores nothing, and value is destroyed on return.
    if (index < 0 || index >= kMaxOperands)
        return;
    operands_[index] = std::move(value);
}

void CPDFGraphOp::SetNumberOperator(int32_t code, const char* mnemonic, const float* values, int count)
{
    std::unique_ptr<CPDFObject> operands[kMaxOperands];
    for (int i = 0; i < count && i < kMaxOperands; ++i)
        operands[i] = MakeNumber(values[i]);
    // count may be above six here: for 8, six numbers are made and SetOperator also stops at six.
    SetOperator(code, mnemonic, operands, count);
}

std::unique_ptr<CPDFNumber> CPDFGraphOp::MakeNumber(float value)
{
    return std::make_unique<CPDFNumber>(static_cast<double>(value));
}

void CPDFGraphOp::WriteOperand(Store& out, int index) const
{
    if (const CPDFObject* operand = GetOperand(index))
        operand->Serialize(out);
}

void CPDFGraphOp::WriteSpaced(Store& out, int index) const
{
    if (!GetOperand(index))
        return;
    out.InsertChar(' ');
    WriteOperand(out, index);
}

void CPDFGraphOp::WriteOperandsAndMnemonic(Store& out, int first, int last) const
{
    WriteOperand(out, first);
    for (int index = first + 1; index <= last; ++index)
        WriteSpaced(out, index);
    out.InsertChar(' ');
    out.InsertString(mnemonic_);
}

void CPDFGraphOp::CheckStore(Store& out) const
{
    if (out.HasError())
        throw CPDFException(className_, "Serialize", kRuntimeLibraryError, out.GetErrorText());
}

void CPDFGraphOp::Serialize(Store& out) const
{
    // Tracks whether an operand was written, not the slot index, so empty slots leave no double
    // spaces and an operator without operands is its mnemonic alone.
    bool first = true;
    for (const std::unique_ptr<CPDFObject>& operand : operands_) {
        if (!operand)
            continue;
        if (!first)
            out.InsertChar(' ');
        operand->Serialize(out);
        first = false;
    }
    if (!first)
        out.InsertChar(' ');
    out.InsertString(mnemonic_);
    CheckStore(out);
}

void CPDFGraphOp::Execute(void* context, CPDFResDict* resources, CPDFContentHandler& handler) const
{
    // Closes the gaps: slots 0 and 2 arrive as operands 0 and 1 with count 2. The element keeps
    // ownership.
    CPDFObject* present[kMaxOperands];
    int count = 0;
    for (const std::unique_ptr<CPDFObject>& operand : operands_)
        if (operand)
            present[count++] = operand.get();
    handler.Operator(context, resources, mnemonic_, present, count);
}

// ---- lists

CPDFGraphObjList::CPDFGraphObjList()
{
    // The list stores raw pointers; this callback is what makes it their owner.
    SetDestroyCallback(DeleteElement);
}

CPDFGraphObjList::~CPDFGraphObjList() = default;

void CPDFGraphObjList::DeleteElement(CPDFGraphObj** element)
{
    delete *element;
    *element = nullptr;
}

CPDFGraphObj* CPDFGraphObjList::Append(std::unique_ptr<CPDFGraphObj> element)
{
    // Released only after Push_Back, so that element still owns the object if the push throws.
    Push_Back(element.get());
    return element.release();
}

void CPDFGraphObjList::Serialize(Store& out) const
{
    bool first = true;
    for (const CPDFGraphObj* element : *this) {
        if (!first)
            out.InsertChar(' ');
        element->Serialize(out);
        first = false;
    }
}

void CPDFGraphObjList::Execute(void* context, CPDFResDict* resources, CPDFContentHandler& handler) const
{
    for (const CPDFGraphObj* element : *this)
        element->Execute(context, resources, handler);
}

// ---- content objects

CPDFContentObj::~CPDFContentObj()
{
    RemoveAll();
}

void CPDFContentObj::Serialize(Store& out) const
{
    // The list's version is named because an unqualified call would come back to this method
    // without end.
    CPDFGraphObjList::Serialize(out);
}

void CPDFContentObj::Execute(void* context, CPDFResDict* resources, CPDFContentHandler& handler) const
{
    CPDFGraphObjList::Execute(context, resources, handler);
}

CPDFGraphObjs::~CPDFGraphObjs()
{
    RemoveAll();
}
