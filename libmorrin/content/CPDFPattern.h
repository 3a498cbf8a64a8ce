// CPDFPattern with the tiling and the shading pattern.
#pragma once

#include <cstdint>
#include <memory>

#include "content/CPDFResource.h"
#include "object/CPDFStream.h"

class CPDFExtGState;
class CPDFMatrix;
class CPDFRect;
class CPDFResDict;
class CPDFShading;

// Every pattern is a stream in memory; a shading pattern is written as a
// plain dictionary. The library never paints a pattern.
class CPDFPattern : public CPDFResource, public CPDFStream
{
public:
    enum Subtype : uint32_t { kType1 = 1, kType2 = 2 };

    ~CPDFPattern() override;

    // A new, loaded tiling or shading pattern; null when neither recogniser
    // accepts the parsed dictionary or stream, its load fails, or patterns
    // nest too deep (the parsed value then keeps its contents).
    static std::unique_ptr<CPDFPattern> CreatePattern(CPDFDoc* doc, CPDFObject& parsed);
    // Type absent or the name Pattern.
    static bool IsPattern(CPDFDoc* doc, const CPDFDict& dict);

    uint32_t GetSubtype() const { return subtype_; }
    const char* GetSubtypeName() const { return subtypeName_; }

    using CPDFResource::GetCategory;
    CPDFObject* GetObject() override { return this; }
    const CPDFObject* GetObject() const override { return this; }
    const char* GetPrefix() const override { return "PAT"; }

    CPDFMatrix* Get_Matrix(CPDFObjRef* reference = nullptr) const;
    bool Set_Matrix(std::unique_ptr<CPDFMatrix> matrix, bool indirect = false, CPDFObjRef* reference = nullptr);

protected:
    CPDFPattern(uint32_t subtype, const char* subtypeName)
        : CPDFResource(kPattern, "Pattern"), subtype_(subtype), subtypeName_(subtypeName)
    {
    }
    static bool IsPatternOfType(CPDFDoc* doc, const CPDFDict& dict, int patternType);
    // Adopts parsed, types Matrix, writes PatternType, runs typeKeys.
    template <class Self, class TypeKeys>
    static bool LoadPattern(Self& self, CPDFDoc* doc, CPDFObject& parsed, int patternType, TypeKeys typeKeys);
    bool SetKey(const char* key, std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference);

private:
    uint32_t subtype_;
    const char* subtypeName_;
};

// Tiling pattern: its content is kept as read.
class CPDFType1Pat final : public CPDFPattern
{
public:
    CPDFType1Pat() : CPDFPattern(kType1, "Type1") {}
    ~CPDFType1Pat() override;

    // Resources a dictionary; PaintType, TilingType, XStep, YStep numbers; BBox an array.
    static bool IsType1Pat(CPDFDoc* doc, const CPDFDict& dict);
    bool Load(CPDFDoc* doc, CPDFObject& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    CPDFObject* Get_PaintType(CPDFObjRef* reference = nullptr) const;
    bool Set_PaintType(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFObject* Get_TilingType(CPDFObjRef* reference = nullptr) const;
    bool Set_TilingType(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFRect* Get_BBox(CPDFObjRef* reference = nullptr) const;
    bool Set_BBox(std::unique_ptr<CPDFRect> box, bool indirect = false, CPDFObjRef* reference = nullptr);
    // Resources: these three are defined in document/CPDFPatternResources.cpp,
    // the layer of resource dictionaries.
    CPDFResDict* Get_Resources(CPDFObjRef* reference = nullptr) const;
    bool Set_Resources(std::unique_ptr<CPDFResDict> resources, bool indirect = false,
                       CPDFObjRef* reference = nullptr);
    // The make step of Resources: a dictionary becomes a loaded CPDFResDict.
    static std::unique_ptr<CPDFObject> TypeResources(CPDFDoc* doc, CPDFObject& parsed);
};

// Shading pattern.
class CPDFType2Pat final : public CPDFPattern
{
public:
    CPDFType2Pat() : CPDFPattern(kType2, "Type2") {}
    ~CPDFType2Pat() override;

    // Shading a dictionary or a stream.
    static bool IsType2Pat(CPDFDoc* doc, const CPDFDict& dict);
    bool Load(CPDFDoc* doc, CPDFObject& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    void Serialize(Store& out, const CPDFObjKey& key = CPDFObjKey()) const override;

    CPDFShading* Get_Shading(CPDFObjRef* reference = nullptr) const;
    bool Set_Shading(std::unique_ptr<CPDFShading> shading, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFExtGState* Get_ExtGState(CPDFObjRef* reference = nullptr) const;
    bool Set_ExtGState(std::unique_ptr<CPDFExtGState> state, bool indirect = false, CPDFObjRef* reference = nullptr);
};
