// The note, free text, stamp and popup annotations: recognisers, loaders and accessors.
#include "CPDFNoteAnnots.h"

#include "document/CPDFPlainDicts.h"
#include "interactive/InteractiveTyping.h"
#include "object/CPDFRect.h"

// Types and exposes the entries of four annotation kinds. The text and free text classes pass
// LoadWith a step that types their own keys, while the stamp and popup classes add no step and go
// straight to LoadShared. The hand-written getters look their entry up in the dictionary on each
// call, so a value replaced there is seen at once.
VESK_DEFINE_ANNOT_SUBTYPE(CPDFTextAnnot, nullptr, 0)
VESK_DEFINE_ANNOT_SUBTYPE(CPDFFreeTextAnnot, nullptr, 0)
VESK_DEFINE_ANNOT_SUBTYPE(CPDFStampAnnot, nullptr, 0)
VESK_DEFINE_ANNOT_SUBTYPE(CPDFPopupAnnot, nullptr, 0)

bool CPDFTextAnnot::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return LoadWith(doc, parsed, [&] {
        for (const char* key : {"State", "StateModel"})
            CPDFTyping::TypeKey(*this, doc, key, kString, CPDFTyping::TextFromString);
    });
}

bool CPDFFreeTextAnnot::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return LoadWith(doc, parsed, [&] {
        // Q may arrive as any of three number kinds, so the mask names them all; the keys below
        // are typed from one kind each.
        CPDFTyping::TypeKey(*this, doc, "Q", kNumber | kInteger | kReal, CPDFTyping::IntFromNumber);
        CPDFTyping::TypeKey(*this, doc, "DS", kString, CPDFTyping::TextFromString);
        CPDFTyping::TypeKey(*this, doc, "BE", kDictionary, CPDFTyping::Loaded<CPDFBorderEffect>());
        CPDFTyping::TypeKey(*this, doc, "RD", kArray, CPDFTyping::RectFromArray);
    });
}

bool CPDFStampAnnot::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return LoadShared(doc, parsed);
}

bool CPDFPopupAnnot::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return LoadShared(doc, parsed);
}

VESK_DEFINE_KEY_ACCESSORS(CPDFTextAnnot, CPDFObject, State)
VESK_DEFINE_KEY_ACCESSORS(CPDFTextAnnot, CPDFObject, StateModel)
VESK_DEFINE_KEY_ACCESSORS(CPDFFreeTextAnnot, CPDFObject, Q)
VESK_DEFINE_KEY_ACCESSORS(CPDFFreeTextAnnot, CPDFObject, DS)
VESK_DEFINE_KEY_ACCESSORS(CPDFFreeTextAnnot, CPDFBorderEffect, BE)
VESK_DEFINE_KEY_ACCESSORS(CPDFFreeTextAnnot, CPDFRect, RD)

CPDFObject* CPDFStampAnnot::Get_Name() const
{
    return GetObj(GetOwner(), "Name");
}

bool CPDFStampAnnot::IsCustomStamp() const
{
    // Name is not consulted: a stamp that has both Name and an appearance counts as custom.
    return Get_AP() != nullptr;
}

CPDFAnnotation* CPDFPopupAnnot::Get_Parent(CPDFObjRef* reference) const
{
    return TypedCast<CPDFAnnotation>(GetObj(GetOwner(), "Parent", reference));
}

bool CPDFPopupAnnot::Set_Parent(const CPDFObjRef& parent)
{
    // Writes only this side of the link; the parent's own dictionary is not changed here.
    return SetRef("Parent", parent);
}
