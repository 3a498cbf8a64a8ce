// The document information dictionary: loading, copying and accessors.
#include "CPDFInfo.h"

#include "document/CPDFDate.h"
#include "object/CPDFString.h"

namespace {

// The keys Load types, in its order; true for a date.
const struct
{
    const char* key;
    bool date;
} kTypedKeys[] = {
    {"Author", false},   {"CreationDate", true}, {"ModDate", true},  {"Creator", false},
    {"Producer", false}, {"Title", false},       {"Subject", false}, {"Keywords", false},
};

// The make step for text entries. Its static_cast relies on the kString mask that Load hands to
// TypeKey, and a failed assignment throws instead of giving null.
std::unique_ptr<CPDFObject> TextFromString(CPDFDoc*, CPDFObject& parsed)
{
    auto text = std::make_unique<CPDFText>();
    if (!text->AssignString(static_cast<CPDFString&>(parsed)))
        CPDFTyping::ThrowEmpty();
    return text;
}


} // namespace

CPDFInfo::CPDFInfo() : CPDFDocStruct(kStructId) {}

CPDFInfo::~CPDFInfo() = default;

bool CPDFInfo::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        // Typing works on this dictionary, by key, after the entries have been taken over. A Title
        // string goes through TextFromString and a CreationDate string through
        // CPDFDate::FromString, while a key outside the table, such as Trapped, is not touched.
        for (const auto& typed : kTypedKeys)
            CPDFTyping::TypeKey(*this, doc, typed.key, kString, typed.date ? CPDFDate::FromString : TextFromString);
    });
}

std::unique_ptr<CPDFObject> CPDFInfo::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

// ---- entries

CPDFString* CPDFInfo::TextValue(const char* key, CPDFObjRef* reference) const
{
    // Both kinds are accepted because Load makes CPDFText values while the setters take any
    // CPDFString.
    return ObjectCast<CPDFString>(GetObj(GetOwner(), key, reference), kString | kText);
}

// Unlike TextValue this has no fallback to a plain string: a CreationDate still held as one yields
// no date here, though GetObj still finds it.
CPDFDate* CPDFInfo::DateValue(const char* key, CPDFObjRef* reference) const
{
    return TypedCast<CPDFDate>(GetObj(GetOwner(), key, reference));
}

// The common end of the setters, which takes over the value. It does not check the kind; the
// parameter types of the public setters keep dates out of the text keys and text out of the date
// keys.
bool CPDFInfo::SetValue(const char* key, std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), key, std::move(value), indirect, reference);
}

// The getters differ in their key alone. Each key must be spelled as in kTypedKeys, since that
// string is the one link between what Load typed and what a getter looks up.
CPDFString* CPDFInfo::Get_Title(CPDFObjRef* reference) const
{
    return TextValue("Title", reference);
}

CPDFString* CPDFInfo::Get_Author(CPDFObjRef* reference) const
{
    return TextValue("Author", reference);
}

CPDFString* CPDFInfo::Get_Subject(CPDFObjRef* reference) const
{
    return TextValue("Subject", reference);
}

CPDFString* CPDFInfo::Get_Keywords(CPDFObjRef* reference) const
{
    return TextValue("Keywords", reference);
}

CPDFString* CPDFInfo::Get_Creator(CPDFObjRef* reference) const
{
    return TextValue("Creator", reference);
}

CPDFString* CPDFInfo::Get_Producer(CPDFObjRef* reference) const
{
    return TextValue("Producer", reference);
}

// Goes through DateValue, so the result is a CPDFDate or null.
CPDFDate* CPDFInfo::Get_CreationDate(CPDFObjRef* reference) const
{
    return DateValue("CreationDate", reference);
}

CPDFDate* CPDFInfo::Get_ModDate(CPDFObjRef* reference) const
{
    return DateValue("ModDate", reference);
}

// Takes a plain string as well as a CPDFText, and TextValue finds either again.
bool CPDFInfo::Set_Title(std::unique_ptr<CPDFString> value, bool indirect, CPDFObjRef* reference)
{
    return SetValue("Title", std::move(value), indirect, reference);
}

bool CPDFInfo::Set_Author(std::unique_ptr<CPDFString> value, bool indirect, CPDFObjRef* reference)
{
    return SetValue("Author", std::move(value), indirect, reference);
}

bool CPDFInfo::Set_Subject(std::unique_ptr<CPDFString> value, bool indirect, CPDFObjRef* reference)
{
    return SetValue("Subject", std::move(value), indirect, reference);
}

bool CPDFInfo::Set_Keywords(std::unique_ptr<CPDFString> value, bool indirect, CPDFObjRef* reference)
{
    return SetValue("Keywords", std::move(value), indirect, reference);
}

bool CPDFInfo::Set_Creator(std::unique_ptr<CPDFString> value, bool indirect, CPDFObjRef* reference)
{
    return SetValue("Creator", std::move(value), indirect, reference);
}

bool CPDFInfo::Set_Producer(std::unique_ptr<CPDFString> value, bool indirect, CPDFObjRef* reference)
{
    return SetValue("Producer", std::move(value), indirect, reference);
}

// Accepts a CPDFDate only, the one type that DateValue hands back.
bool CPDFInfo::Set_CreationDate(std::unique_ptr<CPDFDate> value, bool indirect, CPDFObjRef* reference)
{
    return SetValue("CreationDate", std::move(value), indirect, reference);
}

bool CPDFInfo::Set_ModDate(std::unique_ptr<CPDFDate> value, bool indirect, CPDFObjRef* reference)
{
    return SetValue("ModDate", std::move(value), indirect, reference);
}
