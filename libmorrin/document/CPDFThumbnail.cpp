// Thumbnails and separation information: recognisers, loading, copying, accessors.
#include "CPDFThumbnail.h"

#include "content/CPDFColorSpace.h"
#include "content/CPDFImageXObj.h"
#include "content/CPDFOPIDict.h"
#include "content/CPDFResource.h"
#include "object/CPDFArray.h"

namespace {

// Colour-space family masks: every family but Pattern; Separation and DeviceN.
constexpr uint32_t kNoPattern = CPDFColorSpace::kAllButPattern;
constexpr uint32_t kSeparationOrDeviceN = CPDFColorSpace::kSeparation | CPDFColorSpace::kDeviceN;

// Builds the loader that TypeKey calls for a ColorSpace. The families are captured by value
// because the lambda outlives this call, and the cast to CPDFArray holds only because both callers
// ask TypeKey for kArray.
auto ColorSpaceOf(uint32_t families)
{
    return [families](CPDFDoc* doc, CPDFObject& parsed) {
        return HandOver(CPDFColorSpace::CreateColorSpace(doc, static_cast<CPDFArray&>(parsed), families));
    };
}

bool IsNumber(CPDFDoc* doc, const CPDFDict& dict, const char* key)
{
    CPDFObject* value = dict.GetObj(doc, key);
    return value && value->IsA(CPDFObject::kNumber);
}

const char* const kSizeKeys[] = {"Width", "Height", "BitsPerComponent"};

} // namespace

CPDFThumbnail::CPDFThumbnail() : CPDFDocStruct(kStructId) {}

CPDFThumbnail::~CPDFThumbnail() = default;

// All three size keys must resolve to numbers; the first that does not settles the answer.
bool CPDFThumbnail::IsThumbnail(CPDFDoc* doc, const CPDFStream& stream)
{
    for (const char* key : kSizeKeys) {
        if (!IsNumber(doc, stream, key))
            return false;
    }
    return true;
}

bool CPDFThumbnail::Load(CPDFDoc* doc, CPDFStream& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        // The final true makes these keys required: a thumbnail without Height, for example, fails
        // to load. The keys typed after them are optional.
        for (const char* key : kSizeKeys)
            CPDFTyping::TypeKey(*this, doc, key, kNumber, CPDFTyping::IntFromNumber, true);
        // Only the array form goes through the factory. A colour space given as a name stays as
        // read, which is why Get_ColorSpace returns a plain CPDFObject.
        CPDFTyping::TypeKey(*this, doc, "ColorSpace", kArray, ColorSpaceOf(kNoPattern));
        CPDFTyping::TypeKey(*this, doc, "OPI", kDictionary, CPDFOPIDict::MakeOPI);
        CPDFTyping::TypeKey(*this, doc, "Mask", kStream, CPDFImageXObj::MakeImage);
        CPDFTyping::TypeElements(*this, doc, "Alternates", kDictionary, CPDFAltImage::MakeAltImage);
    });
}

std::unique_ptr<CPDFObject> CPDFThumbnail::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::DuplicateStream(*this, target, source);
}

// The setter has a macro of its own so that OPI can use it alone, as its getter returns a typed
// pointer and is written out below.
#define VESK_THUMBNAIL_SETTER(Key)                                                                       \
    bool CPDFThumbnail::Set_##Key(std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference) \
    {                                                                                                    \
        return SetObj(GetOwner(), #Key, std::move(value), indirect, reference);                         \
    }
// Key serves both as part of the method names and, through #Key, as the dictionary key, so it must
// match the spelling in the PDF exactly.
#define VESK_THUMBNAIL_ACCESSORS(Key)                                                                    \
    CPDFObject* CPDFThumbnail::Get_##Key(CPDFObjRef* reference) const                                   \
    {                                                                                                    \
        return GetObj(GetOwner(), #Key, reference);                                                     \
    }                                                                                                    \
    VESK_THUMBNAIL_SETTER(Key)

// Expands to Get_Width and Set_Width, both working on the entry "Width".
VESK_THUMBNAIL_ACCESSORS(Width)
VESK_THUMBNAIL_ACCESSORS(Height)
VESK_THUMBNAIL_ACCESSORS(BitsPerComponent)
VESK_THUMBNAIL_ACCESSORS(ColorSpace)
VESK_THUMBNAIL_SETTER(OPI)
VESK_THUMBNAIL_ACCESSORS(Mask)

#undef VESK_THUMBNAIL_ACCESSORS
#undef VESK_THUMBNAIL_SETTER

CPDFOPIDict* CPDFThumbnail::Get_OPI(CPDFObjRef* reference) const
{
    return CPDFTyping::GetTyped<CPDFOPIDict>(*this, GetOwner(), "OPI", reference);
}

CPDFArray* CPDFThumbnail::Get_Alternates() const
{
    return ObjectCast<CPDFArray>(GetObj(GetOwner(), "Alternates"), kArray);
}

// ---- separation information

CPDFSepInfo::CPDFSepInfo() : CPDFDocStruct(kStructId)
{
    ClearCopyAndRelease(*this, true);
}

CPDFSepInfo::~CPDFSepInfo() = default;

bool CPDFSepInfo::IsSepInfo(CPDFDoc* doc, const CPDFDict& dict)
{
    CPDFObject* colorant = dict.GetObj(doc, "DeviceColorant");
    // DeviceColorant may be a name or a string; either kind is accepted.
    if (!colorant || !colorant->IsA(kName | kString))
        return false;
    return ObjectCast<CPDFArray>(dict.GetObj(doc, "Pages"), kArray) != nullptr;
}

bool CPDFSepInfo::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        // Nothing is required here: a missing ColorSpace, or one that is no array, does not fail
        // the load.
        CPDFTyping::TypeKey(*this, doc, "ColorSpace", kArray, ColorSpaceOf(kSeparationOrDeviceN));
    });
}

// Copies in three steps: put a null under Pages, copy the other entries around it, then remove the
// null. The order matters, since the placeholder must exist before DuplicateTo runs.
std::unique_ptr<CPDFObject> CPDFSepInfo::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    auto copy = std::make_unique<CPDFSepInfo>();
    copy->SetOwner(target);
    bool copied = CPDFTyping::Guard([&] {
        // A placeholder keeps Pages out of the copy.
        if (!copy->SetObj(target, "Pages", std::make_unique<CPDFNull>()) ||
            !DuplicateTo(*copy, target, source, false))
            return false;
        // Without this removal the copy would carry a null Pages entry. The caller gives the copy
        // its own array through Set_Pages.
        copy->RemoveObj(target, "Pages");
        return true;
    });
    // A failure in any step gives null, and the half-filled copy is freed here.
    if (!copied)
        return nullptr;
    return copy;
}

CPDFObject* CPDFSepInfo::Get_ColorSpace(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "ColorSpace", reference);
}

// The family is not checked, unlike in Load, so the caller must pass a fitting colour space.
bool CPDFSepInfo::Set_ColorSpace(std::unique_ptr<CPDFObject> space, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "ColorSpace", std::move(space), indirect, reference);
}

CPDFObject* CPDFSepInfo::Get_Pages(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "Pages", reference);
}

// Stores just the reference, so the page array has to be an indirect object of the owning
// document.
bool CPDFSepInfo::Set_Pages(const CPDFObjRef& pages)
{
    return SetRef("Pages", pages);
}
