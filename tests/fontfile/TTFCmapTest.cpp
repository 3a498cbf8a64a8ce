// The character-map table: encoding records, subtables of formats 0, 4 and 6
// (and others kept as bytes), lookups and damaged subtables.
#include <memory>

#include "FontTestSupport.h"
#include "fontfile/TTFFile.h"
#include "fontfile/TTFFile_cmap.h"

namespace {

using namespace fonttest;
using EncodingTable = TTFFile::Table_cmap::EncodingTable;

// The header is three 16-bit fields, 6 bytes, and 256 one-byte glyphs follow, which makes the 262
// of the length field. Glyphs wrap at 256; with base 3, code 65 maps to glyph 68.
Bytes Format0(uint8_t base)
{
    Bytes table;
    Put16(table, 0), Put16(table, 262), Put16(table, 0);
    for (int code = 0; code < 256; ++code)
        table.push_back(static_cast<uint8_t>(base + code));
    return table;
}

// A rangeOffset of 0 means the glyph is code plus delta. Otherwise it is a distance in bytes from
// the segment's own rangeOffset slot to the glyph of its first code.
struct Segment
{
    uint16_t start, end;
    int16_t delta;
    uint16_t rangeOffset;
};

// A format 4 subtable; lengthChange adjusts the length field.
Bytes Format4(const std::vector<Segment>& segments, const std::vector<uint16_t>& glyphs, int lengthChange = 0)
{
    size_t count = segments.size();
    Bytes table;
    // 14 header bytes, 2 of padding and four 2-byte values per segment: two segments without
    // glyphs give 32. Only the field takes lengthChange; the bytes written stay the same.
    Put16(table, 4), Put16(table, static_cast<uint32_t>(16 + 8 * count + 2 * glyphs.size() + lengthChange));
    // The three search fields after the doubled segment count stay zero, so the lookups expected
    // below must work without them.
    Put16(table, 0), Put16(table, static_cast<uint32_t>(2 * count)), Put16(table, 0), Put16(table, 0), Put16(table, 0);
    for (const Segment& s : segments)
        Put16(table, s.end);
    Put16(table, 0);
    for (const Segment& s : segments)
        Put16(table, s.start);
    for (const Segment& s : segments)
        Put16(table, static_cast<uint16_t>(s.delta));
    for (const Segment& s : segments)
        Put16(table, s.rangeOffset);
    // The glyphs must follow the rangeOffset array directly, because the offsets run on from that
    // array into them.
    for (uint16_t glyph : glyphs)
        Put16(table, glyph);
    return table;
}

// Glyphs count up from 100. Format6(0x20, 95) covers 0x20 to 0x7E, and 0x7E maps to 100 + 94 =
// 194.
Bytes Format6(uint16_t first, uint16_t count)
{
    Bytes table;
    Put16(table, 6), Put16(table, 10u + 2u * count), Put16(table, 0), Put16(table, first), Put16(table, count);
    for (uint16_t i = 0; i < count; ++i)
        Put16(table, 100u + i);
    return table;
}

// A cmap of records (platform, encoding) pointing at the subtables (by index).
Bytes Cmap(const std::vector<std::tuple<uint16_t, uint16_t, size_t>>& records, const std::vector<Bytes>& subtables)
{
    Bytes table;
    Put16(table, 0), Put16(table, static_cast<uint32_t>(records.size()));
    std::vector<uint32_t> offsets;
    // Subtables start behind the 4-byte header and the 8-byte records, so at 20 for two records.
    // Records naming the same index get the same offset.
    uint32_t next = static_cast<uint32_t>(4 + 8 * records.size());
    for (const Bytes& subtable : subtables) {
        offsets.push_back(next);
        next += static_cast<uint32_t>(subtable.size());
    }
    for (const auto& [platform, encoding, index] : records)
        Put16(table, platform), Put16(table, encoding), Put32(table, offsets[index]);
    for (const Bytes& subtable : subtables)
        table.insert(table.end(), subtable.begin(), subtable.end());
    return table;
}

// Members are destroyed in reverse order, so font_ goes before the folder that holds its file.
class CmapFont
{
public:
    explicit CmapFont(const Bytes& cmap)
    {
        path_ = dir_.File("cmap.ttf");
        WriteFile(path_, BuildSfnt({{"cmap", cmap}}));
        // A constructor cannot use the ASSERT macros, which return a value-less result, so a
        // failed open is recorded and the test goes on.
        EXPECT_TRUE(font_.Open(path_.c_str(), nullptr));
    }
    TTFFile::Table_cmap* Table() { return static_cast<TTFFile::Table_cmap*>(font_.GetTable(Tag("cmap"))); }
    TTFFile& Font() { return font_; }

private:
    ScratchDir dir_;
    std::string path_;
    TTFFile font_;
};

// Code 0x41 maps to 65 - 29 = 36. The closing segment maps 0xFFFF to 0xFFFF + 1, which wraps to
// glyph 0.
const std::vector<Segment> kAsciiSegments = {{0x20, 0x7E, -29, 0}, {0xFFFF, 0xFFFF, 1, 0}};

TEST(TTFCmap, FindsEncodingTablesByPlatformAndEncoding)
{
    // Records 0 and 2 share a subtable, so comparing the entry pointer below proves that the
    // record was matched and not just its contents.
    CmapFont font(Cmap({{0, 3, 1}, {1, 0, 0}, {3, 1, 1}}, {Format0(0), Format4(kAsciiSegments, {})}));
    auto* cmap = font.Table();
    ASSERT_NE(cmap, nullptr);
    ASSERT_EQ(cmap->encodingTables.size(), 3u);
    EncodingTable* found = nullptr;
    ASSERT_TRUE(cmap->GetEncodingTable(3, 1, &found));
    EXPECT_EQ(found, cmap->encodingTables[2].get());
    EXPECT_FALSE(cmap->GetEncodingTable(3, 10, &found));
    // Only the first numTables records are searched.
    cmap->numTables = 2;
    EXPECT_FALSE(cmap->GetEncodingTable(3, 1, nullptr));
}

TEST(TTFCmap, LooksCodesUpInEachFormat)
{
    // The first of two slots is 4 bytes before the glyph array, so 0x30 reads 5 and adds the
    // delta, giving 15. The 0 stored for 0x31 stays 0, without the delta, and still counts as
    // found.
    const std::vector<Segment> ranged = {{0x30, 0x32, 10, 4}, {0xFFFF, 0xFFFF, 1, 0}};
    // Six codes point into an array of two glyphs: 0x31 reads the last one, and from 0x32 on the
    // lookup would leave the subtable and must fail.
    const std::vector<Segment> pastArray = {{0x30, 0x35, 0, 4}, {0xFFFF, 0xFFFF, 1, 0}};
    CmapFont font(Cmap({{1, 0, 0}, {3, 1, 1}, {3, 0, 2}, {1, 1, 3}, {0, 3, 4}},
                       {Format0(3), Format4(kAsciiSegments, {}), Format4(ranged, {5, 0, 7}), Format6(0x20, 95),
                        Format4(pastArray, {5, 6})}));
    auto* cmap = font.Table();
    ASSERT_NE(cmap, nullptr);
    struct Case
    {
        size_t table;
        uint16_t code;
        bool found;
        uint16_t glyph;
    } cases[] = {
        {0, 65, true, 68},      {0, 256, false, 0},    {1, 0x41, true, 36},   {1, 0xFFFF, false, 0},
        {1, 0x1F, false, 0},    {2, 0x30, true, 15},   {2, 0x31, true, 0},    {2, 0x32, true, 17},
        {3, 0x20, true, 100},   {3, 0x7E, true, 194},  {3, 0x7F, false, 0},   {3, 0x1F, false, 0},
        {4, 0x31, true, 6},     {4, 0x32, false, 0},   {4, 0x35, false, 0},
    };
    for (const Case& c : cases) {
        // The odd starting value shows that a failed lookup leaves the caller's glyph untouched.
        uint16_t glyph = 0xABCD;
        EXPECT_EQ(cmap->encodingTables[c.table]->GetGlyphID(c.code, &glyph), c.found) << c.table << "/" << c.code;
        EXPECT_EQ(glyph, c.found ? c.glyph : 0xABCD) << c.table << "/" << c.code;
    }
}

TEST(TTFCmap, RefusesSubtablesShorterThanTheirBodies)
{
    // The last byte of each length field is t[3]. Format 6 drops from 30 to 28, format 0 from 262
    // (0x0106) to 256, and format 4 from 32 to 28 or up to 72, beyond the 44-byte table.
    struct Case
    {
        const char* what;
        Bytes subtable;
    } cases[] = {
        {"format 4 length below its segments", Format4(kAsciiSegments, {}, -4)},
        {"format 6 length below its entries", [] { Bytes t = Format6(0x20, 10); t[3] -= 2; return t; }()},
        {"format 0 length below 262", [] { Bytes t = Format0(0); t[3] = 0; return t; }()},
        {"format 4 beyond the table", Format4(kAsciiSegments, {}, 40)},
    };
    for (const Case& c : cases) {
        CmapFont font(Cmap({{3, 1, 0}}, {c.subtable}));
        EXPECT_EQ(font.Table(), nullptr) << c.what;
    }
}

TEST(TTFCmap, LaysSubtablesOutAgainAndWritesSharedOnesTwice)
{
    CmapFont font(Cmap({{1, 0, 0}, {3, 1, 0}}, {Format6(0x20, 3)}));
    auto* cmap = font.Table();
    ASSERT_NE(cmap, nullptr);
    EXPECT_EQ(cmap->encodingTables[0]->offset, cmap->encodingTables[1]->offset);
    // Each record gets a place of its own, even when two were read from one offset: the 16-byte
    // subtable goes to 20 and again to 36.
    cmap->UpdateOffsets();
    EXPECT_EQ(cmap->encodingTables[0]->offset, 20u);
    EXPECT_EQ(cmap->encodingTables[1]->offset, 36u);
    ASSERT_TRUE(font.Font().ApplyTable(Tag("cmap")));
    EXPECT_EQ(font.Font().GetTable(Tag("cmap")), cmap);
    const uint8_t* bytes = nullptr;
    int64_t length = 0;
    TTFFile::TDEntry::GetData(font.Font().directory.Find(Tag("cmap")).GetValue(), &bytes, &length);
    EXPECT_EQ(Bytes(bytes, bytes + length), Cmap({{1, 0, 0}, {3, 1, 1}}, {Format6(0x20, 3), Format6(0x20, 3)}));

    // Offsets follow from the length fields alone: 20 + 1000 = 1020. The second record's own
    // length does not move it.
    cmap->encodingTables[0]->length = 1000;
    cmap->encodingTables[1]->format = 4;
    cmap->encodingTables[1]->length = 210;
    cmap->UpdateOffsets();
    EXPECT_EQ(cmap->encodingTables[1]->offset, 1020u);
}

TEST(TTFCmap, KeepsSubtablesOfOtherFormatsAsTheirBytes)
{
    // A 16-byte header and one 12-byte group make the length of 28.
    Bytes format12;
    Put16(format12, 12), Put16(format12, 0), Put32(format12, 28), Put32(format12, 0), Put32(format12, 1);
    Put32(format12, 0x1F600), Put32(format12, 0x1F601), Put32(format12, 9);
    CmapFont font(Cmap({{3, 1, 0}, {3, 10, 1}}, {Format4(kAsciiSegments, {}), format12}));
    auto* cmap = font.Table();
    ASSERT_NE(cmap, nullptr);
    uint16_t glyph = 0;
    // 0xF600 is the low half of 0x1F600; a 16-bit code must not match the group by truncation.
    EXPECT_FALSE(cmap->encodingTables[1]->GetGlyphID(0xF600, &glyph));
    cmap->UpdateOffsets();
    ASSERT_TRUE(font.Font().ApplyTable(Tag("cmap")));
    const uint8_t* bytes = nullptr;
    int64_t length = 0;
    TTFFile::TDEntry::GetData(font.Font().directory.Find(Tag("cmap")).GetValue(), &bytes, &length);
    EXPECT_EQ(Bytes(bytes, bytes + length), Cmap({{3, 1, 0}, {3, 10, 1}}, {Format4(kAsciiSegments, {}), format12}));
}

} // namespace
