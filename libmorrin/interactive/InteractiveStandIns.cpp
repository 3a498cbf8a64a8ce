// Stand-ins for the interactive classes not built yet; see the header.
#include "InteractiveStandIns.h"

#include "interactive/CPDFAnnotation.h"
#include "object/CPDFArray.h"
#include "object/CPDFDict.h"
#include "object/CPDFName.h"
#include "object/CPDFStream.h"

namespace InteractiveStandIns {

// Answers questions about annotations from their dictionaries, with null or 0 for no answer. The
// form loader ignores its arguments and always returns null, while the other two follow entries
// through doc.
std::unique_ptr<CPDFObject> LoadAppearanceForm(CPDFDoc*, CPDFStream&, bool)
{
    return nullptr;
}

uint32_t SubtypeKind(CPDFDoc* doc, const CPDFDict& annot)
{
    // Kind 0, as CPDFUnknownAnnot has it, does not settle the matter: the Subtype name is then
    // read.
    if (auto* annotation = TypedCast<const CPDFAnnotation>(&annot); annotation && annotation->GetKind() != 0)
        return annotation->GetKind();
    auto* subtype = ObjectCast<CPDFName>(annot.GetObj(doc, "Subtype"), CPDFObject::kName);
    if (!subtype)
        return 0;
    if (subtype->Is("Widget"))
        return CPDFAnnotation::kWidget;
    return CPDFAnnotation::GetSubtypeKind(subtype->ToString().c_str());
}

CPDFArray* GetLinkDestArray(CPDFDoc* doc, const CPDFDict& annot)
{
    // A Dest that is present decides alone: if it is a name, the result is null and A is not
    // tried.
    if (CPDFObject* dest = annot.GetObj(doc, "Dest"))
        return ObjectCast<CPDFArray>(dest, CPDFObject::kArray);
    auto* action = ObjectCast<CPDFDict>(annot.GetObj(doc, "A"), CPDFObject::kDictionary);
    auto* kind = action ? ObjectCast<CPDFName>(action->GetObj(doc, "S"), CPDFObject::kName) : nullptr;
    if (!kind || !kind->Is("GoTo"))
        return nullptr;
    return ObjectCast<CPDFArray>(action->GetObj(doc, "D"), CPDFObject::kArray);
}

} // namespace InteractiveStandIns
