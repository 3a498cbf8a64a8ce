// CPDFShading and the shadings of ShadingType 1 to 7.
#pragma once

#include <cstdint>
#include <memory>

#include "content/CPDFResource.h"
#include "object/CPDFStream.h"

class CPDFColorSpace;
class CPDFFunction;
class CPDFMatrix;
class CPDFRect;

// Every shading is a stream in memory; types 1 to 3, dictionaries in PDF,
// are written as dictionaries. The library never renders a shading.
class CPDFShading : public CPDFResource, public CPDFStream
{
public:
    enum Subtype : uint32_t {
        kType1 = 1, kType2 = 2, kType3 = 4, kType4 = 8, kType5 = 16, kType6 = 32, kType7 = 64,
    };

    ~CPDFShading() override;

    // A new, loaded shading of the first type whose recogniser accepts the
    // parsed dictionary or stream (left empty); null when none accepts or its
    // load fails (the parsed value then keeps its contents).
    static std::unique_ptr<CPDFShading> CreateShading(CPDFDoc* doc, CPDFObject& parsed);
    // ColorSpace a name or an array.
    static bool IsShading(CPDFDoc* doc, const CPDFDict& dict);

    uint32_t GetSubtype() const { return subtype_; }
    const char* GetSubtypeName() const { return subtypeName_; }

    using CPDFResource::GetCategory;
    CPDFObject* GetObject() override { return this; }
    const CPDFObject* GetObject() const override { return this; }
    const char* GetPrefix() const override { return "Sh"; }

    CPDFObject* Get_ColorSpace(CPDFObjRef* reference = nullptr) const;
    bool Set_ColorSpace(std::unique_ptr<CPDFColorSpace> space, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFRect* Get_BBox(CPDFObjRef* reference = nullptr) const;
    bool Set_BBox(std::unique_ptr<CPDFRect> box, bool indirect = false, CPDFObjRef* reference = nullptr);
    // The stored Function: a function, an array or another value.
    CPDFObject* Get_Function(CPDFObjRef* reference = nullptr) const;
    bool Set_Function(std::unique_ptr<CPDFFunction> function, bool indirect = false, CPDFObjRef* reference = nullptr);

protected:
    CPDFShading(uint32_t subtype, const char* subtypeName)
        : CPDFResource(kShading, "Shading"), subtype_(subtype), subtypeName_(subtypeName)
    {
    }
    static bool IsShadingOfType(CPDFDoc* doc, const CPDFDict& dict, int shadingType);
    // The recogniser of the mesh types: the bit counts given and Decode an array.
    static bool IsMesh(CPDFDoc* doc, const CPDFDict& dict, int shadingType, const char* const* counts);
    // Adopts parsed, types ColorSpace and BBox, writes ShadingType, runs typeKeys.
    template <class Self, class TypeKeys>
    static bool LoadShading(Self& self, CPDFDoc* doc, CPDFObject& parsed, int shadingType, TypeKeys typeKeys);
    CPDFObject* GetKey(const char* key, CPDFObjRef* reference) const;
    bool SetKey(const char* key, std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference);

private:
    uint32_t subtype_;
    const char* subtypeName_;
};

// A shading of a dictionary type (1, 2 or 3), written as a plain dictionary.
template <class Self, uint32_t Bit, int ShadingType>
class CPDFDictShading : public CPDFShading
{
public:
    void Serialize(Store& out, const CPDFObjKey& key = CPDFObjKey()) const override { CPDFDict::Serialize(out, key); }
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

protected:
    explicit CPDFDictShading(const char* subtypeName) : CPDFShading(Bit, subtypeName) {}
};

// Function-based shading.
class CPDFType1Sh final : public CPDFDictShading<CPDFType1Sh, CPDFShading::kType1, 1>
{
public:
    CPDFType1Sh() : CPDFDictShading("Type1") {}
    ~CPDFType1Sh() override;
    static bool IsType1Sh(CPDFDoc* doc, const CPDFDict& dict);
    bool Load(CPDFDoc* doc, CPDFObject& parsed);
    CPDFMatrix* Get_Matrix(CPDFObjRef* reference = nullptr) const;
    bool Set_Matrix(std::unique_ptr<CPDFMatrix> matrix, bool indirect = false, CPDFObjRef* reference = nullptr);
};

// Axial shading.
class CPDFType2Sh final : public CPDFDictShading<CPDFType2Sh, CPDFShading::kType2, 2>
{
public:
    CPDFType2Sh() : CPDFDictShading("Type2") {}
    ~CPDFType2Sh() override;
    static bool IsType2Sh(CPDFDoc* doc, const CPDFDict& dict);
    bool Load(CPDFDoc* doc, CPDFObject& parsed);
};

// Radial shading.
class CPDFType3Sh final : public CPDFDictShading<CPDFType3Sh, CPDFShading::kType3, 3>
{
public:
    CPDFType3Sh() : CPDFDictShading("Type3") {}
    ~CPDFType3Sh() override;
    static bool IsType3Sh(CPDFDoc* doc, const CPDFDict& dict);
    bool Load(CPDFDoc* doc, CPDFObject& parsed);
};

// A mesh shading (types 4 to 7): a stream whose data is kept as read.
class CPDFMeshShading : public CPDFShading
{
public:
    CPDFObject* Get_BitsPerCoordinate(CPDFObjRef* reference = nullptr) const;
    bool Set_BitsPerCoordinate(std::unique_ptr<CPDFObject> value, bool indirect = false,
                               CPDFObjRef* reference = nullptr);
    CPDFObject* Get_BitsPerComponent(CPDFObjRef* reference = nullptr) const;
    bool Set_BitsPerComponent(std::unique_ptr<CPDFObject> value, bool indirect = false,
                              CPDFObjRef* reference = nullptr);

protected:
    using CPDFShading::CPDFShading;
    // Types the required counts (as whole numbers) and the optional Function.
    template <class Self>
    static bool LoadMesh(Self& self, CPDFDoc* doc, CPDFObject& parsed, int shadingType, const char* const* counts);
};

// Free-form triangle mesh.
class CPDFType4Sh final : public CPDFMeshShading
{
public:
    CPDFType4Sh() : CPDFMeshShading(kType4, "Type4") {}
    ~CPDFType4Sh() override;
    static bool IsType4Sh(CPDFDoc* doc, const CPDFDict& dict);
    bool Load(CPDFDoc* doc, CPDFObject& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    CPDFObject* Get_BitsPerFlag(CPDFObjRef* reference = nullptr) const;
    bool Set_BitsPerFlag(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
};

// Lattice-form triangle mesh.
class CPDFType5Sh final : public CPDFMeshShading
{
public:
    CPDFType5Sh() : CPDFMeshShading(kType5, "Type5") {}
    ~CPDFType5Sh() override;
    static bool IsType5Sh(CPDFDoc* doc, const CPDFDict& dict);
    bool Load(CPDFDoc* doc, CPDFObject& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    CPDFObject* Get_VerticesPerRow(CPDFObjRef* reference = nullptr) const;
    bool Set_VerticesPerRow(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
};

// Coons patch mesh.
class CPDFType6Sh final : public CPDFMeshShading
{
public:
    CPDFType6Sh() : CPDFMeshShading(kType6, "Type6") {}
    ~CPDFType6Sh() override;
    static bool IsType6Sh(CPDFDoc* doc, const CPDFDict& dict);
    bool Load(CPDFDoc* doc, CPDFObject& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    CPDFObject* Get_BitsPerFlag(CPDFObjRef* reference = nullptr) const;
    bool Set_BitsPerFlag(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
};

// Tensor-product patch mesh.
class CPDFType7Sh final : public CPDFMeshShading
{
public:
    CPDFType7Sh() : CPDFMeshShading(kType7, "Type7") {}
    ~CPDFType7Sh() override;
    static bool IsType7Sh(CPDFDoc* doc, const CPDFDict& dict);
    bool Load(CPDFDoc* doc, CPDFObject& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    CPDFObject* Get_BitsPerFlag(CPDFObjRef* reference = nullptr) const;
    bool Set_BitsPerFlag(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
};
