// Renditions and media clips: factories, recognisers, loaders, copies.
#include "CPDFRendition.h"

#include "content/CPDFXObject.h"
#include "content/GraphicsTyping.h"
#include "document/CPDFFileSpec.h"
#include "interactive/InteractiveTyping.h"

namespace {

// Turns parsed dictionaries into typed renditions and media clips, one level inside the other.
// FromParsed casts the object to a dictionary, the factory picks the concrete class, and LoadIf
// tests, builds and loads it. CPDFMediaRend then types its C through CPDFMediaClip::FromParsed,
// which takes the same path down to CPDFMediaClipData with its D and P. A null on the way means
// not recognised or not loaded, and the value then stays as read.
template <class Concrete, class Base>
std::unique_ptr<Base> LoadIf(CPDFDoc* doc, CPDFDict& parsed, bool (*accepts)(CPDFDoc*, const CPDFDict&))
{
    // The test comes before Load because Load takes over parsed's entries; a dictionary that is
    // refused must still hold them.
    if (!accepts(doc, parsed))
        return nullptr;
    auto typed = std::make_unique<Concrete>();
    if (!typed->Load(doc, parsed))
        return nullptr;
    return typed;
}

std::unique_ptr<CPDFObject> FormFromStream(CPDFDoc* doc, CPDFObject& parsed)
{
    auto* stream = ObjectCast<CPDFStream>(&parsed, CPDFObject::kStream);
    if (!stream || !CPDFFormXObj::IsForm(doc, *stream, false))
        return nullptr;
    auto form = std::make_unique<CPDFFormXObj>();
    // Unlike the null above, which leaves another kind of stream as read, a stream recognised as a
    // form that then fails to load is reported by a throw.
    if (!form->Load(doc, *stream, false))
        CPDFTyping::ThrowEmpty();
    return form;
}

} // namespace

// ---- renditions

CPDFRendition::CPDFRendition(uint32_t kind, const char* kindName)
    : CPDFDocStruct(kStructId), kind_(kind), kindName_(kindName)
{
}

// Pure in the header to keep the class abstract, but the destructors of derived classes still call
// it, so this definition has to exist.
CPDFRendition::~CPDFRendition() = default;

std::unique_ptr<CPDFRendition> CPDFRendition::CreateRendition(CPDFDoc* doc, CPDFDict& parsed)
{
    // CPDFMediaRend is the one kind tried, so a rendition whose S is not MR gives null.
    return LoadIf<CPDFMediaRend, CPDFRendition>(doc, parsed, CPDFMediaRend::IsMediaRend);
}

std::unique_ptr<CPDFObject> CPDFRendition::FromParsed(CPDFDoc* doc, CPDFObject& parsed)
{
    auto* dict = ObjectCast<CPDFDict>(&parsed, kDictionary);
    return dict ? CreateRendition(doc, *dict) : nullptr;
}

bool CPDFRendition::IsRendition(CPDFDoc* doc, const CPDFDict& dict)
{
    return graphicstyping::IsTypeAbsentOr(dict, doc, "Rendition");
}

VESK_DEFINE_KEY_ACCESSORS(CPDFRendition, CPDFObject, N)

CPDFMediaRend::CPDFMediaRend() : CPDFRendition(1, "MediaRend") {}

CPDFMediaRend::~CPDFMediaRend() = default;

bool CPDFMediaRend::IsMediaRend(CPDFDoc* doc, const CPDFDict& dict)
{
    // Type may be missing but S may not: a dictionary with only S MR passes, one with only Type
    // Rendition does not.
    return IsRendition(doc, dict) && graphicstyping::IsName(dict, doc, "S", "MR");
}

bool CPDFMediaRend::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    // Not a call to a base class: a media rendition is no media clip. It borrows the static
    // template for the takeover of the entries and the typing of N, which both run before C is
    // typed.
    return CPDFMediaClip::Load(*this, doc, parsed, [&] {
        CPDFTyping::TypeKey(*this, doc, "C", kDictionary, CPDFMediaClip::FromParsed);
    });
}

std::unique_ptr<CPDFObject> CPDFMediaRend::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

VESK_DEFINE_KEY_ACCESSORS(CPDFMediaRend, CPDFMediaClip, C)

// ---- media clips

CPDFMediaClip::CPDFMediaClip(uint32_t kind, const char* kindName)
    : CPDFDocStruct(kStructId), kind_(kind), kindName_(kindName)
{
}

CPDFMediaClip::~CPDFMediaClip() = default;

std::unique_ptr<CPDFMediaClip> CPDFMediaClip::CreateMediaClip(CPDFDoc* doc, CPDFDict& parsed)
{
    return LoadIf<CPDFMediaClipData, CPDFMediaClip>(doc, parsed, CPDFMediaClipData::IsMediaClipData);
}

std::unique_ptr<CPDFObject> CPDFMediaClip::FromParsed(CPDFDoc* doc, CPDFObject& parsed)
{
    auto* dict = ObjectCast<CPDFDict>(&parsed, kDictionary);
    return dict ? CreateMediaClip(doc, *dict) : nullptr;
}

bool CPDFMediaClip::IsMediaClip(CPDFDoc* doc, const CPDFDict& dict)
{
    return graphicstyping::IsTypeAbsentOr(dict, doc, "MediaClip");
}

// Takes a plain CPDFDict because renditions come through here too, by way of the shared Load.
void CPDFMediaClip::TypeN(CPDFDict& self, CPDFDoc* doc)
{
    CPDFTyping::TypeKey(self, doc, "N", kString, CPDFTyping::TextFromString);
}

VESK_DEFINE_KEY_ACCESSORS(CPDFMediaClip, CPDFObject, N)

CPDFMediaClipData::CPDFMediaClipData() : CPDFMediaClip(1, "MediaClipData") {}

CPDFMediaClipData::~CPDFMediaClipData() = default;

bool CPDFMediaClipData::IsMediaClipData(CPDFDoc* doc, const CPDFDict& dict)
{
    return IsMediaClip(doc, dict) && graphicstyping::IsName(dict, doc, "S", "MCD") &&
           graphicstyping::Has(dict, doc, "D", kDictionary | kStream);
}

bool CPDFMediaClipData::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    // The qualified name is needed: this class's own Load hides the template of the base.
    return CPDFMediaClip::Load(*this, doc, parsed, [&] {
        // A clip without its data is no clip: the load fails and the
        // rendition keeps the dictionary as read.
        if (!GetObj(doc, "D"))
            CPDFTyping::ThrowEmpty();
        // D holds one value, so at most one of the next two calls applies: a dictionary becomes a
        // file specification, a stream goes to FormFromStream.
        CPDFTyping::TypeKey(*this, doc, "D", kDictionary, CPDFFileSpec::TypeFileSpec);
        CPDFTyping::TypeKey(*this, doc, "D", kStream, FormFromStream);
        CPDFTyping::TypeKey(*this, doc, "P", kDictionary, CPDFTyping::Loaded<CPDFMediaPerm>());
    });
}

std::unique_ptr<CPDFObject> CPDFMediaClipData::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

VESK_DEFINE_KEY_ACCESSORS(CPDFMediaClipData, CPDFObject, D)
VESK_DEFINE_KEY_ACCESSORS(CPDFMediaClipData, CPDFMediaPerm, P)

CPDFMediaPerm::~CPDFMediaPerm() = default;
