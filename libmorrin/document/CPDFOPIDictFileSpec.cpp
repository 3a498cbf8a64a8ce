// An OPI dictionary's F entry: typed here, in the layer that knows file
// specifications.
#include "content/CPDFOPIDict.h"
#include "document/CPDFFileSpec.h"

std::unique_ptr<CPDFObject> CPDFOPIDict::TypeF(CPDFDoc* doc, CPDFObject& parsed)
{
    return CPDFFileSpec::TypeFileSpec(doc, parsed);
}
