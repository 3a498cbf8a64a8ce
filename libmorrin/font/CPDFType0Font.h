// CPDFType0Font: the composite font resource, typed with its descendant CID
// font and an embedded Encoding CMap, copied and measured.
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

    // The codes as big-endian CIDs into cids (two bytes per input byte); the
    // number of bytes written, or -1 (document error filled). Only the
    // Identity CMaps convert yet: other CMaps need the CMap reader.
    int ToCID(const char* codes, char* cids, int length);

    // The first descendant when it is a typed CID font.
    CPDFCIDFont* GetDescendantFont() const;
    CPDFArray* Get_DescendantFonts() const;
    bool Set_DescendantFonts(std::unique_ptr<CPDFArray> array);
};
