// The page's AA entry: typed and reached here, in the layer that knows actions.
#include "document/CPDFPage.h"
#include "interactive/CPDFAddActDict.h"

std::unique_ptr<CPDFObject> CPDFPage::TypeAddActions(CPDFDoc* doc, CPDFObject& parsed)
{
    return CPDFAddActDict::FromParsed(doc, parsed);
}

CPDFAddActDict* CPDFPage::Get_AA(CPDFObjRef* reference) const
{
    return TypedCast<CPDFAddActDict>(GetObj(GetOwner(), "AA", reference));
}

bool CPDFPage::Set_AA(std::unique_ptr<CPDFAddActDict> actions, bool indirect)
{
    return SetEntry("AA", std::move(actions), indirect);
}
