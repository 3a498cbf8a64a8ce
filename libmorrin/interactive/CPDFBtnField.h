// CPDFBtnField: check boxes, radio buttons and push buttons.
#pragma once

#include <string>

#include "interactive/CPDFField.h"

class CPDFArray;

// Opt (inherited) holds export values as text strings, one per widget; V
// and DV (inherited) are state names kept as read. Ff 0x8000 marks radio
// buttons, 0x10000 push buttons, neither check boxes.
class CPDFBtnField : public CPDFField
{
public:
    static constexpr uint32_t kRadio = 0x8000;
    static constexpr uint32_t kPushButton = 0x10000;

    CPDFBtnField();
    ~CPDFBtnField() override;

    // A widget whose FT, own or inherited, is the name Btn.
    static bool IsBtnField(const CPDFDict& dict, CPDFDoc* doc);
    // Types the field's (and its field nodes') common entries and Opt.
    bool Load(CPDFDoc* doc, CPDFDict& field);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    bool MergeIntoParent() override;
    const char* GetTypeName() const override;

    // The index of the option value names (its export value, or element 0
    // of a pair); state receives the index in decimal, or the pair's
    // element 1. -1 when none matches (state untouched).
    long FindOption(const CPDFName& value, CPDFName* state) const;
    // The number of elements of Opt; 0 without one.
    long GetOptionCount() const;
    // The text by which option index names a value, and the state it sets, as FindOption
    // matches them; false when the option names none.
    bool GetOption(long index, std::string* text, CPDFName* state) const;

    CPDFObject* Get_Opt(CPDFObjRef* reference = nullptr) const;
    CPDFObject* Get_V(CPDFObjRef* reference = nullptr) const;
    CPDFObject* Get_DV(CPDFObjRef* reference = nullptr) const;

private:
    static bool LoadNode(CPDFDoc* doc, CPDFDict& node, int depth);
    // GetOption of options, the field's Opt array as read (null: none).
    bool OptionOf(CPDFArray* options, long index, std::string* text, CPDFName* state) const;
};
