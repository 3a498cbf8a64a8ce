// CPDFChField: list boxes and combo boxes.
#pragma once

#include "interactive/CPDFField.h"

// Opt (inherited) holds text strings or pairs of export value and display
// text; V and DV (inherited) a text string or an array of them; TI an
// integer. Ff 0x20000 marks combo boxes, 0x40000 one that takes typed text too.
class CPDFChField : public CPDFField
{
public:
    static constexpr uint32_t kCombo = 0x20000;
    static constexpr uint32_t kEdit = 0x40000;

    CPDFChField();
    ~CPDFChField() override;

    // A widget whose FT, own or inherited, is the name Ch.
    static bool IsChField(const CPDFDict& dict, CPDFDoc* doc);
    bool Load(CPDFDoc* doc, CPDFDict& field);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    bool MergeIntoParent() override;
    const char* GetTypeName() const override;

    // The index of the option whose export value is value's host text;
    // option receives a copy of that export value. -1 when none matches
    // (option untouched).
    long FindOption(const CPDFString& value, CPDFString* option) const;

    CPDFObject* Get_Opt(CPDFObjRef* reference = nullptr) const;
    CPDFObject* Get_V(CPDFObjRef* reference = nullptr) const;
    CPDFObject* Get_DV(CPDFObjRef* reference = nullptr) const;
    CPDFObject* Get_TI(CPDFObjRef* reference = nullptr) const;

private:
    static bool LoadNode(CPDFDoc* doc, CPDFDict& node, int depth);
    static void TypeValue(CPDFDoc* doc, CPDFDict& node, const char* key);
};
