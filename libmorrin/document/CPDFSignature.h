// CPDFSignature: the signature dictionary of signature fields and FDF files,
// recognised and typed when a file is read.
#pragma once

#include <memory>

#include "object/CPDFDocStruct.h"
#include "object/CPDFDict.h"

class CPDFArray;
class CPDFDate;
class CPDFText;

// The library never signs: it reads, types and copies signature dictionaries.
class CPDFSignature : public CPDFDocStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 29;

    CPDFSignature();
    ~CPDFSignature() override;

    // True when Type, if present, is the name Sig, Filter is a name, ByteRange
    // an array and Contents a string (references resolved through doc).
    static bool IsSignature(const CPDFDict& dict, CPDFDoc* doc);

    // Takes over parsed's entries (parsed is left empty) and types ByteRange,
    // Name, Location, Reason, M (a string that begins with "D:"), V and R;
    // values of other types stay as read.
    // Throws CPDFException of class CPDFSignature when ByteRange is missing;
    // false when a value cannot be typed.
    bool Load(CPDFDoc* doc, CPDFDict& parsed);


    // A signature of target holding a copy of every entry; throws
    // CPDFException of class CPDFSignature when the copy fails.
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    // The typed value of each key; null when it is missing or of another type.
    CPDFArray* Get_ByteRange(CPDFObjRef* reference = nullptr) const;
    CPDFText* Get_Name(CPDFObjRef* reference = nullptr) const;
    CPDFText* Get_Location(CPDFObjRef* reference = nullptr) const;
    CPDFText* Get_Reason(CPDFObjRef* reference = nullptr) const;
    // The time of signing; null when M is missing or is no date.
    CPDFDate* Get_M(CPDFObjRef* reference = nullptr) const;
    CPDFInt* Get_V(CPDFObjRef* reference = nullptr) const;
    CPDFInt* Get_R(CPDFObjRef* reference = nullptr) const;

    // With indirect, the value becomes a new indirect object of the owning document.
    bool Set_Name(std::unique_ptr<CPDFText> value, bool indirect);
    bool Set_Location(std::unique_ptr<CPDFText> value, bool indirect);
    bool Set_Reason(std::unique_ptr<CPDFText> value, bool indirect);
    bool Set_M(std::unique_ptr<CPDFDate> value, bool indirect);
    bool Set_V(std::unique_ptr<CPDFInt> value, bool indirect);
    bool Set_R(std::unique_ptr<CPDFInt> value, bool indirect);

private:
    void TypeByteRange();
    void TypeText(const char* key);
    void TypeDate(const char* key);
    void TypeInt(const char* key);
    // Stores a typed value under key, in place of the referenced object when reference is valid.
    void StoreTyped(const char* key, std::unique_ptr<CPDFObject> value, CPDFObjRef& reference);
};
