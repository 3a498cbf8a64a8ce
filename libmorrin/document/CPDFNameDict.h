// CPDFNameDict: the document's name dictionary, the catalog's Names entry.
#pragma once

#include <memory>

#include "object/CPDFDict.h"
#include "object/CPDFDocStruct.h"

class CPDFArray;
class CPDFNameTreeNode;
class CPDFTreeNode;

// The root of each known tree is typed as a CPDFNameTreeNode when its getter
// first asks for it, and the tree walked (Pages excepted) typing its values:
// destinations, page templates, scripts, appearances, renditions, and the file
// specifications of the attachments (EmbeddedFiles). Scripts and renditions are actions and
// media of the interactive layer, which types them (interactive/CPDFNameDictValues.cpp).
class CPDFNameDict : public CPDFDocStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 21;

    CPDFNameDict();
    ~CPDFNameDict() override;

    // Takes over the dictionary as read; its trees wait for their getters.
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    // The tree roots, typed when first asked for; null when absent or not typed.
    CPDFNameTreeNode* Get_Dests(CPDFObjRef* reference = nullptr) const;
    CPDFNameTreeNode* Get_Pages(CPDFObjRef* reference = nullptr) const;
    CPDFNameTreeNode* Get_Templates(CPDFObjRef* reference = nullptr) const;
    CPDFNameTreeNode* Get_URLS(CPDFObjRef* reference = nullptr) const;
    CPDFNameTreeNode* Get_IDS(CPDFObjRef* reference = nullptr) const;
    CPDFNameTreeNode* Get_JavaScript(CPDFObjRef* reference = nullptr) const;
    CPDFNameTreeNode* Get_AP(CPDFObjRef* reference = nullptr) const;
    CPDFNameTreeNode* Get_Renditions(CPDFObjRef* reference = nullptr) const;
    CPDFNameTreeNode* Get_EmbeddedFiles(CPDFObjRef* reference = nullptr) const;
    bool Set_Dests(std::unique_ptr<CPDFNameTreeNode> root, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_Pages(std::unique_ptr<CPDFNameTreeNode> root, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_Templates(std::unique_ptr<CPDFNameTreeNode> root, bool indirect = false,
                       CPDFObjRef* reference = nullptr);
    bool Set_URLS(std::unique_ptr<CPDFNameTreeNode> root, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_IDS(std::unique_ptr<CPDFNameTreeNode> root, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_JavaScript(std::unique_ptr<CPDFNameTreeNode> root, bool indirect = false,
                        CPDFObjRef* reference = nullptr);
    bool Set_AP(std::unique_ptr<CPDFNameTreeNode> root, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_Renditions(std::unique_ptr<CPDFNameTreeNode> root, bool indirect = false,
                        CPDFObjRef* reference = nullptr);
    bool Set_EmbeddedFiles(std::unique_ptr<CPDFNameTreeNode> root, bool indirect = false,
                           CPDFObjRef* reference = nullptr);

    // The script at index of pairs (the Names array of a node of a JavaScript tree walked
    // as read), resolved, its reference to reference: typed in place first as the tree's
    // own typing types it. Null when there is no such value.
    static CPDFObject* ScriptAt(CPDFDoc* doc, CPDFArray& pairs, int index, CPDFObjRef* reference);

private:
    struct Tree
    {
        const char* key;
        bool (*step)(CPDFTreeNode&, CPDFDoc*);
    };
    static const Tree kTrees[];

    void TypeOnRequest(const char* key) const;
    CPDFNameTreeNode* GetRoot(const char* key, CPDFObjRef* reference) const;
    bool SetRoot(const char* key, std::unique_ptr<CPDFNameTreeNode> root, bool indirect, CPDFObjRef* reference);

    // Per-node steps of the trees whose values belong to the interactive layer.
    static bool TypeJavaScriptValues(CPDFTreeNode& node, CPDFDoc* doc);
    static bool TypeAppearanceValues(CPDFTreeNode& node, CPDFDoc* doc);
    static bool TypeRenditionValues(CPDFTreeNode& node, CPDFDoc* doc);

    // One bit per kTrees entry typed already, and per entry whose typing failed.
    mutable unsigned typedTrees_ = 0;
    mutable unsigned failedTrees_ = 0;
};
