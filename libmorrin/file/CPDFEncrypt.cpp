// The Encrypt dictionary and its crypt filter dictionaries: recogniser,
// loaders, copies and typed accessors.
#include "CPDFEncrypt.h"

#include <new>
#include <vector>

#include "object/CPDFString.h"

namespace {

// Numbers come in three kinds: as the reader made them, integer and real. Accepting all three lets
// the accessors work on loaded and on newly set values alike.
constexpr uint32_t kAnyNumber = CPDFObject::kNumber | CPDFObject::kInteger | CPDFObject::kReal;
constexpr uint32_t kAnyString = CPDFObject::kString | CPDFObject::kText;

// The value under key resolved through doc, when it is of the kind mask names.
template <class T>
T* GetTyped(const CPDFDict& dict, CPDFDoc* doc, const char* key, uint32_t mask, CPDFObjRef* reference)
{
    return ObjectCast<T>(dict.GetObj(doc, key, reference), mask);
}

// Replaces a number as the reader made it by an integer of the same value,
// registered under the same object number when it was indirect.
bool TypeInteger(CPDFDict& dict, CPDFDoc* doc, const char* key)
{
    CPDFObjRef reference;
    CPDFObject* value = dict.GetObj(doc, key, &reference);
    // Only the reader's own number kind is converted. A missing entry, an entry of another kind or
    // one that is already an integer counts as success and stays as it is.
    if (!value || value->GetType() != CPDFObject::kNumber)
        return true;
    auto integer = std::make_unique<CPDFInt>(static_cast<const CPDFNumber&>(*value));
    // The raw flag is cleared after the copy, because the flags copied from the reader's value can
    // bring it along.
    integer->CopyFlagsFrom(*value);
    integer->SetRaw(false);
    return dict.SetObj(doc, key, std::move(integer), reference.IsValid(), &reference);
}

// Takes over the entries of parsed into typed, with parsed's flags except the raw one.
void TakeEntries(CPDFDict& typed, CPDFDict& parsed)
{
    // Emptying typed before the swap leaves parsed with no entries afterwards. The entries move
    // rather than being copied, so callers must not look anything up in parsed once this has run.
    typed.RemoveAll();
    typed.Swap(parsed);
    typed.CopyFlagsFrom(parsed);
    typed.SetRaw(false);
}

}  // namespace

// ---- CPDFEncrypt

CPDFEncrypt::CPDFEncrypt() : CPDFDocStruct(kStructId) {}

CPDFEncrypt::~CPDFEncrypt() = default;

bool CPDFEncrypt::TypeEntry(CPDFDict& holder, CPDFDoc* doc)
{
    CPDFObjRef reference;
    auto* parsed = ObjectCast<CPDFDict>(holder.GetObj(doc, "Encrypt", &reference), kDictionary);
    // True here means there is nothing to type: no dictionary, one already typed or no longer raw,
    // or one the recogniser refuses. The entry is then left untouched, and false is kept for a
    // load or store that fails.
    if (!parsed || !parsed->IsRaw() || dynamic_cast<CPDFEncrypt*>(parsed) || !IsEncrypt(*parsed, doc))
        return true;
    auto typed = std::make_unique<CPDFEncrypt>();
    if (!typed->Load(doc, *parsed))
        return false;
    // An indirect dictionary is stored back through doc with the reference it was found under, so
    // other references to that number reach the typed object. A direct one is simply replaced
    // inside holder.
    bool indirect = reference.IsValid();
    return holder.SetObj(indirect ? doc : nullptr, "Encrypt", std::move(typed), indirect, &reference);
}

bool CPDFEncrypt::IsEncrypt(const CPDFDict& dict, CPDFDoc* doc)
{
    CPDFName* filter = GetTyped<CPDFName>(dict, doc, "Filter", kName, nullptr);
    if (!filter)
        return false;
    // Another security handler is accepted by its Filter name alone, since its further entries are
    // its own matter. Standard must also have R, O, U and P of the right kinds; V is not asked for
    // here, only in IsValid.
    if (!filter->Is("Standard"))
        return true;
    return GetTyped<CPDFNumber>(dict, doc, "R", kAnyNumber, nullptr) &&
           GetTyped<CPDFString>(dict, doc, "O", kAnyString, nullptr) &&
           GetTyped<CPDFString>(dict, doc, "U", kAnyString, nullptr) &&
           GetTyped<CPDFNumber>(dict, doc, "P", kAnyNumber, nullptr);
}

bool CPDFEncrypt::Create(CPDFDoc* doc, const char* filterName)
{
    // The owner is set first because Set_Filter stores through GetOwner(). A null filterName gives
    // false and adds no Filter.
    SetOwner(doc);
    return filterName && Set_Filter(CPDFName::CreateFromText(filterName));
}

bool CPDFEncrypt::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Guard([&]() -> bool {
        // The owner must be in place before the entries are typed, since TypeCryptFilters and the
        // accessors resolve references through GetOwner().
        SetOwner(doc);
        TakeEntries(*this, parsed);
        // The steps stop at the first failure. P and Length become integers here, while V and R
        // keep the number kind they were read with.
        return TypeInteger(*this, doc, "P") && TypeInteger(*this, doc, "Length") && TypeCryptFilters(parsed);
    });
}

bool CPDFEncrypt::TypeCryptFilters(const CPDFDict& parsed)
{
    CPDFDict* filters = Get_CF();
    if (!filters)
        return true;
    // The keys are copied first because the loop below stores into the same dictionary, which must
    // not change while its entries are being walked.
    std::vector<CPDFName> names;
    for (const Entries::Entry& entry : filters->GetEntries())
        names.push_back(entry.first);
    for (const CPDFName& name : names) {
        CPDFObjRef reference;
        CPDFObject* value = filters->GetObj(GetOwner(), name, &reference);
        // A filter name whose value resolves to nothing fails the whole load, unlike a missing CF,
        // which is fine.
        if (!value)
            return false;
        // A filter that is CF itself or this dictionary would free what is being typed.
        if (value == filters || value == &parsed || value == this)
            return false;
        // Skipping what is no longer raw also covers shared filters. If two names refer to object
        // 12, the first pass puts a typed filter under number 12, and the second name then finds
        // that one and leaves it alone.
        if (value->GetType() != kDictionary || !value->IsRaw())
            continue;
        auto filter = std::make_unique<CPDFCryptFilter>();
        // Load empties the parsed filter into the new one, and SetObj then puts the new one in its
        // place, under the same reference when it was indirect.
        if (!filter->Load(GetOwner(), static_cast<CPDFDict&>(*value)) ||
            !filters->SetObj(GetOwner(), name, std::move(filter), reference.IsValid(), &reference))
            return false;
    }
    return true;
}

void CPDFEncrypt::Serialize(Store& out, const CPDFObjKey&) const
{
    // The key handed in is ignored and an empty one passed on, so the strings in this dictionary
    // are written unencrypted. A reader needs O and U in the clear before it can work out any key.
    CPDFDict::Serialize(out, CPDFObjKey());
}

std::unique_ptr<CPDFObject> CPDFEncrypt::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    auto copy = std::make_unique<CPDFEncrypt>();
    // The copy's accessors resolve through its owner, so it has to be the target document and not
    // the source.
    copy->SetOwner(target);
    if (!DuplicateTo(*copy, target, source, true))
        return nullptr;
    return copy;
}

bool CPDFEncrypt::IsValid() const
{
    CPDFName* filter = Get_Filter();
    CPDFNumber* version = Get_V();
    CPDFNumber* revision = Get_R();
    // Stricter than IsEncrypt: V is required too, and a handler other than Standard is refused. An
    // entry of the wrong kind counts as missing, because its accessor returns null.
    if (!filter || !version || !revision || !Get_O() || !Get_U() || !Get_P() || !filter->Is("Standard"))
        return false;
    int v = version->GetInt();
    int r = revision->GetInt();
    // V and R must match as a pair. V 4 with R 4 passes, while V 2 with R 2, or V 5 with R 6, does
    // not.
    return (v == 1 && r == 2) || (v == 2 && r == 3) || (v == 4 && r == 4);
}

int CPDFEncrypt::GetKeyLength() const
{
    CPDFNumber* length = Get_Length();
    // The default applies when Length is missing or is not a number; a stored 128 comes back as
    // 128, with no check of its range.
    return length ? length->GetInt() : kDefaultKeyLength;
}

CPDFName* CPDFEncrypt::Get_Filter(CPDFObjRef* reference) const
{
    // Like the accessors below, this gives null both for a missing entry and for one of another
    // kind, so a caller cannot tell the two apart from the result.
    return GetTyped<CPDFName>(*this, GetOwner(), "Filter", kName, reference);
}

CPDFNumber* CPDFEncrypt::Get_V(CPDFObjRef* reference) const
{
    return GetTyped<CPDFNumber>(*this, GetOwner(), "V", kAnyNumber, reference);
}

CPDFNumber* CPDFEncrypt::Get_R(CPDFObjRef* reference) const
{
    return GetTyped<CPDFNumber>(*this, GetOwner(), "R", kAnyNumber, reference);
}

CPDFNumber* CPDFEncrypt::Get_Length(CPDFObjRef* reference) const
{
    return GetTyped<CPDFNumber>(*this, GetOwner(), "Length", kAnyNumber, reference);
}

CPDFString* CPDFEncrypt::Get_O(CPDFObjRef* reference) const
{
    return GetTyped<CPDFString>(*this, GetOwner(), "O", kAnyString, reference);
}

CPDFString* CPDFEncrypt::Get_U(CPDFObjRef* reference) const
{
    return GetTyped<CPDFString>(*this, GetOwner(), "U", kAnyString, reference);
}

CPDFNumber* CPDFEncrypt::Get_P(CPDFObjRef* reference) const
{
    return GetTyped<CPDFNumber>(*this, GetOwner(), "P", kAnyNumber, reference);
}

CPDFDict* CPDFEncrypt::Get_CF(CPDFObjRef* reference) const
{
    // The result is a plain dictionary of filters by name; after Load its raw dictionary values
    // have become CPDFCryptFilter objects.
    return GetTyped<CPDFDict>(*this, GetOwner(), "CF", kDictionary, reference);
}

CPDFName* CPDFEncrypt::Get_StmF(CPDFObjRef* reference) const
{
    // Only the name is returned; finding the filter of that name in CF is left to the caller.
    return GetTyped<CPDFName>(*this, GetOwner(), "StmF", kName, reference);
}

CPDFName* CPDFEncrypt::Get_StrF(CPDFObjRef* reference) const
{
    return GetTyped<CPDFName>(*this, GetOwner(), "StrF", kName, reference);
}

CPDFBool* CPDFEncrypt::Get_EncryptMetadata(CPDFObjRef* reference) const
{
    // Null is not the same as false: the PDF standard takes a missing EncryptMetadata as true, so
    // callers must test the pointer before the value.
    return GetTyped<CPDFBool>(*this, GetOwner(), "EncryptMetadata", kBool, reference);
}

bool CPDFEncrypt::Set_Filter(std::unique_ptr<CPDFName> value, bool indirect, CPDFObjRef* reference)
{
    // The setters take ownership of value and store it through the owner, so SetOwner, Create or
    // Load has to come first when indirect is asked for.
    return SetObj(GetOwner(), "Filter", std::move(value), indirect, reference);
}

bool CPDFEncrypt::Set_V(std::unique_ptr<CPDFNumber> value, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "V", std::move(value), indirect, reference);
}

bool CPDFEncrypt::Set_R(std::unique_ptr<CPDFNumber> value, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "R", std::move(value), indirect, reference);
}

bool CPDFEncrypt::Set_Length(std::unique_ptr<CPDFNumber> value, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "Length", std::move(value), indirect, reference);
}

bool CPDFEncrypt::Set_O(std::unique_ptr<CPDFString> value, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "O", std::move(value), indirect, reference);
}

bool CPDFEncrypt::Set_U(std::unique_ptr<CPDFString> value, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "U", std::move(value), indirect, reference);
}

bool CPDFEncrypt::Set_P(std::unique_ptr<CPDFNumber> value, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "P", std::move(value), indirect, reference);
}

bool CPDFEncrypt::Set_CF(std::unique_ptr<CPDFDict> value, bool indirect, CPDFObjRef* reference)
{
    // The dictionary is stored as given. Typing of its filters happens in Load, so a caller
    // building CF by hand should put CPDFCryptFilter objects in it.
    return SetObj(GetOwner(), "CF", std::move(value), indirect, reference);
}

bool CPDFEncrypt::Set_StmF(std::unique_ptr<CPDFName> value, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "StmF", std::move(value), indirect, reference);
}

bool CPDFEncrypt::Set_StrF(std::unique_ptr<CPDFName> value, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "StrF", std::move(value), indirect, reference);
}

bool CPDFEncrypt::Set_EncryptMetadata(std::unique_ptr<CPDFBool> value, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "EncryptMetadata", std::move(value), indirect, reference);
}

// ---- CPDFCryptFilter

CPDFCryptFilter::CPDFCryptFilter() : CPDFDocStruct(kStructId) {}

CPDFCryptFilter::~CPDFCryptFilter() = default;

bool CPDFCryptFilter::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Guard([&]() -> bool {
        SetOwner(doc);
        // Same order as in CPDFEncrypt::Load: owner, entries, then typing. Length is the one entry
        // converted here; CFM and AuthEvent are names and stay as read.
        TakeEntries(*this, parsed);
        return TypeInteger(*this, doc, "Length");
    });
}

std::unique_ptr<CPDFObject> CPDFCryptFilter::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    // Building the typed class directly means the copy needs no second pass through Load to offer
    // the filter's accessors.
    auto copy = std::make_unique<CPDFCryptFilter>();
    copy->SetOwner(target);
    if (!DuplicateTo(*copy, target, source, true))
        return nullptr;
    return copy;
}

CPDFName* CPDFCryptFilter::Get_CFM(CPDFObjRef* reference) const
{
    return GetTyped<CPDFName>(*this, GetOwner(), "CFM", kName, reference);
}

CPDFName* CPDFCryptFilter::Get_AuthEvent(CPDFObjRef* reference) const
{
    return GetTyped<CPDFName>(*this, GetOwner(), "AuthEvent", kName, reference);
}

CPDFNumber* CPDFCryptFilter::Get_Length(CPDFObjRef* reference) const
{
    // This is the filter's own Length, separate from the one in the Encrypt dictionary that
    // GetKeyLength reads.
    return GetTyped<CPDFNumber>(*this, GetOwner(), "Length", kAnyNumber, reference);
}

bool CPDFCryptFilter::Set_CFM(std::unique_ptr<CPDFName> value, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "CFM", std::move(value), indirect, reference);
}

bool CPDFCryptFilter::Set_AuthEvent(std::unique_ptr<CPDFName> value, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "AuthEvent", std::move(value), indirect, reference);
}

bool CPDFCryptFilter::Set_Length(std::unique_ptr<CPDFNumber> value, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "Length", std::move(value), indirect, reference);
}
