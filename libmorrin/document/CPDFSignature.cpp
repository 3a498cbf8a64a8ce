// The signature dictionary: recogniser, typing loader, copy and accessors.
#include "CPDFSignature.h"

#include <new>

#include "document/CPDFDate.h"
#include "object/CPDFArray.h"
#include "object/CPDFDocHost.h"
#include "object/CPDFException.h"
#include "object/CPDFString.h"

namespace {

// Ends typing from inside the helpers that Load runs under CPDFTyping::Guard, so a value that
// cannot be typed makes Load return false.
[[noreturn]] void ThrowLoad()
{
    throw CPDFException("CPDFSignature", "Load", kInternalError, "a value of the signature could not be typed");
}

// The mask may join several kinds, and a value of any one of them passes; a missing or unresolved
// value counts as not there.
bool Has(const CPDFDict& dict, CPDFDoc* doc, const char* key, uint32_t mask)
{
    CPDFObject* value = dict.GetObj(doc, key);
    return value && value->IsA(mask);
}

} // namespace

CPDFSignature::CPDFSignature() : CPDFDocStruct(kStructId) {}

CPDFSignature::~CPDFSignature() = default;

bool CPDFSignature::IsSignature(const CPDFDict& dict, CPDFDoc* doc)
{
    // Type is optional: without it the three checks below decide alone, but a Type that is present
    // and is not the name Sig rejects the dictionary at once.
    if (dict.HasKey("Type")) {
        auto* type = ObjectCast<CPDFName>(dict.GetObj(doc, "Type"), kName);
        if (!type || !type->Is("Sig"))
            return false;
    }
    return Has(dict, doc, "Filter", kName) && Has(dict, doc, "ByteRange", kArray) &&
           Has(dict, doc, "Contents", kString | kText);
}

bool CPDFSignature::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    // The owner comes first because the typing helpers resolve and store through GetOwner(). The
    // swap precedes the ByteRange check, so parsed has given up its entries even when that check
    // throws.
    SetOwner(doc);
    Swap(parsed);
    // This check stands outside the Guard, so its exception reaches the caller, while failures of
    // the helpers below come back as false.
    if (!HasKey("ByteRange"))
        throw CPDFException("CPDFSignature", "Load", kInvalidFormat, "the signature has no ByteRange");
    return CPDFTyping::Guard([&]() -> bool {
        TypeByteRange();
        TypeText("Name");
        TypeText("Location");
        TypeText("Reason");
        TypeDate("M");
        TypeInt("V");
        TypeInt("R");
        return true;
    });
}

// Replaces the numbers of ByteRange one by one with CPDFInt objects at the same index. For [0 840
// 960 240] all four elements are replaced and the order and count stay as they were.
void CPDFSignature::TypeByteRange()
{
    auto* range = ObjectCast<CPDFArray>(GetObj(GetOwner(), "ByteRange"), kArray);
    // A ByteRange of another type stays as read and does not fail the load; Get_ByteRange then
    // returns null for it.
    if (!range)
        return;
    for (int i = 0; i < range->GetCount(); ++i) {
        // Slots without an atom are passed over first, so a null from GetObj below always concerns
        // an element that has one.
        if (!range->GetAtom(i))
            continue;
        CPDFObjRef reference;
        CPDFObject* element = range->GetObj(GetOwner(), i, &reference);
        // An object the file does not define is a null; one that cannot be loaded fails.
        if (!element && (!GetOwner() || HostOf(GetOwner())->GetError().code != 0))
            ThrowLoad();
        if (!element)
            continue;
        if (!element->IsA(kNumber))
            continue;
        // The integer is built from the old number before SetObj replaces that element, as element
        // must not be used afterwards.
        auto typed = std::make_unique<CPDFInt>(*static_cast<CPDFNumber*>(element));
        // A valid reference means the array holds only a pointer to the number. The typed value
        // then goes in under that same reference with the owning document; a direct number is
        // replaced in the array itself, with no document.
        bool indirect = reference.IsValid();
        if (!range->SetObj(indirect ? GetOwner() : nullptr, i, std::move(typed), indirect, &reference))
            ThrowLoad();
    }
}

void CPDFSignature::TypeText(const char* key)
{
    CPDFObjRef reference;
    CPDFObject* value = GetObj(GetOwner(), key, &reference);
    // Missing values and values that are no string are left alone, so these keys are optional.
    if (!value || !value->IsA(kString))
        return;
    auto text = std::make_unique<CPDFText>();
    if (!text->AssignString(*static_cast<CPDFString*>(value)))
        ThrowLoad();
    StoreTyped(key, std::move(text), reference);
}

void CPDFSignature::TypeDate(const char* key)
{
    CPDFObjRef reference;
    auto* value = ObjectCast<CPDFString>(GetObj(GetOwner(), key, &reference), kString);
    // Three cases leave M untouched: no string, a string that is no longer raw, and text that
    // IsDate refuses. M then remains a plain string and Get_M returns null.
    if (!value || !value->IsRaw() || !CPDFDate::IsDate(*value))
        return;
    auto date = std::make_unique<CPDFDate>();
    date->SetOwner(GetOwner());
    if (!date->Load(*value))
        ThrowLoad();
    StoreTyped(key, std::move(date), reference);
}

void CPDFSignature::TypeInt(const char* key)
{
    CPDFObjRef reference;
    CPDFObject* value = GetObj(GetOwner(), key, &reference);
    if (!value || !value->IsA(kNumber))
        return;
    StoreTyped(key, std::make_unique<CPDFInt>(*static_cast<CPDFNumber*>(value)), reference);
}

// Shared last step of TypeText, TypeDate and TypeInt. The reference each of them got from its
// lookup decides whether the indirect object or the direct entry is replaced.
void CPDFSignature::StoreTyped(const char* key, std::unique_ptr<CPDFObject> value, CPDFObjRef& reference)
{
    bool indirect = reference.IsValid();
    if (!SetObj(indirect ? GetOwner() : nullptr, key, std::move(value), indirect, &reference))
        ThrowLoad();
}

std::unique_ptr<CPDFObject> CPDFSignature::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    auto copy = std::make_unique<CPDFSignature>();
    copy->SetOwner(target);
    // Failure leaves by exception and not as a null result; the unfinished copy is freed while the
    // stack unwinds.
    if (!DuplicateTo(*copy, target, source, true))
        ThrowInternal("CPDFSignature", "Duplicate", "CPDFDict::DuplicateTo()");
    return copy;
}

// Only the array is checked here. Elements that were no numbers at load are still of their own
// type, so callers must check each one.
CPDFArray* CPDFSignature::Get_ByteRange(CPDFObjRef* reference) const
{
    return ObjectCast<CPDFArray>(GetObj(GetOwner(), "ByteRange", reference), kArray);
}

CPDFText* CPDFSignature::Get_Name(CPDFObjRef* reference) const
{
    return ObjectCast<CPDFText>(GetObj(GetOwner(), "Name", reference), kText);
}

CPDFText* CPDFSignature::Get_Location(CPDFObjRef* reference) const
{
    return ObjectCast<CPDFText>(GetObj(GetOwner(), "Location", reference), kText);
}

CPDFText* CPDFSignature::Get_Reason(CPDFObjRef* reference) const
{
    return ObjectCast<CPDFText>(GetObj(GetOwner(), "Reason", reference), kText);
}

CPDFDate* CPDFSignature::Get_M(CPDFObjRef* reference) const
{
    return TypedCast<CPDFDate>(GetObj(GetOwner(), "M", reference));
}

CPDFInt* CPDFSignature::Get_V(CPDFObjRef* reference) const
{
    return ObjectCast<CPDFInt>(GetObj(GetOwner(), "V", reference), kInteger);
}

CPDFInt* CPDFSignature::Get_R(CPDFObjRef* reference) const
{
    return ObjectCast<CPDFInt>(GetObj(GetOwner(), "R", reference), kInteger);
}

bool CPDFSignature::Set_Name(std::unique_ptr<CPDFText> value, bool indirect)
{
    return SetObj(GetOwner(), "Name", std::move(value), indirect);
}

bool CPDFSignature::Set_Location(std::unique_ptr<CPDFText> value, bool indirect)
{
    return SetObj(GetOwner(), "Location", std::move(value), indirect);
}

bool CPDFSignature::Set_Reason(std::unique_ptr<CPDFText> value, bool indirect)
{
    return SetObj(GetOwner(), "Reason", std::move(value), indirect);
}

bool CPDFSignature::Set_M(std::unique_ptr<CPDFDate> value, bool indirect)
{
    // The date needs its owner before it is moved into the dictionary; the test lets a null value
    // pass on to SetObj.
    if (value)
        value->SetOwner(GetOwner());
    return SetObj(GetOwner(), "M", std::move(value), indirect);
}

bool CPDFSignature::Set_V(std::unique_ptr<CPDFInt> value, bool indirect)
{
    return SetObj(GetOwner(), "V", std::move(value), indirect);
}

bool CPDFSignature::Set_R(std::unique_ptr<CPDFInt> value, bool indirect)
{
    return SetObj(GetOwner(), "R", std::move(value), indirect);
}
