// CPDFCIDSysInfo: recogniser, creation, loading and copying of CIDSystemInfo.
#include "CPDFCIDSysInfo.h"

#include "FontTyping.h"
#include "object/CPDFString.h"

using namespace fonttyping;

// Gives typed access to a CIDSystemInfo dictionary, with entries read and written through the
// shared fonttyping helpers against the document that GetOwner returns. An object is filled either
// by Create, from separate values, or by Load, from a parsed dictionary; the getters and setters
// work on the result.
CPDFCIDSysInfo::CPDFCIDSysInfo() : CPDFDataStruct(kStructId) {}

CPDFCIDSysInfo::~CPDFCIDSysInfo() = default;

bool CPDFCIDSysInfo::IsCIDSysInfo(const CPDFDict& dict, CPDFDoc* doc)
{
    // Fetched without a cast so that the exact type can be compared. The test suits a dictionary
    // before Load, which turns Supplement into an integer object.
    const CPDFObject* supplement = Get(dict, doc, "Supplement");
    return GetOf<CPDFString>(dict, doc, "Registry", kString | kText) &&
           GetOf<CPDFString>(dict, doc, "Ordering", kString | kText) &&
           supplement && supplement->GetType() == kNumber;
}

bool CPDFCIDSysInfo::Create(CPDFDoc* doc, const CPDFString& registry, const CPDFString& ordering,
                            const CPDFNumber& supplement)
{
    // The owner is bound first because every setter below passes GetOwner() on.
    SetOwner(doc);
    // Each setter receives a new object made from the argument, so the caller keeps its own. A
    // failure stops the chain with the earlier entries already set.
    return Set_Registry(CPDFString::CreateFromString(registry)) && Set_Ordering(CPDFString::CreateFromString(ordering)) &&
           Set_Supplement(std::make_unique<CPDFInt>(supplement));
}

bool CPDFCIDSysInfo::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    // The final true makes Supplement a required key.
    return CPDFTyping::Load(*this, doc, parsed, [&] { TypeNumberKey(*this, doc, "Supplement", true); });
}

std::unique_ptr<CPDFObject> CPDFCIDSysInfo::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

CPDFString* CPDFCIDSysInfo::Get_Registry(CPDFObjRef* reference) const
{
    return GetOf<CPDFString>(*this, GetOwner(), "Registry", kString | kText, reference);
}

CPDFString* CPDFCIDSysInfo::Get_Ordering(CPDFObjRef* reference) const
{
    return GetOf<CPDFString>(*this, GetOwner(), "Ordering", kString | kText, reference);
}

CPDFNumber* CPDFCIDSysInfo::Get_Supplement(CPDFObjRef* reference) const
{
    return GetNumber(*this, GetOwner(), "Supplement", reference);
}

bool CPDFCIDSysInfo::Set_Registry(std::unique_ptr<CPDFString> value)
{
    return Set(*this, GetOwner(), "Registry", std::move(value));
}

bool CPDFCIDSysInfo::Set_Ordering(std::unique_ptr<CPDFString> value)
{
    return Set(*this, GetOwner(), "Ordering", std::move(value));
}

bool CPDFCIDSysInfo::Set_Supplement(std::unique_ptr<CPDFNumber> value, bool indirect, CPDFObjRef* reference)
{
    return Set(*this, GetOwner(), "Supplement", std::move(value), indirect, reference);
}
