// CPDFCIDSysInfo: the typed CIDSystemInfo dictionary (Registry, Ordering, Supplement).
#pragma once

#include <memory>

#include "object/CPDFDocStruct.h"
#include "object/CPDFDict.h"

class CPDFNumber;
class CPDFString;

class CPDFCIDSysInfo : public CPDFDataStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 14;

    CPDFCIDSysInfo();
    ~CPDFCIDSysInfo() override;

    // Registry and Ordering are strings and Supplement a number as read (an integer object does not pass).
    static bool IsCIDSysInfo(const CPDFDict& dict, CPDFDoc* doc);

    // Writes the three entries (Supplement as an integer with both readings).
    bool Create(CPDFDoc* doc, const CPDFString& registry, const CPDFString& ordering, const CPDFNumber& supplement);
    // Takes over a parsed dictionary; Supplement becomes an integer object.
    // False (parsed keeps its entries) when Supplement is missing.
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    CPDFString* Get_Registry(CPDFObjRef* reference = nullptr) const;
    CPDFString* Get_Ordering(CPDFObjRef* reference = nullptr) const;
    CPDFNumber* Get_Supplement(CPDFObjRef* reference = nullptr) const;
    bool Set_Registry(std::unique_ptr<CPDFString> value);
    bool Set_Ordering(std::unique_ptr<CPDFString> value);
    bool Set_Supplement(std::unique_ptr<CPDFNumber> value, bool indirect = false, CPDFObjRef* reference = nullptr);
};
