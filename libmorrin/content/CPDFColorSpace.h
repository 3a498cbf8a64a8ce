// CPDFColorSpace and the eleven colour-space families given as arrays, with
// the DeviceN attributes dictionary.
#pragma once

#include <cstdint>
#include <memory>

#include "content/CPDFResource.h"
#include "object/CPDFArray.h"

class CPDFStream;

// A colour space given as an array, element 0 being the family name. A
// colour space given by name stays a plain name.
class CPDFColorSpace : public CPDFResource, public CPDFArray
{
public:
    // The family bits, also the bits of the factory's mask.
    enum Kind : uint32_t {
        kDeviceGray = 1,
        kDeviceRGB = 2,
        kDeviceCMYK = 4,
        kCalGray = 8,
        kCalRGB = 16,
        kLab = 32,
        kICCBased = 64,
        kSeparation = 128,
        kDeviceN = 256,
        kIndexed = 512,
        kPattern = 1024,
    };
    static constexpr uint32_t kAllButPattern = 0xfffffbffu;
    static constexpr uint32_t kAlternateKinds = 0xfffff87fu;
    static constexpr uint32_t kIndexedBaseKinds = 0xfffff9ffu;

    ~CPDFColorSpace() override;

    // A new colour space of the family in mask that accepts the parsed array,
    // loaded from it (which is left empty); null when none accepts, its load
    // fails, or colour spaces nest too deep (the array keeps its elements).
    static std::unique_ptr<CPDFColorSpace> CreateColorSpace(CPDFDoc* doc, CPDFArray& parsed, uint32_t mask);
    // The family bit and name of a colour-space value: a name or a typed colour space.
    static uint32_t GetKindBit(const CPDFObject* value);
    static const char* GetKindName(const CPDFObject* value);

    uint32_t GetSubtype() const { return subtype_; }
    const char* GetSubtypeName() const { return subtypeName_; }

    using CPDFResource::GetCategory;
    CPDFObject* GetObject() override { return this; }
    const CPDFObject* GetObject() const override { return this; }
    const char* GetPrefix() const override { return "CS"; }

protected:
    CPDFColorSpace(uint32_t subtype, const char* subtypeName)
        : CPDFResource(kColorSpace, "ColorSpace"), subtype_(subtype), subtypeName_(subtypeName)
    {
    }
    // The adoption of a family with nothing to type; always true.
    bool LoadArray(CPDFDoc* doc, CPDFArray& parsed);
    // Records the owner (the first step of building one).
    bool Create(CPDFDoc* doc);

private:
    uint32_t subtype_;
    const char* subtypeName_;
};

// A family whose parameters stay as read; Self is the class, KindBit its bit,
// FamilyName its family name.
template <class Self, uint32_t KindBit, const char* FamilyName>
class CPDFPlainColorSpace : public CPDFColorSpace
{
public:
    CPDFPlainColorSpace() : CPDFColorSpace(KindBit, FamilyName) {}
    bool Load(CPDFDoc* doc, CPDFArray& parsed) { return LoadArray(doc, parsed); }
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override
    {
        return CPDFTyping::Duplicate(static_cast<const Self&>(*this), target, source);
    }
};

extern const char kDeviceGrayName[];
extern const char kDeviceRGBName[];
extern const char kDeviceCMYKName[];
extern const char kCalGrayName[];
extern const char kCalRGBName[];
extern const char kLabName[];

class CPDFDevGrayCS final : public CPDFPlainColorSpace<CPDFDevGrayCS, CPDFColorSpace::kDeviceGray, kDeviceGrayName>
{
};

class CPDFDevRGBCS final : public CPDFPlainColorSpace<CPDFDevRGBCS, CPDFColorSpace::kDeviceRGB, kDeviceRGBName>
{
};

class CPDFDevCMYKCS final : public CPDFPlainColorSpace<CPDFDevCMYKCS, CPDFColorSpace::kDeviceCMYK, kDeviceCMYKName>
{
};

// The CIE-based families: element 1 a dictionary whose WhitePoint is an array.
class CPDFCalGrayCS final : public CPDFPlainColorSpace<CPDFCalGrayCS, CPDFColorSpace::kCalGray, kCalGrayName>
{
public:
    static bool IsCalGrayCS(CPDFDoc* doc, const CPDFArray& array);
};

class CPDFCalRGBCS final : public CPDFPlainColorSpace<CPDFCalRGBCS, CPDFColorSpace::kCalRGB, kCalRGBName>
{
public:
    static bool IsCalRGBCS(CPDFDoc* doc, const CPDFArray& array);
};

class CPDFLabCS final : public CPDFPlainColorSpace<CPDFLabCS, CPDFColorSpace::kLab, kLabName>
{
public:
    static bool IsLabCS(CPDFDoc* doc, const CPDFArray& array);
};

// [/ICCBased stream]: N of the profile stream becomes an integer, Alternate a colour space.
class CPDFICCBasedCS final : public CPDFColorSpace
{
public:
    CPDFICCBasedCS() : CPDFColorSpace(kICCBased, "ICCBased") {}
    ~CPDFICCBasedCS() override;

    // Element 1 a stream whose dictionary has N, a number.
    static bool IsICCBasedCS(CPDFDoc* doc, const CPDFArray& array);
    bool Load(CPDFDoc* doc, CPDFArray& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    // N and Alternate of the profile stream; null (false) without element 1.
    CPDFObject* Get_N(CPDFObjRef* reference = nullptr) const;
    bool Set_N(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFObject* Get_Alternate(CPDFObjRef* reference = nullptr) const;
    bool Set_Alternate(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);

private:
    CPDFStream* Profile() const;
};

// [/Separation name alternate tintTransform].
class CPDFSeparationCS final : public CPDFColorSpace
{
public:
    CPDFSeparationCS() : CPDFColorSpace(kSeparation, "Separation") {}
    ~CPDFSeparationCS() override;

    static bool IsSeparationCS(CPDFDoc* doc, const CPDFArray& array);
    bool Load(CPDFDoc* doc, CPDFArray& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
};

// [/DeviceN names alternate tintTransform attributes?].
class CPDFDeviceNCS final : public CPDFColorSpace
{
public:
    CPDFDeviceNCS() : CPDFColorSpace(kDeviceN, "DeviceN") {}
    ~CPDFDeviceNCS() override;

    static bool IsDeviceNCS(CPDFDoc* doc, const CPDFArray& array);
    bool Load(CPDFDoc* doc, CPDFArray& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
};

// [/Indexed base hival lookup].
class CPDFIndexedCS final : public CPDFColorSpace
{
public:
    CPDFIndexedCS() : CPDFColorSpace(kIndexed, "Indexed") {}
    ~CPDFIndexedCS() override;

    static bool IsIndexedCS(CPDFDoc* doc, const CPDFArray& array);
    bool Load(CPDFDoc* doc, CPDFArray& parsed);
    // [/Indexed base highest R], the lookup stream registered as a new
    // indirect object of doc; false on any failure.
    bool Create(CPDFDoc* doc, const CPDFName& base, int highest, std::unique_ptr<CPDFStream> lookup);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
};

// [/Pattern underlying?].
class CPDFPatternCS final : public CPDFColorSpace
{
public:
    CPDFPatternCS() : CPDFColorSpace(kPattern, "Pattern") {}
    ~CPDFPatternCS() override;

    bool Load(CPDFDoc* doc, CPDFArray& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
};

// The attributes dictionary of a DeviceN space: Colorants hold Separation spaces.
class CPDFColorDict final : public CPDFDataStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 13;

    CPDFColorDict() : CPDFDataStruct(kStructId) {}
    ~CPDFColorDict() override;

    // Colorants a dictionary whose every entry is an array.
    static bool IsColorDict(CPDFDoc* doc, const CPDFDict& dict);
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    CPDFObject* Get_Colorants() const;
};
