// The 17 built-in CMaps: their collections, parents, flags, rows and the
// conversions through them.
#include <memory>

#include "FontTestSupport.h"
#include "pdfdoc/CPDFLib.h"
#include "fontfile/CMapFile.h"

namespace {

using namespace fonttest;
using testsupport::ErrorText;

// Checks the CMaps that DefineByName supplies, and at the end how the library context finds and
// caches them. For each name kDefinitions states the collection, the parent, the row counts and
// some rows from both ends; the first test compares these, with Rows turning the range list into
// values that can be compared. The next test sends single codes through ToCID by way of CIDOf and
// goes back with FromCID. A CMap with a parent holds only its own rows, and codes it lacks are
// answered by the parent.
struct Row
{
    uint16_t low, high;
    int16_t bytes;
    // The CID of the low code; later codes count up from it. In the row 0x20 to 0x7E with CID 1,
    // code 0x41 gives 1 + 0x21 = 34.
    uint16_t cid;
    bool operator==(const Row& o) const { return low == o.low && high == o.high && bytes == o.bytes && cid == o.cid; }
};

std::ostream& operator<<(std::ostream& out, const Row& row)
{
    // Lets a failed comparison print the row, with codes in hexadecimal and the byte count and CID
    // in decimal.
    return out << std::hex << row.low << " " << row.high << " " << std::dec << row.bytes << " " << row.cid;
}

std::vector<Row> Rows(const TempList<CMapFile::CIDRange*>& list)
{
    std::vector<Row> rows;
    for (const CMapFile::CIDRange* range : list)
        rows.push_back({range->codeLow, range->codeHigh, range->byteCount, range->cidLow});
    return rows;
}

uint16_t CIDOf(const CMapFile& cmap, std::initializer_list<uint8_t> code)
{
    Bytes in(code), out(2);
    cmap.ToCID(in.data(), static_cast<int>(in.size()), out.data(), 2, 2);
    return Get16(out, 0);
}

// Own CID rows: the rows of poppler-data's CMap files, cut to the CIDs of the
// declared supplement and, for the Unicode CMaps, without the CJK radicals.
struct Definition
{
    const char* name;
    const char* ordering;
    int16_t supplement, wMode;
    const char* parent;
    // Counts of the CMap's own rows, without the parent's: Identity-V has none and takes them all
    // from Identity-H. The "+ 3" in the UniJIS entries stands for three rows placed ahead of the
    // sorted ones so that they are found first.
    int codespaceRows, notdefRows, cidRows;
    bool mapsCID1, mapsCID231;
    // Rows expected at the front and at the back of the list; an empty list checks nothing at that
    // end.
    std::vector<Row> first, last;
} const kDefinitions[] = {
    {"Identity-H", "Japan1", 2, 0, "", 1, 0, 1, false, false, {{0, 0xFFFF, 2, 0}}, {}},
    {"Identity-V", "Japan1", 2, 1, "Identity-H", 0, 0, 0, false, false, {}, {}},
    {"83pv-RKSJ-H", "Japan1", 1, 0, "", 5, 1, 222, true, false,
     {{0x20, 0x7E, 1, 1}, {0x80, 0x80, 1, 97}, {0x8140, 0x817E, 2, 633}},
     {{0xFD, 0xFD, 1, 152}, {0xFE, 0xFE, 1, 228}, {0xFF, 0xFF, 1, 124}}},
    {"90pv-RKSJ-H", "Japan1", 1, 0, "", 5, 1, 263, true, false,
     {{0x20, 0x7E, 1, 1}, {0x80, 0x80, 1, 97}, {0x8140, 0x817E, 2, 633}},
     {{0xFD, 0xFD, 1, 152}, {0xFE, 0xFE, 1, 228}, {0xFF, 0xFF, 1, 124}}},
    {"90pv-RKSJ-V", "Japan1", 1, 1, "90pv-RKSJ-H", 0, 0, 51, true, false, {{0x8141, 0x8142, 2, 7887}},
     {{0x87FA, 0x87FC, 2, 8324}}},
    {"90ms-RKSJ-H", "Japan1", 2, 0, "", 4, 1, 171, false, true,
     {{0x20, 0x7D, 1, 231}, {0x7E, 0x7E, 1, 631}, {0x8140, 0x817E, 2, 633}}, {{0xFC40, 0xFC4B, 2, 8706}}},
    {"90ms-RKSJ-V", "Japan1", 2, 1, "90ms-RKSJ-H", 0, 0, 78, false, true,
     {{0x8141, 0x8142, 2, 7887}, {0x8143, 0x8143, 2, 8268}, {0x8144, 0x8144, 2, 8274}}, {{0x8780, 0x8781, 2, 7956}}},
    {"90msp-RKSJ-H", "Japan1", 2, 0, "", 4, 1, 170, true, false, {{0x20, 0x7E, 1, 1}, {0x8140, 0x817E, 2, 633}},
     {{0xFC40, 0xFC4B, 2, 8706}}},
    {"90msp-RKSJ-V", "Japan1", 2, 1, "90msp-RKSJ-H", 0, 0, 78, true, false, {{0x8141, 0x8142, 2, 7887}},
     {{0x8780, 0x8781, 2, 7956}}},
    {"EUC-H", "Japan1", 1, 0, "", 3, 1, 120, false, true,
     {{0x20, 0x7E, 1, 231}, {0x8EA0, 0x8EDF, 2, 326}, {0xA1A1, 0xA1FE, 2, 633}}, {{0xF4A5, 0xF4A6, 2, 8284}}},
    {"EUC-V", "Japan1", 0, 1, "EUC-H", 0, 0, 27, false, true, {{0xA1A2, 0xA1A3, 2, 7887}},
     {{0xA5F5, 0xA5F6, 2, 7938}}},
    {"UniJIS-UCS2-H", "Japan1", 2, 0, "", 2, 1, 6962 + 3, true, false,
     {{0x5C, 0x5C, 2, 61}, {0x2010, 0x2010, 2, 662}, {0xFF0D, 0xFF0D, 2, 693}, {0x20, 0x5B, 2, 1},
      {0x5C, 0x5C, 2, 97}, {0x5D, 0x7E, 2, 62}},
     {{0xFFE8, 0xFFE8, 2, 323}}},
    {"UniJIS-UCS2-V", "Japan1", 2, 1, "UniJIS-UCS2-H", 0, 0, 157 + 3, true, false,
     {{0x5C, 0x5C, 2, 61}, {0x2010, 0x2010, 2, 662}, {0xFF0D, 0xFF0D, 2, 693}, {0xB0, 0xB0, 2, 8269}},
     {{0xFFE3, 0xFFE3, 2, 7889}}},
    {"UniJIS-UCS2-HW-H", "Japan1", 2, 0, "UniJIS-UCS2-H", 0, 0, 4 + 3, false, true,
     {{0x5C, 0x5C, 2, 61}, {0x2010, 0x2010, 2, 662}, {0xFF0D, 0xFF0D, 2, 693}, {0x20, 0x5B, 2, 231},
      {0x5C, 0x5C, 2, 8719}, {0x5D, 0x7E, 2, 292}, {0xA5, 0xA5, 2, 291}},
     {}},
    {"UniJIS-UCS2-HW-V", "Japan1", 2, 1, "UniJIS-UCS2-H", 0, 0, 161 + 3, false, true,
     {{0x5C, 0x5C, 2, 61}, {0x2010, 0x2010, 2, 662}, {0xFF0D, 0xFF0D, 2, 693}, {0x20, 0x5B, 2, 231},
      {0x5C, 0x5C, 2, 8719}, {0x5D, 0x7E, 2, 292}, {0xA5, 0xA5, 2, 291}, {0xB0, 0xB0, 2, 8269}},
     {{0xFFE3, 0xFFE3, 2, 7889}}},
    {"UniGB-UCS2-H", "GB1", 2, 0, "", 2, 1, 13511, true, false, {{0x20, 0x7E, 2, 1}, {0xA4, 0xA4, 2, 167}},
     {{0xFFE5, 0xFFE5, 2, 265}}},
    {"UniGB-UCS2-V", "GB1", 1, 1, "UniGB-UCS2-H", 0, 0, 24, true, false, {{0x2014, 0x2014, 2, 598}},
     {{0xFFE3, 0xFFE3, 2, 7711}}},
};

TEST(CMapBuiltIn, DefinesEachCMapWithItsCollectionParentAndRows)
{
    for (const Definition& d : kDefinitions) {
        SCOPED_TRACE(d.name);
        CMapFile cmap(nullptr);
        ASSERT_TRUE(cmap.DefineByName(d.name, nullptr));
        EXPECT_EQ(cmap.name.ToString(), d.name);
        EXPECT_EQ(cmap.registry.ToString(), "Adobe");
        EXPECT_EQ(cmap.ordering.ToString(), d.ordering);
        EXPECT_EQ(cmap.supplement, d.supplement);
        EXPECT_EQ(cmap.WMode, d.wMode);
        EXPECT_EQ(cmap.usecmapName.ToString(), d.parent);
        // A parent must be attached exactly when the definition names one.
        EXPECT_EQ(cmap.parent != nullptr, *d.parent != 0);
        if (cmap.parent) {
            EXPECT_EQ(cmap.parent->name.ToString(), d.parent);
        }
        EXPECT_EQ(cmap.codespaceRanges.GetCount(), d.codespaceRows);
        EXPECT_EQ(cmap.notdefRanges.GetCount(), d.notdefRows);
        EXPECT_EQ(cmap.mapsCID1, d.mapsCID1);
        EXPECT_EQ(cmap.mapsCID231, d.mapsCID231);
        std::vector<Row> rows = Rows(cmap.cidRanges);
        // Ends the test on a wrong count, because the indexes below rely on it: with 222 rows and
        // three in last, they are 219, 220 and 221.
        ASSERT_EQ(static_cast<int>(rows.size()), d.cidRows);
        for (size_t i = 0; i < d.first.size(); ++i)
            EXPECT_EQ(rows[i], d.first[i]) << "row " << i;
        for (size_t i = 0; i < d.last.size(); ++i)
            EXPECT_EQ(rows[rows.size() - d.last.size() + i], d.last[i]) << "row from the end " << i;
        // Rows keep ascending order of their low code as bytes, and none overlap.
        for (size_t i = 4; i < rows.size(); ++i) {
            // Puts a one-byte code into the high byte so that it sorts among the two-byte codes:
            // 0x80 becomes 0x8000 and comes before 0x8140. The loop begins at 4 because the first
            // three rows may be the ones placed ahead of the order.
            auto key = [](const Row& r) { return r.bytes == 1 ? r.low << 8 : r.low; };
            // Overlap is checked only between neighbours of equal length; codes of different
            // lengths are merely compared in order.
            if (rows[i - 1].bytes == rows[i].bytes) {
                EXPECT_LT(rows[i - 1].high, rows[i].low) << "row " << i;
            }
            EXPECT_LE(key(rows[i - 1]), key(rows[i])) << "row " << i;
        }
    }
}

TEST(CMapBuiltIn, ConvertsTheTellingCodes)
{
    // Each case picks out one rule. In 90ms-RKSJ-V, 0x8141 comes from its own row and 0x8140 from
    // the parent. In UniJIS-UCS2-HW-H, 0x005C gives 61 from a row placed ahead, not 8719 from the
    // sorted row. Code 0x0005 lies below the first CID row and gives 1.
    struct Case
    {
        const char* cmap;
        std::initializer_list<uint8_t> code;
        uint16_t cid;
    } cases[] = {
        {"90ms-RKSJ-V", {0x81, 0x41}, 7887}, {"90ms-RKSJ-V", {0x81, 0x40}, 633}, {"90msp-RKSJ-H", {0x41}, 34},
        {"90ms-RKSJ-H", {0x41}, 264},        {"90msp-RKSJ-H", {0x7E}, 95},       {"90ms-RKSJ-H", {0x7E}, 631},
        {"Identity-H", {0x12, 0x34}, 0x1234}, {"Identity-V", {0xAB, 0xCD}, 0xABCD}, {"EUC-H", {0x8E, 0xB1}, 343},
        {"EUC-H", {0x41}, 264},              {"UniJIS-UCS2-HW-H", {0x00, 0x41}, 264},
        {"UniJIS-UCS2-HW-H", {0x30, 0x42}, 843}, {"UniJIS-UCS2-HW-H", {0x00, 0x5C}, 61},
        {"UniJIS-UCS2-H", {0x00, 0xA5}, 61}, {"UniJIS-UCS2-H", {0x22, 0x12}, 693}, {"UniJIS-UCS2-H", {0xFF, 0x0D}, 693},
        {"UniJIS-UCS2-H", {0x00, 0x05}, 1},  {"83pv-RKSJ-H", {0xFD}, 152},       {"UniGB-UCS2-H", {0x00, 0x41}, 34},
    };
    for (const Case& c : cases) {
        CMapFile cmap(nullptr);
        ASSERT_TRUE(cmap.DefineByName(c.cmap, nullptr)) << c.cmap;
        // The byte is converted to int, as the stream would otherwise print it as a character.
        EXPECT_EQ(CIDOf(cmap, c.code), c.cid) << c.cmap << " " << std::hex << int(*c.code.begin());
    }
    // Back to codes: the first row that reaches a CID decides.
    CMapFile unicode(nullptr);
    ASSERT_TRUE(unicode.DefineByName("UniJIS-UCS2-H", nullptr));
    // Four CIDs of two bytes each, high byte first: 61, 662, 693 and 34. Both 0x2212 and 0xFF0D
    // lead to 693, and the way back gives 0xFF0D because its row stands ahead of the others.
    const uint8_t cids[] = {0, 61, 0x02, 0x96, 0x02, 0xB5, 0, 34};
    uint8_t out[8] = {};
    ASSERT_EQ(unicode.FromCID(cids, 8, out, 8, 1), 8);
    EXPECT_EQ(Bytes(out, out + 8), Bytes({0x00, 0x5C, 0x20, 0x10, 0xFF, 0x0D, 0x00, 0x41}));
}

TEST(CMapBuiltIn, UnknownNamesAreUndefined)
{
    // A name that is not defined, one without its ending and one in the wrong case: the match has
    // to be exact.
    for (const char* name : {"GBK-EUC-H", "90ms-RKSJ", "90MS-RKSJ-H"}) {
        CMapFile cmap(nullptr);
        Exception error;
        EXPECT_FALSE(cmap.DefineByName(name, &error));
        EXPECT_EQ(ErrorText(error), "CMapFile/DefineByName/3/undefined CMap");
        EXPECT_TRUE(cmap.name.IsEmpty());
        EXPECT_EQ(cmap.cidRanges.GetCount(), 0);
    }
    CMapFile cmap(nullptr);
    Exception error;
    EXPECT_FALSE(cmap.DefineByName("", &error));
    // An empty name is refused as well, but without filling in an error.
    EXPECT_EQ(error.code, 0);
}

TEST(CMapBuiltIn, TheContextCachesOneCMapPerNameAndFindsFilesFirst)
{
    ScratchDir dir;
    WriteFile(dir.File("Mine-H"), Bytes{});
    // A single row is enough for the file to be recognized by its result: the one-byte code 0x41
    // gives CID 7.
    std::string text = "%!PS-Adobe-3.0 Resource-CMap\n/CMapName /Mine-H def\n1 begincidrange\n<41> <41> 7\nendcidrange\n";
    WriteFile(dir.File("Mine-H"), Bytes(text.begin(), text.end()));
    auto lib = CPDFLib::Create(nullptr, dir.Path().c_str(), nullptr, nullptr, nullptr, -1);
    ASSERT_NE(lib, nullptr);
    CMapFile* host = lib->GetCMapFile("90ms-RKSJ-H");
    ASSERT_NE(host, nullptr);
    // The second request must return the same object, not an equal one.
    EXPECT_EQ(lib->GetCMapFile("90ms-RKSJ-H"), host);
    EXPECT_EQ(CIDOf(*host, {0x81, 0x40}), 633);
    CMapFile* mine = lib->GetCMapFile("Mine-H");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(CIDOf(*mine, {0x41}), 7);
    EXPECT_EQ(lib->GetCMapFile("No-Such-CMap"), nullptr);
    // A name with a path in it gives null, as an unknown name does.
    EXPECT_EQ(lib->GetCMapFile("../Mine-H"), nullptr);
}

} // namespace
