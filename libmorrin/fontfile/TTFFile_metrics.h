// The metric tables of a font file: head, hhea, hmtx, maxp, post and OS/2.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "TTFFile.h"

// Holds the fixed-layout metric tables as in-memory structs, one class for each table, with a
// host-order field for each number stored in the file. Each class pairs a static Create, which
// hands back a base Table, with Serialize_Load and a Serialize_Store that overrides the base
// method. The size constants must match the summed widths of the serialized fields. Tables are not
// all self-describing: hmtx depends on counts kept in hhea and maxp, while maxp and OS/2 depend on
// their own version.
class TTFFile::Table_head : public TTFFile::Table
{
public:
    static constexpr int kSize = 54;
    static std::unique_ptr<Table> Create(Load* stream, TTFFile* file);
    void Serialize_Load(TTFFile* file, Load* stream);
    void Serialize_Store(Store* stream) override;
    // Bytes of one loca entry: 2 for indexToLocFormat 0, 4 for 1, else 0.
    int GetIndexToLocByteLen() const;

    uint32_t version = 0;
    uint32_t fontRevision = 0;
    uint32_t checkSumAdjustment = 0;
    uint32_t magicNumber = 0;
    uint16_t flags = 0;
    uint16_t unitsPerEm = 0;
    // The two dates stay as raw bytes, so no byte order or epoch is applied to them here.
    uint8_t created[8] = {};
    uint8_t modified[8] = {};
    int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    uint16_t macStyle = 0;
    uint16_t lowestRecPPEM = 0;
    int16_t fontDirectionHint = 0;
    int16_t indexToLocFormat = 0;
    int16_t glyphDataFormat = 0;
};

class TTFFile::Table_hhea : public TTFFile::Table
{
public:
    // The field widths below must add up to this: 4 for version, 24 for the twelve 16-bit fields
    // up to caretOffset and metricDataFormat, and so on to 36 with the reserved words and
    // numberOfHMetrics.
    static constexpr int kSize = 36;
    static std::unique_ptr<Table> Create(Load* stream, TTFFile* file);
    void Serialize_Load(TTFFile* file, Load* stream);
    void Serialize_Store(Store* stream) override;

    uint32_t version = 0;
    int16_t ascender = 0, descender = 0, lineGap = 0;
    uint16_t advanceWidthMax = 0;
    int16_t minLeftSideBearing = 0, minRightSideBearing = 0, xMaxExtent = 0;
    int16_t caretSlopeRise = 0, caretSlopeRun = 0, caretOffset = 0;
    int16_t reserved[4] = {};
    int16_t metricDataFormat = 0;
    // Number of full advance and bearing pairs in hmtx. Glyphs past that number share the advance
    // of the last pair.
    uint16_t numberOfHMetrics = 0;
};

class TTFFile::Table_hmtx : public TTFFile::Table
{
public:
    struct LongHorMetric
    {
        uint16_t advanceWidth;
        int16_t lsb;
    };

    static std::unique_ptr<Table> Create(Load* stream, TTFFile* file);
    void Serialize_Load(TTFFile* file, Load* stream);
    // Writes exactly the counts that hhea and maxp give now; arrays of other
    // sizes are refused, never read past.
    void Serialize_Store(Store* stream) override;

    std::vector<LongHorMetric> hMetrics;
    // Bearings of the glyphs that follow the long metrics. With 3 long metrics and 10 glyphs, hmtx
    // has 7 entries here.
    std::vector<int16_t> leftSideBearings;
};

class TTFFile::Table_maxp : public TTFFile::Table
{
public:
    static constexpr int kSize = 32;
    // Version 0.5 (fonts of CFF outlines) holds the version and numGlyphs only.
    static constexpr int kShortSize = 6;
    // Compared as a raw 32-bit value: version 0.5 is written 0x00005000, not as a 16.16 fraction,
    // which would be 0x00008000.
    static constexpr uint32_t kShortVersion = 0x00005000;
    static std::unique_ptr<Table> Create(Load* stream, TTFFile* file);
    void Serialize_Load(TTFFile* file, Load* stream);
    void Serialize_Store(Store* stream) override;

    uint32_t version = 0;
    uint16_t numGlyphs = 0, maxPoints = 0, maxContours = 0, maxCompositePoints = 0, maxCompositeContours = 0;
    uint16_t maxZones = 0, maxTwilightPoints = 0, maxStorage = 0, maxFunctionDefs = 0, maxInstructionDefs = 0;
    uint16_t maxStackElements = 0, maxSizeOfInstructions = 0, maxComponentElements = 0, maxComponentDepth = 0;
};

class TTFFile::Table_post : public TTFFile::Table
{
public:
    static constexpr int kSize = 32;
    static std::unique_ptr<Table> Create(Load* stream, TTFFile* file);
    void Serialize_Load(TTFFile* file, Load* stream);
    void Serialize_Store(Store* stream) override;

    uint32_t version = 0;
    // A signed 16.16 number of degrees held in unsigned form. Minus 12 degrees is 0xFFF40000, so
    // cast to a signed type before comparing or scaling.
    uint32_t italicAngle = 0;
    int16_t underlinePosition = 0;
    int16_t underlineThickness = 0;
    uint32_t isFixedPitch = 0;
    uint32_t minMemType42 = 0, maxMemType42 = 0, minMemType1 = 0, maxMemType1 = 0;
};

class TTFFile::Table_OS_2 : public TTFFile::Table
{
public:
    // Bytes from version through usWinDescent. The two later groups add 8 for the code page ranges
    // and 10 for the five fields from sxHeight on, so the longest form is 78 + 8 + 10 = 96 bytes.
    static constexpr int kBaseSize = 78;
    static constexpr int kCodePageSize = 8;
    static constexpr int kVersion3Size = 10;
    static std::unique_ptr<Table> Create(Load* stream, TTFFile* file);
    void Serialize_Load(TTFFile* file, Load* stream);
    void Serialize_Store(Store* stream) override;

    uint16_t version = 0;
    int16_t xAvgCharWidth = 0;
    uint16_t usWeightClass = 0, usWidthClass = 0, fsType = 0;
    int16_t ySubscriptXSize = 0, ySubscriptYSize = 0, ySubscriptXOffset = 0, ySubscriptYOffset = 0;
    int16_t ySuperscriptXSize = 0, ySuperscriptYSize = 0, ySuperscriptXOffset = 0, ySuperscriptYOffset = 0;
    int16_t yStrikeoutSize = 0, yStrikeoutPosition = 0;
    int16_t sFamilyClass = 0;
    uint8_t panose[10] = {};
    uint32_t ulUnicodeRange1 = 0, ulUnicodeRange2 = 0, ulUnicodeRange3 = 0, ulUnicodeRange4 = 0;
    uint8_t achVendID[4] = {};
    uint16_t fsSelection = 0, usFirstCharIndex = 0, usLastCharIndex = 0;
    int16_t sTypoAscender = 0, sTypoDescender = 0, sTypoLineGap = 0;
    uint16_t usWinAscent = 0, usWinDescent = 0;
    uint32_t ulCodePageRange1 = 0, ulCodePageRange2 = 0;
    int16_t sxHeight = 0, sCapHeight = 0;
    uint16_t usDefaultChar = 0, usBreakChar = 0, usMaxContext = 0;
};
