// The page's annotations as the interactive layer knows them: the make step of
// Annots and the popup test of ReleaseAnnots.
#include "document/CPDFPage.h"
#include "interactive/CPDFAnnotation.h"

bool CPDFPage::IsPopup(CPDFDoc* doc, CPDFObject& annotation)
{
    auto* dict = ObjectCast<CPDFDict>(&annotation, CPDFObject::kDictionary);
    return dict && CPDFAnnotation::KindOf(doc, *dict) == CPDFAnnotation::kPopup;
}

std::unique_ptr<CPDFObject> CPDFPage::TypeAnnotation(CPDFDoc* doc, CPDFObject& parsed)
{
    auto* dict = ObjectCast<CPDFDict>(&parsed, CPDFObject::kDictionary);
    return dict ? CPDFAnnotation::CreateAnnotation(doc, *dict) : nullptr;
}

bool CPDFPage::TypeOneAnnotation(CPDFDoc* doc, CPDFDict& page, const CPDFObjRef& reference)
{
    return CPDFTyping::Guard([&] {
        CPDFTyping::TypeElements(page, doc, "Annots", kDictionary, TypeAnnotation,
                                 [&](CPDFDoc*, const CPDFAtom& atom) {
                                     return !atom.IsRef() || static_cast<const CPDFObjRef&>(atom) != reference;
                                 });
        return true;
    });
}
