// The name trees whose values are interactive objects: appearances,
// scripts (JavaScript actions) and renditions are typed here.
#include "document/CPDFNameDict.h"
#include "document/CPDFNameTreeNode.h"
#include "interactive/CPDFAction.h"
#include "interactive/CPDFAppearDict.h"
#include "interactive/CPDFRendition.h"

namespace {

// A script of the tree becomes a JavaScript action; one that does not load stays as read.
std::unique_ptr<CPDFObject> TypeScript(CPDFDoc* doc, CPDFObject& parsed)
{
    auto& dict = static_cast<CPDFDict&>(parsed);
    if (!CPDFJavaScriptAct::IsJavaScriptAct(doc, dict))
        return nullptr;
    auto script = std::make_unique<CPDFJavaScriptAct>();
    if (!script->Load(doc, dict))
        return nullptr;
    return script;
}

} // namespace

bool CPDFNameDict::TypeAppearanceValues(CPDFTreeNode& node, CPDFDoc* doc)
{
    TypeTreeValues(node, doc, CPDFObject::kDictionary, CPDFAppearDict::FromDict);
    return true;
}

CPDFObject* CPDFNameDict::ScriptAt(CPDFDoc* doc, CPDFArray& pairs, int index, CPDFObjRef* reference)
{
    CPDFObject* script = nullptr;
    CPDFTyping::Guard([&] {
        script = TypeTreeValue(pairs, index, doc, CPDFObject::kDictionary, TypeScript, reference);
        return true;
    });
    return script;
}

bool CPDFNameDict::TypeJavaScriptValues(CPDFTreeNode& node, CPDFDoc* doc)
{
    TypeTreeValues(node, doc, CPDFObject::kDictionary, TypeScript);
    return true;
}

bool CPDFNameDict::TypeRenditionValues(CPDFTreeNode& node, CPDFDoc* doc)
{
    TypeTreeValues(node, doc, CPDFObject::kDictionary, CPDFRendition::FromParsed);
    return true;
}
