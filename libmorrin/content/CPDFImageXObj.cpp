// The image XObject: recogniser, creation, loading with its typed entries,
// copying, accessors, and the choice of importer for an image file.
#include "CPDFImageXObj.h"

#include "base/FileUtil.h"
#include "base/Limits.h"
#include "content/CPDFColorSpace.h"
#include "content/CPDFOPIDict.h"
#include "content/GraphicsTyping.h"
#include "content/ImageImport.h"
#include "object/CPDFName.h"

using namespace graphicstyping;

namespace {

// How deep image loads are inside one another on this thread (a Mask or an
// alternate image is an image of its own).
thread_local int imageDepth = 0;

// Shared by IsImage and Load, so the sizes the recogniser asks for are the ones that get typed.
const char* const kSizeKeys[] = {"Width", "Height", "BitsPerComponent"};

std::unique_ptr<CPDFObject> MakeColorSpace(CPDFDoc* doc, CPDFObject& parsed)
{
    // The cast holds because Load asks for this step only for values of type kArray. Pattern is
    // left out of the mask since an image cannot have a Pattern colour space.
    return HandOver(
        CPDFColorSpace::CreateColorSpace(doc, static_cast<CPDFArray&>(parsed), CPDFColorSpace::kAllButPattern));
}

} // namespace

CPDFImageXObj::~CPDFImageXObj() = default;

bool CPDFImageXObj::IsImage(CPDFDoc* doc, const CPDFDict& dict)
{
    if (!IsXObject(doc, dict) || !IsName(dict, doc, "Subtype", "Image"))
        return false;
    // Any numeric type will do and the value is not looked at, so a zero or negative size is still
    // recognised.
    for (const char* key : kSizeKeys) {
        if (!Has(dict, doc, key, kNumberTypes))
            return false;
    }
    return true;
}

bool CPDFImageXObj::Create(CPDFDoc* doc, int width, int height, int bitsPerComponent)
{
    // The base step comes first because the setters below work through GetOwner().
    if (!CPDFXObject::Create(doc))
        return false;
    return CPDFTyping::Guard([&] {
        // The setter reports failure by its result, so it is turned into an exception here; Guard
        // then makes every failed step a false return.
        if (!Set_Subtype(std::make_unique<CPDFName>("Image")))
            CPDFTyping::ThrowFailed("CPDFImageXObj", "Create");
        SetTypeNumber(*this, doc, "Width", width);
        SetTypeNumber(*this, doc, "Height", height);
        SetTypeNumber(*this, doc, "BitsPerComponent", bitsPerComponent);
        return true;
    });
}

bool CPDFImageXObj::Load(CPDFDoc* doc, CPDFStream& parsed)
{
    // The lambda types the adopted entries in place, and a failure in any of its steps fails the
    // whole load.
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        for (const char* key : kSizeKeys)
            TypeWholeNumber(*this, doc, key, true);
        // Only an array is made into a colour space: a name such as DeviceRGB stays a plain name,
        // so readers of this entry must expect both.
        CPDFTyping::TypeKey(*this, doc, "ColorSpace", kArray, MakeColorSpace);
        CPDFTyping::TypeKey(*this, doc, "OPI", kDictionary, CPDFOPIDict::MakeOPI);
        // This recurses through MakeImage for a mask stream. An array of colour-key ranges is not
        // a stream and stays as read.
        CPDFTyping::TypeKey(*this, doc, "Mask", kStream, MakeImage);
        CPDFTyping::TypeElements(*this, doc, "Alternates", kDictionary, CPDFAltImage::MakeAltImage);
    });
}

std::unique_ptr<CPDFObject> CPDFImageXObj::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return DuplicateStream(*this, target, source);
}

std::unique_ptr<CPDFObject> CPDFImageXObj::MakeImage(CPDFDoc* doc, CPDFObject& parsed)
{
    // The type test must come before the cast. Null is no failure here: it tells the caller to
    // keep the entry as it was read.
    if (parsed.GetType() != kStream || !IsImage(doc, static_cast<CPDFStream&>(parsed)))
        return nullptr;
    // The object counts this level for as long as it is in scope, so it has to outlive the Load
    // call below.
    CPDFTyping::Depth depth(imageDepth, Limits::kImageNesting);
    // Without this stop, an image whose Mask leads back to itself would recurse until the stack is
    // exhausted. Being too deep leaves the entry untyped and does not fail the outer image.
    if (depth.Over())
        return nullptr;
    auto image = std::make_unique<CPDFImageXObj>();
    // A recognised image that fails to load is thrown, not returned as null, so that the enclosing
    // image's load fails too.
    if (!image->Load(doc, static_cast<CPDFStream&>(parsed)))
        CPDFTyping::ThrowEmpty();
    return image;
}

// ---- the importers' entry

std::unique_ptr<CPDFImageXObj> CPDFImageXObj::CreateImageXObj(const char* path, CPDFDoc* doc, long position,
                                                              CPDFMatrix& matrix, bool mask)
{
    using Importer = std::unique_ptr<CPDFImageXObj> (*)(const char*, CPDFDoc*, long, CPDFMatrix&, bool);
    // Each row pairs a test on the file with the importer to run. A new format needs one row here,
    // and the message below that lists the formats.
    const struct
    {
        bool (*accepts)(const char*);
        Importer import;
    } kImporters[] = {
        {IsBMPFile, CPDFBMPImageXObj::CreateFromBMP},
        {IsJPEGFile, CPDFJPEGImageXObj::CreateFromJPEG},
        {IsPNGFile, CPDFPNGImageXObj::CreateFromPNG},
        {IsTIFFFile, CPDFTIFFImageXObj::CreateFromTIFF},
    };
    for (const auto& importer : kImporters) {
        // The first match decides: if its importer returns null, that null is passed on and no
        // later row is tried.
        if (importer.accepts(path))
            return importer.import(path, doc, position, matrix, mask);
    }
    // Without a document there is nowhere to record the reason, and the caller gets only null.
    if (doc) {
        // Clears the previous error first, so that the record describes this call alone.
        HostOf(doc)->ClearErrorCode();
        // The tests above also turn down a file that does not exist, so the two cases are told
        // apart only here. Both formats take exactly one %s, filled from path.
        const char* format = FileExists(path) ? "unknown file format: %s (BMP, JPEG, PNG and TIFF images are taken)"
                                              : "file not found: %s";
        HostOf(doc)->RecordError(imageimport::Failure("CPDFImageXObj", "CreateImageXObj", kUserError, format,
                                                      imageimport::PathText(path)));
    }
    return nullptr;
}

// ---- accessors

#define VESK_IMAGE_SIZE_ACCESSORS(Key)                                                                     \
    CPDFObject* CPDFImageXObj::Get_##Key(CPDFObjRef* reference) const                                     \
    {                                                                                                      \
        return GetObj(GetOwner(), #Key, reference);                                                       \
    }                                                                                                      \
    bool CPDFImageXObj::Set_##Key(std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference) \
    {                                                                                                      \
        return CPDFTyping::Set(*this, GetOwner(), #Key, std::move(value), indirect, reference);           \
    }

// Each use defines a getter and a setter, with the argument serving as both method suffix and key:
// Width gives Get_Width and Set_Width on "Width". The setters do not turn the value into an
// integer as Load does.
VESK_IMAGE_SIZE_ACCESSORS(Width)
VESK_IMAGE_SIZE_ACCESSORS(Height)
VESK_IMAGE_SIZE_ACCESSORS(BitsPerComponent)

#undef VESK_IMAGE_SIZE_ACCESSORS

bool CPDFImageXObj::Set_Subtype(std::unique_ptr<CPDFObject> name)
{
    return CPDFTyping::Set(*this, GetOwner(), "Subtype", std::move(name));
}

CPDFObject* CPDFImageXObj::Get_ColorSpace(CPDFObjRef* reference) const
{
    // Returns the plain object type because Load leaves names untouched; test the type before
    // casting.
    return GetObj(GetOwner(), "ColorSpace", reference);
}

bool CPDFImageXObj::Set_ColorSpace(std::unique_ptr<CPDFObject> value)
{
    return CPDFTyping::Set(*this, GetOwner(), "ColorSpace", std::move(value));
}

bool CPDFImageXObj::Set_ColorSpace(std::unique_ptr<CPDFColorSpace> space, bool indirect, CPDFObjRef* reference)
{
    // In this overload indirect has no default, so a call with one argument goes to the overload
    // for plain objects.
    return CPDFTyping::Set(*this, GetOwner(), "ColorSpace", HandOver(std::move(space)), indirect, reference);
}

CPDFOPIDict* CPDFImageXObj::Get_OPI(CPDFObjRef* reference) const
{
    // Relies on the entry having been typed, by Load or by Set_OPI.
    return CPDFTyping::GetTyped<CPDFOPIDict>(*this, GetOwner(), "OPI", reference);
}

bool CPDFImageXObj::Set_OPI(std::unique_ptr<CPDFOPIDict> opi, bool indirect, CPDFObjRef* reference)
{
    return CPDFTyping::Set(*this, GetOwner(), "OPI", OwnerAs<CPDFObject>(std::move(opi)), indirect, reference);
}

CPDFObject* CPDFImageXObj::Get_Mask(CPDFObjRef* reference) const
{
    // Callers must test the type: besides a typed image this can be an array, or a stream
    // MakeImage left as read because IsImage refused it or it was nested too deeply.
    return GetObj(GetOwner(), "Mask", reference);
}

bool CPDFImageXObj::Set_Mask(std::unique_ptr<CPDFImageXObj> mask, bool indirect, CPDFObjRef* reference)
{
    // Ownership moves into this call, so the caller's pointer is empty afterwards, also when false
    // is returned.
    return CPDFTyping::Set(*this, GetOwner(), "Mask", OwnerAs<CPDFObject>(std::move(mask)), indirect, reference);
}

CPDFArray* CPDFImageXObj::Get_Alternates() const
{
    // The cast filters out a value that is not an array, so callers have to handle null.
    return ObjectCast<CPDFArray>(GetObj(GetOwner(), "Alternates"), kArray);
}

bool CPDFImageXObj::Set_Decode(std::unique_ptr<CPDFObject> value)
{
    // The array is not compared with the colour space's component count here; keeping the two in
    // step is up to the caller.
    return CPDFTyping::Set(*this, GetOwner(), "Decode", std::move(value));
}

CPDFObject* CPDFImageXObj::Get_ImageMask() const
{
    return GetObj(GetOwner(), "ImageMask");
}

bool CPDFImageXObj::Set_ImageMask(std::unique_ptr<CPDFObject> value)
{
    // Changes this entry only; BitsPerComponent and ColorSpace keep their values and must be set
    // to suit a mask separately.
    return CPDFTyping::Set(*this, GetOwner(), "ImageMask", std::move(value));
}
