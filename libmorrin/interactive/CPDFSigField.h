// CPDFSigField: signature fields.
#pragma once

#include "interactive/CPDFField.h"

// V and DV (inherited) are signature dictionaries when the signature test
// accepts them, else as read. A field whose V is found is signed.
class CPDFSigField : public CPDFField
{
public:
    CPDFSigField();
    ~CPDFSigField() override;

    // A widget whose FT, own or inherited, is the name Sig.
    static bool IsSigField(const CPDFDict& dict, CPDFDoc* doc);
    bool Load(CPDFDoc* doc, CPDFDict& field);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    bool MergeIntoParent() override;
    const char* GetTypeName() const override { return "Signature"; }

    CPDFObject* Get_V(CPDFObjRef* reference = nullptr) const;
    CPDFObject* Get_DV(CPDFObjRef* reference = nullptr) const;

private:
    static bool LoadNode(CPDFDoc* doc, CPDFDict& node, int depth);
};
