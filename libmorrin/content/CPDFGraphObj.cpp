// Content-stream elements, their owning lists, the list writer and UpdateContents.
#include "content/CPDFGraphObj.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "base/Store.h"
#include "object/CPDFException.h"
#include "object/CPDFObject.h"
#include "object/CPDFStream.h"

CPDFGraphObj::~CPDFGraphObj() = default;

// ---- operator elements

CPDFGraphOp::CPDFGraphOp(uint32_t kind, const char* kindName, const char* className)
    : CPDFGraphObj(kind, kindName), className_(className)
{
}

CPDFGraphOp::~CPDFGraphOp()
{
    DeleteOperands();
}

void CPDFGraphOp::DeleteOperands()
{
    for (CPDFObject*& operand : operands_) {
        delete operand;
        operand = nullptr;
    }
}

CPDFObject* CPDFGraphOp::GetOperand(int index) const
{
    return index >= 0 && index < kMaxOperands ? operands_[index] : nullptr;
}

int CPDFGraphOp::GetOperandCount() const
{
    int count = 0;
    for (CPDFObject* operand : operands_)
        count += operand != nullptr;
    return count;
}

void CPDFGraphOp::SetOperator(int32_t code, const char* mnemonic, std::unique_ptr<CPDFObject>* operands, int count)
{
    DeleteOperands();
    code_ = code;
    std::memset(mnemonic_, 0, sizeof(mnemonic_));
    if (mnemonic)
        std::strncpy(mnemonic_, mnemonic, sizeof(mnemonic_) - 1);
    for (int i = 0; operands && i < count && i < kMaxOperands; ++i)
        operands_[i] = operands[i].release();
}

void CPDFGraphOp::Serialize(Store& out) const
{
    bool first = true;
    for (CPDFObject* operand : operands_) {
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
    if (out.HasError())
        throw CPDFException(className_, "Serialize", kRuntimeLibraryError, out.GetErrorText());
}

void CPDFGraphOp::Execute(void* context, CPDFResDict* resources, CPDFContentHandler& handler) const
{
    CPDFObject* present[kMaxOperands];
    int count = 0;
    for (CPDFObject* operand : operands_)
        if (operand)
            present[count++] = operand;
    handler.Operator(context, resources, mnemonic_, present, count);
}

CPDFPageDescOp::CPDFPageDescOp() : CPDFGraphOp(kPageDescOp, "Page-Description Operator", "CPDFPageDescOp") {}

uint32_t CPDFPageDescOp::GetCategory() const
{
    switch (GetCode()) {
    case k_q:
    case k_Q:
    case k_cm:
        return 1;
    default:
        return 0;
    }
}

// ---- lists

CPDFGraphObjList::CPDFGraphObjList()
{
    SetDestroyCallback(DeleteElement);
}

CPDFGraphObjList::~CPDFGraphObjList() = default;

void CPDFGraphObjList::DeleteElement(CPDFGraphObj** element)
{
    delete *element;
    *element = nullptr;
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

CPDFGraphObjs::~CPDFGraphObjs()
{
    RemoveAll();
}

CPDFGraphObjs& CPDFGraphObjs::Append(std::unique_ptr<CPDFGraphObj> element)
{
    if (Push_Back(element.get()))
        element.release();
    return *this;
}

CPDFGraphObjs& CPDFGraphObjs::Add_q()
{
    auto op = std::make_unique<CPDFPageDescOp>();
    op->SetOperator(CPDFPageDescOp::k_q, "q");
    return Append(std::move(op));
}

CPDFGraphObjs& CPDFGraphObjs::Add_Q()
{
    auto op = std::make_unique<CPDFPageDescOp>();
    op->SetOperator(CPDFPageDescOp::k_Q, "Q");
    return Append(std::move(op));
}

CPDFGraphObjs& CPDFGraphObjs::Add_cm(float a, float b, float c, float d, float e, float f)
{
    std::unique_ptr<CPDFObject> operands[6];
    const float values[6] = {a, b, c, d, e, f};
    for (int i = 0; i < 6; ++i)
        operands[i] = std::make_unique<CPDFNumber>(static_cast<double>(values[i]));
    auto op = std::make_unique<CPDFPageDescOp>();
    op->SetOperator(CPDFPageDescOp::k_cm, "cm", operands, 6);
    return Append(std::move(op));
}

// ---- storing a list into a stream

namespace {

// Drops Filter and DecodeParms without touching what they may reference:
// on empty data that is all decoding every filter would do.
void DropFilters(CPDFStream& stream)
{
    stream.TakeAtom("Filter");
    stream.TakeAtom("DecodeParms");
}

} // namespace

bool CPDFGraphObjs::UpdateContents(CPDFException* error, CPDFStream& stream) const
{
    StrStore store;
    try {
        if (!stream.SetData(nullptr, 0))
            throw CPDFException("CPDFGraphObjs", "UpdateContents", kRuntimeLibraryError, "");
        DropFilters(stream);
        if (!store.Open())
            throw CPDFException("CPDFGraphObjs", "UpdateContents", kRuntimeLibraryError, "");
        Serialize(store);
        int64_t size = store.GetSize();
        const char* bytes = store.GetBuffer();
        if (store.HasError() || !bytes || size < 0 || size > INT32_MAX)
            throw CPDFException("CPDFGraphObjs", "UpdateContents", kRuntimeLibraryError, store.GetErrorText());
        if (!stream.SetData(bytes, static_cast<long>(size)))
            throw CPDFException("CPDFGraphObjs", "UpdateContents", kRuntimeLibraryError, "");
        store.Close();
        return true;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const CPDFException& caught) {
        if (error)
            error->Assign(caught);
    } catch (...) {
        if (error)
            error->Set("CPDFGraphObjs", "UpdateContents", kInternalError, "");
    }
    store.Close();
    stream.SetData(nullptr, 0);
    DropFilters(stream);
    return false;
}
