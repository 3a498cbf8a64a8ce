// Glyph-name encodings: the five base tables, lookups in both directions and
// the replacement rules of Define.
#include <gtest/gtest.h>

#include <string>

#include "fontfile/FontEncoding.h"

namespace {

// An encoding is filled from a base table or by Define, then queried in both directions. Name
// wraps GetGlyphName for lookups from code to name, and GetCode goes from name to code. The two
// directions are kept apart, so replacing an entry in one can leave the other as it was, and names
// of the letter-and-hex form work without being defined.
std::string Name(const FontEncoding& encoding, unsigned char code, bool* known = nullptr)
{
    char out[FontEncoding::kGlyphNameBufferSize];
    bool found = encoding.GetGlyphName(code, out);
    if (known)
        *known = found;
    // The buffer is returned even when nothing was found, as GetGlyphName then supplies a made-up
    // name.
    return out;
}

TEST(FontEncoding, BaseEncodingsHoldTheirTablesWithTheirCounts)
{
    struct Row
    {
        const char* name;
        int count;
        unsigned char code;
        const char* glyph;
    };
    // Several rows pick codes at which the tables differ: 0x27 is quoteright in StandardEncoding
    // but quotesingle in WinAnsiEncoding. The count repeats because a row fills a fresh encoding.
    const Row rows[] = {
        {"StandardEncoding", 149, 0x27, "quoteright"}, {"StandardEncoding", 149, 0x60, "quoteleft"},
        {"WinAnsiEncoding", 226, 0x27, "quotesingle"}, {"WinAnsiEncoding", 226, 0x60, "grave"},
        {"WinAnsiEncoding", 226, 0x01, "dotlessi"},    {"WinAnsiEncoding", 226, 0x02, "caron"},
        {"WinAnsiEncoding", 226, 0xA0, "space"},       {"WinAnsiEncoding", 226, 0x80, "Euro"},
        {"WinAnsiEncoding", 226, 0x9D, "bullet"},      {"MacRomanEncoding", 209, 0xCA, "space"},
        {"MacRomanEncoding", 209, 0x7F, "bullet"},     {"MacRomanEncoding", 209, 0xDB, "currency"},
        {"MacExpertEncoding", 177, 0x23, "centoldstyle"}, {"MacExpertEncoding", 177, 0x46, "F"},
        {"MacExpertEncoding", 177, 0xFB, "Ringsmall"}, {"PDFDocEncoding", 149, 0x27, "quoteright"},
    };
    for (const Row& row : rows) {
        FontEncoding encoding;
        ASSERT_TRUE(encoding.DefineByName(row.name)) << row.name;
        EXPECT_EQ(encoding.GetCount(), row.count) << row.name;
        EXPECT_EQ(Name(encoding, row.code), row.glyph) << row.name << " " << int(row.code);
    }
}

TEST(FontEncoding, UnknownNamesEnterNothing)
{
    for (const char* name : {"Standard", "standardencoding", "", "Identity-H"}) {
        FontEncoding encoding;
        EXPECT_FALSE(encoding.DefineByName(name)) << name;
        EXPECT_EQ(encoding.GetCount(), 0) << name;
    }
    FontEncoding encoding;
    EXPECT_FALSE(encoding.DefineByName(nullptr));
}

TEST(FontEncoding, NamesAtSeveralCodesMapBackToTheLowest)
{
    FontEncoding win;
    ASSERT_TRUE(win.DefineByName("WinAnsiEncoding"));
    struct Row
    {
        const char* name;
        unsigned char code;
    };
    // In WinAnsiEncoding space is at 0x20 and 0xA0, and bullet at 0x7F and 0x9D among others; the
    // lower code has to win.
    for (const Row& row : {Row{"space", 0x20}, Row{"hyphen", 0x2D}, Row{"bullet", 0x7F}}) {
        unsigned char code = 0;
        ASSERT_TRUE(FontEncoding::GetCode(&win, row.name, &code)) << row.name;
        EXPECT_EQ(code, row.code) << row.name;
    }
}

TEST(FontEncoding, CodesWithoutNamesAndNamesWithoutCodes)
{
    FontEncoding standard;
    ASSERT_TRUE(standard.DefineByName("StandardEncoding"));
    // Starts as true so that the false below must come from the lookup.
    bool known = true;
    // A code without an entry gets G and its two hex digits as a name, and the lookup returns
    // false.
    EXPECT_EQ(Name(standard, 0x00, &known), "G00");
    EXPECT_FALSE(known);

    FontEncoding own;
    // The name is chosen to equal the made-up name of another code, 0x41. That code has no entry,
    // yet the lookup reports G41 as known because the name is defined at 0x42.
    ASSERT_TRUE(own.Define(0x42, "G41"));
    EXPECT_EQ(Name(own, 0x41, &known), "G41");
    EXPECT_TRUE(known);

    struct Row
    {
        const char* name;
        bool found;
        unsigned char code;
    };
    // K7e is not defined, so its hex digits give 0x7E. For G41 the defined entry goes before the
    // digits and gives 0x42. A small first letter, digits that are not hex or a single digit are
    // refused.
    for (const Row& row : {Row{"K7e", true, 0x7E}, Row{"G41", true, 0x42}, Row{"g41", false, 0},
                           Row{"Gxyz", false, 0}, Row{"G4", false, 0}}) {
        unsigned char code = 0;
        EXPECT_EQ(FontEncoding::GetCode(&own, row.name, &code), row.found) << row.name;
        if (row.found) {
            EXPECT_EQ(code, row.code) << row.name;
        }
    }
}

TEST(FontEncoding, DefineReplacesByKeyInBothMaps)
{
    FontEncoding encoding;
    ASSERT_TRUE(encoding.Define(0x27, "quotesingle"));
    ASSERT_TRUE(encoding.Define(0x28, "quoteright"));
    ASSERT_TRUE(encoding.Define(0x27, "grave"));
    unsigned char code = 0;
    EXPECT_EQ(Name(encoding, 0x27), "grave");
    // Redefining 0x27 as grave replaces the name of that code, but quotesingle is a key of its own
    // in the other map and still leads to 0x27.
    ASSERT_TRUE(FontEncoding::GetCode(&encoding, "quotesingle", &code));
    EXPECT_EQ(code, 0x27);
    ASSERT_TRUE(FontEncoding::GetCode(&encoding, "quoteright", &code));
    EXPECT_EQ(code, 0x28);
}

TEST(FontEncoding, RefusesNamesLongerThanAGlyphNameBuffer)
{
    FontEncoding encoding;
    // A name of exactly the greatest length is accepted and comes back whole; one more character
    // is refused, not cut.
    std::string longest(FontEncoding::kMaxGlyphNameLength, 'a');
    EXPECT_TRUE(encoding.Define(1, longest.c_str()));
    EXPECT_EQ(Name(encoding, 1), longest);
    EXPECT_FALSE(encoding.Define(2, (longest + "a").c_str()));
    EXPECT_FALSE(encoding.Define(3, nullptr));
}

TEST(FontEncoding, LigaturesAreExactNames)
{
    char out[8] = {};
    EXPECT_TRUE(FontEncoding::IsLigature("ffi", out));
    EXPECT_STREQ(out, "ffi");
    // Ffi fails on case, and fj and the empty name are not ligatures here.
    for (const char* name : {"Ffi", "fj", ""})
        EXPECT_FALSE(FontEncoding::IsLigature(name, out)) << name;
}

} // namespace
