// The name dictionary: loading its trees and typing their values, accessors.
#include "CPDFNameDict.h"

#include "document/CPDFDestination.h"
#include "document/CPDFFileSpec.h"
#include "document/CPDFNameTreeNode.h"
#include "document/CPDFPage.h"

namespace {

bool TypeDests(CPDFTreeNode& node, CPDFDoc* doc)
{
    TypeTreeValues(node, doc, CPDFObject::kArray | CPDFObject::kDictionary, CPDFNamedDest::TypeDestOrNamed);
    return true;
}

bool TypeTemplates(CPDFTreeNode& node, CPDFDoc* doc)
{
    TypeTreeValues(node, doc, CPDFObject::kDictionary, CPDFTyping::Loaded<CPDFPage>(CPDFPage::IsPage));
    return true;
}

bool TypeFileSpecs(CPDFTreeNode& node, CPDFDoc* doc)
{
    TypeTreeValues(node, doc, CPDFObject::kDictionary, CPDFFileSpec::TypeFileSpec);
    return true;
}

// URLS and IDS: walked, their values stay as read.
bool KeepValues(CPDFTreeNode&, CPDFDoc*)
{
    return true;
}

} // namespace

CPDFNameDict::CPDFNameDict() : CPDFDocStruct(kStructId) {}

CPDFNameDict::~CPDFNameDict() = default;

bool CPDFNameDict::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    const struct
    {
        const char* key;
        bool (*step)(CPDFTreeNode&, CPDFDoc*);
    } trees[] = {
        {"Dests", TypeDests},         {"Pages", nullptr},      {"Templates", TypeTemplates},
        {"URLS", KeepValues},         {"IDS", KeepValues},     {"JavaScript", TypeJavaScriptValues},
        {"AP", TypeAppearanceValues}, {"Renditions", TypeRenditionValues}, {"EmbeddedFiles", TypeFileSpecs},
    };
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        for (const auto& tree : trees) {
            CPDFTyping::TypeKey(*this, doc, tree.key, kDictionary, TypeTreeRoot<CPDFNameTreeNode>);
            CPDFNameTreeNode* root = GetRoot(tree.key, nullptr);
            if (root && tree.step && !root->EnumerateNodes(tree.step, doc))
                CPDFTyping::ThrowFailed("CPDFNameDict", "Load");
        }
    });
}

std::unique_ptr<CPDFObject> CPDFNameDict::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

CPDFNameTreeNode* CPDFNameDict::GetRoot(const char* key, CPDFObjRef* reference) const
{
    return TypedCast<CPDFNameTreeNode>(GetObj(GetOwner(), key, reference));
}

bool CPDFNameDict::SetRoot(const char* key, std::unique_ptr<CPDFNameTreeNode> root, bool indirect,
                           CPDFObjRef* reference)
{
    return SetObj(GetOwner(), key, std::move(root), indirect, reference);
}

#define VESK_NAME_TREE_ACCESSORS(Key)                                                                           \
    CPDFNameTreeNode* CPDFNameDict::Get_##Key(CPDFObjRef* reference) const                                     \
    {                                                                                                           \
        return GetRoot(#Key, reference);                                                                        \
    }                                                                                                           \
    bool CPDFNameDict::Set_##Key(std::unique_ptr<CPDFNameTreeNode> root, bool indirect, CPDFObjRef* reference) \
    {                                                                                                           \
        return SetRoot(#Key, std::move(root), indirect, reference);                                             \
    }

VESK_NAME_TREE_ACCESSORS(Dests)
VESK_NAME_TREE_ACCESSORS(Pages)
VESK_NAME_TREE_ACCESSORS(Templates)
VESK_NAME_TREE_ACCESSORS(URLS)
VESK_NAME_TREE_ACCESSORS(IDS)
VESK_NAME_TREE_ACCESSORS(JavaScript)
VESK_NAME_TREE_ACCESSORS(AP)
VESK_NAME_TREE_ACCESSORS(Renditions)
VESK_NAME_TREE_ACCESSORS(EmbeddedFiles)

#undef VESK_NAME_TREE_ACCESSORS
