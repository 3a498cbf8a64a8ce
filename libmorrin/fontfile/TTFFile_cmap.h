// The character-map table of a font file: encoding records with subtables of
// formats 0, 4 and 6, and the lookup of a code's glyph.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "TTFFile.h"

class TTFFile::Table_cmap : public TTFFile::Table
{
public:
    class EncodingTable;

    static std::unique_ptr<Table> Create(Load* stream, TTFFile* file);
    Table_cmap();
    ~Table_cmap() override;
    void Serialize_Load(Load* stream, TTFFile* file);
    void Serialize_Store(Store* stream) override;

    // The first of the first numTables encoding tables with both ids; false when none.
    bool GetEncodingTable(uint16_t platformID, uint16_t encodingID, EncodingTable** out);
    // Lays the subtables out one after another behind the records.
    void UpdateOffsets();

    uint16_t version = 0;
    uint16_t numTables = 0;
    std::vector<std::unique_ptr<EncodingTable>> encodingTables;
};

class TTFFile::Table_cmap::EncodingTable
{
public:
    static constexpr int kRecordSize = 8;
    static constexpr int kHeaderSize = 6;
    static constexpr int kFormat0Codes = 256;

    virtual ~EncodingTable() = default;
    void Serialize_Load(Load* stream, TTFFile* file, Table_cmap* table);
    // Writes the 8-byte encoding record.
    virtual void Serialize_Store(Store* stream);
    void SerializeSubTable_Load(Load* stream, TTFFile* file, Table_cmap* table);
    void SerializeSubTable_Store(Store* stream);
    void SerializeSubTableFormat0_Load(Load* stream);
    void SerializeSubTableFormat0_Store(Store* stream);
    void SerializeSubTableFormat4_Load(Load* stream);
    void SerializeSubTableFormat4_Store(Store* stream);
    void SerializeSubTableFormat6_Load(Load* stream);
    void SerializeSubTableFormat6_Store(Store* stream);

    // The glyph of code; false (glyph unchanged) when the subtable has none.
    bool GetGlyphID(uint16_t code, uint16_t* glyph) const;
    // The bytes the subtable takes when written.
    uint32_t GetWrittenSize() const;

    uint16_t platformID = 0;
    uint16_t encodingID = 0;
    uint32_t offset = 0;
    uint16_t format = 0;
    uint16_t length = 0;
    uint16_t language = 0;
    // format 0
    uint8_t glyphIdArray0[kFormat0Codes] = {};
    // format 4
    uint16_t segCountX2 = 0, searchRange = 0, entrySelector = 0, rangeShift = 0;
    std::vector<uint16_t> endCount;
    uint16_t reservedPad = 0;
    std::vector<uint16_t> startCount, idDelta, idRangeOffset;
    uint16_t glyphCount = 0;
    // formats 4 and 6
    std::vector<uint16_t> glyphIdArray;
    // format 6
    uint16_t firstCode = 0, entryCount = 0;
    // The body of any other format, kept as read and written back unchanged.
    std::vector<uint8_t> otherBody;
};
