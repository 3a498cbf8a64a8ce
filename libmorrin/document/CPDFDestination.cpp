// Explicit and named destinations: recognisers, loading and copying.
#include "CPDFDestination.h"

#include "object/CPDFCopyScope.h"
#include "object/CPDFName.h"

namespace {

constexpr uint32_t kNumber = CPDFObject::kNumber;

// The fit names with their operand counts; XYZ alone takes nulls.
const struct
{
    const char* name;
    int operands;
    bool nullable;
} kFits[] = {
    {"XYZ", 3, true},  {"Fit", 0, false},  {"FitH", 1, false},  {"FitV", 1, false},
    {"FitR", 4, false}, {"FitB", 0, false}, {"FitBH", 1, false}, {"FitBV", 1, false},
};

} // namespace

CPDFDestination::CPDFDestination() : CPDFDataStruct(kStructId) {}

CPDFDestination::~CPDFDestination() = default;

bool CPDFDestination::IsDestination(CPDFDoc* doc, const CPDFArray& array)
{
    auto* fit = ObjectCast<CPDFName>(array.GetObj(doc, 1), kName);
    if (!fit)
        return false;
    for (const auto& known : kFits) {
        if (!fit->Is(known.name))
            continue;
        for (int index = 2; index < 2 + known.operands; ++index) {
            // A direct number is looked at as the array stores it, packed or not.
            CPDFNumber unpacked;
            const CPDFNumber* number = array.GetNumber(index, unpacked);
            const CPDFObject* operand = number ? number : array.GetObj(doc, index);
            bool fits = operand && (operand->IsA(kNumber) || (known.nullable && operand->IsA(kNull)));
            if (!fits)
                return false;
        }
        return true;
    }
    return true;
}

bool CPDFDestination::Load(CPDFDoc* doc, CPDFArray& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed);
}

std::unique_ptr<CPDFObject> CPDFDestination::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

bool CPDFDestination::DuplicateTo(CPDFDestination& copy, CPDFDoc* target, CPDFDoc* source, bool) const
{
    copy.SetOwner(target);
    CPDFObjRef pageRef;
    CPDFObject* page = GetObj(source, 0, &pageRef);
    // No element 0, or a page that could not be loaded.
    if (CPDFTyping::IsMissing(source, page, pageRef))
        CPDFTyping::ThrowEmpty();
    if (!pageRef.IsValid())
        return CPDFArray::DuplicateTo(copy, target, source, true);
    // The page itself is never copied: a placeholder keeps position 0 out of the copy.
    if (!copy.PushAtom(std::make_unique<CPDFNull>()) || !CPDFArray::DuplicateTo(copy, target, source, false))
        CPDFTyping::ThrowEmpty();
    // A page the source document does not define is the null object.
    if (!page)
        return true;
    const CPDFPageRefMap* pageMap = source ? HostOf(source)->GetPageRefMap() : nullptr;
    if (!pageMap)
        return copy.SetRef(0, pageRef);
    // Inside a page copy a destination leaving the copied page names nothing.
    CPDFObjRef pageCopy;
    if (!pageMap->Find(pageRef, &pageCopy))
        return true;
    CPDFCopyScope::NotePageCopyNamed();
    return copy.SetRef(0, pageCopy);
}

// ---- named destinations

CPDFNamedDest::CPDFNamedDest() : CPDFDataStruct(kStructId) {}

CPDFNamedDest::~CPDFNamedDest() = default;

bool CPDFNamedDest::IsNamedDest(CPDFDoc* doc, const CPDFDict& dict)
{
    return ObjectCast<CPDFArray>(dict.GetObj(doc, "D"), kArray) != nullptr;
}

bool CPDFNamedDest::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        CPDFTyping::TypeKey(*this, doc, "D", kArray,
                            CPDFTyping::Loaded<CPDFDestination, CPDFArray>(CPDFDestination::IsDestination), true);
    });
}

std::unique_ptr<CPDFObject> CPDFNamedDest::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

CPDFDestination* CPDFNamedDest::Get_D(CPDFObjRef* reference) const
{
    return TypedCast<CPDFDestination>(GetObj(GetOwner(), "D", reference));
}

bool CPDFNamedDest::Set_D(std::unique_ptr<CPDFDestination> dest, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "D", std::move(dest), indirect, reference);
}

std::unique_ptr<CPDFObject> CPDFNamedDest::TypeDestOrNamed(CPDFDoc* doc, CPDFObject& parsed)
{
    if (parsed.IsA(kArray))
        return CPDFTyping::Loaded<CPDFDestination, CPDFArray>(CPDFDestination::IsDestination)(doc, parsed);
    return CPDFTyping::Loaded<CPDFNamedDest>(IsNamedDest)(doc, parsed);
}
