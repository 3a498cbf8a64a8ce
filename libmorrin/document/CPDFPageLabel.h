// CPDFPageLabel: one value of the catalog's PageLabels number tree.
#pragma once

#include <memory>

#include "object/CPDFDict.h"
#include "object/CPDFDocStruct.h"

class CPDFTreeNode;

// Load types the prefix P as a text and the start St as an integer; S and
// the other entries stay as read.
class CPDFPageLabel : public CPDFDocStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 2;

    CPDFPageLabel();
    ~CPDFPageLabel() override;

    // Type absent or the name PageLabel.
    static bool IsPageLabel(CPDFDoc* doc, const CPDFDict& dict);

    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    CPDFObject* Get_P(CPDFObjRef* reference = nullptr) const;
    bool Set_P(std::unique_ptr<CPDFObject> prefix, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFObject* Get_St(CPDFObjRef* reference = nullptr) const;
    bool Set_St(std::unique_ptr<CPDFObject> start, bool indirect = false, CPDFObjRef* reference = nullptr);

    // The catalog's step over one node of the PageLabels tree: each value that
    // passes IsPageLabel becomes a loaded page label; a key without its value fails.
    static bool TypeLabels(CPDFTreeNode& node, CPDFDoc* doc);
};
