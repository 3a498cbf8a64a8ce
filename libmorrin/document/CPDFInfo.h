// CPDFInfo: the document information dictionary (also an article thread's I entry).
#pragma once

#include <memory>

#include "object/CPDFDocStruct.h"
#include "object/CPDFDict.h"

class CPDFDate;
class CPDFString;

// Load types the text entries as CPDFText and the dates as CPDFDate; any
// other entry, and a value of the wrong kind, stays as read.
class CPDFInfo : public CPDFDocStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 22;

    CPDFInfo();
    ~CPDFInfo() override;

    // Takes over the entries of parsed (left empty) and types them in place,
    // an indirect value keeping its number; false when a typed value cannot
    // be stored (parsed then keeps what it held).
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    // A CPDFInfo of target with a copy of every entry; null on failure.
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    // Getters resolve references and write the reference of an indirect
    // value to reference. The text getters return the value when it is a
    // string or text string; the date getters a typed date only.
    CPDFString* Get_Title(CPDFObjRef* reference = nullptr) const;
    CPDFString* Get_Author(CPDFObjRef* reference = nullptr) const;
    CPDFString* Get_Subject(CPDFObjRef* reference = nullptr) const;
    CPDFString* Get_Keywords(CPDFObjRef* reference = nullptr) const;
    CPDFString* Get_Creator(CPDFObjRef* reference = nullptr) const;
    CPDFString* Get_Producer(CPDFObjRef* reference = nullptr) const;
    CPDFDate* Get_CreationDate(CPDFObjRef* reference = nullptr) const;
    CPDFDate* Get_ModDate(CPDFObjRef* reference = nullptr) const;

    // With indirect the value is registered with the owning document (under
    // *reference when that is valid) and a reference stored; false on failure.
    bool Set_Title(std::unique_ptr<CPDFString> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_Author(std::unique_ptr<CPDFString> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_Subject(std::unique_ptr<CPDFString> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_Keywords(std::unique_ptr<CPDFString> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_Creator(std::unique_ptr<CPDFString> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_Producer(std::unique_ptr<CPDFString> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_CreationDate(std::unique_ptr<CPDFDate> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_ModDate(std::unique_ptr<CPDFDate> value, bool indirect = false, CPDFObjRef* reference = nullptr);

private:
    CPDFString* TextValue(const char* key, CPDFObjRef* reference) const;
    CPDFDate* DateValue(const char* key, CPDFObjRef* reference) const;
    bool SetValue(const char* key, std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference);
};
