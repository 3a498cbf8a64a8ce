// BarcodeTables: the symbol patterns of the barcode symbologies and the
// defaults of each kind's parameter record (data in Barcode_tables.cpp).
#pragma once

#include <cstdint>

namespace BarcodeTables {

// ---- EAN/UPC: module strings of 7 modules per digit, "1" a dark module.
// Set A (odd parity) and set B (even parity) start with a space, set C with a bar.
extern const char* const kEANSetA[10];
extern const char* const kEANSetB[10];
extern const char* const kEANSetC[10];
// The sets ("A" or "B") of the six digits after the first of an EAN-13, by
// the first digit, and of the six digits of a UPC-E (number system 0), by the check digit.
extern const char* const kEAN13Parity[10];
extern const char* const kUPCEParity[10];
// The ten digits after the leading "0" of the UPC-A number that a UPC-E
// stands for, by its seventh digit: "2" to "7" name a data digit, "0" a zero.
extern const char* const kUPCEExpansion[10];
extern const char* const kEANStartGuard;   // also the EAN and UPC-A end guard
extern const char* const kEANCentreGuard;
extern const char* const kUPCEEndGuard;

// ---- ITF: five elements per digit, "1" wide; elements alternate from a bar.
extern const char* const kITFDigits[10];
extern const char* const kITFStart;
extern const char* const kITFStop;

// ---- NW7 (Codabar): the 20 characters in value order ("A" is 16) and
// their 7 elements (bar, space, ... bar), "1" wide.
extern const char* const kNW7Chars;
extern const char* const kNW7Patterns[20];

// ---- CODE39: the 43 characters in value order and their 9 elements
// (bar, space, ... bar), "1" wide; "*" is the start and stop character.
extern const char* const kCODE39Chars;
extern const char* const kCODE39Patterns[43];
extern const char* const kCODE39StartStop;

// ---- CODE128: the widths of bar, space, bar ... of the values 0 to 106 in
// modules (six elements; the stop value seven).
constexpr int kCODE128Values = 107;
extern const char* const kCODE128Widths[kCODE128Values];

// ---- Postal customer barcode: the three bars of the code values 0 to 18
// ("0" to "9", "-", CC1 to CC8) and the start and stop codes. A bar is "F"
// long, "A" ascender, "D" descender, "T" timing bar.
constexpr int kPostalValues = 19;
extern const char* const kPostalBars[kPostalValues];
extern const char* const kPostalStart;
extern const char* const kPostalStop;

// ---- Defaults of the parameter record, by kind (0 to 6); the fields not
// listed are 0, false or empty, textPosition 1 and both scales 1.
struct ParamDefaults
{
    float module;
    float wideRatio;
    float charGap;
    float barHeight;
    float guardHeight;
    float quietLeft;
    float quietRight;
    bool checkDigit;
    bool dispChar;
    const char* fontName;
    bool dispStartStop;
    float textHeight;
    float fontWidth;
    float fontHeight;
    float margin;
};
constexpr int kKinds = 7;
extern const ParamDefaults kParamDefaults[kKinds];
// The TYPE names of the kinds, in kind order.
extern const char* const kKindNames[kKinds];

}  // namespace BarcodeTables
