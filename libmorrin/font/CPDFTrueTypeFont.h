// CPDFTrueTypeFont: the simple TrueType font resource typed from files, copied and measured.
#pragma once

#include <memory>

#include "CPDFFont.h"

class CPDFTrueTypeFont : public CPDFFont
{
public:
    CPDFTrueTypeFont();
    ~CPDFTrueTypeFont() override;

    // Subtype TrueType with FirstChar, LastChar, Widths and FontDescriptor.
    static bool IsTrueType(const CPDFDict& dict, CPDFDoc* doc);
    // Takes over a parsed dictionary; FirstChar, LastChar, Widths and
    // FontDescriptor are required. False: parsed keeps its entries.
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    const char* GetPrefix() const override { return "TT"; }

    CPDFFontDesc* GetFontDescriptor(CPDFObjRef* reference = nullptr) const override;
    // Widths from the Widths array, the descriptor's MissingWidth outside FirstChar..LastChar.
    int GetStringWidth(float* widths, const char* text, int length, float wordSpacing, float charSpacing) override;
};
