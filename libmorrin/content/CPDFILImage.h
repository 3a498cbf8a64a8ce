// CPDFILImage: an in-line image, its dictionary as written in the content and its data.
#pragma once

#include <memory>

#include "object/CPDFStream.h"

// Keeps the keys as written (the abbreviations W, H, BPC, CS, IM, F, DP ...);
// W, H and BPC become integers when loaded. Length counts the data bytes.
class CPDFILImage : public CPDFStream
{
public:
    CPDFILImage();
    ~CPDFILImage() override;

    // True when BPC, H and W are present and numbers.
    static bool IsILImage(const CPDFDict& dict);

    // Takes over the entries, document and data of parsed (exchanged with
    // it), then types BPC, H and W as integers. A missing one, or one that
    // cannot be stored, throws the plain failure (an empty error record).
    void Load(CPDFStream& parsed);

    CPDFNumber* Get_BPC(CPDFObjRef* reference = nullptr) const;
    CPDFNumber* Get_H(CPDFObjRef* reference = nullptr) const;
    CPDFNumber* Get_W(CPDFObjRef* reference = nullptr) const;
    bool Set_BPC(std::unique_ptr<CPDFNumber> value, bool indirect = false);
    bool Set_H(std::unique_ptr<CPDFNumber> value, bool indirect = false);
    bool Set_W(std::unique_ptr<CPDFNumber> value, bool indirect = false);

    // A new in-line image in target with copies of the entries and the data; null on failure.
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    // The byte count of the data as the dictionary describes it: no filter,
    // a device colour space, an indexed one or an image mask, sensible sizes.
    // -1 when the dictionary does not tell, or when it exceeds limit.
    int64_t GetExpectedLength(int64_t limit) const;

private:
    CPDFNumber* GetNumber(const char* key, CPDFObjRef* reference) const;
    void TypeAsInt(const char* key);
    int GetComponentCount() const;
};
