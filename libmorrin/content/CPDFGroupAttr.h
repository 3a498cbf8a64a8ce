// CPDFGroupAttr, the group attributes of a form XObject, and the
// transparency group, the one kind PDF defines.
#pragma once

#include <cstdint>
#include <memory>

#include "object/CPDFDocStruct.h"
#include "object/CPDFDict.h"

class CPDFGroupAttr : public CPDFDataStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 23;

    ~CPDFGroupAttr() override;

    // The transparency group loaded from dict (left empty); null for any
    // other group or when the load fails (dict keeps its entries).
    static std::unique_ptr<CPDFGroupAttr> CreateGroupAttr(CPDFDoc* doc, CPDFDict& dict);
    // Type absent or the name Group.
    static bool IsGroupAttr(CPDFDoc* doc, const CPDFDict& dict);
    // Owner doc and Type Group; false when Type cannot be stored.
    bool Create(CPDFDoc* doc);

protected:
    CPDFGroupAttr() : CPDFDataStruct(kStructId) {}
};

class CPDFTransGrpAttr final : public CPDFGroupAttr
{
public:
    static constexpr uint32_t kSubtype = 1;

    CPDFTransGrpAttr() = default;
    ~CPDFTransGrpAttr() override;

    // A group whose S is the name Transparency.
    static bool IsTransGrpAttr(CPDFDoc* doc, const CPDFDict& dict);
    // Type Group and S Transparency.
    bool Create(CPDFDoc* doc);
    // Adopts a parsed dictionary (left empty); a CS array becomes a colour space.
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    CPDFObject* Get_CS(CPDFObjRef* reference = nullptr) const;
    bool Set_CS(std::unique_ptr<CPDFObject> space, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_K(bool knockout);
};
