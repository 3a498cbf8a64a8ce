// The parsed tables of a font file: metrics, glyphs and locations, names, CFF
// and the character map, read from synthetic bytes and written back.
#include <cstring>
#include <memory>

#include "FontTestSupport.h"
#include "base/Store.h"
#include "base/TempHugeString.h"
#include "fontfile/TTFFile.h"
#include "fontfile/TTFFile_cmap.h"
#include "fontfile/TTFFile_glyf.h"
#include "fontfile/TTFFile_metrics.h"
#include "fontfile/TTFFile_name.h"

namespace {

using namespace fonttest;
using Tables = std::vector<std::pair<std::string, Bytes>>;

// A font of the given tables, opened from a file of the scratch folder.
class FontOf
{
public:
    // Writes the built font to a real file and opens that, so the tests go through the same
    // reading path as any font. The default version is that of TrueType outlines; CFF tests pass
    // OTTO. A failed open is only recorded in opened_.
    explicit FontOf(const Tables& tables, uint32_t version = 0x10000)
    {
        path_ = dir_.File("font.ttf");
        WriteFile(path_, BuildSfnt(tables, version));
        opened_ = font_.Open(path_.c_str(), nullptr);
    }
    explicit FontOf(const std::string& fixture) : path_(testsupport::Fixture(fixture))
    {
        opened_ = font_.Open(path_.c_str(), nullptr);
    }
    TTFFile& operator*() { return font_; }
    TTFFile* operator->() { return &font_; }
    bool Opened() const { return opened_; }

    template <class T>
    T* Get(const char* tag)
    {
        // The cast is unchecked, so T must be the class that belongs to tag. A table that is
        // missing or refused comes back as null, which callers test.
        return static_cast<T*>(font_.GetTable(Tag(tag)));
    }

    // The bytes of the tag's entry (read from the file or as applied).
    Bytes Data(const char* tag)
    {
        // The tag has to be in the directory, since the found entry is used without a test for the
        // end.
        const uint8_t* bytes = nullptr;
        int64_t length = 0;
        TTFFile::TDEntry::GetData(font_.directory.Find(Tag(tag)).GetValue(), &bytes, &length);
        return Bytes(bytes, bytes + length);
    }

    // The bytes the parsed table writes now.
    Bytes Applied(const char* tag)
    {
        // ApplyTable puts the parsed table's bytes into the directory entry, and Data then reads
        // them there. The bytes from the file are gone from the entry afterwards, so a test that
        // needs them must call Data first.
        EXPECT_TRUE(font_.ApplyTable(Tag(tag))) << tag;
        return Data(tag);
    }

private:
    // Declared before font_, and therefore destroyed after it: the font is gone before the folder
    // that holds its file.
    ScratchDir dir_;
    std::string path_;
    TTFFile font_;
    bool opened_ = false;
};

// ---- metric tables

TEST(TTFTables, UnchangedTablesOfRealFixturesWriteTheirOwnBytes)
{
    struct Case
    {
        const char* fixture;
        const char* tag;
    } cases[] = {
        {"fonts/loca-short.ttf", "head"}, {"fonts/loca-short.ttf", "hhea"}, {"fonts/loca-short.ttf", "hmtx"},
        {"fonts/loca-short.ttf", "maxp"}, {"fonts/loca-short.ttf", "OS/2"},
        {"fonts/loca-short.ttf", "loca"}, {"fonts/loca-long.ttf", "loca"},    {"fonts/loca-long.ttf", "OS/2"},
        {"fonts/os2-v3.ttf", "OS/2"},     {"fonts/names.ttf", "name"},        {"fonts/cff.otf", "CFF "},
    };
    for (const Case& c : cases) {
        FontOf font(c.fixture);
        ASSERT_TRUE(font.Opened()) << c.fixture;
        // Taken before the table is parsed and applied, because Applied replaces what the entry
        // holds.
        Bytes original = font.Data(c.tag);
        ASSERT_NE(font->GetTable(Tag(c.tag)), nullptr) << c.fixture << " " << c.tag;
        EXPECT_EQ(font.Applied(c.tag), original) << c.fixture << " " << c.tag;
    }
}

// The size read and the size written are checked apart, since they need not agree: version 4 is
// read from 96 bytes but written as 86, the size of version 1, without the last ten bytes.
TEST(TTFTables, OS2ReadsAndWritesTheGroupsItsVersionSelects)
{
    struct Case
    {
        const char* fixture;
        uint16_t version;
        size_t stored, written;
    } cases[] = {
        {"fonts/loca-short.ttf", 0, 78, 78},
        {"fonts/loca-long.ttf", 1, 86, 86},
        {"fonts/os2-v3.ttf", 3, 96, 96},
        {"fonts/os2-v4.ttf", 4, 96, 86},
    };
    for (const Case& c : cases) {
        FontOf font(c.fixture);
        EXPECT_EQ(font.Data("OS/2").size(), c.stored);
        auto* os2 = font.Get<TTFFile::Table_OS_2>("OS/2");
        ASSERT_NE(os2, nullptr) << c.fixture;
        EXPECT_EQ(os2->version, c.version);
        EXPECT_EQ(os2->usWinAscent, 800) << c.fixture;
        EXPECT_EQ(font.Applied("OS/2").size(), c.written) << c.fixture;
    }
    // A table shorter than its version needs is refused.
    FontOf font("fonts/loca-long.ttf");
    Bytes cut = font.Data("OS/2");
    // 80 bytes hold the 78 of version 0 but end inside the eight bytes that version 1 adds, so the
    // table must be refused as a whole rather than read in part.
    cut.resize(80);
    FontOf shortTable(Tables{{"OS/2", cut}});
    EXPECT_EQ(shortTable->GetTable(Tag("OS/2")), nullptr);
}

TEST(TTFTables, ClearingACodePageBitWritesTheChangedWord)
{
    FontOf font("fonts/os2-v3.ttf");
    auto* os2 = font.Get<TTFFile::Table_OS_2>("OS/2");
    ASSERT_NE(os2, nullptr);
    os2->ulCodePageRange1 = 0x0002009F;
    // Bit 17 is 0x00020000, so 0x0002009F becomes 0x0000009F and the low bits stay.
    os2->ulCodePageRange1 &= ~(1u << 17);
    Bytes written = font.Applied("OS/2");
    // The code page words start at offset 78, right behind the block that version 0 has.
    EXPECT_EQ(Get32(written, 78), 0x0000009Fu);
}

TEST(TTFTables, HeadMaxpAndPostKeepTheirFixedBlocks)
{
    // The fixed block takes 32 bytes: version, angle, two 16-bit underline values, the pitch flag
    // and four zero words. The four 16-bit values behind it are version 2 data, a glyph count of 3
    // and three indices.
    Bytes post;
    Put32(post, 0x20000), Put32(post, 0xFFF48000), Put16(post, static_cast<uint16_t>(-100)), Put16(post, 50);
    Put32(post, 1);
    for (int i = 0; i < 4; ++i)
        Put32(post, 0);
    Put16(post, 3), Put16(post, 0), Put16(post, 1), Put16(post, 2);
    Bytes longMaxp = MaxpTable(5);
    // The tail of 0xAB bytes makes the table 40 bytes long. It must still parse, and writing it
    // must give MaxpTable(5) again without the tail.
    longMaxp.resize(40, 0xAB);
    Bytes oldMaxp;
    Put32(oldMaxp, 0x5000), Put16(oldMaxp, 5);
    FontOf font(Tables{{"head", HeadTable(2048, 1)}, {"maxp", longMaxp}, {"post", post}});
    auto* head = font.Get<TTFFile::Table_head>("head");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->unitsPerEm, 2048);
    EXPECT_EQ(head->magicNumber, 0x5F0F3CF5u);
    EXPECT_EQ(head->xMin, -10);
    // The first byte of created and the last byte of modified are checked, so a shift at either
    // end of the two date fields shows.
    EXPECT_EQ(head->created[0], 0xA0);
    EXPECT_EQ(head->modified[7], 0xAF);
    // The second argument of HeadTable is the location format: 1 means 4-byte offsets.
    EXPECT_EQ(head->GetIndexToLocByteLen(), 4);
    EXPECT_EQ(font.Applied("head"), HeadTable(2048, 1));
    ASSERT_NE(font.Get<TTFFile::Table_maxp>("maxp"), nullptr);
    EXPECT_EQ(font.Applied("maxp"), MaxpTable(5));
    auto* parsedPost = font.Get<TTFFile::Table_post>("post");
    ASSERT_NE(parsedPost, nullptr);
    EXPECT_EQ(parsedPost->italicAngle, 0xFFF48000u);
    EXPECT_EQ(parsedPost->underlinePosition, -100);
    EXPECT_EQ(parsedPost->isFixedPitch, 1u);
    // With version 3 there is no glyph name data, so the write ends after the 32-byte block and
    // drops the 8 bytes that followed it.
    parsedPost->version = 0x30000;
    EXPECT_EQ(font.Applied("post").size(), 32u);

    // The short version 0.5 of CFF-outline fonts: the glyph count, written back as its 6 bytes.
    FontOf old(Tables{{"maxp", oldMaxp}});
    auto* shortMaxp = old.Get<TTFFile::Table_maxp>("maxp");
    ASSERT_NE(shortMaxp, nullptr);
    EXPECT_EQ(shortMaxp->numGlyphs, 5);
    EXPECT_EQ(old.Applied("maxp"), oldMaxp);
    Bytes truncated = oldMaxp;
    // Four bytes hold the version but not the glyph count, so there is nothing to load.
    truncated.resize(4);
    FontOf broken(Tables{{"maxp", truncated}});
    EXPECT_EQ(broken->GetTable(Tag("maxp")), nullptr);
}

TEST(TTFTables, HmtxTakesItsCountsFromHheaAndMaxp)
{
    // Three metrics of advance and bearing, 500/0, 501/1 and 502/2, take 12 bytes; the lone
    // bearing -7 brings the table to 14.
    Bytes hmtx;
    for (int i = 0; i < 3; ++i)
        Put16(hmtx, 500u + static_cast<uint32_t>(i)), Put16(hmtx, static_cast<uint32_t>(i));
    Put16(hmtx, static_cast<uint16_t>(-7));
    struct Case
    {
        uint16_t metrics, glyphs;
        bool loads;
        size_t bearings;
    } cases[] = {{3, 3, true, 0}, {3, 4, true, 1}, {4, 3, false, 0}, {3, 5, false, 0}};
    for (const Case& c : cases) {
        FontOf font(Tables{{"hhea", HheaTable(c.metrics)}, {"hmtx", hmtx}, {"maxp", MaxpTable(c.glyphs)}});
        auto* table = font.Get<TTFFile::Table_hmtx>("hmtx");
        ASSERT_EQ(table != nullptr, c.loads) << c.metrics << "/" << c.glyphs;
        if (!table)
            continue;
        EXPECT_EQ(table->hMetrics[2].advanceWidth, 502);
        EXPECT_EQ(table->leftSideBearings.size(), c.bearings);
        // Only what the counts cover is written back: 12 bytes of metrics plus 2 for each extra
        // bearing. In the first case the unread bearing is therefore dropped.
        Bytes expected(hmtx.begin(), hmtx.begin() + 12 + 2 * static_cast<long>(c.bearings));
        EXPECT_EQ(font.Applied("hmtx"), expected);
        if (c.bearings) {
            EXPECT_EQ(table->leftSideBearings[0], -7);
        }
    }
    // Without hhea the number of metrics is unknown, so hmtx cannot load even though maxp and its
    // own bytes are there.
    FontOf missing(Tables{{"hmtx", hmtx}, {"maxp", MaxpTable(3)}});
    EXPECT_EQ(missing->GetTable(Tag("hmtx")), nullptr);
}

// ---- glyphs and locations

Bytes ShortLoca(std::initializer_list<uint16_t> entries)
{
    // Entries are given as stored, that is as half of the byte offset: 10 stands for byte 20.
    Bytes loca;
    for (uint16_t entry : entries)
        Put16(loca, entry);
    return loca;
}

TEST(TTFTables, ShortLocationsAreHalfOffsetsAndAGlyphWithoutDataIsNull)
{
    // A bare 10-byte header, no contours and the bounds 1 to 4, padded to 20 bytes so that the
    // location entry 10 ends exactly at the end of glyf.
    Bytes glyph;
    Put16(glyph, 0), Put16(glyph, 1), Put16(glyph, 2), Put16(glyph, 3), Put16(glyph, 4);
    glyph.resize(20, 0);
    FontOf font(Tables{{"glyf", glyph}, {"head", HeadTable(1000, 0)}, {"loca", ShortLoca({0, 10, 10})},
                       {"maxp", MaxpTable(2)}});
    auto* loca = font.Get<TTFFile::Table_loca>("loca");
    ASSERT_NE(loca, nullptr);
    // Starting at 99 shows that GetOffset really writes its results, as the expected offset is 0.
    uint32_t offset = 99, length = 99;
    ASSERT_TRUE(loca->GetOffset(0, &offset, &length));
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(length, 20u);
    // Entries 1 and 2 are both 10, so glyph 1 has a location of length 0. The location lookup
    // succeeds, while GetGlyph below has nothing to give for the same index.
    ASSERT_TRUE(loca->GetOffset(1, &offset, &length));
    EXPECT_EQ(length, 0u);
    // Three entries bound two glyphs: index 2 has a start but no following entry to end it.
    EXPECT_FALSE(loca->GetOffset(2, &offset, &length));
    EXPECT_EQ(font.Applied("loca"), ShortLoca({0, 10, 10}));
    auto* glyf = font.Get<TTFFile::Table_glyf>("glyf");
    ASSERT_NE(glyf, nullptr);
    TTFFile::Table_glyf::Glyph* out = nullptr;
    ASSERT_TRUE(glyf->GetGlyph(0, &out));
    EXPECT_EQ(out->numberOfContours, 0);
    EXPECT_EQ(out->yMax, 4);
    EXPECT_FALSE(glyf->GetGlyph(1, &out));
    EXPECT_FALSE(glyf->GetGlyph(2, &out));
    // Kept last, because applying the parsed glyf table leaves its entry with no bytes.
    EXPECT_TRUE(font.Applied("glyf").empty());
}

TEST(TTFTables, AnUnknownLocationFormatIsRefused)
{
    // Only formats 0 and 1 are defined, so with 2 the width of an entry is unknown and the table
    // must not load.
    FontOf font(Tables{{"head", HeadTable(1000, 2)}, {"loca", ShortLoca({0, 0})}, {"maxp", MaxpTable(1)}});
    EXPECT_EQ(font->GetTable(Tag("loca")), nullptr);
}

// One glyph of bytes at offset 0 of glyf, in a font of two glyphs.
std::unique_ptr<FontOf> FontWithGlyph(Bytes glyph)
{
    // Short locations can express even offsets only, so an odd glyph gets one zero byte: 15 bytes
    // become 16 and half is 8. Tests of damaged glyphs have to count that extra byte in.
    glyph.resize((glyph.size() + 1) / 2 * 2, 0);
    uint16_t half = static_cast<uint16_t>(glyph.size() / 2);
    // The repeated last entry makes glyph 1 empty, so glyph 0 is the only one with data to parse.
    return std::make_unique<FontOf>(Tables{{"glyf", glyph}, {"head", HeadTable(1000, 0)},
                                           {"loca", ShortLoca({0, half, half})}, {"maxp", MaxpTable(2)}});
}

TEST(TTFTables, SimpleGlyphsExpandRepeatedFlagsAndDecodeCoordinates)
{
    Bytes glyph;
    Put16(glyph, 1), Put16(glyph, 0), Put16(glyph, 0), Put16(glyph, 10), Put16(glyph, 10);
    Put16(glyph, 5);                                 // last point 5: six points
    Put16(glyph, 2), glyph.push_back(0xB0), glyph.push_back(0x01); // two instruction bytes
    // 0x09 is flag 0x01 with the repeat bit 0x08, and the 2 that follows asks for two more copies.
    // The expanded flags below hold 0x01 three times, without the repeat bit.
    glyph.push_back(0x09), glyph.push_back(2);       // three points of flag 0x01
    // 0x13 is a one-byte x with positive sign, 0x03 a one-byte x with negative sign, and 0x11 an x
    // equal to the one before. None of the flags has a y bit set, so each y is a full 16-bit
    // value.
    glyph.push_back(0x13), glyph.push_back(0x03), glyph.push_back(0x11);
    Put16(glyph, 300), Put16(glyph, static_cast<uint16_t>(-2)), Put16(glyph, 7); // x long
    glyph.push_back(5), glyph.push_back(5);          // x short +5, -5; x same takes nothing
    for (int i = 0; i < 6; ++i)
        Put16(glyph, static_cast<uint32_t>(i));       // y long
    auto font = FontWithGlyph(glyph);
    auto* glyf = font->Get<TTFFile::Table_glyf>("glyf");
    ASSERT_NE(glyf, nullptr);
    TTFFile::Table_glyf::Glyph* out = nullptr;
    ASSERT_TRUE(glyf->GetGlyph(0, &out));
    EXPECT_EQ(out->GetPointCount(), 6);
    EXPECT_EQ(out->instructions, Bytes({0xB0, 0x01}));
    EXPECT_EQ(out->flags, Bytes({0x01, 0x01, 0x01, 0x13, 0x03, 0x11}));
    // The values are the stored steps, not summed positions: the second point gives -2, not 298.
    // The point whose x is the same as before gives 0 and uses no bytes.
    EXPECT_EQ(out->xCoordinates, std::vector<int16_t>({300, -2, 7, 5, -5, 0}));
    EXPECT_EQ(out->yCoordinates, std::vector<int16_t>({0, 1, 2, 3, 4, 5}));
}

TEST(TTFTables, DamagedSimpleGlyphsFailTheGlyphTable)
{
    struct Case
    {
        const char* what;
        Bytes glyph;
    } cases[] = {
        {"flags end early", {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0x01}},
        {"repeat count missing", {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0x09}},
        {"instructions cut", {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0}},
    };
    for (const Case& c : cases) {
        auto font = FontWithGlyph(c.glyph);
        EXPECT_EQ((*font)->GetTable(Tag("glyf")), nullptr) << c.what;
    }
    // A last contour end of 0xFFFF counts no points and reads no flags.
    auto font = FontWithGlyph({0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0});
    TTFFile::Table_glyf::Glyph* out = nullptr;
    ASSERT_NE(font->Get<TTFFile::Table_glyf>("glyf"), nullptr);
    ASSERT_TRUE(font->Get<TTFFile::Table_glyf>("glyf")->GetGlyph(0, &out));
    EXPECT_TRUE(out->flags.empty());
}

TEST(TTFTables, CompositeGlyphsReadComponentsAndTheirTransforms)
{
    Bytes glyph;
    Put16(glyph, static_cast<uint16_t>(-1)), Put16(glyph, 0), Put16(glyph, 0), Put16(glyph, 9), Put16(glyph, 9);
    // Flag 0x0008 announces one scale value and 0x0020 a further component. As 0x0001 is clear,
    // the arguments are single signed bytes: 0xFB reads as -5.
    Put16(glyph, 0x0008 | 0x0020 | 0x0100), Put16(glyph, 1), glyph.push_back(0xFB), glyph.push_back(4);
    // Transform values are 2.14 fixed point: 0x7000 is 28672, and divided by 16384 that is 1.75.
    Put16(glyph, 0x7000);
    // 0x0001 makes the arguments 16-bit and 0x0080 announces four matrix values. With 0x0020 clear
    // this component is the last.
    Put16(glyph, 0x0001 | 0x0080), Put16(glyph, 0), Put16(glyph, 300), Put16(glyph, static_cast<uint16_t>(-300));
    // In 2.14 these are 1, -1, -2 and -0.25; 0x8000 is the lowest value the format can hold.
    Put16(glyph, 0x4000), Put16(glyph, 0xC000), Put16(glyph, 0x8000), Put16(glyph, 0xF000);
    auto font = FontWithGlyph(glyph);
    auto* glyf = font->Get<TTFFile::Table_glyf>("glyf");
    ASSERT_NE(glyf, nullptr);
    TTFFile::Table_glyf::Glyph* out = nullptr;
    ASSERT_TRUE(glyf->GetGlyph(0, &out));
    ASSERT_EQ(out->components.size(), 2u);
    EXPECT_EQ(out->components[0].glyphIndex, 1);
    EXPECT_EQ(out->components[0].argument1, -5);
    EXPECT_EQ(out->components[0].argument2, 4);
    EXPECT_FLOAT_EQ(out->components[0].transform[0], 1.75f);
    EXPECT_EQ(out->components[1].argument2, -300);
    const float matrix[4] = {1.0f, -1.0f, -2.0f, -0.25f};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(out->components[1].transform[i], matrix[i]);
    // Bit 0x0100 was set on the first component but not on the last, and no instruction bytes
    // follow, so the list must stay empty.
    EXPECT_TRUE(out->instructions.empty());
}

// ---- names

// A name table of the records (platform, encoding, language, id, string).
Bytes NameTable(const std::vector<std::tuple<uint16_t, uint16_t, uint16_t, uint16_t, Bytes>>& records)
{
    // Strings are collected apart from the records, because a record's offset counts from the
    // start of the string area and not from the start of the table.
    Bytes table, strings;
    Put16(table, 0), Put16(table, static_cast<uint32_t>(records.size()));
    Put16(table, static_cast<uint32_t>(6 + 12 * records.size() + 4)); // a gap of 4 bytes
    for (const auto& [platform, encoding, language, id, text] : records) {
        Put16(table, platform), Put16(table, encoding), Put16(table, language), Put16(table, id);
        // The size of strings before the insert is this record's offset: with a first text of 4
        // bytes the second record gets offset 4.
        Put16(table, static_cast<uint32_t>(text.size())), Put16(table, static_cast<uint32_t>(strings.size()));
        strings.insert(strings.end(), text.begin(), text.end());
    }
    // The gap is filled with 0xEE, so a reader that expects the strings directly behind the
    // records, ignoring the stored string offset, returns wrong text.
    table.insert(table.end(), 4, 0xEE);
    table.insert(table.end(), strings.begin(), strings.end());
    return table;
}

// The platform, encoding and language decide how the same bytes are read: as 16-bit characters
// turned into host text, or handed over byte for byte.
TEST(TTFTables, NameRecordsGiveHostTextByTheirKind)
{
    Bytes ab = {0x00, 0x41, 0x00, 0x42};
    struct Case
    {
        uint16_t platform, encoding, language;
        Bytes string;
        const char* hostText; // null: no text
        size_t hostLength;
    } cases[] = {
        {3, 1, 0x409, ab, "AB", 2},
        {1, 0, 0, ab, "\0A\0B", 4},
        {3, 0, 0x409, ab, "AB", 2},
        {3, 0, 0x407, ab, "\0A\0B", 4},
        {0, 3, 0, {0x00, 0x41, 0x01, 0x01, 0x30, 0x42}, "A\x82\xa0", 3},
        {3, 1, 0x411, {0x00, 0x41, 0x00}, nullptr, 0},
    };
    std::vector<std::tuple<uint16_t, uint16_t, uint16_t, uint16_t, Bytes>> records;
    for (const Case& c : cases)
        records.emplace_back(c.platform, c.encoding, c.language, 4, c.string);
    FontOf font(Tables{{"name", NameTable(records)}});
    auto* name = font.Get<TTFFile::Table_name>("name");
    ASSERT_NE(name, nullptr);
    ASSERT_EQ(name->records.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const char* text = name->records[i]->GetString();
        if (!cases[i].hostText) {
            EXPECT_EQ(text, nullptr) << i;
            continue;
        }
        ASSERT_NE(text, nullptr) << i;
        // Raw texts contain zero bytes, so the comparison goes by length. The check after it makes
        // sure that a terminator still follows the text.
        EXPECT_EQ(std::string(text, cases[i].hostLength), std::string(cases[i].hostText, cases[i].hostLength)) << i;
        EXPECT_EQ(text[cases[i].hostLength], 0) << i;
    }
}

TEST(TTFTables, JapaneseNamesBecomeShiftJIS)
{
    FontOf font("fonts/names.ttf");
    auto* name = font.Get<TTFFile::Table_name>("name");
    ASSERT_NE(name, nullptr);
    std::string japanese;
    for (auto& record : name->records) {
        // Language 0x411 is Japanese and name 4 the full font name. If no record matches, the
        // string stays empty and the comparison below fails.
        if (record->platformID == 3 && record->languageID == 0x411 && record->nameID == 4)
            japanese = record->GetString();
    }
    EXPECT_EQ(japanese, "\x83\x82\x83\x8a\x83\x93 \x83\x65\x83\x58\x83\x67");
}

TEST(TTFTables, ChangedNamesAreLaidOutAgainWithoutSharing)
{
    Bytes ab = {0x00, 0x41, 0x00, 0x42};
    Bytes table = NameTable({{3, 1, 0x409, 1, ab}, {1, 0, 0, 4, {'X', 'Y'}}});
    // The second record points at the first one's string.
    table[6 + 12 + 10] = 0, table[6 + 12 + 11] = 0;
    FontOf font(Tables{{"name", table}});
    auto* name = font.Get<TTFFile::Table_name>("name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->records[1]->string, Bytes({0x00, 0x41}));
    // SetString encodes for the kind of its record: "ABC" takes six bytes in the Windows record
    // and three in the Macintosh one. Each record then owns its bytes, so the sharing ends here.
    EXPECT_TRUE(name->records[0]->SetString("ABC"));
    EXPECT_EQ(name->records[0]->string, Bytes({0, 'A', 0, 'B', 0, 'C'}));
    EXPECT_EQ(name->records[0]->length, 6);
    EXPECT_TRUE(name->records[1]->SetString("ABC"));
    EXPECT_EQ(name->records[1]->string, Bytes({'A', 'B', 'C'}));
    // The offsets still describe the old layout until this call. It closes the 4-byte gap, so
    // strings start at 6 + 2 * 12 = 30, and places the second string behind the six bytes of the
    // first.
    name->UpdateOffsets();
    EXPECT_EQ(name->stringOffset, 6 + 24);
    EXPECT_EQ(name->records[1]->offset, 6);
    Bytes written = font.Applied("name");
    // 30 bytes of header and records, then 6 + 3 bytes of strings.
    ASSERT_EQ(written.size(), 30u + 9u);
    EXPECT_EQ(Bytes(written.begin() + 30, written.end()), Bytes({0, 'A', 0, 'B', 0, 'C', 'A', 'B', 'C'}));
    // count is written as it stands.
    name->records.pop_back();
    EXPECT_EQ(Get16(font.Applied("name"), 2), 2);
    name->records.clear();
    name->UpdateOffsets();
    EXPECT_EQ(name->stringOffset, 6);
}

// ---- CFF

TEST(TTFTables, CFFBytesComeBackUnchanged)
{
    // The empty table is the edge case; the large one is a repeating pattern in which a lost or
    // moved byte shows.
    for (size_t size : {size_t(0), size_t(100000)}) {
        Bytes cff(size);
        for (size_t i = 0; i < size; ++i)
            cff[i] = static_cast<uint8_t>(i * 7);
        // For the empty case a one-byte table stands in the file, so that the directory has an
        // entry to overwrite.
        FontOf font(Tables{{"CFF ", size ? cff : Bytes{1}}, {"head", HeadTable(1000, 0)}}, Tag("OTTO"));
        // An empty table has no bytes in the file; it is given as empty bytes.
        uint8_t none = 0;
        // This has to come before the table is first asked for, since parsing takes its bytes from
        // the entry. The pointer is valid even though the length is 0.
        if (!size)
            TTFFile::TDEntry::SetData(font->directory.Find(Tag("CFF ")).GetValue(), &none, 0);
        auto* table = font.Get<TTFFile::Table_CFF_>("CFF ");
        ASSERT_NE(table, nullptr) << size;
        EXPECT_EQ(static_cast<size_t>(table->data->GetLength()), size);
        EXPECT_EQ(font.Applied("CFF "), cff);
        // The font has no glyf entry, so asking for one gives null even after the CFF table has
        // loaded.
        EXPECT_EQ(font->GetTable(Tag("glyf")), nullptr);
    }
}

} // namespace
