// The generated built-in font data: base encodings, metrics of the standard
// and Japanese CID fonts, and descriptor values of six Japanese fonts.
#pragma once

#include <cstdint>

// The glyph names of a base encoding by code; ".notdef" marks a code without a glyph.
extern const char* const kStandardEncodingNames[256];
extern const char* const kWinAnsiEncodingNames[256];
extern const char* const kMacRomanEncodingNames[256];
extern const char* const kMacExpertEncodingNames[256];
extern const char* const kPDFDocEncodingNames[256];

// The font-level values of one built-in font and its character lines
// ("key cid code wx wy vx vy name llx lly urx ury").
struct BuiltInMetrics
{
    // A value the font does not set.
    static constexpr int kNotSet = -32768;

    const char* fontName;
    const char* fullName;
    const char* familyName;
    const char* weight;
    int16_t fontBBox[4];
    const char* version;
    const char* encodingScheme;
    int capHeight;
    int xHeight;
    int ascender;
    int descender;
    int stdHW;
    int stdVW;
    int underlinePosition;
    int underlineThickness;
    int italicAngle;
    bool isFixedPitch;
    bool isCIDFont;
    const char* const* lines;
    int lineCount;
};

constexpr int kNotSet = BuiltInMetrics::kNotSet;
constexpr int kBuiltInMetricsCount = 16;
extern const BuiltInMetrics kBuiltInMetrics[kBuiltInMetricsCount];

struct BuiltInFontDesc
{
    const char* fontName;
    int ascent;
    int capHeight;
    int descent;
    int flags;
    int fontBBox[4];
    int italicAngle;
    int stemV;
    int stemH;
    int xHeight;
    uint8_t panose[12];
    const char* language;
    const char* fontFamily;
    const char* fontStretch;
    int fontWeight;
};

constexpr int kBuiltInFontDescCount = 6;
extern const BuiltInFontDesc kBuiltInFontDescs[kBuiltInFontDescCount];
