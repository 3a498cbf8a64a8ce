// The catalog's OpenAction and AA entries: typed and reached here, in the
// layer that knows actions.
#include "document/CPDFCatalog.h"
#include "interactive/CPDFAction.h"
#include "interactive/CPDFAddActDict.h"

std::unique_ptr<CPDFObject> CPDFCatalog::TypeAction(CPDFDoc* doc, CPDFObject& parsed)
{
    return CPDFAction::FromParsed(doc, parsed);
}

std::unique_ptr<CPDFObject> CPDFCatalog::TypeAddActions(CPDFDoc* doc, CPDFObject& parsed)
{
    return CPDFAddActDict::FromParsed(doc, parsed);
}

VESK_DEFINE_KEY_ACCESSORS(CPDFCatalog, CPDFAddActDict, AA)
