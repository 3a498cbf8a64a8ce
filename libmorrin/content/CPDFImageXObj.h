// CPDFImageXObj: the image XObject, as read from a file and as made from a
// BMP, JPEG, PNG or TIFF file (the importers: CPDFBMPImageXObj.cpp,
// CPDFJPEGImageXObj.cpp, CPDFPNGImageXObj.cpp, CPDFTIFFImageXObj.cpp).
#pragma once

#include <memory>

#include "content/CPDFXObject.h"

class CPDFColorSpace;
class CPDFMatrix;
class CPDFOPIDict;

class CPDFImageXObj final : public CPDFXObject
{
public:
    CPDFImageXObj() : CPDFXObject(kImage, "Image") {}
    ~CPDFImageXObj() override;

    // Type absent or XObject, Subtype Image, and numbers under Width, Height
    // and BitsPerComponent (an image mask without BitsPerComponent is none).
    static bool IsImage(CPDFDoc* doc, const CPDFDict& dict);
    // Type XObject, Subtype Image and the three sizes as integers; no data,
    // ColorSpace or Filter yet. False when a step fails.
    bool Create(CPDFDoc* doc, int width, int height, int bitsPerComponent);
    // Adopts a parsed stream (left empty) and types its sizes, a ColorSpace
    // array, OPI, an image Mask and the Alternates; false (the stream gets
    // its contents back) without one of the sizes or when a typed value
    // cannot be loaded or stored.
    bool Load(CPDFDoc* doc, CPDFStream& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    const char* GetPrefix() const override { return "Im"; }

    // The make step of an entry that may hold an image: a parsed stream that
    // IsImage accepts becomes a loaded image; anything else, or an image
    // nested deeper than the limit, stays as read. A failed load fails.
    static std::unique_ptr<CPDFObject> MakeImage(CPDFDoc* doc, CPDFObject& parsed);

    // The image of an image file, told apart by its leading bytes (BMP, JPEG,
    // PNG, TIFF in this order; the name's extension is never looked at).
    // position is zero-based and selects a TIFF file's image (the others
    // have only 0); mask asks for a stencil mask (ImageMask true) where the
    // file's image is black and white. matrix receives the natural size in
    // points as [w 0 0 h 0 0]. The image is bound to doc but not registered:
    // the caller stores it in a resource dictionary or deletes it. Null on
    // failure, with doc's error record replaced by the reason.
    static std::unique_ptr<CPDFImageXObj> CreateImageXObj(const char* path, CPDFDoc* doc, long position,
                                                          CPDFMatrix& matrix, bool mask);

    // ---- accessors (getters resolve through the owner; setters store directly
    // unless indirect, which registers the value and stores a reference)
    CPDFObject* Get_Width(CPDFObjRef* reference = nullptr) const;
    CPDFObject* Get_Height(CPDFObjRef* reference = nullptr) const;
    CPDFObject* Get_BitsPerComponent(CPDFObjRef* reference = nullptr) const;
    bool Set_Width(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_Height(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_BitsPerComponent(std::unique_ptr<CPDFObject> value, bool indirect = false,
                              CPDFObjRef* reference = nullptr);
    bool Set_Subtype(std::unique_ptr<CPDFObject> name);
    // A name (DeviceGray ...) or a colour-space structure, as stored.
    CPDFObject* Get_ColorSpace(CPDFObjRef* reference = nullptr) const;
    bool Set_ColorSpace(std::unique_ptr<CPDFObject> value);
    bool Set_ColorSpace(std::unique_ptr<CPDFColorSpace> space, bool indirect, CPDFObjRef* reference = nullptr);
    CPDFOPIDict* Get_OPI(CPDFObjRef* reference = nullptr) const;
    bool Set_OPI(std::unique_ptr<CPDFOPIDict> opi, bool indirect = false, CPDFObjRef* reference = nullptr);
    // An image XObject or an array of colour-key ranges, as stored.
    CPDFObject* Get_Mask(CPDFObjRef* reference = nullptr) const;
    bool Set_Mask(std::unique_ptr<CPDFImageXObj> mask, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFArray* Get_Alternates() const;
    bool Set_Decode(std::unique_ptr<CPDFObject> value);
    CPDFObject* Get_ImageMask() const;
    bool Set_ImageMask(std::unique_ptr<CPDFObject> value);
};
