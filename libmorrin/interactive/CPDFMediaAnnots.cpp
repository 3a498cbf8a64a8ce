// The link, file attachment, sound, movie, screen and 3D annotations:
// recognisers, loaders and accessors.
#include "CPDFMediaAnnots.h"

#include "document/CPDFDestination.h"
#include "document/CPDFFileSpec.h"
#include "interactive/CPDFAppearChar.h"
#include "interactive/CPDF3DStream.h"
#include "interactive/CPDFAction.h"
#include "interactive/CPDFSound.h"

// Turns parsed dictionaries into link, file attachment, sound, movie, screen and 3D annotations
// whose entries hold typed destinations, actions, files and media. Each Load gives LoadWith a
// lambda that types the class's own keys one by one, and the accessors return the results. A key
// that a definition here requires is the same one its Load types with a trailing true, so the two
// must be changed together.
VESK_DEFINE_ANNOT_SUBTYPE(CPDFLinkAnnot, nullptr, 0)
VESK_DEFINE_ANNOT_SUBTYPE(CPDFFileAttachAnnot, "FS", kString | kDictionary)
VESK_DEFINE_ANNOT_SUBTYPE(CPDFSoundAnnot, "Sound", kStream)
VESK_DEFINE_ANNOT_SUBTYPE(CPDFMovieAnnot, "Movie", kDictionary)
VESK_DEFINE_ANNOT_SUBTYPE(CPDFScreenAnnot, nullptr, 0)
VESK_DEFINE_ANNOT_SUBTYPE(CPDF3DAnnot, "3DD", kStream)

bool CPDFLinkAnnot::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return LoadWith(doc, parsed, [&] {
        // Only an array is typed. A named destination, written as a name or a string, stays as
        // read, so callers of the Dest accessor get a plain CPDFObject and must check its kind.
        CPDFTyping::TypeKey(*this, doc, "Dest", kArray,
                            CPDFTyping::Loaded<CPDFDestination, CPDFArray>(CPDFDestination::IsDestination));
        for (const char* key : {"A", "PA"})
            CPDFTyping::TypeKey(*this, doc, key, kDictionary, CPDFAction::FromParsed);
    });
}

bool CPDFFileAttachAnnot::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return LoadWith(doc, parsed, [&] {
        // The mask is narrower than the recogniser's, which also admits a string: an FS that is a
        // plain string is accepted and stays a string.
        CPDFTyping::TypeKey(*this, doc, "FS", kDictionary, CPDFFileSpec::TypeFileSpec, true);
    });
}

bool CPDFSoundAnnot::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return LoadWith(doc, parsed, [&] {
        // The second template argument tells Loaded that the value is a stream; the conversions
        // from dictionaries leave it out.
        CPDFTyping::TypeKey(*this, doc, "Sound", kStream, CPDFTyping::Loaded<CPDFSound, CPDFStream>(CPDFSound::IsSound), true);
    });
}

bool CPDFMovieAnnot::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return LoadWith(doc, parsed, [&] {
        CPDFTyping::TypeKey(*this, doc, "Movie", kDictionary, CPDFTyping::Loaded<CPDFMovie>(CPDFMovie::IsMovie), true);
        // The same key goes to CPDFAction in links and screens, so code that reads A must know the
        // annotation's class first.
        CPDFTyping::TypeKey(*this, doc, "A", kDictionary, CPDFTyping::Loaded<CPDFMovieActiv>());
    });
}

bool CPDFScreenAnnot::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return LoadWith(doc, parsed, [&] {
        // Neither A nor MK is needed for recognition, so a screen annotation may lack both.
        CPDFTyping::TypeKey(*this, doc, "A", kDictionary, CPDFAction::FromParsed);
        CPDFTyping::TypeKey(*this, doc, "MK", kDictionary, CPDFTyping::Loaded<CPDFAppearChar>());
    });
}

bool CPDF3DAnnot::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return LoadWith(doc, parsed, [&] {
        CPDFTyping::TypeKey(*this, doc, "3DD", kStream, CPDFTyping::Loaded<CPDF3DStream, CPDFStream>(CPDF3DStream::Is3DStream), true);
        // A 3DV that picks a view by index or name is no dictionary and falls outside this mask.
        CPDFTyping::TypeKey(*this, doc, "3DV", kDictionary, CPDFTyping::Loaded<CPDF3DView>(CPDF3DView::Is3DView));
        CPDFTyping::TypeKey(*this, doc, "3DA", kDictionary, CPDFTyping::Loaded<CPDF3DActivation>());
    });
}

VESK_DEFINE_KEY_ACCESSORS(CPDFLinkAnnot, CPDFObject, Dest)
VESK_DEFINE_KEY_ACCESSORS(CPDFLinkAnnot, CPDFAction, A)
VESK_DEFINE_KEY_ACCESSORS(CPDFLinkAnnot, CPDFAction, PA)
VESK_DEFINE_KEY_ACCESSORS(CPDFFileAttachAnnot, CPDFObject, FS)
VESK_DEFINE_KEY_ACCESSORS(CPDFSoundAnnot, CPDFSound, Sound)
VESK_DEFINE_KEY_ACCESSORS(CPDFMovieAnnot, CPDFMovie, Movie)
VESK_DEFINE_KEY_ACCESSORS(CPDFMovieAnnot, CPDFObject, A)
VESK_DEFINE_KEY_ACCESSORS(CPDFScreenAnnot, CPDFAction, A)
VESK_DEFINE_KEY_ACCESSORS(CPDFScreenAnnot, CPDFAppearChar, MK)
VESK_DEFINE_KEY_ACCESSORS(CPDF3DAnnot, CPDFObject, 3DD)
VESK_DEFINE_KEY_ACCESSORS(CPDF3DAnnot, CPDFObject, 3DV)
VESK_DEFINE_KEY_ACCESSORS(CPDF3DAnnot, CPDFObject, 3DA)

CPDFObject* CPDFFileAttachAnnot::Get_Name() const
{
    // Load types nothing under Name, so callers must check the kind of what they get.
    return GetObj(GetOwner(), "Name");
}
