// FDF fields, icon fits, FDF pages, templates and named page references:
// recognisers, loading, copying and accessors.
#include "CFDFField.h"

#include "base/Limits.h"
#include "document/CPDFFileSpec.h"
#include "object/CPDFArray.h"
#include "object/CPDFString.h"

namespace {

// Resolves the value through doc before testing it, so a string held by reference counts too. A
// missing key gives false, as does any value whose type is not exactly kString.
bool IsByteString(CPDFDoc* doc, const CPDFDict& dict, const char* key)
{
    CPDFObject* value = dict.GetObj(doc, key);
    return value && value->GetType() == CPDFObject::kString;
}

// The number entries that LoadAt turns into integers; a key left out of this list would keep its
// number as parsed.
const char* const kFlagKeys[] = {"Ff", "SetFf", "ClrFf", "F", "SetF", "ClrF"};

} // namespace

// Two outcomes must be kept apart: null means that the value is no byte string, which TypeOpt
// takes as leave it alone, while a string that cannot be taken over throws and so ends the load.
std::unique_ptr<CPDFObject> TextFromBytes(CPDFDoc*, CPDFObject& parsed)
{
    if (parsed.GetType() != CPDFObject::kString)
        return nullptr;
    auto text = std::make_unique<CPDFText>();
    if (!text->AssignString(static_cast<CPDFString&>(parsed)))
        CPDFTyping::ThrowEmpty();
    return text;
}

// ---- fields

CFDFField::CFDFField() : CPDFDocStruct(kStructId)
{
    ClearCopyAndRelease(*this, false);
}

CFDFField::~CFDFField() = default;

bool CFDFField::IsField(CPDFDoc* doc, const CPDFDict& dict)
{
    return IsByteString(doc, dict, "T");
}

// The field itself is at depth 0, so its Kids array is checked at depth 1.
bool CFDFField::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return LoadAt(doc, parsed, 0);
}

// The steps in the lambda read and replace entries of this object, not of parsed. LoadAt and
// LoadFields call each other, one round for each level of Kids, with depth carried along to bound
// the recursion.
bool CFDFField::LoadAt(CPDFDoc* doc, CPDFDict& parsed, int depth)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        // Kids that is absent or no array is passed over, since a field without children is valid.
        if (auto* kids = ObjectCast<CPDFArray>(GetObj(doc, "Kids"), kArray))
            LoadFields(doc, *kids, depth + 1);
        CPDFTyping::TypeKey(*this, doc, "V", kString, TextFromBytes);
        TypeOpt(doc);
        for (const char* key : kFlagKeys)
            CPDFTyping::TypeKey(*this, doc, key, kNumber, CPDFTyping::IntFromNumber);
        TypeAppearances(doc);
        TypeActions(doc);
        // Loaded is given no recogniser here, unlike the template and page reference loads below.
        CPDFTyping::TypeKey(*this, doc, "IF", kDictionary, CPDFTyping::Loaded<CFDFIconFit>());
    });
}

// Reports failure by throwing, not by a return value, so the calls in this file are made inside
// the lambda of a CPDFTyping::Load.
void CFDFField::LoadFields(CPDFDoc* doc, CPDFArray& fields, int depth)
{
    // An array at exactly kTreeDepth is still accepted and the next level down fails, even when
    // its Kids array is empty. The check also stops nesting that would otherwise exhaust the
    // stack.
    if (depth > Limits::kTreeDepth)
        CPDFTyping::ThrowFailed("CFDFField", "Load");
    for (int index = 0; index < fields.GetCount(); ++index) {
        CPDFObjRef reference;
        CPDFObject* element = fields.GetObj(doc, index, &reference);
        // A missing element fails the whole load, whereas one of the wrong kind is only skipped
        // below.
        if (CPDFTyping::IsMissing(doc, element, reference))
            CPDFTyping::ThrowEmpty();
        // A field met again on its own path is no longer as read: it stays.
        auto* dict = ObjectCast<CPDFDict>(element, kDictionary);
        // A dictionary without a string T stays as read, and its own Kids are not visited either.
        if (!dict || !dict->IsRaw() || !IsField(doc, *dict))
            continue;
        auto field = std::make_unique<CFDFField>();
        // The field is completed, its children included, before SetObj puts it in the place of the
        // element; dict must not be used after that.
        if (!field->LoadAt(doc, *dict, depth))
            CPDFTyping::ThrowEmpty();
        // An element reached through a reference is stored as indirect again, with that reference
        // passed in; a direct element stays direct.
        if (!fields.SetObj(doc, index, std::move(field), reference.IsValid(), &reference))
            CPDFTyping::ThrowEmpty();
    }
}

// An option is either a string or an array of strings. For [(a) [(b) (c)]], index 0 is replaced by
// a text in options itself, while index 1 stays an array and has its parts 0 and 1 replaced.
void CFDFField::TypeOpt(CPDFDoc* doc)
{
    auto* options = ObjectCast<CPDFArray>(GetObj(doc, "Opt"), kArray);
    for (int index = 0; options && index < options->GetCount(); ++index) {
        CPDFObjRef reference;
        CPDFObject* option = options->GetObj(doc, index, &reference);
        if (CPDFTyping::IsMissing(doc, option, reference))
            CPDFTyping::ThrowEmpty();
        // A null option, or one that is no longer as read, is left alone.
        if (!option || !option->IsRaw())
            continue;
        if (auto* pair = ObjectCast<CPDFArray>(option, kArray)) {
            for (int part = 0; part < pair->GetCount(); ++part) {
                CPDFObjRef partRef;
                CPDFObject* text = pair->GetObj(doc, part, &partRef);
                if (CPDFTyping::IsMissing(doc, text, partRef))
                    CPDFTyping::ThrowEmpty();
                // A part that is null, already typed or no string gives null here and keeps its
                // place in the array.
                std::unique_ptr<CPDFObject> typed = text && text->IsRaw() ? TextFromBytes(doc, *text) : nullptr;
                if (typed && !pair->SetObj(doc, part, std::move(typed), partRef.IsValid(), &partRef))
                    CPDFTyping::ThrowEmpty();
            }
            continue;
        }
        std::unique_ptr<CPDFObject> typed = TextFromBytes(doc, *option);
        if (typed && !options->SetObj(doc, index, std::move(typed), reference.IsValid(), &reference))
            CPDFTyping::ThrowEmpty();
    }
}

std::unique_ptr<CPDFObject> CFDFField::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

CPDFArray* CFDFField::Get_Opt() const
{
    return ObjectCast<CPDFArray>(GetObj(GetOwner(), "Opt"), kArray);
}

// Each of these lines matches a VESK_KEY_ACCESSORS declaration in the header. ClrF has only a
// setter there, so that one is written out below.
VESK_DEFINE_KEY_ACCESSORS(CFDFField, CPDFObject, V)
VESK_DEFINE_KEY_ACCESSORS(CFDFField, CPDFObject, Ff)
VESK_DEFINE_KEY_ACCESSORS(CFDFField, CPDFObject, SetFf)
VESK_DEFINE_KEY_ACCESSORS(CFDFField, CPDFObject, ClrFf)
VESK_DEFINE_KEY_ACCESSORS(CFDFField, CPDFObject, F)
VESK_DEFINE_KEY_ACCESSORS(CFDFField, CPDFObject, SetF)

bool CFDFField::Set_ClrF(std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "ClrF", std::move(value), indirect, reference);
}

VESK_DEFINE_KEY_ACCESSORS(CFDFField, CFDFIconFit, IF)

// ---- icon fits, pages, templates, named page references

CFDFIconFit::CFDFIconFit() : CPDFDocStruct(kStructId)
{
    ClearCopyAndRelease(*this, false);
}

CFDFIconFit::~CFDFIconFit() = default;

bool CFDFIconFit::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed);
}

std::unique_ptr<CPDFObject> CFDFIconFit::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

CFDFPagesObj::CFDFPagesObj() : CPDFDocStruct(kStructId)
{
    ClearCopyAndRelease(*this, false);
}

CFDFPagesObj::~CFDFPagesObj() = default;

bool CFDFPagesObj::IsPagesObj(CPDFDoc* doc, const CPDFDict& dict)
{
    if (!ObjectCast<CPDFArray>(dict.GetObj(doc, "Templates"), kArray))
        return false;
    // Info is optional, but when present it must be a dictionary, or the page is not recognised.
    CPDFObject* info = dict.GetObj(doc, "Info");
    return !info || info->IsA(kDictionary);
}

bool CFDFPagesObj::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        // Checked here as well because Load does not call IsPagesObj itself. This tests presence
        // only, not that the value is an array.
        if (!GetObj(doc, "Templates"))
            CPDFTyping::ThrowEmpty();
        CPDFTyping::TypeElements(*this, doc, "Templates", kDictionary,
                                 CPDFTyping::Loaded<CFDFTemplate>(CFDFTemplate::IsTemplate));
    });
}

std::unique_ptr<CPDFObject> CFDFPagesObj::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

CPDFArray* CFDFPagesObj::Get_Templates() const
{
    return ObjectCast<CPDFArray>(GetObj(GetOwner(), "Templates"), kArray);
}

CFDFTemplate::CFDFTemplate() : CPDFDocStruct(kStructId)
{
    ClearCopyAndRelease(*this, false);
}

CFDFTemplate::~CFDFTemplate() = default;

bool CFDFTemplate::IsTemplate(CPDFDoc* doc, const CPDFDict& dict)
{
    return ObjectCast<CPDFDict>(dict.GetObj(doc, "TRef"), kDictionary) != nullptr;
}

bool CFDFTemplate::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        // The final true marks TRef as required; the F entry of a named page reference is typed
        // without it and may be absent.
        CPDFTyping::TypeKey(*this, doc, "TRef", kDictionary,
                            CPDFTyping::Loaded<CFDFNamedPageRef>(CFDFNamedPageRef::IsNamedPageRef), true);
        // Starting at 0 gives these fields the same depth as one loaded through CFDFField::Load,
        // so their Kids are again checked at depth 1.
        if (auto* fields = ObjectCast<CPDFArray>(GetObj(doc, "Fields"), kArray))
            CFDFField::LoadFields(doc, *fields, 0);
    });
}

std::unique_ptr<CPDFObject> CFDFTemplate::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

CFDFNamedPageRef* CFDFTemplate::Get_TRef(CPDFObjRef* reference) const
{
    // The lookup comes before the cast, so reference can be filled in even when the value is of
    // another class and null is returned.
    return TypedCast<CFDFNamedPageRef>(GetObj(GetOwner(), "TRef", reference));
}

bool CFDFTemplate::Set_TRef(std::unique_ptr<CFDFNamedPageRef> pageRef, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "TRef", std::move(pageRef), indirect, reference);
}

CPDFArray* CFDFTemplate::Get_Fields() const
{
    return ObjectCast<CPDFArray>(GetObj(GetOwner(), "Fields"), kArray);
}

CFDFNamedPageRef::CFDFNamedPageRef() : CPDFDocStruct(kStructId)
{
    ClearCopyAndRelease(*this, false);
}

CFDFNamedPageRef::~CFDFNamedPageRef() = default;

bool CFDFNamedPageRef::IsNamedPageRef(CPDFDoc* doc, const CPDFDict& dict)
{
    return IsByteString(doc, dict, "Name");
}

bool CFDFNamedPageRef::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        // Only a dictionary is typed as a file specification, so F in another form, such as a
        // plain string, stays as read.
        CPDFTyping::TypeKey(*this, doc, "F", kDictionary, CPDFFileSpec::TypeFileSpec);
    });
}

std::unique_ptr<CPDFObject> CFDFNamedPageRef::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

// Returns the general object type because F need not be a CPDFFileSpec after loading, although
// Set_F accepts nothing else.
CPDFObject* CFDFNamedPageRef::Get_F(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "F", reference);
}

bool CFDFNamedPageRef::Set_F(std::unique_ptr<CPDFFileSpec> file, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "F", std::move(file), indirect, reference);
}
