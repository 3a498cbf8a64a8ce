// The name trees whose values are interactive objects: appearances are typed
// here; scripts and renditions are actions and media whose classes are not
// built yet, so their values stay as read.
#include "document/CPDFNameDict.h"
#include "document/CPDFNameTreeNode.h"
#include "interactive/CPDFAppearDict.h"

namespace {

std::unique_ptr<CPDFObject> KeepAsRead(CPDFDoc*, CPDFObject&)
{
    return nullptr;
}

} // namespace

bool CPDFNameDict::TypeAppearanceValues(CPDFTreeNode& node, CPDFDoc* doc)
{
    TypeTreeValues(node, doc, CPDFObject::kDictionary, CPDFAppearDict::FromDict);
    return true;
}

bool CPDFNameDict::TypeJavaScriptValues(CPDFTreeNode& node, CPDFDoc* doc)
{
    TypeTreeValues(node, doc, CPDFObject::kDictionary, KeepAsRead);
    return true;
}

bool CPDFNameDict::TypeRenditionValues(CPDFTreeNode& node, CPDFDoc* doc)
{
    TypeTreeValues(node, doc, CPDFObject::kDictionary, KeepAsRead);
    return true;
}
