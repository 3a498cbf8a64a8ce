// The keys of FDF fields and FDF dictionaries that hold interactive objects
// (appearance dictionaries, annotations), typed in the layer that knows them.
#include "document/CFDFCatalog.h"
#include "document/CFDFField.h"
#include "interactive/CPDFAnnotation.h"
#include "interactive/CPDFAppearDict.h"

// AP and APRef both become CPDFAppearDict, but only the states of APRef are then typed here, as
// named page references. An absent APRef ends the work early without an error.
void CFDFField::TypeAppearances(CPDFDoc* doc)
{
    CPDFTyping::TypeKey(*this, doc, "AP", kDictionary, CPDFAppearDict::FromDict);
    CPDFObject* value = GetObj(doc, "APRef");
    if (!value)
        return;
    // An APRef that is already typed skips this step. The entry is looked up again afterwards
    // because typing may put another object under the key, so value must not be used past this
    // point. If the entry is still raw, its states are left alone.
    if (value->IsRaw()) {
        CPDFTyping::TypeKey(*this, doc, "APRef", kDictionary, CPDFAppearDict::FromDict);
        if (GetObj(doc, "APRef")->IsRaw())
            return;
    }
    CPDFAppearDict* appearance = Get_APRef();
    if (!appearance)
        return;
    // N is checked before any state is typed, so an APRef holding just R and D ends in ThrowEmpty
    // with none of its states converted.
    if (!appearance->GetObj(doc, "N"))
        CPDFTyping::ThrowEmpty();
    for (const char* state : {"N", "R", "D"})
        CPDFTyping::TypeKey(*appearance, doc, state, kDictionary,
                            CPDFTyping::Loaded<CFDFNamedPageRef>(CFDFNamedPageRef::IsNamedPageRef));
}

CPDFAppearDict* CFDFField::Get_AP(CPDFObjRef* reference) const
{
    return TypedCast<CPDFAppearDict>(GetObj(GetOwner(), "AP", reference));
}

bool CFDFField::Set_AP(std::unique_ptr<CPDFAppearDict> appearance, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "AP", std::move(appearance), indirect, reference);
}

CPDFAppearDict* CFDFField::Get_APRef(CPDFObjRef* reference) const
{
    return TypedCast<CPDFAppearDict>(GetObj(GetOwner(), "APRef", reference));
}

bool CFDFField::Set_APRef(std::unique_ptr<CPDFAppearDict> appearance, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "APRef", std::move(appearance), indirect, reference);
}

std::unique_ptr<CPDFObject> CFDFDict::TypeAnnotation(CPDFDoc* doc, CPDFObject& parsed)
{
    auto* dict = ObjectCast<CPDFDict>(&parsed, CPDFObject::kDictionary);
    // A parsed object that is not a dictionary gives null, as does a null parsed pointer cast.
    return dict ? CPDFAnnotation::CreateAnnotation(doc, *dict) : nullptr;
}
