// CPDFHalftone, the class of every halftone no other class recognises, and
// the halftones of HalftoneType 1, 5, 6, 10 and 16.
#pragma once

#include <cstdint>
#include <memory>

#include "object/CPDFDocStruct.h"
#include "object/CPDFDict.h"

// Halftones are plain dictionaries in memory; the library never computes a screen.
class CPDFHalftone : public CPDFDataStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 25;
    enum Subtype : uint32_t { kType1 = 1, kType5 = 2, kType6 = 4, kType10 = 8, kType16 = 16, kNamed = 32 };
    // Every class but type 5: the colorants of a type 5 halftone.
    static constexpr uint32_t kColorantKinds = 0xfffffffdu;

    CPDFHalftone() : CPDFHalftone(kNamed, "NamedHalftone") {}
    ~CPDFHalftone() override;

    // A new halftone of the first class in mask that accepts the parsed
    // dictionary, loaded from it (left empty); null when none accepts or its
    // load fails (the dictionary then keeps its entries).
    static std::unique_ptr<CPDFHalftone> CreateHalftone(CPDFDoc* doc, CPDFDict& parsed, uint32_t mask);
    // Type absent or the name Halftone.
    static bool IsHalftone(CPDFDoc* doc, const CPDFDict& dict);
    // Adopts the entries; always true.
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    uint32_t GetSubtype() const { return subtype_; }
    const char* GetSubtypeName() const { return subtypeName_; }

    // The accessors of the keys the classes share.
    CPDFObject* Get_TransferFunction(CPDFObjRef* reference = nullptr) const;
    bool Set_TransferFunction(std::unique_ptr<CPDFObject> function, bool indirect = false,
                              CPDFObjRef* reference = nullptr);

protected:
    CPDFHalftone(uint32_t subtype, const char* subtypeName)
        : CPDFDataStruct(kStructId), subtype_(subtype), subtypeName_(subtypeName)
    {
    }
    // IsHalftone, no HalftoneName, HalftoneType the whole number halftoneType.
    static bool IsHalftoneOfType(CPDFDoc* doc, const CPDFDict& dict, int halftoneType);
    CPDFObject* GetKey(const char* key, CPDFObjRef* reference) const;
    bool SetKey(const char* key, std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference);

private:
    uint32_t subtype_;
    const char* subtypeName_;
};

class CPDFType1Ht final : public CPDFHalftone
{
public:
    CPDFType1Ht() : CPDFHalftone(kType1, "Type1") {}
    ~CPDFType1Ht() override;
    // Frequency and Angle numbers; SpotFunction a name, a dictionary or a stream.
    static bool IsType1Ht(CPDFDoc* doc, const CPDFDict& dict);
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    CPDFObject* Get_SpotFunction(CPDFObjRef* reference = nullptr) const;
    bool Set_SpotFunction(std::unique_ptr<CPDFObject> function, bool indirect = false, CPDFObjRef* reference = nullptr);
};

class CPDFType5Ht final : public CPDFHalftone
{
public:
    CPDFType5Ht() : CPDFHalftone(kType5, "Type5") {}
    ~CPDFType5Ht() override;
    // Default a dictionary.
    static bool IsType5Ht(CPDFDoc* doc, const CPDFDict& dict);
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    bool SetColorant(const char* key, std::unique_ptr<CPDFHalftone> halftone, bool indirect = false,
                     CPDFObjRef* reference = nullptr);
};

class CPDFType6Ht final : public CPDFHalftone
{
public:
    CPDFType6Ht() : CPDFHalftone(kType6, "Type6") {}
    ~CPDFType6Ht() override;
    // Width and Height numbers.
    static bool IsType6Ht(CPDFDoc* doc, const CPDFDict& dict);
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    CPDFObject* Get_Width(CPDFObjRef* reference = nullptr) const;
    bool Set_Width(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFObject* Get_Height(CPDFObjRef* reference = nullptr) const;
    bool Set_Height(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
};

class CPDFType10Ht final : public CPDFHalftone
{
public:
    CPDFType10Ht() : CPDFHalftone(kType10, "Type10") {}
    ~CPDFType10Ht() override;
    // Xsquare and Ysquare numbers.
    static bool IsType10Ht(CPDFDoc* doc, const CPDFDict& dict);
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    CPDFObject* Get_Xsquare(CPDFObjRef* reference = nullptr) const;
    bool Set_Xsquare(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFObject* Get_Ysquare(CPDFObjRef* reference = nullptr) const;
    bool Set_Ysquare(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
};

class CPDFType16Ht final : public CPDFHalftone
{
public:
    CPDFType16Ht() : CPDFHalftone(kType16, "Type16") {}
    ~CPDFType16Ht() override;
    // Width and Height numbers.
    static bool IsType16Ht(CPDFDoc* doc, const CPDFDict& dict);
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    CPDFObject* Get_Width(CPDFObjRef* reference = nullptr) const;
    bool Set_Width(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFObject* Get_Height(CPDFObjRef* reference = nullptr) const;
    bool Set_Height(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFObject* Get_Width2(CPDFObjRef* reference = nullptr) const;
    bool Set_Width2(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFObject* Get_Height2(CPDFObjRef* reference = nullptr) const;
    bool Set_Height2(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
};
