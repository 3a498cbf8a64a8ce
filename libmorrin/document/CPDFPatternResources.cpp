// A tiling pattern's Resources entry: typed and reached here, in the layer
// that knows resource dictionaries.
#include "content/CPDFPattern.h"
#include "document/CPDFResDict.h"

std::unique_ptr<CPDFObject> CPDFType1Pat::TypeResources(CPDFDoc* doc, CPDFObject& parsed)
{
    return CPDFTyping::Loaded<CPDFResDict>()(doc, parsed);
}

CPDFResDict* CPDFType1Pat::Get_Resources(CPDFObjRef* reference) const
{
    return CPDFTyping::GetTyped<CPDFResDict>(*this, GetOwner(), "Resources", reference);
}

bool CPDFType1Pat::Set_Resources(std::unique_ptr<CPDFResDict> resources, bool indirect, CPDFObjRef* reference)
{
    return CPDFTyping::Set(*this, GetOwner(), "Resources", OwnerAs<CPDFObject>(std::move(resources)), indirect,
                           reference);
}
