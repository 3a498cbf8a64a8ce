// Tests of the code-page conversions and their built-in tables.
#include "base/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// What is expected of one table. count is the constant that comes with the table and expectedCount
// is the number written here, so a table regenerated with another size fails even if its constant
// changed with it.
struct TableInfo
{
    const char* name;
    const CodePair* table;
    int count;
    int expectedCount;
    uint16_t first;
    uint16_t last;
};

// The Adobe-Japan1 table is the public UniJIS-UCS2-H data cut to supplement 2 and
// without radicals, plus the control codes (see tools/gen_codepages.py).
const TableInfo kTables[] = {
    {"UnicodeToShiftJIS", kUnicodeToShiftJISTable, kUnicodeToShiftJISCount, 7517, 0x0000, 0xFFE5},
    {"ShiftJISToUnicode", kShiftJISToUnicodeTable, kShiftJISToUnicodeCount, 7915, 0x0000, 0xFC4B},
    {"ShiftJISGaijiToUnicode", kShiftJISGaijiToUnicodeTable, kShiftJISGaijiToUnicodeCount, 1880, 0xF040, 0xF9FC},
    {"UnicodeToCID", kUnicodeToCIDTable, kUnicodeToCIDCount, 7977, 0x0000, 0xFFE8},
    {"WinAnsiToUnicode", kWinAnsiToUnicodeTable, kWinAnsiToUnicodeCount, 256, 0x00, 0xFF},
    {"PDFDocToUnicode", kPDFDocToUnicodeTable, kPDFDocToUnicodeCount, 256, 0x00, 0xFF},
};

// Converts Shift-JIS bytes given as a string of any bytes (zero bytes included).
std::vector<uint16_t> FromShiftJIS(const std::string& bytes)
{
    // One byte gives at most one code, so this is room enough. The extra element keeps data() from
    // being null for an empty text, since a null output makes the conversion count instead of
    // write.
    std::vector<uint16_t> out(bytes.size() + 1, 0xFFFF);
    int count = ShiftJISToUnicode(out.data(), bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_GE(count, 0);
    // A negative count has already failed the check above; it becomes 0 here because the cast
    // would turn it into a huge size.
    out.resize(static_cast<size_t>(count < 0 ? 0 : count));
    return out;
}

// Converts a UTF-16 text to Shift-JIS with plenty of room; the zero byte is checked.
std::string ToShiftJIS(std::vector<uint16_t> text)
{
    // The conversion reads up to a zero code, so the text needs one; the parameter is a copy and
    // may be changed.
    text.push_back(0);
    char out[64];
    int count = UnicodeToShiftJIS(out, text.data(), sizeof out);
    EXPECT_GE(count, 0);
    // The count must stay below the buffer size, because the zero byte is written only when room
    // is left behind the text.
    EXPECT_LT(count, static_cast<int>(sizeof out));
    EXPECT_EQ(out[count], '\0');
    return std::string(out, static_cast<size_t>(count));
}

uint16_t Lookup(const CodePair* table, int count, uint16_t code)
{
    // A failed lookup is recorded and 0xFFFF returned, since a function with a return value cannot
    // use the ASSERT macros.
    uint16_t out = 0xFFFF;
    EXPECT_TRUE(LookupCodePair(nullptr, code, count, &out, table)) << std::hex << code;
    return out;
}

bool Has(const CodePair* table, int count, uint16_t code)
{
    // With a null output the lookup only tells whether the code is there.
    return LookupCodePair(nullptr, code, count, nullptr, table);
}

} // namespace

TEST(CodePageTables, HaveTheirCountsAndBounds)
{
    for (const TableInfo& info : kTables)
    {
        SCOPED_TRACE(info.name);
        EXPECT_EQ(info.count, info.expectedCount);
        // The first and last codes are checked along with the count, so a table that lost a row at
        // one end and gained one elsewhere is noticed.
        EXPECT_EQ(info.table[0].from, info.first);
        EXPECT_EQ(info.table[info.count - 1].from, info.last);
    }
}

TEST(CodePageTables, AreStrictlyAscending)
{
    for (const TableInfo& info : kTables)
    {
        SCOPED_TRACE(info.name);
        // Strictly ascending also rules out duplicates: two rows with one code would leave its
        // meaning open. ASSERT stops at the first bad pair.
        for (int index = 1; index < info.count; ++index)
            ASSERT_LT(info.table[index - 1].from, info.table[index].from) << "at " << index;
    }
}

// Every character read has the one code written, and that code reads back as it.
TEST(CodePageTables, ShiftJISTablesWriteOneCodeOfEachCharacterRead)
{
    for (int index = 0; index < kShiftJISToUnicodeCount; ++index)
    {
        const CodePair& pair = kShiftJISToUnicodeTable[index];
        // Compares characters, not codes, because several codes may read as one character. For
        // example 0xFA54 reads as U+FFE2, which is written as 0x81CA, and 0x81CA reads as U+FFE2
        // again.
        const uint16_t written = Lookup(kUnicodeToShiftJISTable, kUnicodeToShiftJISCount, pair.to);
        ASSERT_EQ(Lookup(kShiftJISToUnicodeTable, kShiftJISToUnicodeCount, written), pair.to)
            << std::hex << pair.from;
    }
}

TEST(CodePageTables, ShiftJISTableReadsEveryCodeOfTheCodePage)
{
    const uint16_t leftOut[] = {
        0x0080, 0x00A0, 0x00FD, 0x00FE, 0x00FF, // single bytes outside the code page
        0xEEED, 0xEEEE, 0x85A0,                 // double-byte codes the code page leaves empty
        0xF040, 0xF9FC,                         // user-defined rows
    };
    // The user-defined codes are absent here because they have a table of their own,
    // kShiftJISGaijiToUnicodeTable, whose bounds are these same two codes.
    for (uint16_t code : leftOut)
        EXPECT_FALSE(Has(kShiftJISToUnicodeTable, kShiftJISToUnicodeCount, code)) << std::hex << code;
    // Second codes: read as their character, written as its first code.
    struct Row
    {
        uint16_t second;
        uint16_t unicode;
        uint16_t written;
    };
    // Two second codes may share a character: 0xFA5B and 0x879A both read as U+2235, and both are
    // written as 0x81E6. Bytes using them therefore change in a round trip, while the text does
    // not.
    const Row seconds[] = {
        {0xEEE0, 0x9AD9, 0xFBFC}, {0xED95, 0xFA11, 0xFAB1}, {0xED40, 0x7E8A, 0xFA5C}, {0xFA4A, 0x2160, 0x8754},
        {0xFA53, 0x2169, 0x875D}, {0xFA54, 0xFFE2, 0x81CA}, {0xFA5B, 0x2235, 0x81E6}, {0x8790, 0x2252, 0x81E0},
        {0x8791, 0x2261, 0x81DF}, {0x879A, 0x2235, 0x81E6}, {0xEEF9, 0xFFE2, 0x81CA}, {0xEEFC, 0xFF02, 0xFA57},
    };
    for (const Row& row : seconds)
    {
        EXPECT_EQ(Lookup(kShiftJISToUnicodeTable, kShiftJISToUnicodeCount, row.second), row.unicode)
            << std::hex << row.second;
        EXPECT_EQ(Lookup(kUnicodeToShiftJISTable, kUnicodeToShiftJISCount, row.unicode), row.written)
            << std::hex << row.second;
    }

    int singleBytes = 0;
    // The table ascends, so the single bytes are at its start and the loop can stop at the first
    // code of two bytes.
    for (int index = 0; index < kShiftJISToUnicodeCount && kShiftJISToUnicodeTable[index].from < 0x100; ++index)
        ++singleBytes;
    // 128 codes from 0x00 to 0x7F and 63 half-width katakana from 0xA1 to 0xDF make 191. Lead
    // bytes have no row of their own.
    EXPECT_EQ(singleBytes, 191);
    EXPECT_EQ(Lookup(kShiftJISToUnicodeTable, kShiftJISToUnicodeCount, 0xA1), 0xFF61);
    EXPECT_EQ(Lookup(kShiftJISToUnicodeTable, kShiftJISToUnicodeCount, 0xDF), 0xFF9F);
}

TEST(CodePageTables, ShiftJISTellingRows)
{
    struct Row
    {
        uint16_t sjis;
        uint16_t unicode;
    };
    // These rows hold in both directions, so each code here is the one written for its character,
    // unlike the second codes above.
    const Row rows[] = {
        {0x815C, 0x2015}, {0x8160, 0xFF5E}, {0x8161, 0x2225}, {0x817C, 0xFF0D}, {0x8191, 0xFFE0}, {0x82A0, 0x3042},
        {0x8740, 0x2460}, {0xFA40, 0x2170}, {0x005C, 0x005C}, {0x007E, 0x007E}, {0xFC4B, 0x9ED1}, {0x8754, 0x2160},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(Lookup(kShiftJISToUnicodeTable, kShiftJISToUnicodeCount, row.sjis), row.unicode)
            << std::hex << row.sjis;
        EXPECT_EQ(Lookup(kUnicodeToShiftJISTable, kUnicodeToShiftJISCount, row.unicode), row.sjis)
            << std::hex << row.unicode;
    }
    EXPECT_FALSE(Has(kUnicodeToShiftJISTable, kUnicodeToShiftJISCount, 0x00A5));
    EXPECT_FALSE(Has(kUnicodeToShiftJISTable, kUnicodeToShiftJISCount, 0x203E));
    // No row for U+2212 does not mean that it is lost: UnicodeToShiftJIS still writes it as 81 7C,
    // the code of U+FF0D. U+00A5 and U+203E, also without a row, are skipped there.
    EXPECT_FALSE(Has(kUnicodeToShiftJISTable, kUnicodeToShiftJISCount, 0x2212));
}

TEST(CodePageTables, GaijiTableRunsThroughPrivateUseInCodeOrder)
{
    struct Row
    {
        uint16_t sjis;
        uint16_t unicode;
    };
    // Each lead byte has 188 trail bytes, 63 from 0x40 to 0x7E and 125 from 0x80 to 0xFC. So
    // 0xF0FC is U+E000 + 187 = U+E0BB and 0xF140 follows with U+E0BC. Ten lead bytes give the 1880
    // rows, the last being U+E757.
    const Row rows[] = {
        {0xF040, 0xE000}, {0xF07E, 0xE03E}, {0xF080, 0xE03F}, {0xF0FC, 0xE0BB},
        {0xF140, 0xE0BC}, {0xF9FC, 0xE757},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Lookup(kShiftJISGaijiToUnicodeTable, kShiftJISGaijiToUnicodeCount, row.sjis), row.unicode)
            << std::hex << row.sjis;
    // 0x7F is not a trail byte, and the numbering runs on across it: 0xF07E is U+E03E and 0xF080
    // is U+E03F.
    EXPECT_FALSE(Has(kShiftJISGaijiToUnicodeTable, kShiftJISGaijiToUnicodeCount, 0xF07F));
    for (int index = 0; index < kShiftJISGaijiToUnicodeCount; ++index)
        ASSERT_EQ(kShiftJISGaijiToUnicodeTable[index].to, 0xE000 + index);
}

TEST(CodePageTables, WinAnsiMapsTheUpperControlRangeAndKeepsEveryOtherByte)
{
    struct Row
    {
        uint16_t byte;
        uint16_t unicode;
    };
    const Row rows[] = {
        {0x80, 0x20AC}, {0x82, 0x201A}, {0x85, 0x2026}, {0x8A, 0x0160}, {0x91, 0x2018},
        {0x99, 0x2122}, {0x9F, 0x0178}, {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F},
        {0x90, 0x0090}, {0x9D, 0x009D},
    };
    // The byte serves as the index, which is right only while row n holds code n; the loop below
    // checks that for all 256 rows.
    for (const Row& row : rows)
        EXPECT_EQ(kWinAnsiToUnicodeTable[row.byte].to, row.unicode) << std::hex << row.byte;
    for (int byte = 0; byte < 256; ++byte)
    {
        EXPECT_EQ(kWinAnsiToUnicodeTable[byte].from, byte);
        // Inside 0x80 to 0x9F a byte may change or stay, so that range is left to the rows above.
        if (byte < 0x80 || byte > 0x9F)
        {
            EXPECT_EQ(kWinAnsiToUnicodeTable[byte].to, byte);
        }
    }
}

TEST(PDFDocToUnicode, ConvertsTheTellingBytesAndKeepsLatin1)
{
    // The accents below the space, the row of typographic signs, the euro, Latin-1 and
    // the bytes the encoding leaves undefined.
    const std::string bytes("\x18\x1F\x80\x8A\x93\x9E\xA0\x7F\x9F\xAD\xB0\xE9\xFF", 13);
    // The bytes without a meaning, 0x7F, 0x9F and 0xAD, come out as their own numbers instead of
    // being dropped, so the result has as many codes as there are bytes.
    const std::vector<uint16_t> expected = {0x02D8, 0x02DC, 0x2022, 0x2212, 0xFB01, 0x017E, 0x20AC,
                                            0x007F, 0x009F, 0x00AD, 0x00B0, 0x00E9, 0x00FF};
    // Exactly one code for each byte and no place for a terminating zero, which the conversion
    // therefore must not write.
    std::vector<uint16_t> out(bytes.size());
    EXPECT_EQ(PDFDocToUnicode(out.data(), bytes.data(), static_cast<int>(bytes.size())), 13);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(PDFDocToUnicode(out.data(), nullptr, 1), -1);
}

TEST(UnicodeToUTF8, EncodesEachLengthAndReplacesLoneSurrogates)
{
    // D83D and DE00 are a pair and become the one character U+1F600, four bytes in UTF-8. DC00 has
    // no high half before it and D800 no low half behind it, so each becomes U+FFFD, the bytes EF
    // BF BD.
    const uint16_t text[] = {'a', 0x00E9, 0x65E5, 0xD83D, 0xDE00, 0xDC00, 0xD800, 'b'};
    // The last letter is a literal of its own because a b straight after \xBD would be read as
    // another hexadecimal digit.
    EXPECT_EQ(UnicodeToUTF8(text, 8), "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80\xEF\xBF\xBD\xEF\xBF\xBD" "b");
    EXPECT_EQ(UnicodeToUTF8(nullptr, 3), "");
}

TEST(UTF8ToUnicode, DecodesEachLengthAndReplacesWhatIsNotWellFormed)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        std::vector<uint16_t> codes;
    };
    // Each rejected byte gives one U+FFFD, not each bad sequence: the five overlong bytes give
    // five and a cut three-byte character gives two. Decoding resumes at the next byte, so the
    // letter after a lone C3 is kept.
    const Case cases[] = {
        {"each length", "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80" "b", {'a', 0x00E9, 0x65E5, 0xD83D, 0xDE00, 'b'}},
        {"empty", "", {}},
        {"overlong", "\xC0\xAF\xE0\x80\xAF", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
        {"surrogate", "\xED\xA0\x80" "a", {0xFFFD, 0xFFFD, 0xFFFD, 'a'}},
        {"above U+10FFFF and no lead", "\xF4\x90\x80\x80\xF8\x88\x80\x80\x80",
         {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
        {"cut", "a\xE6\x97", {'a', 0xFFFD, 0xFFFD}},
        {"continuation missing", "\xC3" "a", {0xFFFD, 'a'}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(UTF8ToUnicode(c.bytes), c.codes);
        // Encoding the result again gives the input back exactly when nothing was replaced, since
        // U+FFFD does not tell which byte it stood for. None of the inputs holds a genuine U+FFFD.
        EXPECT_EQ(UnicodeToUTF8(c.codes.data(), c.codes.size()) == c.bytes,
                  std::find(c.codes.begin(), c.codes.end(), 0xFFFD) == c.codes.end());
    }
}

TEST(IsShiftJISText, HoldsOnlyWhenNoCharacterWouldBeSkipped)
{
    struct Case
    {
        std::vector<uint16_t> text;
        bool expected;
    };
    // U+2212 counts as Shift-JIS text although the table has no row for it, because the conversion
    // writes it with the code of U+FF0D. An empty text loses nothing and passes; a null one does
    // not.
    const Case cases[] = {
        {{'t', 0x00B0}, true}, {{0x65E5, 0x672C}, true}, {{0x2212}, true},
        {{'c', 'a', 'f', 0x00E9}, false}, {{0x20AC}, false}, {{}, true},
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> text = c.text;
        text.push_back(0);
        // The last code names the failing case; the empty text needs the test first, as back() of
        // an empty vector is undefined.
        EXPECT_EQ(IsShiftJISText(text.data()), c.expected) << std::hex << (c.text.empty() ? 0 : c.text.back());
    }
    EXPECT_FALSE(IsShiftJISText(nullptr));
}

TEST(CodePageTables, CIDTellingRows)
{
    struct Row
    {
        uint16_t unicode;
        uint16_t cid;
    };
    // The control codes tried here share CID 1 with the space, and from there the CIDs run with
    // ASCII: 0x41 gives 0x41 - 0x20 + 1 = 34. By that count 0x5C would be 61, but CID 61 belongs
    // to the yen sign U+00A5, so the backslash has 97.
    const Row rows[] = {
        {0x0000, 1},   {0x0009, 1},   {0x001F, 1},   {0x0020, 1},   {0x0021, 2},    {0x0041, 34},
        {0x005C, 97},  {0x007E, 95},  {0x00A5, 61},  {0x203E, 325}, {0x3000, 633},  {0x3042, 843},
        {0x4E00, 1200}, {0xFF61, 327}, {0xFFE8, 323},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Lookup(kUnicodeToCIDTable, kUnicodeToCIDCount, row.unicode), row.cid) << std::hex << row.unicode;
    EXPECT_FALSE(Has(kUnicodeToCIDTable, kUnicodeToCIDCount, 0x007F));
    // Supplement 2 ends at CID 8719; radicals are not mapped.
    for (int index = 0; index < kUnicodeToCIDCount; ++index)
        ASSERT_LE(kUnicodeToCIDTable[index].to, 8719);
    EXPECT_FALSE(Has(kUnicodeToCIDTable, kUnicodeToCIDCount, 0x2F00));
}

TEST(LookupCodePair, SearchesExtraPairsBeforeTheTable)
{
    const CodePair table[] = {{0x10, 0x100}, {0x20, 0x200}, {0x30, 0x300}};
    // The extra pairs carry no count and end at the pair of zeros. The 0x50 behind it must stay
    // unfound, and a search for code 0 must not match the end mark itself.
    const CodePair extra[] = {{0x20, 0x999}, {0x40, 0x400}, {0, 0}, {0x50, 0x500}};
    struct Case
    {
        const CodePair* extra;
        uint16_t code;
        bool found;
        uint16_t to;
    };
    const Case cases[] = {
        {nullptr, 0x10, true, 0x100}, {nullptr, 0x30, true, 0x300}, {nullptr, 0x20, true, 0x200},
        {extra, 0x20, true, 0x999},   {extra, 0x40, true, 0x400},   {extra, 0x50, false, 0xFFFF},
        {extra, 0x00, false, 0xFFFF}, {nullptr, 0x15, false, 0xFFFF}, {nullptr, 0x31, false, 0xFFFF},
    };
    for (const Case& c : cases)
    {
        uint16_t out = 0xFFFF;
        // The 3 counts the rows of table only. 0x20 is in both lists with different values, and
        // the extra one has to win.
        EXPECT_EQ(LookupCodePair(c.extra, c.code, 3, &out, table), c.found) << std::hex << c.code;
        // A failed lookup leaves out as it was, hence 0xFFFF in the rows that find nothing.
        EXPECT_EQ(out, c.to) << std::hex << c.code;
    }
    uint16_t out = 0xFFFF;
    EXPECT_FALSE(LookupCodePair(nullptr, 0x10, 0, &out, table));
    EXPECT_FALSE(LookupCodePair(nullptr, 0x10, 3, &out, nullptr));
    // Without a table the extra pairs are still searched, so a null table or a count of 0 is not a
    // failure by itself.
    EXPECT_TRUE(LookupCodePair(extra, 0x40, 0, &out, nullptr));
}

// Every code written comes back as the same bytes; a second code is read, never written.
TEST(ShiftJISRoundTrip, EveryShiftJISCodeComesBackAsTheSameBytes)
{
    for (int index = 0; index < kUnicodeToShiftJISCount; ++index)
    {
        // Taken from the table for writing, so second codes do not occur here; they would come
        // back as other bytes.
        uint16_t sjis = kUnicodeToShiftJISTable[index].to;
        if (sjis == 0)
            continue; // the zero byte ends a text
        // A code above 0xFF is two bytes, lead byte first; 0x82A0 becomes 82 A0.
        std::string bytes = sjis > 0xFF ? std::string{static_cast<char>(sjis >> 8), static_cast<char>(sjis & 0xFF)}
                                        : std::string(1, static_cast<char>(sjis));
        std::vector<uint16_t> unicode = FromShiftJIS(bytes);
        if (sjis == 0x0E || sjis == 0x0F || sjis == 0x1B)
        {
            EXPECT_TRUE(unicode.empty()) << std::hex << sjis; // shift and escape codes are dropped
            continue;
        }
        ASSERT_EQ(unicode.size(), 1u) << std::hex << sjis;
        ASSERT_EQ(ToShiftJIS(unicode), bytes) << std::hex << sjis;
    }
}

TEST(ShiftJISRoundTrip, EveryUnicodeCodeComesBackAsTheSameCode)
{
    for (int index = 0; index < kUnicodeToShiftJISCount; ++index)
    {
        uint16_t unicode = kUnicodeToShiftJISTable[index].from;
        // The codes left out cannot come back: zero ends the text, and reading drops the other
        // three.
        if (unicode == 0 || unicode == 0x0E || unicode == 0x0F || unicode == 0x1B)
            continue;
        std::string bytes = ToShiftJIS({unicode});
        ASSERT_EQ(FromShiftJIS(bytes), std::vector<uint16_t>{unicode}) << std::hex << unicode;
    }
}

TEST(UnicodeToShiftJIS, ConvertsTextsAndSkipsCharactersWithoutCode)
{
    struct Case
    {
        std::vector<uint16_t> text;
        std::string bytes;
    };
    // A character without a code vanishes with nothing put in its place, so U+00A5 between A and B
    // leaves AB. U+2212 and U+FF0D give the same bytes, which read back as U+FF0D.
    const Case cases[] = {
        {{0x2212}, "\x81\x7C"},
        {{0xFF0D}, "\x81\x7C"},
        {{0x0041, 0x00A5, 0x0042}, "AB"},
        {{0x203E}, ""},
        {{0x3042, 0x0041, 0xFF71}, "\x82\xA0" "A\xB1"},
        {{0x005C, 0x007E}, "\\~"},
        {{0xE000}, ""},
        {{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToShiftJIS(c.text), c.bytes);
}

TEST(UnicodeToShiftJIS, NeverWritesPastSize)
{
    const uint16_t twoWide[] = {0x3042, 0x3044, 0};
    const uint16_t narrowWide[] = {0x0041, 0x3042, 0};
    struct Case
    {
        const uint16_t* text;
        int size;
        int result;
        std::string written; // bytes in front of the guard
    };
    // A character of two bytes is written whole or not at all: with size 3 the second one does not
    // fit and the result is 2. The zero byte follows only when the whole text was written and a
    // byte is left, as with size 5; with size 4, or after a cut, there is none, so callers must go
    // by the result.
    const Case cases[] = {
        {twoWide, 3, 2, "\x82\xA0"},
        {twoWide, 4, 4, "\x82\xA0\x82\xA2"},
        {twoWide, 5, 4, std::string("\x82\xA0\x82\xA2\0", 5)},
        {twoWide, 1, 0, ""},
        {twoWide, 0, 0, ""},
        {twoWide, -1, 0, ""},
        {narrowWide, 2, 1, "A"},
        {narrowWide, 1, 1, "A"},
    };
    for (const Case& c : cases)
    {
        std::string buffer(8, '#');
        EXPECT_EQ(UnicodeToShiftJIS(&buffer[0], c.text, c.size), c.result) << "size " << c.size;
        EXPECT_EQ(buffer.substr(0, c.written.size()), c.written) << "size " << c.size;
        // Everything behind the expected bytes must still be the guard, which also shows that no
        // zero byte was written where none is expected.
        EXPECT_EQ(buffer.substr(c.written.size()), std::string(8 - c.written.size(), '#')) << "size " << c.size;
    }
}

TEST(UnicodeToShiftJIS, CountsWithoutOutputAndRejectsNullText)
{
    const uint16_t text[] = {0x3042, 0x0041, 0x00A5, 0x2212, 0};
    // A null output counts the bytes needed and ignores the size: 2 for U+3042, 1 for A, none for
    // U+00A5 and 2 for U+2212 make 5. The zero byte is not counted.
    EXPECT_EQ(UnicodeToShiftJIS(nullptr, text, 0), 5);
    char out[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(UnicodeToShiftJIS(out, nullptr, 4), -1);
    EXPECT_EQ(out[0], '#');
}

TEST(ShiftJISToUnicode, ConvertsCharactersAndDropsInvalidBytes)
{
    struct Case
    {
        std::string bytes;
        std::vector<uint16_t> unicode;
    };
    // How much is dropped depends on the fault. EE ED is a well-formed pair without a character,
    // so both bytes go. In 82 20 the second byte cannot be a trail byte, so only 82 goes and the
    // space stays. After the user-defined lead byte F0 the 0x40 stays too, and reads as @.
    const Case cases[] = {
        {"\x82\xA0" "A", {0x3042, 0x0041}},
        {"A\x82", {0x0041}},                     // lone lead byte at the end
        {"\x1B", {}},                            // escape
        {"\x0E\x0F\x80\xA0\xFD\xFE\xFF", {}},    // shift codes and bytes outside the code page
        {"\x82\x20" "A", {0x0020, 0x0041}},      // lead byte without trail byte
        {"\xED\x40" "A", {0x7E8A, 0x0041}},      // a second code reads as its character
        {"\xEE\xED" "A", {0x0041}},              // a code the code page leaves empty
        {"\xF0\x40", {0x0040}},                  // user-defined lead byte is dropped alone
        {"\xB1\xDF", {0xFF71, 0xFF9F}},          // half-width katakana
        {"\x81\x7C\x81\x5C\xFA\x40", {0xFF0D, 0x2015, 0x2170}},
        {std::string("A\0B", 3), {0x0041}},      // stops at the zero byte
        {std::string("\x82\0", 2), {}},          // lead byte before the zero byte
        {"\\~\x7F", {0x005C, 0x007E, 0x007F}},     // the bytes that some Shift-JIS tables remap
        {"ab\x81\x5C" "cd", {'a', 'b', 0x2015, 'c', 'd'}}, // a trail byte in the ASCII range
        {"x\x82\x7Fy", {'x', 0x007F, 'y'}},        // a lead byte before DEL is dropped alone
        {"a\x1B" "b\x0E" "c\x0F", {'a', 'b', 'c'}}, // escape and shift codes inside ASCII text
        {"\t1\r\n", {0x0009, '1', 0x000D, 0x000A}}, // control codes that stand for themselves
        {std::string("AB\0CD", 5), {'A', 'B'}},    // a zero byte inside an ASCII run
    };
    for (const Case& c : cases)
        EXPECT_EQ(FromShiftJIS(c.bytes), c.unicode);
}

// Every single byte converts to what the table gives it, alone and between ASCII letters.
TEST(ShiftJISToUnicode, ConvertsEverySingleByteAsTheTableSays)
{
    // Starts at 1, since a zero byte ends the text.
    for (int byte = 1; byte < 0x100; ++byte)
    {
        uint16_t unicode = 0;
        // The three shift and escape codes are listed by hand because the conversion drops them
        // whatever the table says. Lead bytes such as 0x82 have no row, so alone they count as
        // dropped too.
        const bool dropped = byte == 0x0E || byte == 0x0F || byte == 0x1B ||
                             !LookupCodePair(nullptr, static_cast<uint16_t>(byte), kShiftJISToUnicodeCount, &unicode,
                                             kShiftJISToUnicodeTable);
        const std::vector<uint16_t> alone = dropped ? std::vector<uint16_t>{} : std::vector<uint16_t>{unicode};
        EXPECT_EQ(FromShiftJIS(std::string(1, static_cast<char>(byte))), alone) << std::hex << byte;
        if (byte >= 0x80)
            continue; // a lead byte before 'B' would take it as its trail byte
        // A dropped byte must leave its neighbours side by side: 0x1B between the letters gives
        // just A and B, while 0x09 gives three codes.
        std::vector<uint16_t> between = {'A'};
        between.insert(between.end(), alone.begin(), alone.end());
        between.push_back('B');
        EXPECT_EQ(FromShiftJIS(std::string{'A', static_cast<char>(byte), 'B'}), between) << std::hex << byte;
    }
}

TEST(ShiftJISToUnicode, StopsAtLengthAndHandlesNullInput)
{
    uint16_t out[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    EXPECT_EQ(ShiftJISToUnicode(out, "\x82\xA0", 1), 0); // the pair would cross the length
    EXPECT_EQ(ShiftJISToUnicode(out, "AB", 1), 1);
    EXPECT_EQ(out[0], 0x0041);
    // No terminating zero follows the converted codes, so the caller has to keep the count.
    EXPECT_EQ(out[1], 0xFFFF);
    EXPECT_EQ(ShiftJISToUnicode(out, "WXYZ", 3), 3); // an ASCII run cut by the length
    EXPECT_EQ(out[2], 'Y');
    EXPECT_EQ(out[3], 0xFFFF);
    EXPECT_EQ(ShiftJISToUnicode(out, "AB", 0), 0);
    EXPECT_EQ(ShiftJISToUnicode(out, "AB", -5), 0);
    EXPECT_EQ(ShiftJISToUnicode(nullptr, "\x82\xA0" "A\x1B", 4), 2);
    // A null output counts codes: nine bytes, less the escape, with 82 A0 as one character, make
    // 7.
    EXPECT_EQ(ShiftJISToUnicode(nullptr, "ab\x1B" "cd\x82\xA0" "ef", 9), 7);
    EXPECT_EQ(ShiftJISToUnicode(out, nullptr, 4), -1);
    // A null input gives -1 and leaves a zero in the first element, unlike UnicodeToShiftJIS,
    // which does not touch its output then.
    EXPECT_EQ(out[0], 0);
}

// The first byte that ShiftJISToUnicode would drop or stop at, so that a caller can refuse
// a text rather than lose part of it.
TEST(ShiftJISDroppedAt, FindsTheFirstByteTheConversionLoses)
{
    struct Case
    {
        std::string bytes;
        int droppedAt;
    };
    // The result is an offset in bytes, and the full length means that nothing is lost, as with
    // the 7 bytes of the first row. For an empty text that is 0, so a caller must compare with the
    // length and not with 0. A bad pair is reported at its lead byte.
    const Case cases[] = {
        {"\x82\xA0" "A\t\x81\x5C\xB1", 7},       // every character kept
        {"", 0},
        {"A\x82", 1},                            // lone lead byte at the end
        {"AB\x82\x20", 2},                       // lead byte without trail byte
        {"\x82\xA0\x85\x40", 2},                 // a code without a character
        {"a\xF0\x40", 1},                        // user-defined character
        {"ab\xA0", 2},                            // byte outside the code page
        {"a\x1B", 1},                             // escape
        {std::string("AB\0CD", 5), 2},           // a zero byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShiftJISDroppedAt(c.bytes.data(), static_cast<int>(c.bytes.size())), c.droppedAt) << c.bytes;
    EXPECT_EQ(ShiftJISDroppedAt(nullptr, 3), -1);
}

TEST(ShiftJISGaijiToUnicode, ConvertsOnlyUserDefinedCharacters)
{
    struct Case
    {
        std::string bytes;
        std::vector<uint16_t> unicode;
    };
    // Ordinary characters are left out of the result but still stepped over by their full width,
    // or the F0 in 82 F0 would be taken for a lead byte. In the second row F1 80 is U+E000 + 188 +
    // 63 = U+E0FB.
    const Case cases[] = {
        {"\xF0\x40" "A", {0xE000}},
        {"\x82\xA0\xF9\xFC" "B\xF1\x80", {0xE757, 0xE0FB}},
        {"\x82\xF0\x40", {}}, // F0 here is the trail byte of another character
        {"\xF0", {}},
        {"\xF0\x20", {}},
        {std::string("\xF0\0\x40", 3), {}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint16_t> out(c.bytes.size() + 1, 0xFFFF);
        int count = ShiftJISGaijiToUnicode(out.data(), c.bytes.data(), static_cast<int>(c.bytes.size()));
        // ASSERT and not EXPECT, because a negative count would make the resize below ask for a
        // huge size.
        ASSERT_GE(count, 0);
        out.resize(static_cast<size_t>(count));
        EXPECT_EQ(out, c.unicode);
    }
    EXPECT_EQ(ShiftJISGaijiToUnicode(nullptr, "\xF0\x40\xF0\x41", 4), 2);
    // Length 3 cuts the second pair, which is then not counted.
    EXPECT_EQ(ShiftJISGaijiToUnicode(nullptr, "\xF0\x40\xF0\x41", 3), 1);
    EXPECT_EQ(ShiftJISGaijiToUnicode(nullptr, nullptr, 4), -1);
}

TEST(UnicodeToCID, GivesTheFirstCIDOrCountsCharactersWithOne)
{
    struct Case
    {
        std::vector<uint16_t> text;
        int result;
        uint16_t cid;
        int count;
    };
    // With an output the call gives the first CID it finds and returns 1, or 0 when there is none;
    // with a null output it returns how many characters have one. In the third row 0x007F and
    // U+E000 have none, so the first CID is 34, that of A, and the count is 2.
    const Case cases[] = {
        {{0x3042}, 1, 843, 1},
        {{0x007F}, 0, 0, 0},
        {{0x007F, 0xE000, 0x0041, 0x3042}, 1, 34, 2},
        {{0x0009}, 1, 1, 1},
        {{}, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        std::vector<uint16_t> text = c.text;
        text.push_back(0);
        // Starts at 0xFFFF, so that the 0 expected where no CID is found proves that it was
        // written.
        uint16_t cid = 0xFFFF;
        EXPECT_EQ(UnicodeToCID(&cid, text.data()), c.result);
        EXPECT_EQ(cid, c.cid);
        EXPECT_EQ(UnicodeToCID(nullptr, text.data()), c.count);
    }
    uint16_t cid = 0xFFFF;
    EXPECT_EQ(UnicodeToCID(&cid, nullptr), -1);
    EXPECT_EQ(cid, 0);
}

TEST(WinAnsiToUnicode, ConvertsExactlyOneByte)
{
    struct Case
    {
        char byte;
        int result;
        uint16_t unicode;
    };
    // Where char is signed, '\x80' and '\xFF' are negative, so these rows also check that the byte
    // is taken as 0 to 255. A zero byte is the end of the text: result 0 and code 0.
    const Case cases[] = {
        {'\x80', 1, 0x20AC}, {'\x81', 1, 0x0081}, {'A', 1, 0x0041}, {'\xFF', 1, 0x00FF}, {'\0', 0, 0},
    };
    for (const Case& c : cases)
    {
        uint16_t out = 0xFFFF;
        char bytes[2] = {c.byte, '\x80'}; // the byte behind must not be read
        EXPECT_EQ(WinAnsiToUnicode(&out, bytes), c.result);
        EXPECT_EQ(out, c.unicode);
    }
    uint16_t out = 0xFFFF;
    EXPECT_EQ(WinAnsiToUnicode(&out, nullptr), -1);
    EXPECT_EQ(out, 0);
}

TEST(UTF16BE, ConvertsBothWaysHighByteFirst)
{
    // The text holds a zero byte, so its length is passed and not measured. FF FE at the end is
    // taken as the plain code 0xFFFE, not as a byte order mark.
    const char bytes[] = "\x30\x42\x00\x41\xFF\xFE";
    uint16_t codes[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    EXPECT_EQ(UTF16BEToWide(bytes, 6, codes), 3);
    EXPECT_EQ(codes[0], 0x3042);
    EXPECT_EQ(codes[1], 0x0041);
    EXPECT_EQ(codes[2], 0xFFFE);
    EXPECT_EQ(codes[3], 0xFFFF); // no terminating zero

    char out[8];
    std::fill(out, out + 8, '#');
    // The count is in codes and the result in bytes, so 3 gives 6; the two # left behind show that
    // no zero is added.
    EXPECT_EQ(WideToUTF16BE(codes, out, 3), 6);
    EXPECT_EQ(std::string(out, 8), std::string("\x30\x42\x00\x41\xFF\xFE##", 8));
}

TEST(UTF16BE, EdgeCasesOfCountsAndNullInputs)
{
    uint16_t code = 0xFFFF;
    // An odd number of bytes is refused as a whole: not even the complete first pair is converted,
    // and code keeps its value.
    EXPECT_EQ(UTF16BEToWide("\x30\x42\x00", 3, &code), -1);
    EXPECT_EQ(code, 0xFFFF);
    EXPECT_EQ(UTF16BEToWide("\x30\x42", 0, &code), 0);
    EXPECT_EQ(UTF16BEToWide("\x30\x42", -2, &code), 0);
    EXPECT_EQ(UTF16BEToWide("\x30\x42\x30\x44", 4, nullptr), 2);
    EXPECT_EQ(UTF16BEToWide(nullptr, 2, &code), -1);
    // Null input, unlike an odd length, sets the first code to 0 as well as returning -1.
    EXPECT_EQ(code, 0);

    const uint16_t codes[] = {0x3042};
    char byte = '#';
    // With a null output the result is just twice the count. codes has a single element, so the
    // five codes asked about must not be read.
    EXPECT_EQ(WideToUTF16BE(codes, nullptr, 5), 10);
    EXPECT_EQ(WideToUTF16BE(codes, &byte, 0), 0);
    EXPECT_EQ(WideToUTF16BE(codes, &byte, -1), 0);
    EXPECT_EQ(byte, '#');
    EXPECT_EQ(WideToUTF16BE(nullptr, &byte, 1), -1);
    // Null input writes a single zero byte, not a zero code of two bytes; the one char given here
    // has no room for more.
    EXPECT_EQ(byte, '\0');
}
