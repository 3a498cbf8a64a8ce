// Appearance dictionaries of annotations.
#include "CPDFAppearDict.h"

#include "content/CPDFXObject.h"
#include "object/CPDFStream.h"

// Types the looks of an annotation for its normal, rollover and down states. FromParsed and
// FromDict are make steps for the annotation loader: they test the dictionary with IsAppearDict
// and then run Load, which passes N, R and D in turn to TypeAppearance. There, streams that pass
// as forms become CPDFFormXObj objects and the others stay as read. The getters therefore return
// whichever shape is stored, and callers must tell a stream from a dictionary of states.
CPDFAppearDict::CPDFAppearDict() : CPDFDocStruct(kStructId) {}

CPDFAppearDict::~CPDFAppearDict() = default;

bool CPDFAppearDict::IsAppearDict(CPDFDoc* doc, const CPDFDict& dict)
{
    CPDFObject* normal = dict.GetObj(doc, "N");
    return normal && normal->IsA(kDictionary | kStream);
}

std::unique_ptr<CPDFObject> CPDFAppearDict::FromParsed(CPDFDoc* doc, CPDFObject& parsed, bool lenientForms)
{
    auto* dict = ObjectCast<CPDFDict>(&parsed, CPDFObject::kDictionary);
    if (!dict || !IsAppearDict(doc, *dict))
        return nullptr;
    auto appearance = std::make_unique<CPDFAppearDict>();
    // A null result already means that the value stays as read, so a failed load has to be
    // reported by the typing signal instead.
    if (!appearance->Load(doc, *dict, lenientForms))
        CPDFTyping::ThrowEmpty();
    return appearance;
}

std::unique_ptr<CPDFObject> CPDFAppearDict::FromDict(CPDFDoc* doc, CPDFObject& parsed)
{
    return FromParsed(doc, parsed, false);
}

bool CPDFAppearDict::Load(CPDFDoc* doc, CPDFDict& parsed, bool lenientForms)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        // This tests presence only, while IsAppearDict also checks the class. If Load is called
        // directly with a number under N, it gets past this line and TypeAppearance leaves the
        // number alone.
        if (!HasKey("N"))
            CPDFTyping::ThrowEmpty();
        for (const char* key : {"N", "R", "D"})
            TypeAppearance(doc, key, lenientForms);
    });
}

void CPDFAppearDict::TypeAppearance(CPDFDoc* doc, const char* key, bool lenientForms)
{
    // A stream that is no complete form (one without Resources, say) stays
    // as read: the annotation keeps its typing and its look is copied as is.
    auto makeForm = [lenientForms](CPDFDoc* owner, CPDFObject& value) -> std::unique_ptr<CPDFObject> {
        auto* stream = ObjectCast<CPDFStream>(&value, kStream);
        if (!stream || !CPDFFormXObj::IsForm(owner, *stream, lenientForms))
            return nullptr;
        auto form = std::make_unique<CPDFFormXObj>();
        // Returning null here, unlike ThrowEmpty, does not abort the loading of the whole
        // dictionary.
        if (!form->Load(owner, *stream, lenientForms))
            return nullptr;
        return form;
    };
    CPDFObject* value = GetObj(doc, key);
    // A stream is the look itself, while a dictionary holds one per state. With N a stream,
    // makeForm is applied to N; with N holding the states Yes and Off, it is applied to the
    // streams inside. A missing R or D gives null and passes both tests untouched.
    if (value && value->IsA(kStream)) {
        CPDFTyping::TypeKey(*this, doc, key, kStream, makeForm);
        return;
    }
    if (value && value->IsA(kDictionary))
        CPDFTyping::TypeEntries(*this, doc, key, kStream, makeForm, CPDFTyping::kFailUnresolved);
}

std::unique_ptr<CPDFObject> CPDFAppearDict::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

CPDFObject* CPDFAppearDict::Get_N(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "N", reference);
}

// There is no fallback to N: a missing R comes back as null, and a caller that wants the normal
// look instead must ask Get_N.
CPDFObject* CPDFAppearDict::Get_R(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "R", reference);
}

CPDFObject* CPDFAppearDict::Get_D(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "D", reference);
}

bool CPDFAppearDict::Set_N(std::unique_ptr<CPDFObject> appearance, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "N", std::move(appearance), indirect, reference);
}

bool CPDFAppearDict::Set_R(std::unique_ptr<CPDFObject> appearance, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "R", std::move(appearance), indirect, reference);
}

bool CPDFAppearDict::Set_D(std::unique_ptr<CPDFObject> appearance, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "D", std::move(appearance), indirect, reference);
}
