// TTFFile and TTCFile: opening, the directory, raw tables, writing and saving,
// collections and hostile headers.
#include <dirent.h>

#include <memory>
#include <set>

#include "FontTestSupport.h"
#include "base/Store.h"
#include "fontfile/TTFFile.h"
#include "fontfile/TTFFile_metrics.h"

namespace {

using namespace fonttest;
using testsupport::ErrorText;

// A folder that cannot be opened gives an empty set. The save tests compare the whole set, so a
// temporary file left behind would make them fail.
std::set<std::string> FilesIn(const std::string& folder)
{
    std::set<std::string> names;
    DIR* dir = opendir(folder.c_str());
    while (dirent* entry = dir ? readdir(dir) : nullptr) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.insert(name);
    }
    if (dir)
        closedir(dir);
    return names;
}

// A small font of head, maxp and a few raw tables.
Bytes SmallFont()
{
    // The cvt and kern lengths, 5 and 7, are no multiples of 4, so a writer has to pad them. The
    // maxp table comes last, which the test with the cut file relies on.
    return BuildSfnt({{"cvt ", {0, 1, 2, 3, 4}}, {"head", HeadTable(1000, 0)}, {"kern", {9, 9, 9, 9, 9, 9, 9}},
                      {"maxp", MaxpTable(3)}});
}

TEST(TTFFile, OpenReportsAMissingFileAndLeavesTheRecordAloneForNoPath)
{
    TTFFile font;
    Exception error;
    // An empty or null path fails without touching the record, so the code is still 0 when the
    // missing file is tried with the same record.
    EXPECT_FALSE(font.Open("", &error));
    EXPECT_FALSE(font.Open(nullptr, &error));
    EXPECT_EQ(error.code, 0);
    EXPECT_FALSE(font.Open("/nonexistent/font.ttf", &error));
    EXPECT_EQ(ErrorText(error), "TTFFile/Open/3/file not found: /nonexistent/font.ttf");
    EXPECT_EQ(font.input, nullptr);
}

TEST(TTFFile, DirectoryKeepsTheLaterOfTwoEntriesOfOneTag)
{
    ScratchDir dir;
    std::string path = dir.File("twice.ttf");
    // The two head tables differ in unitsPerEm, 1000 and 2048, so the value read back tells which
    // entry was kept.
    WriteFile(path, BuildSfnt({{"head", HeadTable(1000, 0)}, {"maxp", MaxpTable(3)}, {"head", HeadTable(2048, 1)}}));
    TTFFile font;
    ASSERT_TRUE(font.Open(path.c_str(), nullptr));
    EXPECT_EQ(font.directory.GetCount(), 2);
    EXPECT_EQ(font.offsetTable->numTables, 3);
    auto* head = static_cast<TTFFile::Table_head*>(font.GetTable(Tag("head")));
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->unitsPerEm, 2048);

    // Written as held: the offset table still says 3 until it is updated.
    StrStore store;
    ASSERT_TRUE(store.Open());
    ASSERT_TRUE(font.SaveToStore(&store, nullptr));
    Bytes written(store.GetBuffer(), store.GetBuffer() + store.GetSize());
    // Bytes 4 and 5 of the file hold numTables, straight after the 4-byte version.
    EXPECT_EQ(Get16(written, 4), 3);
    font.UpdateOffsetTable();
    EXPECT_EQ(font.offsetTable->numTables, 2);
}

TEST(TTFFile, UpdateOffsetTableSetsTheSearchFields)
{
    // The search range is 16 times the largest power of two not above the table count, the
    // selector is that power's exponent, and the shift is the rest. For 11 tables: 16 * 8 = 128,
    // 3, and 176 - 128 = 48. No tables give zeros throughout.
    struct Case
    {
        int tables;
        uint16_t searchRange, entrySelector, rangeShift;
    } cases[] = {{0, 0, 0, 0}, {1, 16, 0, 0}, {3, 32, 1, 16}, {8, 128, 3, 0}, {11, 128, 3, 48}};
    for (const Case& c : cases) {
        TTFFile font;
        // This font was never opened, so the test has to supply the offset table that
        // UpdateOffsetTable fills in.
        font.offsetTable = std::make_unique<TTFFile::OffsetTable>();
        // The loop counter serves as the tag, since only the number of entries matters here.
        for (int i = 0; i < c.tables; ++i)
            font.directory.Insert(static_cast<unsigned long>(i), new TTFFile::TDEntry());
        font.UpdateOffsetTable();
        EXPECT_EQ(font.offsetTable->numTables, c.tables);
        EXPECT_EQ(font.offsetTable->searchRange, c.searchRange) << c.tables;
        EXPECT_EQ(font.offsetTable->entrySelector, c.entrySelector) << c.tables;
        EXPECT_EQ(font.offsetTable->rangeShift, c.rangeShift) << c.tables;
    }
}

TEST(TTFFile, ChecksumPadsTheLastWordWithZeros)
{
    // The first word is 1, and the lone fifth byte is read as 0x01000000, so the sum is
    // 0x01000001.
    const uint8_t bytes[] = {0, 0, 0, 1, 1};
    EXPECT_EQ(TTFFile::CalcTableChecksum(bytes, 5), 0x01000001u);
    EXPECT_EQ(TTFFile::CalcTableChecksum(bytes, 0), 0u);
}

TEST(TTFFile, WritesElevenTablesAlignedAfterTheDirectory)
{
    std::vector<std::pair<std::string, Bytes>> tables;
    // The lower-case tags stand before the upper-case ones, although G and V have smaller byte
    // values. The loop below expects the written directory in rising tag order all the same.
    const char* tags[] = {"cvt ", "fpgm", "gasp", "head", "kern", "maxp", "prep", "GDEF", "GPOS", "GSUB", "VORG"};
    // Lengths rise in steps of 3, from 3 to 33, so most tables need padding to end on a 4-byte
    // boundary. Each table is filled with its own index.
    for (int i = 0; i < 11; ++i)
        tables.push_back({tags[i], Bytes(static_cast<size_t>(i + 1) * 3, static_cast<uint8_t>(i))});
    // Indexes 3 and 5 are head and maxp in the tag list, and these get properly laid out bodies in
    // place of the filler.
    tables[3].second = HeadTable(1000, 0);
    tables[5].second = MaxpTable(1);
    ScratchDir dir;
    std::string path = dir.File("eleven.ttf");
    WriteFile(path, BuildSfnt(tables));
    TTFFile font;
    ASSERT_TRUE(font.Open(path.c_str(), nullptr));
    // One table comes into memory, changed, so that both kinds of entry are written.
    const uint8_t changed[] = {1, 2, 3, 4, 5};
    TTFFile::TDEntry::SetData(font.directory.Find(Tag("gasp")).GetValue(), changed, 5);
    font.UpdateOffsetTable();
    StrStore store;
    ASSERT_TRUE(store.Open());
    ASSERT_TRUE(font.SaveToStore(&store, nullptr));
    Bytes out(store.GetBuffer(), store.GetBuffer() + store.GetSize());
    EXPECT_EQ(Get16(out, 4), 11);
    EXPECT_EQ(Get16(out, 6), 128);
    EXPECT_EQ(Get16(out, 8), 3);
    EXPECT_EQ(Get16(out, 10), 48);
    // Starting from 0 and asking for a strictly greater tag each time also rules out duplicates.
    uint32_t previousTag = 0;
    uint32_t lowest = UINT32_MAX;
    for (int i = 0; i < 11; ++i) {
        // A directory entry takes 16 bytes behind the 12-byte offset table: tag, checksum, offset
        // and length, 4 bytes each.
        size_t at = 12 + 16 * static_cast<size_t>(i);
        uint32_t tag = Get32(out, at), checkSum = Get32(out, at + 4), offset = Get32(out, at + 8);
        uint32_t length = Get32(out, at + 12);
        EXPECT_GT(tag, previousTag);
        previousTag = tag;
        EXPECT_EQ(offset % 4, 0u);
        lowest = std::min(lowest, offset);
        // This is an assertion and not an expectation because the checksum below reads length
        // bytes at that offset.
        ASSERT_LE(offset + length, out.size());
        // The sum is taken over the bytes as written, for head as well as for the other tables.
        EXPECT_EQ(TTFFile::CalcTableChecksum(out.data() + offset, length), checkSum) << i;
    }
    // The first table directly follows the directory: 12 + 11 * 16 = 188.
    EXPECT_EQ(lowest, 188u);
    EXPECT_EQ(out.size() % 4, 0u);
    // The changed table's entry now points into the store.
    TTFFile::TDEntry* gasp = font.directory.Find(Tag("gasp")).GetValue();
    // The table had 9 bytes in the opened file; the entry must carry the length of the new data.
    EXPECT_EQ(gasp->length, 5u);
    EXPECT_EQ(Bytes(out.begin() + gasp->offset, out.begin() + gasp->offset + 8), Bytes({1, 2, 3, 4, 5, 0, 0, 0}));
}

TEST(TTFFile, GetTableGivesNullForMissingUnknownOrShortTablesAndTriesAgain)
{
    ScratchDir dir;
    std::string path = dir.File("short.ttf");
    Bytes shortHead = HeadTable(1000, 0);
    // One byte less than the 54 that a head table takes.
    shortHead.resize(53);
    // Each table fails in its own way: head is cut short, kern is present but has no parsed form,
    // and maxp has no bytes. The glyf table asked for below is not in the directory.
    WriteFile(path, BuildSfnt({{"head", shortHead}, {"kern", {1, 2}}, {"maxp", {}}}));
    TTFFile font;
    ASSERT_TRUE(font.Open(path.c_str(), nullptr));
    EXPECT_EQ(font.GetTable(Tag("glyf")), nullptr);
    EXPECT_EQ(font.GetTable(Tag("kern")), nullptr);
    EXPECT_EQ(font.GetTable(Tag("head")), nullptr);
    EXPECT_EQ(font.GetTable(Tag("maxp")), nullptr);
    Bytes head = HeadTable(1000, 0);
    // The two extra bytes at the end must not make the table unreadable.
    head.resize(56, 0xEE);
    TTFFile::TDEntry::SetData(font.directory.Find(Tag("head")).GetValue(), head.data(), 56);
    // The earlier failure for this tag is not remembered, so the new data is parsed.
    ASSERT_NE(font.GetTable(Tag("head")), nullptr);
    ASSERT_TRUE(font.ApplyTable(Tag("head")));
    const uint8_t* bytes = nullptr;
    int64_t length = 0;
    TTFFile::TDEntry::GetData(font.directory.Find(Tag("head")).GetValue(), &bytes, &length);
    // ApplyTable writes the table from its parsed fields, so the two extra bytes are gone and 54
    // remain.
    EXPECT_EQ(length, 54);
}

TEST(TTFFile, AnEmptyTableIsWrittenEmptyWithChecksumZero)
{
    ScratchDir dir;
    std::string path = dir.File("empty.ttf");
    WriteFile(path, BuildSfnt({{"head", HeadTable(1000, 0)}, {"kern", {}}}));
    TTFFile font;
    ASSERT_TRUE(font.Open(path.c_str(), nullptr));
    ASSERT_TRUE(font.Save(dir.File("out.ttf").c_str(), nullptr));
    Bytes out = ReadFile(dir.File("out.ttf"));
    // The kern entry is second, behind the 12-byte offset table and the 16-byte entry for head.
    size_t kern = 12 + 16;
    EXPECT_EQ(Get32(out, kern), Tag("kern"));
    EXPECT_EQ(Get32(out, kern + 4), 0u);
    EXPECT_EQ(Get32(out, kern + 12), 0u);
}

TEST(TTFFile, SavingOverItsOwnFileReplacesItWholeAndReadsFromTheNewFile)
{
    ScratchDir dir;
    std::string path = dir.File("font.ttf");
    WriteFile(path, SmallFont());
    TTFFile font;
    ASSERT_TRUE(font.Open(path.c_str(), nullptr));
    const uint8_t replaced[] = {7, 7, 7};
    // The new data is shorter than the old, 3 bytes for 5, so the tables behind it cannot simply
    // stay where they were.
    TTFFile::TDEntry::SetData(font.directory.Find(Tag("cvt ")).GetValue(), replaced, 3);
    Exception error;
    ASSERT_TRUE(font.Save(path.c_str(), &error)) << ErrorText(error);
    // Only the font itself is left in the folder, so whatever the save used on the way is gone.
    EXPECT_EQ(FilesIn(dir.Path()), std::set<std::string>({"font.ttf"}));
    EXPECT_EQ(font.fileName.ToString(), path);
    // The font now reads its tables from the written file.
    TTFFile::TDEntry* kern = font.directory.Find(Tag("kern")).GetValue();
    // The kern table was never changed in memory, so it must come from the input, which is now the
    // file just written.
    EXPECT_TRUE(kern->IsOnInput());
    const uint8_t* bytes = nullptr;
    int64_t length = 0;
    TTFFile::TDEntry::GetData(kern, &bytes, &length);
    EXPECT_EQ(Bytes(bytes, bytes + length), Bytes(7, 9));
    // A second font opened from disk shows what the file holds, independent of what the first one
    // keeps in memory.
    TTFFile reread;
    ASSERT_TRUE(reread.Open(path.c_str(), nullptr));
    TTFFile::TDEntry::GetData(reread.directory.Find(Tag("cvt ")).GetValue(), &bytes, &length);
    EXPECT_EQ(Bytes(bytes, bytes + length), Bytes({7, 7, 7}));
}

TEST(TTFFile, SavingElsewhereLeavesTheOpenedFileAndRebindsTheFont)
{
    ScratchDir dir;
    std::string path = dir.File("font.ttf");
    Bytes original = SmallFont();
    WriteFile(path, original);
    TTFFile font;
    ASSERT_TRUE(font.Open(path.c_str(), nullptr));
    ASSERT_TRUE(font.Save(dir.File("copy.ttf").c_str(), nullptr));
    EXPECT_EQ(ReadFile(path), original);
    // A save to another path also moves the font to it: fileName now names the copy, and the
    // opened file keeps its bytes.
    EXPECT_EQ(font.fileName.ToString(), dir.File("copy.ttf"));
    EXPECT_EQ(FilesIn(dir.Path()), std::set<std::string>({"font.ttf", "copy.ttf"}));
}

TEST(TTFFile, ATableShorterThanItsDirectoryLengthFailsTheSaveAndKeepsTheFile)
{
    ScratchDir dir;
    std::string path = dir.File("cut.ttf");
    Bytes bytes = SmallFont();
    // The last table (maxp) claims 32 bytes; the file ends 10 bytes into it.
    bytes.resize(bytes.size() - 22);
    WriteFile(path, bytes);
    TTFFile font;
    // Opening reads the directory only, which is intact. The missing bytes come to light when maxp
    // is parsed or copied.
    ASSERT_TRUE(font.Open(path.c_str(), nullptr));
    EXPECT_EQ(font.GetTable(Tag("maxp")), nullptr);
    Exception error;
    // The target is the very file being read. The save must fail before that file is replaced, so
    // its bytes and the folder's contents are compared afterwards.
    EXPECT_FALSE(font.Save(path.c_str(), &error));
    EXPECT_EQ(ErrorText(error), "TTFFile/StoreTable/4/TTF table beyond the end of the file");
    EXPECT_EQ(ReadFile(path), bytes);
    EXPECT_EQ(FilesIn(dir.Path()), std::set<std::string>({"cut.ttf"}));
}

TEST(TTFFile, AFailedSaveLeavesAnEarlierFileOfThatName)
{
    ScratchDir dir;
    std::string path = dir.File("font.ttf");
    WriteFile(path, SmallFont());
    TTFFile font;
    ASSERT_TRUE(font.Open(path.c_str(), nullptr));
    Exception error;
    // The folder named in the path does not exist, so the output cannot be created and the error
    // comes from the system.
    EXPECT_FALSE(font.Save(dir.File("missing/out.ttf").c_str(), &error));
    EXPECT_EQ(error.methodName.ToString(), "Save");
    EXPECT_EQ(error.code, kSystemError);
    // After this failure the font no longer has an input, so a caller must not count on reading
    // further tables through it.
    EXPECT_EQ(font.input, nullptr);
}

// A collection of two members that share their head table.
Bytes TwoMemberCollection()
{
    Bytes head = HeadTable(1000, 0), maxp = MaxpTable(3);
    Bytes out;
    out.insert(out.end(), {'t', 't', 'c', 'f'});
    Put32(out, 0x10000), Put32(out, 2);
    // The header is 12 bytes and two 4-byte offsets, so the first member starts at 20. Its offset
    // table and two entries take 44 bytes, which puts the second at 64.
    uint32_t first = 20, second = first + 12 + 2 * 16;
    Put32(out, first), Put32(out, second);
    // The tables follow the second member's single entry: head at 64 + 28 = 92 and, with its 54
    // bytes and 2 of padding, maxp at 148.
    uint32_t headAt = second + 12 + 16, maxpAt = headAt + static_cast<uint32_t>(head.size()) + 2;
    // Both members name the same headAt, which is what makes the table shared. Search fields and
    // checksums stay zero, and the collection still has to open.
    auto member = [&](bool withMaxp) {
        Put32(out, 0x10000), Put16(out, withMaxp ? 2 : 1), Put16(out, 0), Put16(out, 0), Put16(out, 0);
        Put32(out, Tag("head")), Put32(out, 0), Put32(out, headAt), Put32(out, static_cast<uint32_t>(head.size()));
        if (withMaxp)
            Put32(out, Tag("maxp")), Put32(out, 0), Put32(out, maxpAt), Put32(out, static_cast<uint32_t>(maxp.size()));
    };
    member(true);
    member(false);
    out.insert(out.end(), head.begin(), head.end());
    // These two bytes are the padding already counted in maxpAt; without them the maxp offset
    // would be wrong.
    out.insert(out.end(), {0, 0});
    out.insert(out.end(), maxp.begin(), maxp.end());
    return out;
}

TEST(TTCFile, ReadsMembersAndWritesASharedTableOnce)
{
    ScratchDir dir;
    std::string path = dir.File("pair.ttc");
    WriteFile(path, TwoMemberCollection());
    TTCFile collection;
    ASSERT_TRUE(collection.Open(path.c_str(), nullptr));
    ASSERT_EQ(collection.GetMemberCount(), 2);
    // Members are numbered from 0, so 2 is one past the end; an index outside the range gives
    // null.
    EXPECT_EQ(collection.GetMember(2), nullptr);
    EXPECT_EQ(collection.GetMember(-1), nullptr);
    ASSERT_TRUE(collection.Save(dir.File("out.ttc").c_str(), nullptr));
    Bytes out = ReadFile(dir.File("out.ttc"));
    uint32_t first = Get32(out, 12), second = Get32(out, 16);
    // The head entry comes first in both directories, 12 bytes into the member, and its offset
    // field lies 8 bytes into the entry.
    uint32_t firstHead = Get32(out, first + 12 + 8), secondHead = Get32(out, second + 12 + 8);
    EXPECT_EQ(firstHead, secondHead);
    EXPECT_EQ(firstHead % 4, 0u);
    // The members read from the written file now.
    auto* head = static_cast<TTFFile::Table_head*>(collection.GetMember(1)->GetTable(Tag("head")));
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->unitsPerEm, 1000);
    auto* maxp = static_cast<TTFFile::Table_maxp*>(collection.GetMember(0)->GetTable(Tag("maxp")));
    ASSERT_NE(maxp, nullptr);
    EXPECT_EQ(maxp->numGlyphs, 3);
}

TEST(TTCFile, AMemberSavedOnItsOwnIsAPlainFont)
{
    ScratchDir dir;
    std::string path = dir.File("pair.ttc");
    WriteFile(path, TwoMemberCollection());
    TTCFile collection;
    ASSERT_TRUE(collection.Open(path.c_str(), nullptr));
    TTFFile* member = collection.GetMember(0);
    // The member's tables are scattered over the collection; saving gathers the two it lists into
    // a font with a directory of its own.
    ASSERT_TRUE(member->Save(dir.File("member.ttf").c_str(), nullptr));
    TTFFile plain;
    ASSERT_TRUE(plain.Open(dir.File("member.ttf").c_str(), nullptr));
    EXPECT_EQ(plain.directory.GetCount(), 2);
    EXPECT_NE(plain.GetTable(Tag("maxp")), nullptr);
    // The other member still reads from the collection.
    EXPECT_NE(collection.GetMember(1)->GetTable(Tag("head")), nullptr);
}

TEST(TTCFile, RefusesPlainFontsAndCountsThatTheFileCannotHold)
{
    ScratchDir dir;
    // A plain font lacks the ttcf tag. The second header claims 0xFFFFFFFF members in a 16-byte
    // file, and the third places its only member at 0x1000, far behind the end. Each must be
    // refused with its own message.
    struct Case
    {
        const char* name;
        Bytes bytes;
        const char* error;
    } cases[] = {
        {"plain.ttf", SmallFont(), "TTFFile/Serialize/4/invalid TTF MagicSymbol"},
        {"huge.ttc", {'t', 't', 'c', 'f', 0, 1, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 20},
         "TTFFile/Serialize/4/invalid TTF numFonts"},
        {"beyond.ttc", {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0x10, 0}, "TTFFile/Serialize/1/offset beyond the end of the file"},
    };
    for (const Case& c : cases) {
        WriteFile(dir.File(c.name), c.bytes);
        TTCFile collection;
        Exception error;
        EXPECT_FALSE(collection.Open(dir.File(c.name).c_str(), &error)) << c.name;
        EXPECT_EQ(ErrorText(error), c.error) << c.name;
    }
}

TEST(TTCFile, OpenedAsAPlainFontACollectionReadsItsHeaderAsAnOffsetTable)
{
    ScratchDir dir;
    std::string path = dir.File("pair.ttc");
    WriteFile(path, TwoMemberCollection());
    TTFFile font;
    ASSERT_TRUE(font.Open(path.c_str(), nullptr));
    // The collection tag lands in the version field, which Open does not reject. The version
    // 0x00010000 behind it supplies numTables from its upper half, hence 1.
    EXPECT_EQ(font.offsetTable->version, Tag("ttcf"));
    EXPECT_EQ(font.offsetTable->numTables, 1);
}

} // namespace
