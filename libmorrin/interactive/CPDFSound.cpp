// Sound streams, movies and movie activations.
#include "CPDFSound.h"

#include "content/CPDFImageXObj.h"
#include "content/GraphicsTyping.h"
#include "document/CPDFFileSpec.h"

namespace {

// Wraps sound streams, movies and movie activations in typed objects. Each Load lets
// CPDFTyping::Load take over the parsed entries and types a few keys in its callback; each
// Duplicate passes the copying to a typing helper, with a separate one for the sound because it is
// a stream. IsSound and IsMovie are not called by the loaders, so testing first is up to the
// caller.
constexpr uint32_t kNumberTypes = CPDFObject::kNumber | CPDFObject::kInteger | CPDFObject::kReal;
constexpr uint32_t kStringTypes = CPDFObject::kString | CPDFObject::kText;

} // namespace

// ---- sound

CPDFSound::CPDFSound() : CPDFDocStruct(kStructId) {}

CPDFSound::~CPDFSound() = default;

bool CPDFSound::IsSound(CPDFDoc* doc, const CPDFStream& stream)
{
    // R decides where Type is missing: a stream with a numeric R and no Type passes, one with Type
    // Sound and no R fails.
    return graphicstyping::IsTypeAbsentOr(stream, doc, "Sound") && graphicstyping::Has(stream, doc, "R", kNumberTypes);
}

bool CPDFSound::Load(CPDFDoc* doc, CPDFStream& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        // R, which IsSound asks for, is not converted here; only these two keys are.
        for (const char* key : {"C", "B"})
            CPDFTyping::TypeKey(*this, doc, key, kNumber, CPDFTyping::IntFromNumber);
    });
}

std::unique_ptr<CPDFObject> CPDFSound::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::DuplicateStream(*this, target, source);
}

VESK_DEFINE_KEY_ACCESSORS(CPDFSound, CPDFObject, C)
VESK_DEFINE_KEY_ACCESSORS(CPDFSound, CPDFObject, B)

// ---- movie

CPDFMovie::CPDFMovie() : CPDFDocStruct(kStructId) {}

CPDFMovie::~CPDFMovie() = default;

bool CPDFMovie::IsMovie(CPDFDoc* doc, const CPDFDict& dict)
{
    return graphicstyping::Has(dict, doc, "F", kStringTypes | kDictionary);
}

bool CPDFMovie::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        // F is looked up on this object, which works because the entries have already been taken
        // over when the callback runs. The callback returns nothing, so a throw is its way to make
        // the load fail.
        if (!GetObj(doc, "F"))
            CPDFTyping::ThrowEmpty();
        // A string F does not match the mask and stays a string.
        CPDFTyping::TypeKey(*this, doc, "F", kDictionary, CPDFFileSpec::TypeFileSpec);
        CPDFTyping::TypeKey(*this, doc, "Rotate", kNumber, CPDFTyping::IntFromNumber);
        // Poster may also be a boolean in PDF; only a stream is made into an image.
        CPDFTyping::TypeKey(*this, doc, "Poster", kStream, CPDFImageXObj::MakeImage);
    });
}

std::unique_ptr<CPDFObject> CPDFMovie::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

VESK_DEFINE_KEY_ACCESSORS(CPDFMovie, CPDFObject, F)
VESK_DEFINE_KEY_ACCESSORS(CPDFMovie, CPDFObject, Rotate)
VESK_DEFINE_KEY_ACCESSORS(CPDFMovie, CPDFObject, Poster)

// ---- movie activation

CPDFMovieActiv::CPDFMovieActiv() : CPDFDocStruct(kStructId) {}

CPDFMovieActiv::~CPDFMovieActiv() = default;

// No key is required, so an empty dictionary is not refused here.
bool CPDFMovieActiv::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        // The numbers sit inside arrays, hence TypeElements and not TypeKey; an element of another
        // kind, such as a string, does not match the mask.
        for (const char* key : {"Start", "Duration", "FWScale"})
            CPDFTyping::TypeElements(*this, doc, key, kNumber, CPDFTyping::IntFromNumber);
    });
}

std::unique_ptr<CPDFObject> CPDFMovieActiv::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

CPDFObject* CPDFMovieActiv::Get_Start(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "Start", reference);
}

CPDFObject* CPDFMovieActiv::Get_Duration(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "Duration", reference);
}

CPDFObject* CPDFMovieActiv::Get_FWScale(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "FWScale", reference);
}
