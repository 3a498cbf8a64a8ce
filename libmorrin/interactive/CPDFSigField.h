// CPDFSigField: signature fields.
#pragma once

#include "interactive/CPDFField.h"

// V and DV (inherited) are signature dictionaries when the signature test
// accepts them, else as read. A field whose V is a dictionary is signed.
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
    // True when V, own or inherited, is a signature dictionary: a V that is null (or
    // names an object the file does not define) is no signature.
    bool IsSigned() const;
    CPDFObject* Get_DV(CPDFObjRef* reference = nullptr) const;

private:
    static bool LoadNode(CPDFDoc* doc, CPDFDict& node, int depth);
};
