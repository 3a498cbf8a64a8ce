// The character-map table: reading and writing the encoding records and the
// subtables of formats 0, 4 and 6, and looking codes up.
#include "TTFFile_cmap.h"

#include <algorithm>

#include "TTFFields.h"
#include "base/Exception.h"
#include "base/Load.h"
#include "base/Store.h"

namespace {

// Loads a cmap table in two passes, first the run of encoding records and then the subtable each
// record points to, and stores it in the same order. Table_cmap owns the EncodingTable objects;
// each holds its record fields together with a parsed or raw body, and format picks the reader,
// the writer and the lookup. Storing writes offset, length and the counts as they stand, so after
// a change to the subtables the caller has to correct length and then run UpdateOffsets before
// Serialize_Store.
constexpr const char* kClass = "TTFFile";
constexpr int kTableHeaderSize = 4;
constexpr int kFormat4HeaderSize = 8;
constexpr int kFormat6HeaderSize = 4;

std::vector<uint16_t> ReadUShorts(Load* stream, size_t count, const char* method)
{
    std::vector<uint8_t> block = TTFFile::ReadBlock(stream, static_cast<int64_t>(count) * 2, method);
    std::vector<uint16_t> values(count);
    for (size_t i = 0; i < count; ++i)
        values[i] = BlockUShort(block, i);
    return values;
}

void WriteUShorts(Store* stream, const std::vector<uint16_t>& values, size_t count, const char* method)
{
    // A longer vector is accepted and its surplus is not written; a shorter one is refused before
    // the loop could run past its end, as when entryCount was raised without its array.
    if (values.size() < count)
        TTFFile::ThrowMisuse(method);
    std::vector<uint8_t> block(count * 2);
    for (size_t i = 0; i < count; ++i)
        PutUShort(block, i, values[i]);
    TTFFile::WriteBlock(stream, block, method);
}

// A subtable whose length field is smaller than what its body needs is refused.
void CheckLength(int64_t needed, uint16_t length, const char* method)
{
    // A larger length passes. Format 0 needs 6 + 256 = 262 bytes, so 261 is refused and 300
    // accepted.
    if (needed > length)
        throw Exception(kClass, method, kInvalidFormat, "invalid TTF cmap subtable length");
}

// The true byte length of a subtable of another format, from its header as
// the 6-byte form read it (formats 8 to 13 and 14 keep a 32-bit length).
int64_t OtherFormatLength(uint16_t format, uint16_t length, uint16_t language, uint16_t next)
{
    // Format 14 has its 32-bit length right behind the format, so the header read put the high
    // half in length and the low half in language.
    if (format == 14)
        return (static_cast<int64_t>(length) << 16) | language;
    // Here a reserved word follows the format and lands in length, which moves the 32-bit length
    // into language and the next two bytes. A length of 0x00010020 arrives as language 1 and next
    // 0x20 and gives 65568.
    if (format >= 8)
        return (static_cast<int64_t>(language) << 16) | next;
    return length;
}

} // namespace

std::unique_ptr<TTFFile::Table> TTFFile::Table_cmap::Create(Load* stream, TTFFile* file)
{
    auto table = std::make_unique<Table_cmap>();
    table->Serialize_Load(stream, file);
    return table;
}

TTFFile::Table_cmap::Table_cmap() = default;
TTFFile::Table_cmap::~Table_cmap() = default;

void TTFFile::Table_cmap::Serialize_Load(Load* stream, TTFFile* file)
{
    if (!stream || !file)
        ThrowMisuse("Serialize");
    owner = file;
    std::vector<uint8_t> block = ReadBlock(stream, kTableHeaderSize, "Serialize");
    FieldReader reader(block);
    reader(version), reader(numTables);
    // The records lie one after another, so the whole run is read before the first Seek below
    // moves the stream away. The loop appends, so loading needs a new object, as Create makes.
    for (int i = 0; i < numTables; ++i) {
        auto encoding = std::make_unique<EncodingTable>();
        encoding->Serialize_Load(stream, file, this);
        encodingTables.push_back(std::move(encoding));
    }
    for (auto& encoding : encodingTables) {
        // offset is passed on unchanged, so position 0 of the stream has to be the first byte of
        // the cmap table. If two records name the same offset, the subtable is parsed twice into
        // separate objects.
        if (stream->Seek(encoding->offset) != 0)
            throw Exception(kClass, "Serialize", kRuntimeLibraryError, stream->GetErrorText());
        encoding->SerializeSubTable_Load(stream, file, this);
    }
}

void TTFFile::Table_cmap::Serialize_Store(Store* stream)
{
    if (!stream)
        ThrowMisuse("Serialize");
    std::vector<uint8_t> block(kTableHeaderSize);
    FieldWriter writer(block);
    writer(version), writer(numTables);
    WriteBlock(stream, block, "Serialize");
    for (auto& encoding : encodingTables)
        encoding->Serialize_Store(stream);
    for (auto& encoding : encodingTables)
        encoding->SerializeSubTable_Store(stream);
}

bool TTFFile::Table_cmap::GetEncodingTable(uint16_t platformID, uint16_t encodingID, EncodingTable** out)
{
    // Both bounds count: lowering numTables hides the records behind it, and a numTables above the
    // vector's size cannot lead past the end.
    size_t searched = std::min<size_t>(numTables, encodingTables.size());
    for (size_t i = 0; i < searched; ++i) {
        EncodingTable* encoding = encodingTables[i].get();
        if (encoding->platformID == platformID && encoding->encodingID == encodingID) {
            if (out)
                *out = encoding;
            return true;
        }
    }
    return false;
}

void TTFFile::Table_cmap::UpdateOffsets()
{
    // The first subtable starts behind the 4-byte header and the 8-byte records: with two records
    // at 4 + 16 = 20. If its length is 262, the second starts at 282. The order is the one
    // Serialize_Store writes in, and records that shared a subtable when loaded get separate
    // places.
    uint32_t next = kTableHeaderSize + EncodingTable::kRecordSize * static_cast<uint32_t>(encodingTables.size());
    for (auto& encoding : encodingTables) {
        encoding->offset = next;
        next += encoding->GetWrittenSize();
    }
}

// ---- one encoding table

void TTFFile::Table_cmap::EncodingTable::Serialize_Load(Load* stream, TTFFile* file, Table_cmap* table)
{
    if (!stream || !file || !table)
        ThrowMisuse("Serialize");
    std::vector<uint8_t> block = ReadBlock(stream, kRecordSize, "Serialize");
    FieldReader reader(block);
    reader(platformID), reader(encodingID), reader(offset);
}

void TTFFile::Table_cmap::EncodingTable::Serialize_Store(Store* stream)
{
    if (!stream)
        ThrowMisuse("Serialize");
    std::vector<uint8_t> block(kRecordSize);
    FieldWriter writer(block);
    writer(platformID), writer(encodingID), writer(offset);
    WriteBlock(stream, block, "Serialize");
}

uint32_t TTFFile::Table_cmap::EncodingTable::GetWrittenSize() const
{
    // For the parsed formats the length field is the answer and the arrays are not measured, so
    // code that adds segments or glyphs has to raise length too, or the next offset falls inside
    // this subtable.
    if (format == 0 || format == 4 || format == 6)
        return length;
    return kHeaderSize + static_cast<uint32_t>(otherBody.size());
}

void TTFFile::Table_cmap::EncodingTable::SerializeSubTable_Load(Load* stream, TTFFile* file, Table_cmap* table)
{
    if (!stream || !file || !table)
        ThrowMisuse("SerializeSubTable");
    std::vector<uint8_t> block = ReadBlock(stream, kHeaderSize, "SerializeSubTable");
    FieldReader reader(block);
    reader(format), reader(length), reader(language);
    switch (format) {
    case 0: SerializeSubTableFormat0_Load(stream); break;
    case 4: SerializeSubTableFormat4_Load(stream); break;
    case 6: SerializeSubTableFormat6_Load(stream); break;
    default: {
        // Other formats are kept as their bytes, so that writing loses nothing.
        uint16_t next = 0;
        // From format 8 up, apart from 14, the low half of the length lies behind the 6 bytes
        // already taken. The stream goes back after this look ahead, so that the two bytes become
        // the start of otherBody and are written out again.
        int64_t position = stream->Tell();
        if (format >= 8 && format != 14) {
            std::vector<uint8_t> low = ReadBlock(stream, 2, "SerializeSubTable");
            next = BlockUShort(low, 0);
            stream->Seek(position);
        }
        int64_t total = OtherFormatLength(format, length, language, next);
        // The total includes the header, so a smaller value would give a negative body size.
        if (total < kHeaderSize)
            throw Exception(kClass, "SerializeSubTable", kInvalidFormat, "invalid TTF cmap subtable length");
        otherBody = ReadBlock(stream, total - kHeaderSize, "SerializeSubTable");
        break;
    }
    }
}

void TTFFile::Table_cmap::EncodingTable::SerializeSubTable_Store(Store* stream)
{
    if (!stream)
        ThrowMisuse("SerializeSubTable");
    std::vector<uint8_t> block(kHeaderSize);
    FieldWriter writer(block);
    writer(format), writer(length), writer(language);
    WriteBlock(stream, block, "SerializeSubTable");
    switch (format) {
    case 0: SerializeSubTableFormat0_Store(stream); break;
    case 4: SerializeSubTableFormat4_Store(stream); break;
    case 6: SerializeSubTableFormat6_Store(stream); break;
    default: WriteBlock(stream, otherBody, "SerializeSubTable"); break;
    }
}

void TTFFile::Table_cmap::EncodingTable::SerializeSubTableFormat0_Load(Load* stream)
{
    const char* method = "SerializeSubTableFormat0";
    CheckLength(kHeaderSize + kFormat0Codes, length, method);
    std::vector<uint8_t> block = ReadBlock(stream, kFormat0Codes, method);
    std::copy(block.begin(), block.end(), glyphIdArray0);
}

void TTFFile::Table_cmap::EncodingTable::SerializeSubTableFormat0_Store(Store* stream)
{
    std::vector<uint8_t> block(glyphIdArray0, glyphIdArray0 + kFormat0Codes);
    WriteBlock(stream, block, "SerializeSubTableFormat0");
}

void TTFFile::Table_cmap::EncodingTable::SerializeSubTableFormat4_Load(Load* stream)
{
    const char* method = "SerializeSubTableFormat4";
    std::vector<uint8_t> block = ReadBlock(stream, kFormat4HeaderSize, method);
    FieldReader reader(block);
    reader(segCountX2), reader(searchRange), reader(entrySelector), reader(rangeShift);
    size_t segCount = segCountX2 / 2;
    // Sixteen fixed bytes, the two headers and the pad word, plus four 16-bit arrays. With
    // segCountX2 4 there are 2 segments and read is 6 + 8 + 2 + 16 = 32.
    int64_t read = kHeaderSize + kFormat4HeaderSize + 2 + 8 * static_cast<int64_t>(segCount);
    CheckLength(read, length, method);
    endCount = ReadUShorts(stream, segCount, method);
    std::vector<uint8_t> pad = ReadBlock(stream, 2, method);
    reservedPad = BlockUShort(pad, 0);
    startCount = ReadUShorts(stream, segCount, method);
    idDelta = ReadUShorts(stream, segCount, method);
    idRangeOffset = ReadUShorts(stream, segCount, method);
    // What length leaves behind the four arrays is the glyph array, which has no count of its own
    // in the file. With read 32 and length 40, left is 8 and glyphCount 4. CheckLength has already
    // ruled out a negative left.
    int64_t left = length - read;
    std::vector<uint8_t> rest = ReadBlock(stream, left, method);
    glyphCount = static_cast<uint16_t>(left / 2);
    glyphIdArray.resize(glyphCount);
    for (size_t i = 0; i < glyphCount; ++i)
        glyphIdArray[i] = BlockUShort(rest, i);
}

void TTFFile::Table_cmap::EncodingTable::SerializeSubTableFormat4_Store(Store* stream)
{
    const char* method = "SerializeSubTableFormat4";
    size_t segCount = segCountX2 / 2;
    std::vector<uint8_t> block(kFormat4HeaderSize);
    FieldWriter writer(block);
    writer(segCountX2), writer(searchRange), writer(entrySelector), writer(rangeShift);
    WriteBlock(stream, block, method);
    WriteUShorts(stream, endCount, segCount, method);
    WriteUShorts(stream, {reservedPad}, 1, method);
    WriteUShorts(stream, startCount, segCount, method);
    WriteUShorts(stream, idDelta, segCount, method);
    WriteUShorts(stream, idRangeOffset, segCount, method);
    if (glyphCount != 0)
        WriteUShorts(stream, glyphIdArray, glyphCount, method);
}

void TTFFile::Table_cmap::EncodingTable::SerializeSubTableFormat6_Load(Load* stream)
{
    const char* method = "SerializeSubTableFormat6";
    std::vector<uint8_t> block = ReadBlock(stream, kFormat6HeaderSize, method);
    FieldReader reader(block);
    reader(firstCode), reader(entryCount);
    CheckLength(kHeaderSize + kFormat6HeaderSize + 2 * static_cast<int64_t>(entryCount), length, method);
    glyphIdArray = ReadUShorts(stream, entryCount, method);
}

void TTFFile::Table_cmap::EncodingTable::SerializeSubTableFormat6_Store(Store* stream)
{
    const char* method = "SerializeSubTableFormat6";
    std::vector<uint8_t> block(kFormat6HeaderSize);
    FieldWriter writer(block);
    writer(firstCode), writer(entryCount);
    WriteBlock(stream, block, method);
    WriteUShorts(stream, glyphIdArray, entryCount, method);
}

bool TTFFile::Table_cmap::EncodingTable::GetGlyphID(uint16_t code, uint16_t* glyph) const
{
    if (!glyph)
        return false;
    if (format == 0) {
        if (code >= kFormat0Codes)
            return false;
        *glyph = glyphIdArray0[code];
        return true;
    }
    if (format == 6) {
        // The subtraction wraps in 16 bits, so a code just below the range fails the same test as
        // one above it: with firstCode 32, code 31 gives 65535.
        uint16_t index = static_cast<uint16_t>(code - firstCode);
        if (index >= entryCount || index >= glyphIdArray.size())
            return false;
        *glyph = glyphIdArray[index];
        return true;
    }
    if (format != 4)
        return false;
    // The last segment (ending at 0xFFFF in a well-formed font) is never searched.
    size_t segCount = std::min<size_t>(segCountX2 / 2, endCount.size());
    // A plain scan from the front, without searchRange and its companions; the first segment that
    // contains the code decides. startCount, idDelta and idRangeOffset are indexed up to
    // endCount's bound and must be as long.
    for (size_t i = 0; i + 1 < segCount; ++i) {
        if (code < startCount[i] || code > endCount[i])
            continue;
        // Without a range offset the glyph is code plus idDelta modulo 65536, which lets a delta
        // act as negative: idDelta 0xFFE3 with code 65 gives 36.
        if (idRangeOffset[i] == 0) {
            *glyph = static_cast<uint16_t>(idDelta[i] + code);
            return true;
        }
        // idRangeOffset counts bytes from its own slot in the file, and segCount - i words lie
        // from that slot to glyphIdArray, so they are taken off. With 3 segments, i 1, an offset
        // of 4 and a code 5 past the start, the index is 2 + 5 - 2 = 5.
        int64_t index = idRangeOffset[i] / 2 + (code - startCount[i]) - static_cast<int64_t>(segCount - i);
        // An index outside the glyph array names no glyph.
        if (index < 0 || index >= static_cast<int64_t>(glyphIdArray.size()))
            return false;
        // A stored 0 is the missing glyph and stays 0; adding idDelta would turn it into another
        // glyph. The call still returns true.
        uint16_t value = glyphIdArray[static_cast<size_t>(index)];
        *glyph = value == 0 ? 0 : static_cast<uint16_t>(value + idDelta[i]);
        return true;
    }
    return false;
}
