// CPDFType0Font: the composite font resource, typed with its descendant CID
// font and an embedded Encoding CMap, copied and measured; its CMaps and text
// conversions: CPDFType0FontConvert.cpp.
#pragma once

#include <memory>

#include "CPDFFont.h"

class CMapFile;
class CPDFCIDFont;

class CPDFType0Font : public CPDFFont
{
public:
    CPDFType0Font();
    ~CPDFType0Font() override;

    // A font with Subtype Type0, DescendantFonts an array and Encoding a name or a stream.
    static bool IsType0(const CPDFDict& dict, CPDFDoc* doc);
    // Writes Type, BaseFont, Subtype Type0, DescendantFonts and Encoding.
    bool Create(CPDFDoc* doc, const char* baseFont, std::unique_ptr<CPDFArray> descendants, const char* encoding);
    // Takes over a parsed dictionary and types its descendants and an
    // embedded Encoding CMap; false (parsed keeps its entries) without
    // DescendantFonts or when a part fails.
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    const char* GetPrefix() const override { return "G"; }

    // Rebuilds the widths of every descendant.
    bool CreateWidths() override;
    // The descendant's BaseFont is a subset name.
    bool IsSubset() const override;
    CPDFFontDesc* GetFontDescriptor(CPDFObjRef* reference = nullptr) const override;
    // The codes as CIDs measured by the descendant.
    int GetStringWidth(float* widths, const char* text, int length, float wordSpacing, float charSpacing) override;
    virtual int CIDGetStringWidth(float* widths, const char* cids, int length, float wordSpacing, float charSpacing);

    // The Encoding CMap: the library's CMap of the Encoding name, or the
    // font's own parse of an Encoding stream (an empty CMap for good once it
    // failed); null (document error filled) when there is none.
    CMapFile* GetCMap();

    // The codes as big-endian CIDs into cids (at most capacity bytes; two per
    // code) through the Encoding CMap, or with throughToUnicode and a
    // ToUnicode entry through the ToUnicode and UniJIS-UCS2 CMaps; the bytes
    // written, or -1 (document error filled).
    int ToCID(const char* codes, char* cids, int length, int capacity, bool throughToUnicode = false);
    // The codes of big-endian CIDs, the inverse way; at most capacity bytes.
    int FromCID(const char* cids, char* codes, int length, int capacity);

    // The conversions of codes go through CIDs and the Japanese collection.
    int ToUnicode(uint16_t* out, const char* codes, int length, int capacity) override;
    int ToHostEncoding(char* out, const char* codes, int length, int capacity) override;
    int FromUnicode(char* out, const uint16_t* text, int count, int capacity) override;
    int FromHostEncoding(char* out, const char* host, int length, int capacity) override;
    // CIDs to UTF-16 values (the CIDs made proportional first), and to host bytes.
    virtual int CIDToUnicode(uint16_t* out, const char* cids, int length, int capacity);
    virtual int CIDToHostEncoding(char* out, const char* cids, int length, int capacity);
    // UTF-16 values and host bytes to CIDs in the form of the Encoding CMap.
    virtual int CIDFromUnicode(char* cids, const uint16_t* text, int count, int capacity);
    virtual int CIDFromHostEncoding(char* cids, const char* host, int length, int capacity);

    // The first descendant when it is a typed CID font.
    CPDFCIDFont* GetDescendantFont() const;
    CPDFArray* Get_DescendantFonts() const;
    bool Set_DescendantFonts(std::unique_ptr<CPDFArray> array);

private:
    // The CIDs of the Encoding CMap's form: proportional when it maps CID 1,
    // else half-width when it maps CID 231.
    int ToEncodingForm(uint8_t* cids, int length);

    std::unique_ptr<CMapFile> encodingCMap_;
};
