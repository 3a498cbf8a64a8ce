// The root of an FDF document, its FDF dictionary with the Shift-JIS step,
// and its script dictionary: recognisers, creation, loading and accessors.
#include "CFDFCatalog.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "document/CFDFField.h"
#include "document/CPDFFileSpec.h"
#include "document/CPDFSignature.h"
#include "object/CPDFArray.h"
#include "object/CPDFName.h"
#include "object/CPDFString.h"

namespace {

// Turns the parsed root of an FDF document into typed objects and gives access to their entries.
// Loading runs from the top down: the root's Load types FDF through CFDFDict::Load, which types
// its own children and then converts Shift-JIS field texts to UTF-16. A failure on the way is
// thrown and ends in the CPDFTyping::Load frame. The accessors look up and store through
// GetOwner(), so an object needs its owner before they are used.
bool IsSignatureDict(CPDFDoc* doc, const CPDFDict& dict)
{
    return CPDFSignature::IsSignature(dict, doc);
}

// Replaces a host text by FE FF and its UTF-16BE units; one already in
// UTF-16 is left. False when its bytes are no Shift-JIS text: a zero byte,
// or bytes that give no character.
bool ConvertText(CPDFObject* value)
{
    auto* text = ObjectCast<CPDFText>(value, CPDFObject::kText);
    // Null and values of another kind count as done, so callers can pass whatever a key holds. A
    // text that starts with FE FF is passed over too, which keeps a converted one from being
    // converted twice.
    if (!text || (text->GetLength() >= 2 && strncmp(text->GetText(), "\xFE\xFF", 2) == 0))
        return true;
    const long length = text->GetLength();
    if (length == 0)
        return true;
    if (memchr(text->GetText(), 0, static_cast<size_t>(length)))
        return false;
    // A Shift-JIS character takes one or two bytes and gives one unit, so length units are enough:
    // four bytes holding two kanji give two. One more is kept spare.
    std::vector<uint16_t> units(static_cast<size_t>(length) + 1);
    int count = ShiftJISToUnicode(units.data(), text->GetText(), static_cast<int>(length));
    if (count <= 0)
        return false;
    text->SetUnicode(units.data(), count);
    return true;
}

// Names the field by its T so that the user can find it; without a string there, the message ends
// after the colon. The exception passes through the frame of CFDFDict::Load, so one bad text fails
// the whole load.
[[noreturn]] void ThrowUnconverted(CPDFDoc* doc, const CPDFDict& field)
{
    auto* name = ObjectCast<CPDFString>(field.GetObj(doc, "T"), CPDFObject::kString | CPDFObject::kText);
    std::string message = "Shift-JIS text cannot be converted: " +
                          (name ? std::string(name->GetText(), static_cast<size_t>(name->GetLength())) : "");
    throw CPDFException("CFDFDict", "Load", kInvalidFormat, message.c_str());
}

} // namespace

// ---- the root

CFDFCatalog::CFDFCatalog() : CPDFDocStruct(kStructId)
{
    ClearCopyAndRelease(*this, false);
}

CFDFCatalog::~CFDFCatalog() = default;

bool CFDFCatalog::IsFDFCatalog(CPDFDoc* doc, const CPDFDict& dict)
{
    // The FDF entry alone decides. A Type entry is not looked at, and an FDF value that is not a
    // dictionary is refused.
    return ObjectCast<CPDFDict>(dict.GetObj(doc, "FDF"), kDictionary) != nullptr;
}

bool CFDFCatalog::Create(CPDFDoc* doc)
{
    return CPDFTyping::Guard([&] {
        SetOwner(doc);
        auto fdf = std::make_unique<CFDFDict>();
        // The new dictionary gets its owner before it is moved into the root, because its
        // accessors resolve their keys through that owner.
        fdf->SetOwner(doc);
        if (!SetObj(doc, "FDF", std::move(fdf)))
            CPDFTyping::ThrowFailed("CFDFCatalog", "Create");
        return true;
    });
}

bool CFDFCatalog::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        // FDF is required, so a root without it fails to load. Sig may be absent, and it is typed
        // only when IsSignatureDict accepts it.
        CPDFTyping::TypeKey(*this, doc, "FDF", kDictionary, CPDFTyping::Loaded<CFDFDict>(), true);
        CPDFTyping::TypeKey(*this, doc, "Sig", kDictionary, CPDFTyping::Loaded<CPDFSignature>(IsSignatureDict));
    });
}

CFDFDict* CFDFCatalog::Get_FDF(CPDFObjRef* reference) const
{
    return TypedCast<CFDFDict>(GetObj(GetOwner(), "FDF", reference));
}

bool CFDFCatalog::Set_FDF(std::unique_ptr<CFDFDict> fdf, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "FDF", std::move(fdf), indirect, reference);
}

CPDFSignature* CFDFCatalog::Get_Sig(CPDFObjRef* reference) const
{
    return TypedCast<CPDFSignature>(GetObj(GetOwner(), "Sig", reference));
}

bool CFDFCatalog::Set_Sig(std::unique_ptr<CPDFSignature> sig, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "Sig", std::move(sig), indirect, reference);
}

// ---- the FDF dictionary

CFDFDict::CFDFDict() : CPDFDocStruct(kStructId)
{
    ClearCopyAndRelease(*this, false);
}

CFDFDict::~CFDFDict() = default;

bool CFDFDict::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        if (auto* fields = ObjectCast<CPDFArray>(GetObj(doc, "Fields"), kArray))
            CFDFField::LoadFields(doc, *fields, 0);
        CPDFTyping::TypeKey(*this, doc, "F", kDictionary, CPDFFileSpec::TypeFileSpec);
        CPDFTyping::TypeKey(*this, doc, "UF", kString | kDictionary, [](CPDFDoc* owner, CPDFObject& value) {
            // The type mask lets only strings and dictionaries in, so whatever is no string here
            // is a file specification dictionary.
            return value.IsA(kString) ? TextFromBytes(owner, value) : CPDFFileSpec::TypeFileSpec(owner, value);
        });
        CPDFTyping::TypeElements(*this, doc, "Pages", kDictionary,
                                 CPDFTyping::Loaded<CFDFPagesObj>(CFDFPagesObj::IsPagesObj));
        CPDFTyping::TypeElements(*this, doc, "Annots", kDictionary, TypeAnnotation);
        CPDFTyping::TypeElements(*this, doc, "EmbeddedFDFs", kDictionary, CPDFFileSpec::TypeFileSpec);
        CPDFTyping::TypeKey(*this, doc, "JavaScript", kDictionary, CPDFTyping::Loaded<CFDFJavaScriptDict>());
        // Follows LoadFields, since it works on the loaded fields, and stays inside the frame so
        // that a text that cannot be converted undoes the load.
        ConvertShiftJIS(doc);
    });
}

void CFDFDict::ConvertShiftJIS(CPDFDoc* doc)
{
    // Encoding may be written as a name or as a string, so both casts are tried and at most one
    // gives a pointer. The comparison is exact: "shift-jis" does not match.
    auto* encoding = ObjectCast<CPDFString>(Get_Encoding(), kString | kText);
    auto* encodingName = ObjectCast<CPDFName>(Get_Encoding(), kName);
    bool shiftJIS = (encodingName && encodingName->Is("Shift-JIS")) ||
                    (encoding && encoding->GetLength() == 9 && memcmp(encoding->GetText(), "Shift-JIS", 9) == 0);
    CPDFArray* fields = Get_Fields();
    if (!shiftJIS || !fields)
        return;
    for (int index = 0; index < fields->GetCount(); ++index) {
        // An element that is not a dictionary has no V or Opt to convert and is skipped without
        // failing.
        auto* field = ObjectCast<CPDFDict>(fields->GetObj(doc, index), kDictionary);
        if (!field)
            continue;
        if (!ConvertText(field->GetObj(doc, "V")))
            ThrowUnconverted(doc, *field);
        auto* options = ObjectCast<CPDFArray>(field->GetObj(doc, "Opt"), kArray);
        // An option is either a text or an array, usually of export value and label. For [(a) [(b)
        // (c)]] the texts a, b and c are each converted. A missing Opt makes options null, which
        // ends the loop at once.
        for (int option = 0; options && option < options->GetCount(); ++option) {
            CPDFObject* value = options->GetObj(doc, option);
            auto* pair = ObjectCast<CPDFArray>(value, kArray);
            for (int part = 0; pair && part < pair->GetCount(); ++part) {
                if (!ConvertText(pair->GetObj(doc, part)))
                    ThrowUnconverted(doc, *field);
            }
            // Reached with the option itself only when it is no array; the parts of an array were
            // handled above.
            if (!pair && !ConvertText(value))
                ThrowUnconverted(doc, *field);
        }
    }
}

CPDFArray* CFDFDict::Get_Fields() const
{
    // Gives null for an absent Fields and equally for one that is not an array, so callers cannot
    // tell the two apart.
    return ObjectCast<CPDFArray>(GetObj(GetOwner(), "Fields"), kArray);
}

CPDFArray* CFDFDict::Get_Pages() const
{
    return ObjectCast<CPDFArray>(GetObj(GetOwner(), "Pages"), kArray);
}

CPDFArray* CFDFDict::Get_Annots() const
{
    return ObjectCast<CPDFArray>(GetObj(GetOwner(), "Annots"), kArray);
}

CPDFArray* CFDFDict::Get_EmbeddedFDFs() const
{
    return ObjectCast<CPDFArray>(GetObj(GetOwner(), "EmbeddedFDFs"), kArray);
}

CPDFObject* CFDFDict::Get_Encoding() const
{
    // Returned without a cast, because ConvertShiftJIS accepts a name as well as a string.
    return GetObj(GetOwner(), "Encoding");
}

CPDFObject* CFDFDict::Get_F(CPDFObjRef* reference) const
{
    // Load types only a dictionary here, so a plain string stays possible and the caller must test
    // the kind.
    return GetObj(GetOwner(), "F", reference);
}

CPDFObject* CFDFDict::Get_UF(CPDFObjRef* reference) const
{
    // After Load this can be a text or a file specification, so the caller must test the kind
    // before casting.
    return GetObj(GetOwner(), "UF", reference);
}

CFDFJavaScriptDict* CFDFDict::Get_JavaScript(CPDFObjRef* reference) const
{
    return TypedCast<CFDFJavaScriptDict>(GetObj(GetOwner(), "JavaScript", reference));
}

bool CFDFDict::Set_F(std::unique_ptr<CPDFObject> file, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "F", std::move(file), indirect, reference);
}

bool CFDFDict::Set_UF(std::unique_ptr<CPDFObject> text, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "UF", std::move(text), indirect, reference);
}

// Writes the same key as Set_UF, so the later of the two calls decides what UF holds.
bool CFDFDict::Set_UFFileSpec(std::unique_ptr<CPDFObject> file, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "UF", std::move(file), indirect, reference);
}

bool CFDFDict::Set_JavaScript(std::unique_ptr<CFDFJavaScriptDict> scripts, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "JavaScript", std::move(scripts), indirect, reference);
}

// ---- scripts

CFDFJavaScriptDict::CFDFJavaScriptDict() : CPDFDocStruct(kStructId) {}

CFDFJavaScriptDict::~CFDFJavaScriptDict() = default;

bool CFDFJavaScriptDict::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    // No typing step is passed, so the entries are taken over from parsed as they were read.
    return CPDFTyping::Load(*this, doc, parsed);
}

std::unique_ptr<CPDFObject> CFDFJavaScriptDict::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}
