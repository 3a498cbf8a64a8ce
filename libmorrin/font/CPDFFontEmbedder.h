// CPDFFontEmbedder: the base of the objects that put a font program into a
// font resource, with the glyph map and the ToUnicode CMap written from it.
#pragma once

#include <cstdint>
#include <map>

#include "base/TempString.h"

class CPDFDoc;
class CPDFFont;

class CPDFFontEmbedder
{
public:
    // Glyph index -> character code, ascending by glyph index.
    using GlyphMap = std::map<uint16_t, uint16_t>;

    CPDFFontEmbedder() = default;
    CPDFFontEmbedder(const CPDFFontEmbedder&) = delete;
    CPDFFontEmbedder& operator=(const CPDFFontEmbedder&) = delete;
    virtual ~CPDFFontEmbedder() = default;

    // Converts text to the codes of the embedded font; the bytes written (at most capacity).
    virtual int ConvertText(char* out, const char* text, int length, int capacity) = 0;
    // Embeds the program; every refusal is thrown.
    virtual bool Embed() = 0;

    // Replaces the font's ToUnicode by a CMap stream of the glyph map (none
    // when the map is empty); throws when the stream cannot be stored.
    void CreateToUnicode();

protected:
    CPDFDoc* doc_ = nullptr;
    CPDFFont* font_ = nullptr;
    TempString fontFilePath_;
    bool userDefinedChars_ = false;
    bool simpleFont_ = false;
    bool symbol_ = false;
    TempString subsetTag_;
    TempString toUnicodeName_;
    TempString toUnicodeRegistry_;
    TempString toUnicodeOrdering_;
    int32_t toUnicodeSupplement_ = 0;
    GlyphMap glyphMap_;
};
