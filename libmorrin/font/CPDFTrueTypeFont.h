// CPDFTrueTypeFont: the simple TrueType font resource typed from files, copied and measured.
#pragma once

#include <memory>

#include "CPDFFont.h"
#include "CPDFFontDesc.h"

class CPDFTrueTypeFont : public CPDFFont
{
public:
    CPDFTrueTypeFont();
    ~CPDFTrueTypeFont() override;

    // Subtype TrueType with FirstChar, LastChar, Widths and FontDescriptor.
    static bool IsTrueType(const CPDFDict& dict, CPDFDoc* doc);
    // A non-embedded font of the installed TrueType font of the name
    // ("name" or "name,style"); null (document error filled) when there is no
    // such font or its code pages fit neither WinAnsi nor MacRoman. A
    // non-empty encoding name replaces the chosen encoding.
    static std::unique_ptr<CPDFFont> CreateFont(CPDFDoc* doc, const CPDFName& fontName, const CPDFName& encodingName);
    // Writes Type, BaseFont, Subtype TrueType, FirstChar, LastChar, Widths
    // and FontDescriptor (both indirect).
    bool Create(CPDFDoc* doc, const char* baseFont, int32_t firstChar, int32_t lastChar,
                std::unique_ptr<CPDFArray> widths, std::unique_ptr<CPDFFontDesc> desc);
    // Takes over a parsed dictionary; FirstChar, LastChar, Widths and
    // FontDescriptor are required. False: parsed keeps its entries.
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    const char* GetPrefix() const override { return "TT"; }

    CPDFFontDesc* GetFontDescriptor(CPDFObjRef* reference = nullptr) const override;
    // Refills Widths over FirstChar..LastChar from the font's advance widths
    // through the glyph names of its encoding.
    bool CreateWidths() override;
    // Widths from the Widths array, the descriptor's MissingWidth outside FirstChar..LastChar.
    int GetStringWidth(float* widths, const char* text, int length, float wordSpacing, float charSpacing) override;
};
