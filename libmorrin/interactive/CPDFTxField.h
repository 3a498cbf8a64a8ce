// CPDFTxField: text fields, and the yen conversion of the values written into them.
#pragma once

#include "interactive/CPDFField.h"

// V and DV (inherited) are text strings when they were strings; MaxLen
// (inherited) an integer.
class CPDFTxField : public CPDFField
{
public:
    CPDFTxField();
    ~CPDFTxField() override;

    // A widget whose FT, own or inherited, is the name Tx.
    static bool IsTxField(const CPDFDict& dict, CPDFDoc* doc);
    bool Load(CPDFDoc* doc, CPDFDict& field);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    bool MergeIntoParent() override;
    const char* GetTypeName() const override { return "Text"; }

    // Every backslash of text becomes the yen sign: U+005C to U+00A5 in
    // UTF-16 behind FE FF, else byte 5C to A5 outside double-byte Shift-JIS
    // characters, up to the first zero byte.
    static void ConvertYen(CPDFText& text);

    CPDFObject* Get_V(CPDFObjRef* reference = nullptr) const;
    CPDFObject* Get_DV(CPDFObjRef* reference = nullptr) const;
    CPDFObject* Get_MaxLen(CPDFObjRef* reference = nullptr) const;

private:
    static bool LoadNode(CPDFDoc* doc, CPDFDict& node, int depth);
};
