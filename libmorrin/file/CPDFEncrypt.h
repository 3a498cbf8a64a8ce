// CPDFEncrypt and CPDFCryptFilter: the Encrypt dictionary of the standard
// security handler and the crypt filter dictionaries of its CF entry.
#pragma once

#include <memory>

#include "object/CPDFDocStruct.h"
#include "object/CPDFDict.h"

class CPDFString;

// The Encrypt dictionary. Getters resolve indirect values through the owning
// document and return only a value of the key's kind (null otherwise).
class CPDFEncrypt : public CPDFDocStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 25;
    // Length when the dictionary has none.
    static constexpr int kDefaultKeyLength = 40;

    CPDFEncrypt();
    ~CPDFEncrypt() override;

    // Filter is a name, and for "Standard" R and P are numbers and O and U
    // strings; any other handler name is accepted as it is.
    static bool IsEncrypt(const CPDFDict& dict, CPDFDoc* doc);
    // Replaces holder's Encrypt entry, when it is an Encrypt dictionary as
    // read, by a CPDFEncrypt under the same reference; false when that fails.
    static bool TypeEntry(CPDFDict& holder, CPDFDoc* doc);


    // Binds the dictionary to doc and stores Filter.
    bool Create(CPDFDoc* doc, const char* filterName);
    // Takes over the entries of parsed (left empty): P and Length become
    // integers, the dictionaries of CF crypt filters, each keeping its object
    // number. False on any failure.
    bool Load(CPDFDoc* doc, CPDFDict& parsed);

    // Written as it is: no value of the Encrypt dictionary is ever encrypted.
    void Serialize(Store& out, const CPDFObjKey& key = CPDFObjKey()) const override;
    // A CPDFEncrypt of target with copies of the entries; null on failure.
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    // Filter "Standard", R, O, U, P and V present, (V, R) one of (1, 2), (2, 3), (4, 4).
    bool IsValid() const;
    // Length as an integer, kDefaultKeyLength without one.
    int GetKeyLength() const;

    CPDFName* Get_Filter(CPDFObjRef* reference = nullptr) const;
    CPDFNumber* Get_V(CPDFObjRef* reference = nullptr) const;
    CPDFNumber* Get_R(CPDFObjRef* reference = nullptr) const;
    CPDFNumber* Get_Length(CPDFObjRef* reference = nullptr) const;
    CPDFString* Get_O(CPDFObjRef* reference = nullptr) const;
    CPDFString* Get_U(CPDFObjRef* reference = nullptr) const;
    CPDFNumber* Get_P(CPDFObjRef* reference = nullptr) const;
    CPDFDict* Get_CF(CPDFObjRef* reference = nullptr) const;
    CPDFName* Get_StmF(CPDFObjRef* reference = nullptr) const;
    CPDFName* Get_StrF(CPDFObjRef* reference = nullptr) const;
    CPDFBool* Get_EncryptMetadata(CPDFObjRef* reference = nullptr) const;

    // With indirect, the value is registered in the document and a reference stored.
    bool Set_Filter(std::unique_ptr<CPDFName> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_V(std::unique_ptr<CPDFNumber> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_R(std::unique_ptr<CPDFNumber> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_Length(std::unique_ptr<CPDFNumber> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_O(std::unique_ptr<CPDFString> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_U(std::unique_ptr<CPDFString> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_P(std::unique_ptr<CPDFNumber> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_CF(std::unique_ptr<CPDFDict> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_StmF(std::unique_ptr<CPDFName> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_StrF(std::unique_ptr<CPDFName> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_EncryptMetadata(std::unique_ptr<CPDFBool> value, bool indirect = false, CPDFObjRef* reference = nullptr);

private:
    // Replaces each crypt filter dictionary read from the file under CF by a
    // CPDFCryptFilter; parsed is the dictionary that Load emptied.
    bool TypeCryptFilters(const CPDFDict& parsed);

};

// A crypt filter dictionary: CFM, AuthEvent and Length.
class CPDFCryptFilter : public CPDFDocStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 26;

    CPDFCryptFilter();
    ~CPDFCryptFilter() override;


    // Takes over the entries of parsed (left empty); Length becomes an integer.
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    CPDFName* Get_CFM(CPDFObjRef* reference = nullptr) const;
    CPDFName* Get_AuthEvent(CPDFObjRef* reference = nullptr) const;
    CPDFNumber* Get_Length(CPDFObjRef* reference = nullptr) const;

    bool Set_CFM(std::unique_ptr<CPDFName> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_AuthEvent(std::unique_ptr<CPDFName> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_Length(std::unique_ptr<CPDFNumber> value, bool indirect = false, CPDFObjRef* reference = nullptr);

private:
};
