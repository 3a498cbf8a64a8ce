// The name dictionary: loading its trees and typing their values, accessors.
#include "CPDFNameDict.h"

#include <cstring>
#include <iterator>

#include "document/CPDFDestination.h"
#include "document/CPDFFileSpec.h"
#include "document/CPDFNameTreeNode.h"
#include "document/CPDFPage.h"

namespace {

// Takes over the name dictionary as read and types each known tree when its getter first asks. A
// getter passes through GetRoot to TypeOnRequest, which types the root, runs the tree's step from
// kTrees over its nodes and notes the outcome in two bit masks indexed by position in kTrees. A
// setter passes through SetRoot, which marks the tree as typed, so a root supplied by the caller
// is not walked.
bool TypeDests(CPDFTreeNode& node, CPDFDoc* doc)
{
    TypeTreeValues(node, doc, CPDFObject::kArray | CPDFObject::kDictionary, CPDFNamedDest::TypeDestOrNamed);
    return true;
}

bool TypeTemplates(CPDFTreeNode& node, CPDFDoc* doc)
{
    // IsPage goes along as the recogniser, so being a dictionary is not enough for a value to
    // become a page.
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

// The known trees, and the step that types the values of each node (Pages: none).
const CPDFNameDict::Tree CPDFNameDict::kTrees[] = {
    {"Dests", TypeDests},         {"Pages", nullptr},      {"Templates", TypeTemplates},
    {"URLS", KeepValues},         {"IDS", KeepValues},     {"JavaScript", TypeJavaScriptValues},
    {"AP", TypeAppearanceValues}, {"Renditions", TypeRenditionValues}, {"EmbeddedFiles", TypeFileSpecs},
};

bool CPDFNameDict::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    // The typing step is empty on purpose: the trees are left to TypeOnRequest.
    return CPDFTyping::Load(*this, doc, parsed, [] {});
}

// A tree may hold millions of entries that nothing asks for: each is typed when it is
// first asked for, once. One that cannot be typed stays as read, in part or in whole,
// and its getter gives no root.
void CPDFNameDict::TypeOnRequest(const char* key) const
{
    for (size_t index = 0; index < std::size(kTrees); ++index) {
        const Tree& tree = kTrees[index];
        // The bit follows the table position: AP is entry 6, so its mask is 1u << 6, or 64.
        if (std::strcmp(tree.key, key) != 0 || (typedTrees_ & (1u << index)))
            continue;
        // Set before the work starts, so a request for the same tree during the walk does not
        // start it again, and a failed attempt is not repeated.
        typedTrees_ |= 1u << index;
        CPDFDoc* doc = GetOwner();
        const bool typed = CPDFTyping::Guard([&] {
            // Typing replaces the stored value in place, so even a const getter may change the
            // dictionary; hence the const_cast here and the mutable masks.
            CPDFTyping::TypeKey(const_cast<CPDFNameDict&>(*this), doc, key, kDictionary,
                                TypeTreeRoot<CPDFNameTreeNode>);
            CPDFNameTreeNode* root = TypedCast<CPDFNameTreeNode>(GetObj(doc, key));
            // No root counts as success, as there is nothing to type; a null step, as for Pages,
            // stops after the root.
            return !root || !tree.step || root->EnumerateNodes(tree.step, doc);
        });
        if (!typed)
            failedTrees_ |= 1u << index;
    }
}

std::unique_ptr<CPDFObject> CPDFNameDict::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

CPDFNameTreeNode* CPDFNameDict::GetRoot(const char* key, CPDFObjRef* reference) const
{
    // Has to run before the failure bits are read, because this call may be the one that sets
    // them.
    TypeOnRequest(key);
    for (size_t index = 0; index < std::size(kTrees); ++index) {
        // The root itself may have been typed before a later node failed; returning null keeps a
        // partly typed tree from callers.
        if (std::strcmp(kTrees[index].key, key) == 0 && (failedTrees_ & (1u << index)))
            return nullptr;
    }
    return TypedCast<CPDFNameTreeNode>(GetObj(GetOwner(), key, reference));
}

bool CPDFNameDict::SetRoot(const char* key, std::unique_ptr<CPDFNameTreeNode> root, bool indirect,
                           CPDFObjRef* reference)
{
    for (size_t index = 0; index < std::size(kTrees); ++index) {
        if (std::strcmp(kTrees[index].key, key) == 0) {
            typedTrees_ |= 1u << index;
            // Clears an earlier failure, which would otherwise make GetRoot hide the new root.
            failedTrees_ &= ~(1u << index);
        }
    }
    return SetObj(GetOwner(), key, std::move(root), indirect, reference);
}

// Key is both pasted into the method names and turned into the lookup string, so it must match the
// header's declarations and the kTrees entry exactly: Dests gives Get_Dests, Set_Dests and
// "Dests".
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
