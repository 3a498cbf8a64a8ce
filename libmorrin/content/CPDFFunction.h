// CPDFFunction and its four classes (sampled, exponential, stitching,
// calculator): functions read from templates, typed, copied and written back.
#pragma once

#include <cstdint>
#include <memory>

#include "object/CPDFDocStruct.h"
#include "object/CPDFStream.h"

// Every function is a stream in memory; one stored as a plain dictionary has
// no data. The library never evaluates a function.
class CPDFFunction : public CPDFDataStruct, public CPDFStream
{
public:
    static constexpr int kStructId = 24;
    enum Subtype : uint32_t { kType0 = 1, kType2 = 2, kType3 = 4, kType4 = 8 };

    ~CPDFFunction() override;

    // A new function of the first class in mask whose recogniser accepts the
    // parsed dictionary or stream, loaded from it (which is left empty); null
    // when none accepts, its load fails, or functions nest too deep (the
    // parsed value then keeps its contents).
    static std::unique_ptr<CPDFFunction> CreateFunction(CPDFDoc* doc, CPDFObject& parsed, uint32_t mask);
    // The make step of a key or element that holds a function (every class).
    static std::unique_ptr<CPDFObject> MakeFunction(CPDFDoc* doc, CPDFObject& parsed);
    // Domain an array.
    static bool IsFunction(CPDFDoc* doc, const CPDFDict& dict);

    uint32_t GetSubtype() const { return subtype_; }
    const char* GetSubtypeName() const { return subtypeName_; }

protected:
    CPDFFunction(uint32_t subtype, const char* subtypeName)
        : CPDFDataStruct(kStructId), subtype_(subtype), subtypeName_(subtypeName)
    {
    }
    // Whether dict is a function whose FunctionType is the whole number functionType.
    static bool IsFunctionOfType(CPDFDoc* doc, const CPDFDict& dict, int functionType);
    // Adopts parsed, writes FunctionType, then runs typeKeys.
    template <class Self, class TypeKeys>
    static bool LoadFunction(Self& self, CPDFDoc* doc, CPDFObject& parsed, int functionType, TypeKeys typeKeys);

private:
    uint32_t subtype_;
    const char* subtypeName_;
};

// Sampled function; written as a stream.
class CPDFType0Func final : public CPDFFunction
{
public:
    CPDFType0Func() : CPDFFunction(kType0, "Type0") {}
    ~CPDFType0Func() override;

    // Size an array, BitsPerSample a number.
    static bool IsType0Func(CPDFDoc* doc, const CPDFDict& dict);
    bool Load(CPDFDoc* doc, CPDFObject& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    CPDFObject* Get_BitsPerSample(CPDFObjRef* reference = nullptr) const;
    bool Set_BitsPerSample(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFObject* Get_Order(CPDFObjRef* reference = nullptr) const;
    bool Set_Order(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
};

// Exponential interpolation function; written as a plain dictionary.
class CPDFType2Func final : public CPDFFunction
{
public:
    CPDFType2Func() : CPDFFunction(kType2, "Type2") {}
    ~CPDFType2Func() override;

    // N a number.
    static bool IsType2Func(CPDFDoc* doc, const CPDFDict& dict);
    bool Load(CPDFDoc* doc, CPDFObject& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    void Serialize(Store& out, const CPDFObjKey& key = CPDFObjKey()) const override;
};

// Stitching function; written as a plain dictionary.
class CPDFType3Func final : public CPDFFunction
{
public:
    CPDFType3Func() : CPDFFunction(kType3, "Type3") {}
    ~CPDFType3Func() override;

    // Functions, Bounds and Encode arrays.
    static bool IsType3Func(CPDFDoc* doc, const CPDFDict& dict);
    bool Load(CPDFDoc* doc, CPDFObject& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    void Serialize(Store& out, const CPDFObjKey& key = CPDFObjKey()) const override;

    CPDFObject* Get_Functions() const;
};

// PostScript calculator function; written as a stream.
class CPDFType4Func final : public CPDFFunction
{
public:
    CPDFType4Func() : CPDFFunction(kType4, "Type4") {}
    ~CPDFType4Func() override;

    static bool IsType4Func(CPDFDoc* doc, const CPDFDict& dict);
    bool Load(CPDFDoc* doc, CPDFObject& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
};
