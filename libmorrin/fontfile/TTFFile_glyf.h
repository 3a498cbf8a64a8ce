// The glyph data and location tables of a font file: glyf (read only) and loca.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "TTFFile.h"

class TTFFile::Table_glyf : public TTFFile::Table
{
public:
    class Glyph;

    static std::unique_ptr<Table> Create(Load* stream, TTFFile* file);
    Table_glyf();
    ~Table_glyf() override;
    void Serialize_Load(TTFFile* file, Load* stream);
    // The glyph table is never written: this writes nothing.
    void Serialize_Store(Store* stream) override;
    // The glyph of index (null for one without data); false past numGlyphs or without data.
    bool GetGlyph(uint16_t glyphIndex, Glyph** out);

    std::vector<std::unique_ptr<Glyph>> glyphs;
};

class TTFFile::Table_glyf::Glyph
{
public:
    static constexpr uint8_t kRepeatFlag = 0x08;
    static constexpr uint8_t kXShortVector = 0x02;
    static constexpr uint8_t kYShortVector = 0x04;
    static constexpr uint8_t kXIsSame = 0x10;
    static constexpr uint8_t kYIsSame = 0x20;
    static constexpr uint16_t kArg1And2AreWords = 0x0001;
    static constexpr uint16_t kWeHaveAScale = 0x0008;
    static constexpr uint16_t kMoreComponents = 0x0020;
    static constexpr uint16_t kWeHaveAnXAndYScale = 0x0040;
    static constexpr uint16_t kWeHaveATwoByTwo = 0x0080;

    struct tagCOMPONENT
    {
        uint16_t flags = 0;
        uint16_t glyphIndex = 0;
        int16_t argument1 = 0;
        int16_t argument2 = 0;
        float transform[4] = {0, 0, 0, 0};
    };

    virtual ~Glyph() = default;
    virtual void Serialize_Store(Store* stream);
    void Serialize_Load(Table_glyf* table, TTFFile* file, Load* stream);
    void SerializeSimple(Load* stream);
    void SerializeComposite(Load* stream);
    // The point count of a simple glyph: last contour end + 1, in 16 bits.
    uint16_t GetPointCount() const;

    // An F2Dot14 number as a float.
    static float F2Dot14ToFloat(uint16_t value);

    int16_t numberOfContours = 0;
    int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::vector<uint16_t> endPtsOfContours;
    std::vector<tagCOMPONENT> components;
    uint16_t instructionLength = 0;
    std::vector<uint8_t> instructions;
    std::vector<uint8_t> flags;
    std::vector<int16_t> xCoordinates;
    std::vector<int16_t> yCoordinates;
};

class TTFFile::Table_loca : public TTFFile::Table
{
public:
    static std::unique_ptr<Table> Create(Load* stream, TTFFile* file);
    void Serialize_Load(TTFFile* file, Load* stream);
    void Serialize_Store(Store* stream) override;
    // Offset and length of a glyph's data within glyf.
    bool GetOffset(uint16_t glyphIndex, uint32_t* offset, uint32_t* length);

    std::vector<uint32_t> offsets;
};
