// CPDFThumbnail: a page's thumbnail image, the stream under Thumb.
#pragma once

#include <memory>

#include "object/CPDFDocStruct.h"
#include "object/CPDFStream.h"

class CPDFOPIDict;

// Load types Width, Height and BitsPerComponent as integers, a ColorSpace
// array through the colour-space factory (no Pattern), OPI through the OPI
// factory, an image Mask and the alternate images of Alternates.
class CPDFThumbnail : public CPDFDocStruct, public CPDFStream
{
public:
    static constexpr int kStructId = 8;

    CPDFThumbnail();
    ~CPDFThumbnail() override;

    // Width, Height and BitsPerComponent numbers.
    static bool IsThumbnail(CPDFDoc* doc, const CPDFStream& stream);

    // False without one of the three numbers or when a typed value cannot be stored.
    bool Load(CPDFDoc* doc, CPDFStream& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    CPDFObject* Get_Width(CPDFObjRef* reference = nullptr) const;
    CPDFObject* Get_Height(CPDFObjRef* reference = nullptr) const;
    CPDFObject* Get_BitsPerComponent(CPDFObjRef* reference = nullptr) const;
    CPDFObject* Get_ColorSpace(CPDFObjRef* reference = nullptr) const;
    // The typed OPI dictionary; null when absent or left as read.
    CPDFOPIDict* Get_OPI(CPDFObjRef* reference = nullptr) const;
    CPDFObject* Get_Mask(CPDFObjRef* reference = nullptr) const;
    CPDFArray* Get_Alternates() const;
    bool Set_Width(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_Height(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_BitsPerComponent(std::unique_ptr<CPDFObject> value, bool indirect = false,
                              CPDFObjRef* reference = nullptr);
    bool Set_ColorSpace(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_OPI(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_Mask(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
};

// CPDFSepInfo: a page's separation information SeparationInfo.
class CPDFSepInfo : public CPDFDocStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 7;

    CPDFSepInfo();
    ~CPDFSepInfo() override;

    // DeviceColorant a name or a string and Pages an array.
    static bool IsSepInfo(CPDFDoc* doc, const CPDFDict& dict);

    // Types a ColorSpace array of the Separation or DeviceN family.
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    // A copy of every entry but Pages, which names pages of the source.
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    CPDFObject* Get_ColorSpace(CPDFObjRef* reference = nullptr) const;
    bool Set_ColorSpace(std::unique_ptr<CPDFObject> space, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFObject* Get_Pages(CPDFObjRef* reference = nullptr) const;
    // Pages as a reference to the array of the set's pages.
    bool Set_Pages(const CPDFObjRef& pages);
};
