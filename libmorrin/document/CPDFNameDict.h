// CPDFNameDict: the document's name dictionary, the catalog's Names entry.
#pragma once

#include <memory>

#include "object/CPDFDict.h"
#include "object/CPDFDocStruct.h"

class CPDFNameTreeNode;
class CPDFTreeNode;

// Load types the root of every known tree as a CPDFNameTreeNode and walks
// each (Pages excepted) typing its values: destinations, page templates,
// scripts, appearances, renditions, and the file specifications of the
// attachments (EmbeddedFiles). Scripts and renditions are actions and
// media of the interactive layer, which types them (interactive/CPDFNameDictValues.cpp).
class CPDFNameDict : public CPDFDocStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 21;

    CPDFNameDict();
    ~CPDFNameDict() override;

    // False when a tree cannot be loaded or its walk fails (parsed then keeps what it held).
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    // The tree roots; null when absent or not typed.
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

private:
    CPDFNameTreeNode* GetRoot(const char* key, CPDFObjRef* reference) const;
    bool SetRoot(const char* key, std::unique_ptr<CPDFNameTreeNode> root, bool indirect, CPDFObjRef* reference);

    // Per-node steps of the trees whose values belong to the interactive layer.
    static bool TypeJavaScriptValues(CPDFTreeNode& node, CPDFDoc* doc);
    static bool TypeAppearanceValues(CPDFTreeNode& node, CPDFDoc* doc);
    static bool TypeRenditionValues(CPDFTreeNode& node, CPDFDoc* doc);
};
