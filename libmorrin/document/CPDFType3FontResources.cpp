// A Type 3 font's Resources entry: typed and reached here, in the layer that
// knows resource dictionaries.
#include "document/CPDFResDict.h"
#include "font/CPDFType3Font.h"
#include "font/FontTyping.h"

using namespace fonttyping;

std::unique_ptr<CPDFObject> CPDFType3Font::TypeResources(CPDFDoc* doc, CPDFObject& parsed)
{
    return CPDFTyping::Loaded<CPDFResDict>()(doc, parsed);
}

CPDFResDict* CPDFType3Font::Get_Resources(CPDFObjRef* reference) const
{
    return GetTyped<CPDFResDict>(*this, GetOwner(), "Resources", reference);
}

bool CPDFType3Font::Set_Resources(std::unique_ptr<CPDFResDict> resources, bool indirect, CPDFObjRef* reference)
{
    return Set(*this, GetOwner(), "Resources", std::move(resources), indirect, reference);
}
