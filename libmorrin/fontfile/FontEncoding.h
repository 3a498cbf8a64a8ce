// FontEncoding: a simple font's encoding as two maps between one-byte codes and glyph names.
#pragma once

#include "base/TempDict.h"
#include "base/TempString.h"

// Filled once (a base encoding by name, the pairs of a Differences array, or
// the codes of AFM character metrics) and then only read.
class FontEncoding
{
public:
    // Longest glyph name a map holds (the tokenizer's longest token), and the
    // room a caller's name buffer needs with its zero byte.
    static constexpr long kMaxGlyphNameLength = 255;
    static constexpr long kGlyphNameBufferSize = kMaxGlyphNameLength + 1;

    FontEncoding();
    virtual ~FontEncoding();

    // Enters "StandardEncoding", "WinAnsiEncoding", "MacRomanEncoding",
    // "MacExpertEncoding" or "PDFDocEncoding" (exact names); false for any other.
    bool DefineByName(const char* name);
    // Enters code -> name and name -> code, replacing earlier pairs of the same
    // key. False for a null name or one longer than kMaxGlyphNameLength.
    bool Define(unsigned char code, const char* name);

    // The code's name into out (kGlyphNameBufferSize bytes); for a code without
    // one, "G%02X" and whether that text is a known name.
    bool GetGlyphName(unsigned char code, char* out) const;
    // The code of a name, or of a "Gxx"/"Kxx" name with two hexadecimal digits.
    static bool GetCode(const FontEncoding* encoding, const char* name, unsigned char* out);
    // True for AE ae OE oe fi fl ff ffi ffl; the name is then copied to out (at most four bytes).
    static bool IsLigature(const char* name, char* out);

    int GetCount() const { return codeToName_.GetCount(); }

private:
    TempDict<unsigned char, TempString> codeToName_;
    TempDict<TempString, unsigned char> nameToCode_;
};
