// The action A of outline items: typed and reached here, in the layer that knows actions.
#include "document/CPDFOutline.h"
#include "interactive/CPDFAction.h"

std::unique_ptr<CPDFObject> CPDFOutlineEntry::TypeAction(CPDFDoc* doc, CPDFObject& parsed)
{
    return CPDFAction::FromParsed(doc, parsed);
}

VESK_DEFINE_KEY_ACCESSORS(CPDFOutlineEntry, CPDFAction, A)
