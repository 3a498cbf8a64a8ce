// OPI dictionaries of image and form XObjects and thumbnails (CPDFOPIDict,
// its versions CPDFOPI13 and CPDFOPI20, and their factory) and the
// alternate-image dictionary CPDFAltImage.
#pragma once

#include <cstdint>
#include <memory>

#include "object/CPDFDocStruct.h"
#include "object/CPDFDict.h"

class CPDFImageXObj;

// The OPI version dictionary: one key, the version ("1.3" or "2.0"), whose
// value is the OPI dictionary proper. Accessors but those of the version
// dictionary work on that inner dictionary and give null (false) without it.
class CPDFOPIDict : public CPDFDataStruct, public CPDFDict
{
public:
    enum Version : uint32_t { kOPI13 = 1, kOPI20 = 2 };
    static constexpr int kStructId = 20;

    ~CPDFOPIDict() override;

    // The typed version dictionary (1.3 tried first), loaded from parsed (left
    // empty); null when no version accepts it or its load fails.
    static std::unique_ptr<CPDFOPIDict> CreateOPI(CPDFDoc* doc, CPDFDict& parsed);
    // CreateOPI as the make step of an OPI entry.
    static std::unique_ptr<CPDFObject> MakeOPI(CPDFDoc* doc, CPDFObject& parsed);

    uint32_t GetVersion() const { return version_; }
    const char* GetVersionName() const { return versionName_; }

    // The inner dictionary under the version key, resolved; null when absent.
    CPDFDict* GetVersionDict(CPDFObjRef* reference = nullptr) const;
    bool SetVersionDict(std::unique_ptr<CPDFDict> dict, bool indirect = false, CPDFObjRef* reference = nullptr);

    // A file name string or a file specification (CPDFFileSpec).
    CPDFObject* Get_F(CPDFObjRef* reference = nullptr) const;
    bool Set_F(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFObject* Get_Tags() const;

protected:
    CPDFOPIDict(uint32_t version, const char* versionName)
        : CPDFDataStruct(kStructId), version_(version), versionName_(versionName)
    {
    }

    // The inner dictionary of a version dictionary under key, when it is one
    // whose Type (absent or OPI), Version and F pass.
    static const CPDFDict* AcceptedInner(CPDFDoc* doc, const CPDFDict& dict, const char* key, float version);
    // Load's steps shared by both versions: the inner dictionary (failing
    // without one) with its F typed.
    CPDFDict& LoadInner(CPDFDoc* doc);
    // Types the whole numbers at the even positions of the Tags array.
    static void TypeTags(CPDFDict& inner, CPDFDoc* doc);
    CPDFObject* GetInner(const char* key, CPDFObjRef* reference = nullptr) const;
    bool SetInner(const char* key, std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference);

    // The make step of F: a dictionary that CPDFFileSpec accepts becomes a
    // loaded file specification. Defined in document/CPDFOPIDictFileSpec.cpp,
    // the layer of file specifications.
    static std::unique_ptr<CPDFObject> TypeF(CPDFDoc* doc, CPDFObject& parsed);

private:
    uint32_t version_;
    const char* versionName_;
};

class CPDFOPI13 final : public CPDFOPIDict
{
public:
    CPDFOPI13() : CPDFOPIDict(kOPI13, "1.3") {}
    ~CPDFOPI13() override;

    // The inner dictionary: Version 1.3, F, and the arrays CropRect, Position and Size.
    static bool IsOPI13(CPDFDoc* doc, const CPDFDict& dict);
    // Types F, the whole numbers of CropRect, Size, ImageType and Tags, the
    // reals of CropFixed and Comments as a text string; false without F,
    // CropRect or Size, or when an element cannot be had.
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    CPDFObject* Get_CropRect() const;
    CPDFObject* Get_Size() const;
    CPDFObject* Get_Comments(CPDFObjRef* reference = nullptr) const;
    bool Set_Comments(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFObject* Get_CropFixed() const;
    CPDFObject* Get_ImageType() const;
};

class CPDFOPI20 final : public CPDFOPIDict
{
public:
    CPDFOPI20() : CPDFOPIDict(kOPI20, "2.0") {}
    ~CPDFOPI20() override;

    // The inner dictionary: Version 2.0 and F.
    static bool IsOPI20(CPDFDoc* doc, const CPDFDict& dict);
    // Types F, the whole numbers of IncludedImageDimensions and Tags and the
    // tints of an Inks array; false without F, when an element cannot be
    // had, or for an Inks array whose last ink has no tint.
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    CPDFObject* Get_IncludedImageDimensions() const;
    CPDFObject* Get_Inks() const;
};

// An element of an Alternates array: an Image with its own entries
// (DefaultForPrinting and the like stay as read).
class CPDFAltImage final : public CPDFDataStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 19;

    CPDFAltImage() : CPDFDataStruct(kStructId) {}
    ~CPDFAltImage() override;

    // Image present and a stream.
    static bool IsAltImage(CPDFDoc* doc, const CPDFDict& dict);
    // Types Image as an image XObject; false without Image or when it cannot be loaded.
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    // The make step of an Alternates element.
    static std::unique_ptr<CPDFObject> MakeAltImage(CPDFDoc* doc, CPDFObject& parsed);

    CPDFImageXObj* Get_Image(CPDFObjRef* reference = nullptr) const;
    bool Set_Image(std::unique_ptr<CPDFImageXObj> image, bool indirect = false, CPDFObjRef* reference = nullptr);
};
