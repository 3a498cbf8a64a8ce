// CPDFAppearChar: the appearance characteristics MK of a widget.
#pragma once

#include <memory>

#include "object/CPDFDocStruct.h"
#include "object/CPDFDict.h"

class CPDFArray;

// Load types R and TP as integers and the captions CA, RC and AC as text
// strings; BC, BG and the icon entries stay as read.
class CPDFAppearChar : public CPDFDocStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 28;

    CPDFAppearChar();
    ~CPDFAppearChar() override;

    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    CPDFObject* Get_R(CPDFObjRef* reference = nullptr) const;
    bool Set_R(std::unique_ptr<CPDFObject> rotation, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFArray* Get_BC(CPDFObjRef* reference = nullptr) const;
    bool Set_BC(std::unique_ptr<CPDFArray> colour);
    CPDFArray* Get_BG(CPDFObjRef* reference = nullptr) const;
    bool Set_BG(std::unique_ptr<CPDFArray> colour);
    CPDFObject* Get_CA(CPDFObjRef* reference = nullptr) const;
    bool Set_CA(std::unique_ptr<CPDFObject> caption, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFObject* Get_RC(CPDFObjRef* reference = nullptr) const;
    bool Set_RC(std::unique_ptr<CPDFObject> caption, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFObject* Get_AC(CPDFObjRef* reference = nullptr) const;
    bool Set_AC(std::unique_ptr<CPDFObject> caption, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFObject* Get_TP(CPDFObjRef* reference = nullptr) const;
    bool Set_TP(std::unique_ptr<CPDFObject> position, bool indirect = false, CPDFObjRef* reference = nullptr);
};
