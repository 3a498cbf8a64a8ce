// FontDesc: the font descriptor values of six Japanese fonts known without a font file.
#pragma once

#include <cstdint>

#include "base/TempString.h"

class FontDesc
{
public:
    static constexpr int kPanoseSize = 12;

    FontDesc();
    virtual ~FontDesc();

    // Fills the values of HeiseiMin-W3, HeiseiKakuGo-W5, MS-Mincho, MS-Gothic,
    // MS-PMincho or MS-PGothic (exact names); false for any other name.
    bool DefineByName(const char* name);
    // True when any panose byte is not zero.
    bool HasPanose() const;

    int32_t ascent = 0;
    int32_t capHeight = 0;
    int32_t descent = 0;
    int32_t flags = 0;
    int32_t fontBBox[4] = {0, 0, 0, 0};
    TempString fontName;
    int32_t italicAngle = 0;
    int32_t stemV = 0;
    int32_t avgWidth = 0;
    int32_t leading = 0;
    int32_t maxWidth = 0;
    int32_t missingWidth = 0;
    int32_t stemH = 0;
    int32_t xHeight = 0;
    TempString charSet;
    // The OS/2 family class (class, subclass) and the ten PANOSE bytes.
    uint8_t panose[kPanoseSize] = {};
    TempString language;
    TempString fontFamily;
    TempString fontStretch;
    int32_t fontWeight = 0;
};
