// CPDFType1Font and CPDFMMType1Font: Type 1 font resources typed from files or
// made from AFM metrics, and multiple-master fonts, which are only kept and copied.
#pragma once

#include <memory>

#include "CPDFFont.h"

class AFMFile;
class FontEncoding;

class CPDFType1Font : public CPDFFont
{
public:
    CPDFType1Font();
    ~CPDFType1Font() override;

    // The 14 standard font names, byte for byte.
    static bool IsStandardFont(const CPDFName& name);
    // A font with Subtype Type1: a standard BaseFont, or FirstChar, LastChar,
    // Widths and FontDescriptor present.
    static bool IsType1(const CPDFDict& dict, CPDFDoc* doc);

    // A new Type 1 font of the metrics of fontName; an empty encoding name
    // writes no Encoding. Null with the document's error filled on failure.
    static std::unique_ptr<CPDFFont> CreateFont(CPDFDoc* doc, const CPDFName& fontName, const CPDFName& encodingName);
    // Writes a non-standard font's entries.
    bool Create(CPDFDoc* doc, const char* baseFont, int32_t firstChar, int32_t lastChar,
                std::unique_ptr<CPDFArray> widths, std::unique_ptr<CPDFFontDesc> desc);
    // Takes over a parsed dictionary and types its numbers, Encoding and
    // FontDescriptor; false (parsed keeps its entries) when a part fails.
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    const char* GetPrefix() const override { return "F"; }

    bool CreateWidths() override;
    CPDFFontDesc* GetFontDescriptor(CPDFObjRef* reference = nullptr) const override;
    int GetStringWidth(float* widths, const char* text, int length, float wordSpacing, float charSpacing) override;
    // The base encoding, the differences of an Encoding dictionary (or null)
    // and the metrics of BaseFont, all borrowed; false with the error filled.
    virtual bool GetEncoding(FontEncoding** base, FontEncoding** differences, AFMFile** metrics);

private:
    // Throwing form of GetEncoding.
    void FindEncoding(FontEncoding** base, FontEncoding** differences, AFMFile** metrics);
    // Fills array with the widths of FirstChar..LastChar through the metrics.
    void FillWidths(CPDFArray& array, int32_t firstChar, int32_t lastChar);

    // Built from the metrics for a standard font without FontDescriptor.
    mutable std::unique_ptr<CPDFFontDesc> privateDesc_;
};

class CPDFMMType1Font : public CPDFFont
{
public:
    CPDFMMType1Font();
    ~CPDFMMType1Font() override;

    // Subtype MMType1 with FirstChar, LastChar, Widths and FontDescriptor.
    static bool IsMMType1(const CPDFDict& dict, CPDFDoc* doc);
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    const char* GetPrefix() const override { return "F"; }
};

// The width of code through the metrics: its name in the differences, else in
// the base encoding; false when neither names a character of the metrics.
bool MetricWidth(unsigned char code, const FontEncoding* base, const FontEncoding* differences, const AFMFile* metrics,
                 int* width);
