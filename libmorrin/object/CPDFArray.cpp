// PDF arrays: accessors, copying between documents, reading and writing.
#include "CPDFArray.h"

#include "CPDFCopyScope.h"
#include "CPDFException.h"
#include "base/Load.h"
#include "base/OwnedValue.h"
#include "base/Store.h"
#include "object/CPDFDocHost.h"

CPDFArray::CPDFArray() : CPDFObject(kArray, "Array"), elements_(std::make_unique<Elements>())
{
    elements_->SetDestroyCallback(DeleteOwnedValue<CPDFAtom>);
    elements_->SetGrowthStep(10);
}

CPDFArray::~CPDFArray() = default;

// ---- accessors

CPDFAtom* CPDFArray::GetAtom(int index) const
{
    if (index < 0 || index >= elements_->GetCount())
        return nullptr;
    return elements_->GetData()[index];
}

CPDFObject* CPDFArray::GetObj(CPDFDoc* doc, int index, CPDFObjRef* reference) const
{
    if (doc)
        HostOf(doc)->ClearErrorCode();
    if (reference)
        reference->Reset();
    return ResolveAtom(GetAtom(index), doc, reference);
}

bool CPDFArray::SetAtom(int index, std::unique_ptr<CPDFAtom> value)
{
    // The element list owns what it holds (its destroy callback frees it).
    if (!value || !elements_->SetAt(index, value.get()))
        return false;
    (void)value.release();
    return true;
}

bool CPDFArray::PushAtom(std::unique_ptr<CPDFAtom> value, bool atEnd)
{
    if (!value)
        return false;
    bool pushed = atEnd ? elements_->Push_Back(value.get()) : elements_->Push_Front(value.get());
    if (!pushed)
        return false;
    (void)value.release();
    return true;
}

bool CPDFArray::PushRef(const CPDFObjRef& reference, bool atEnd)
{
    return PushAtom(std::make_unique<CPDFObjRef>(reference), atEnd);
}

// Registers value with doc for the indirect forms of SetObj and PushObj; the
// atom to store is the reference it got.
static std::unique_ptr<CPDFAtom> Register(CPDFDoc* doc, std::unique_ptr<CPDFObject> value, CPDFObjRef* reference)
{
    if (!doc)
        return nullptr;
    CPDFObjRef registered = reference ? *reference : CPDFObjRef();
    if (!HostOf(doc)->RegistObj(std::move(value), &registered))
        return nullptr;
    if (reference)
        *reference = registered;
    return std::make_unique<CPDFObjRef>(registered);
}

bool CPDFArray::SetObj(CPDFDoc* doc, int index, std::unique_ptr<CPDFObject> value, bool indirect,
                       CPDFObjRef* reference)
{
    if (doc)
        HostOf(doc)->ClearErrorCode();
    if (!value || index < 0 || index >= elements_->GetCount())
        return false;
    if (!indirect)
        return SetAtom(index, std::move(value));
    return SetAtom(index, Register(doc, std::move(value), reference));
}

bool CPDFArray::PushObj(CPDFDoc* doc, std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference,
                        bool atEnd)
{
    if (doc)
        HostOf(doc)->ClearErrorCode();
    if (!value)
        return false;
    if (!indirect)
        return PushAtom(std::move(value), atEnd);
    return PushAtom(Register(doc, std::move(value), reference), atEnd);
}

std::unique_ptr<CPDFAtom> CPDFArray::TakeAtom(int index)
{
    if (index < 0 || index >= elements_->GetCount())
        return nullptr;
    std::unique_ptr<CPDFAtom> value(elements_->GetData()[index]);
    elements_->Erase(elements_->ConstBegin().Offset(index));
    return value;
}

void CPDFArray::RemoveObj(CPDFDoc* doc, int index)
{
    if (doc)
        HostOf(doc)->ClearErrorCode();
    std::unique_ptr<CPDFAtom> value = TakeAtom(index);
    if (value && value->IsRef() && doc)
        HostOf(doc)->DeleteObj(*static_cast<CPDFObjRef*>(value.get()));
}

void CPDFArray::RemoveAll()
{
    elements_->RemoveAll();
}

void CPDFArray::SwapElements(CPDFArray& other)
{
    elements_.swap(other.elements_);
}

// ---- writing

void CPDFArray::Serialize(Store& out, const CPDFObjKey& key) const
{
    // A line is measured from the start of its first element and ends once
    // it reaches this many bytes.
    const int64_t kLineLength = 63;
    Put(out, "[", 1);
    int64_t lineStart = -1;
    for (const CPDFAtom* element : *elements_) {
        if (!element)
            continue;
        if (lineStart < 0)
            lineStart = out.Tell();
        else
            Put(out, " ", 1);
        SerializeAtom(out, *element, key);
        if (out.Tell() - lineStart >= kLineLength) {
            Put(out, "\r\n", 2);
            lineStart = -1;
        }
    }
    Put(out, "]", 1);
}

// ---- copying and releasing

std::unique_ptr<CPDFObject> CPDFArray::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    auto copy = std::make_unique<CPDFArray>();
    if (!DuplicateTo(*copy, target, source, true))
        return nullptr;
    return copy;
}

bool CPDFArray::DuplicateTo(CPDFArray& target, CPDFDoc* targetDoc, CPDFDoc* sourceDoc, bool allPositions) const
{
    if (&target == this)
        return false;
    return CPDFCopyScope::Run(sourceDoc, [&](CPDFCopyScope& scope) {
        target.CopyFlagsFrom(*this);
        for (int index = 0; index < GetCount(); ++index) {
            bool present = index < target.GetCount();
            if (!GetAtom(index) || (!allPositions && present))
                continue;
            CPDFObjRef sourceRef;
            CPDFObject* value = GetObj(sourceDoc, index, &sourceRef);
            std::unique_ptr<CPDFAtom> copy;
            if (!scope.CopyValue(value, sourceRef, targetDoc, sourceDoc, copy))
                return false;
            if (!copy)
                continue;
            if (!(present ? target.SetAtom(index, std::move(copy)) : target.PushAtom(std::move(copy))))
                return false;
        }
        return true;
    });
}

bool CPDFArray::Release(CPDFDoc* doc)
{
    try {
        for (CPDFAtom* element : *elements_) {
            if (!ReleaseAtom(element, doc))
                return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}

// ---- reading

void CPDFArray::Parse(CPDFDoc* doc, Load& in, const CPDFObjKey& key, int depth)
{
    CheckNesting("CPDFArray", depth);
    int open = in.Get();
    if (open < 0)
        throw CPDFException("CPDFArray", "Serialize", kInvalidFormat, "ioerror");
    if (open != '[')
        ThrowFormat("CPDFArray", "Serialize", "invalidtoken: %c", open);
    SetRaw(true);
    for (;;) {
        SkipBlanks(in);
        int next = in.Peek();
        if (next < 0)
            throw CPDFException("CPDFArray", "Serialize", kInvalidFormat, "ioerror");
        if (next == ']') {
            in.Get();
            return;
        }
        std::unique_ptr<CPDFAtom> element = CPDFObjRef::Parse(in);
        if (!element)
            element = CPDFObject::SerializeObject(doc, in, key, depth + 1);
        if (!element)
            ThrowNextToken(in, "CPDFArray");
        if (!PushAtom(std::move(element)))
            ThrowInternal("CPDFArray", "Serialize", "CPDFArray::Push_Back()");
    }
}

std::unique_ptr<CPDFArray> CPDFArray::SerializeObject(CPDFDoc* doc, Load& in, const CPDFObjKey& key, int depth)
{
    auto array = std::make_unique<CPDFArray>();
    array->Parse(doc, in, key, depth);
    return array;
}
