// OPI dictionaries (versions 1.3 and 2.0, their factory) and alternate
// images: recognisers, loading, copying, accessors. OPI's F entry is typed
// in document/CPDFOPIDictFileSpec.cpp.
#include "CPDFOPIDict.h"

#include "content/CPDFImageXObj.h"
#include "content/GraphicsTyping.h"
#include "object/CPDFName.h"

using namespace graphicstyping;

namespace {

// Recognises OPI version dictionaries and alternate images, converts their parsed entries to typed
// ones and gives access to them. CreateOPI picks the version by its recogniser and runs that
// version's Load, which reaches the inner dictionary through LoadInner, types the entries that
// version knows and ends with TypeTags. The accessors later find the same inner dictionary under
// the version name fixed at construction. CPDFAltImage has no inner dictionary and works on its
// own entries.
constexpr uint32_t kStringOrDict = CPDFObject::kString | CPDFObject::kDictionary;

// Version compared as single-precision floats: 1.3, 1.30 and 1.300 match, 1.31 does not.
bool IsVersion(const CPDFDict& inner, CPDFDoc* doc, float version)
{
    auto* number = ObjectCast<CPDFNumber>(inner.GetObj(doc, "Version"), kNumberTypes);
    // The callers pass 1.3f and 2.0f, so both sides carry the same rounding. 1.3f is about
    // 1.29999995 and would not equal the double 1.3. A Version that is missing or no number fails
    // too.
    return number && number->GetReal() == version;
}

void TypeWholeNumbers(CPDFDict& inner, CPDFDoc* doc, const char* key, bool required)
{
    // Only a missing required key fails here; a value that is present but no array is left as
    // read.
    if (required && !inner.GetObj(doc, key))
        CPDFTyping::ThrowEmpty();
    if (Has(inner, doc, key, CPDFObject::kArray))
        CPDFTyping::TypeElements(inner, doc, key, CPDFObject::kNumber, CPDFTyping::IntFromWholeNumber);
}

} // namespace

// ---- CPDFOPIDict

CPDFOPIDict::~CPDFOPIDict() = default;

std::unique_ptr<CPDFOPIDict> CPDFOPIDict::CreateOPI(CPDFDoc* doc, CPDFDict& parsed)
{
    std::unique_ptr<CPDFOPIDict> opi;
    bool loaded = false;
    // A dictionary that both recognisers accept becomes 1.3. When 1.3 accepts it but its Load
    // fails, 2.0 is not tried and the result is null.
    if (CPDFOPI13::IsOPI13(doc, parsed)) {
        auto version = std::make_unique<CPDFOPI13>();
        loaded = version->Load(doc, parsed);
        opi = std::move(version);
    } else if (CPDFOPI20::IsOPI20(doc, parsed)) {
        auto version = std::make_unique<CPDFOPI20>();
        loaded = version->Load(doc, parsed);
        opi = std::move(version);
    }
    // By now opi may hold an object whose Load failed, so the flag decides and not the pointer.
    if (!loaded)
        return nullptr;
    return opi;
}

std::unique_ptr<CPDFObject> CPDFOPIDict::MakeOPI(CPDFDoc* doc, CPDFObject& parsed)
{
    // This test is what makes the static_cast below valid.
    if (parsed.GetType() != kDictionary)
        return nullptr;
    return CreateOPI(doc, static_cast<CPDFDict&>(parsed));
}

const CPDFDict* CPDFOPIDict::AcceptedInner(CPDFDoc* doc, const CPDFDict& dict, const char* key, float version)
{
    auto* inner = ObjectCast<CPDFDict>(dict.GetObj(doc, key), kDictionary);
    // The key and the Version inside must agree: an inner dictionary under "1.3" that says Version
    // 2.0 is refused.
    if (!inner || !IsTypeAbsentOr(*inner, doc, "OPI") || !IsVersion(*inner, doc, version) ||
        !Has(*inner, doc, "F", kStringOrDict))
        return nullptr;
    return inner;
}

CPDFDict* CPDFOPIDict::GetVersionDict(CPDFObjRef* reference) const
{
    // Looked up afresh on each call, so a dictionary put in by SetVersionDict is what the next
    // accessor sees.
    return ObjectCast<CPDFDict>(GetObj(GetOwner(), versionName_, reference), kDictionary);
}

bool CPDFOPIDict::SetVersionDict(std::unique_ptr<CPDFDict> dict, bool indirect, CPDFObjRef* reference)
{
    return CPDFTyping::Set(*this, GetOwner(), versionName_, std::move(dict), indirect, reference);
}

CPDFDict& CPDFOPIDict::LoadInner(CPDFDoc* doc)
{
    CPDFDict* inner = GetVersionDict();
    if (!inner)
        CPDFTyping::ThrowEmpty();
    // An F given as a string stays a string; TypeF is for the dictionary form.
    CPDFTyping::TypeKey(*inner, doc, "F", kDictionary, TypeF, true);
    return *inner;
}

void CPDFOPIDict::TypeTags(CPDFDict& inner, CPDFDoc* doc)
{
    // Steps over pairs: with four elements, 0 and 2 are typed, 1 and 3 stay as read, and the loop
    // ends at index 4.
    for (int index = 0;; index += 2) {
        // The array is fetched again in each round, so no pointer to it is kept across TypeElement
        // and the count tested is the current one.
        auto* tags = ObjectCast<CPDFArray>(inner.GetObj(doc, "Tags"), kArray);
        if (!tags || index >= tags->GetCount())
            return;
        TypeElement(*tags, doc, index, kNumber, CPDFTyping::IntFromWholeNumber, true);
    }
}

CPDFObject* CPDFOPIDict::GetInner(const char* key, CPDFObjRef* reference) const
{
    CPDFDict* inner = GetVersionDict();
    return inner ? inner->GetObj(GetOwner(), key, reference) : nullptr;
}

bool CPDFOPIDict::SetInner(const char* key, std::unique_ptr<CPDFObject> value, bool indirect,
                           CPDFObjRef* reference)
{
    CPDFDict* inner = GetVersionDict();
    // Without an inner dictionary the value is not passed on; it is destroyed with the parameter
    // and the result is false.
    return inner && CPDFTyping::Set(*inner, GetOwner(), key, std::move(value), indirect, reference);
}

CPDFObject* CPDFOPIDict::Get_F(CPDFObjRef* reference) const
{
    return GetInner("F", reference);
}

bool CPDFOPIDict::Set_F(std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    return SetInner("F", std::move(value), indirect, reference);
}

CPDFObject* CPDFOPIDict::Get_Tags() const
{
    return GetInner("Tags");
}

// ---- CPDFOPI13

CPDFOPI13::~CPDFOPI13() = default;

bool CPDFOPI13::IsOPI13(CPDFDoc* doc, const CPDFDict& dict)
{
    const CPDFDict* inner = AcceptedInner(doc, dict, "1.3", 1.3f);
    // Position must be an array for the dictionary to be recognised, but Load leaves its elements
    // as read.
    return inner && Has(*inner, doc, "CropRect", kArray) && Has(*inner, doc, "Position", kArray) &&
           Has(*inner, doc, "Size", kArray);
}

bool CPDFOPI13::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        // LoadInner looks for the version key in this object, so it has to run inside the
        // callback, once the parsed entries are here.
        CPDFDict& inner = LoadInner(doc);
        TypeWholeNumbers(inner, doc, "CropRect", true);
        CPDFTyping::TypeKey(inner, doc, "Comments", kString, CPDFTyping::TextFromString);
        // CropFixed is optional and keeps its fractions, unlike CropRect, whose elements are
        // converted to whole numbers.
        if (Has(inner, doc, "CropFixed", kArray))
            CPDFTyping::TypeElements(inner, doc, "CropFixed", kNumber, CPDFTyping::RealFromNumber);
        TypeWholeNumbers(inner, doc, "ImageType", false);
        TypeWholeNumbers(inner, doc, "Size", true);
        TypeTags(inner, doc);
    });
}

std::unique_ptr<CPDFObject> CPDFOPI13::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

CPDFObject* CPDFOPI13::Get_CropRect() const
{
    return GetInner("CropRect");
}

CPDFObject* CPDFOPI13::Get_Size() const
{
    return GetInner("Size");
}

CPDFObject* CPDFOPI13::Get_Comments(CPDFObjRef* reference) const
{
    return GetInner("Comments", reference);
}

bool CPDFOPI13::Set_Comments(std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    return SetInner("Comments", std::move(value), indirect, reference);
}

CPDFObject* CPDFOPI13::Get_CropFixed() const
{
    return GetInner("CropFixed");
}

CPDFObject* CPDFOPI13::Get_ImageType() const
{
    return GetInner("ImageType");
}

// ---- CPDFOPI20

CPDFOPI20::~CPDFOPI20() = default;

bool CPDFOPI20::IsOPI20(CPDFDoc* doc, const CPDFDict& dict)
{
    // Version 2.0 asks for nothing beyond the tests shared by both versions.
    return AcceptedInner(doc, dict, "2.0", 2.0f) != nullptr;
}

bool CPDFOPI20::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        CPDFDict& inner = LoadInner(doc);
        TypeWholeNumbers(inner, doc, "IncludedImageDimensions", false);
        // [/monochrome /Ink tint /Ink tint ...]: each ink needs its tint.
        for (int index = 1;; index += 2) {
            // Inks may also be something other than an array, such as a name; the loop then ends
            // at once and the value stays as read.
            auto* inks = ObjectCast<CPDFArray>(inner.GetObj(doc, "Inks"), kArray);
            if (!inks || index >= inks->GetCount())
                break;
            // The index stands on an ink and its tint follows. In [/monochrome /Cyan 0.5 /Black 1]
            // elements 2 and 4 are typed and the loop ends at 5. Without the final 1, index 3 asks
            // for a missing element 4 and the load fails.
            TypeElement(*inks, doc, index + 1, kNumber, CPDFTyping::RealFromNumber, true);
        }
        TypeTags(inner, doc);
    });
}

std::unique_ptr<CPDFObject> CPDFOPI20::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

CPDFObject* CPDFOPI20::Get_IncludedImageDimensions() const
{
    return GetInner("IncludedImageDimensions");
}

CPDFObject* CPDFOPI20::Get_Inks() const
{
    return GetInner("Inks");
}

// ---- CPDFAltImage

CPDFAltImage::~CPDFAltImage() = default;

bool CPDFAltImage::IsAltImage(CPDFDoc* doc, const CPDFDict& dict)
{
    return Has(dict, doc, "Image", kStream);
}

bool CPDFAltImage::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        // The stream becomes a CPDFImageXObj here, which is the type Get_Image asks for.
        CPDFTyping::TypeKey(*this, doc, "Image", kStream, CPDFImageXObj::MakeImage, true);
    });
}

std::unique_ptr<CPDFObject> CPDFAltImage::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

std::unique_ptr<CPDFObject> CPDFAltImage::MakeAltImage(CPDFDoc* doc, CPDFObject& parsed)
{
    // Loaded builds the make step from the recogniser, and that step is called at once with the
    // parsed object.
    return CPDFTyping::Loaded<CPDFAltImage>(IsAltImage)(doc, parsed);
}

CPDFImageXObj* CPDFAltImage::Get_Image(CPDFObjRef* reference) const
{
    return CPDFTyping::GetTyped<CPDFImageXObj>(*this, GetOwner(), "Image", reference);
}

bool CPDFAltImage::Set_Image(std::unique_ptr<CPDFImageXObj> image, bool indirect, CPDFObjRef* reference)
{
    return CPDFTyping::Set(*this, GetOwner(), "Image", OwnerAs<CPDFObject>(std::move(image)), indirect, reference);
}
