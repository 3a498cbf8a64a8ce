// Page labels: recogniser, loading, accessors and the catalog's step over the label tree.
#include "CPDFPageLabel.h"

#include "document/CPDFNameTreeNode.h"
#include "object/CPDFName.h"
#include "object/CPDFString.h"

CPDFPageLabel::CPDFPageLabel() : CPDFDocStruct(kStructId) {}

CPDFPageLabel::~CPDFPageLabel() = default;

bool CPDFPageLabel::IsPageLabel(CPDFDoc* doc, const CPDFDict& dict)
{
    CPDFObject* type = dict.GetObj(doc, "Type");
    if (!type)
        return true;
    // The cast gives null for a Type that is no name, so a string "PageLabel" is refused just as
    // the name /Page is.
    auto* name = ObjectCast<CPDFName>(type, kName);
    return name && name->Is("PageLabel");
}

bool CPDFPageLabel::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    // The steps below type keys on this object, not on parsed, so they need the entries taken over
    // first.
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        CPDFTyping::TypeKey(*this, doc, "P", kString, [](CPDFDoc*, CPDFObject& value) {
            auto text = std::make_unique<CPDFText>();
            // The static_cast relies on the kString filter given to TypeKey. A failed assignment
            // throws, so no half-filled text is stored as P.
            if (!text->AssignString(static_cast<CPDFString&>(value)))
                CPDFTyping::ThrowEmpty();
            return std::unique_ptr<CPDFObject>(std::move(text));
        });
        CPDFTyping::TypeKey(*this, doc, "St", kNumber, CPDFTyping::IntFromNumber);
    });
}

std::unique_ptr<CPDFObject> CPDFPageLabel::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

// Returns the base class because Set_P accepts any object; check the class before casting.
CPDFObject* CPDFPageLabel::Get_P(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "P", reference);
}

bool CPDFPageLabel::Set_P(std::unique_ptr<CPDFObject> prefix, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "P", std::move(prefix), indirect, reference);
}

CPDFObject* CPDFPageLabel::Get_St(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "St", reference);
}

// start is consumed even when the result is false, and is stored unconverted: only Load makes
// integers.
bool CPDFPageLabel::Set_St(std::unique_ptr<CPDFObject> start, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "St", std::move(start), indirect, reference);
}

bool CPDFPageLabel::TypeLabels(CPDFTreeNode& node, CPDFDoc* doc)
{
    TypeTreeValues(node, doc, kDictionary,
                   CPDFTyping::Loaded<CPDFPageLabel>(IsPageLabel));
    // Failures leave TypeTreeValues as exceptions, so false is never returned.
    return true;
}
