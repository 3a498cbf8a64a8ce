// The resource base with its name maker, procedure sets, property lists and
// the answer of a lookup by name.
#include "CPDFResource.h"

#include <cstring>
#include <new>
#include <string>

#include "object/CPDFException.h"

// Names and copies the things a Resources dictionary refers to. Fresh names are built as prefix
// plus counter, while procedure set names and property lists get their loading and duplication
// here. Both copies receive the target document as owner before any text or entries go in. A
// lookup result keeps its own copy of the name but only borrows the resource.
CPDFResource::~CPDFResource() = default;

void CPDFResource::MakeName(CPDFName& name, int counter) const
{
    SetNumberedName(name, GetPrefix(), counter);
}

void SetNumberedName(CPDFName& name, const char* prefix, int counter)
{
    // A null prefix counts as empty: "Pr" with 3 gives "Pr3", null with 3 gives "3".
    const std::string text = (prefix ? prefix : "") + std::to_string(counter);
    name.Assign(text.data(), static_cast<long>(text.size()));
}

// ---- CPDFProcSet

CPDFProcSet::CPDFProcSet() : CPDFResource(kProcSet, "ProcSet") {}

CPDFProcSet::~CPDFProcSet() = default;

std::unique_ptr<CPDFProcSet> CPDFProcSet::CreateFromName(const char* text)
{
    auto procSet = std::make_unique<CPDFProcSet>();
    // Null text is assigned with length 0, so strlen is not called on it.
    procSet->Assign(text, text ? static_cast<long>(strlen(text)) : 0);
    return procSet;
}

std::unique_ptr<CPDFObject> CPDFProcSet::Duplicate(CPDFDoc* target, CPDFDoc*) const
{
    auto copy = std::make_unique<CPDFProcSet>();
    copy->SetOwner(target);
    copy->CopyFlagsFrom(*this);
    copy->Assign(GetText(), GetLength());
    return copy;
}

// ---- CPDFProperties

CPDFProperties::CPDFProperties() : CPDFResource(kProperties, "Properties") {}

CPDFProperties::~CPDFProperties() = default;

bool CPDFProperties::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    SetOwner(doc);
    Swap(parsed);
    parsed.SetRaw(false);
    return true;
}

std::unique_ptr<CPDFObject> CPDFProperties::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    auto copy = std::make_unique<CPDFProperties>();
    copy->SetOwner(target);
    // If the entries cannot be duplicated, the half-filled copy is freed here and the caller gets
    // null.
    if (!DuplicateTo(*copy, target, source, true))
        return nullptr;
    return copy;
}

// ---- CPDFResRef

CPDFResRef::CPDFResRef(const CPDFName& name, CPDFResource* resource, const CPDFObjRef& reference)
    : name_(std::make_unique<CPDFName>(name)), resource_(resource), reference_(reference)
{
}

CPDFResRef::~CPDFResRef() = default;
