// Built-in font descriptors of the six Japanese fonts.
#include <gtest/gtest.h>

#include "fontfile/FontDesc.h"

namespace {

// FontDesc is filled from a font name, and a few of its fields are compared with a table of
// expected values. DefineByName matches the exact name and returns false for anything else, and
// HasPanose tells whether a definition has supplied that data.
TEST(FontDesc, DefinesTheSixFontsByExactName)
{
    struct Row
    {
        const char* name;
        int flags;
        int ascent;
        int bboxLeft;
        const char* family;
        int weight;
    };
    const Row rows[] = {
        {"HeiseiMin-W3", 6, 723, -123, "", 0},        {"HeiseiKakuGo-W5", 4, 752, -92, "", 0},
        {"MS-Mincho", 7, 859, 0, "MS Mincho", 400},   {"MS-Gothic", 5, 859, 0, "MS Gothic", 400},
        {"MS-PMincho", 6, 859, -82, "MS PMincho", 400}, {"MS-PGothic", 4, 859, -121, "MS PGothic", 400},
    };
    for (const Row& row : rows) {
        FontDesc desc;
        ASSERT_TRUE(desc.DefineByName(row.name)) << row.name;
        EXPECT_EQ(desc.flags, row.flags) << row.name;
        EXPECT_EQ(desc.ascent, row.ascent) << row.name;
        EXPECT_EQ(desc.fontBBox[0], row.bboxLeft) << row.name;
        // The two Heisei fonts have an empty family and weight 0, while the MS fonts have a family
        // written with a blank and weight 400.
        EXPECT_EQ(desc.fontFamily.ToString(), row.family) << row.name;
        EXPECT_EQ(desc.fontWeight, row.weight) << row.name;
        EXPECT_EQ(desc.fontName.ToString(), row.name);
        EXPECT_TRUE(desc.HasPanose()) << row.name;
    }
    FontDesc pMincho;
    ASSERT_TRUE(pMincho.DefineByName("MS-PMincho"));
    EXPECT_EQ(pMincho.panose[5], 1);
    EXPECT_EQ(pMincho.language.ToString(), "ja");
}

TEST(FontDesc, OtherNamesAreRefused)
{
    FontDesc desc;
    EXPECT_FALSE(desc.HasPanose());
    // MS Mincho is the family of MS-Mincho, not its font name, and heiseimin-w3 differs in case
    // alone.
    for (const char* name : {"MS Mincho", "\xef\xbc\xad\xef\xbc\xb3\xe6\x98\x8e\xe6\x9c\x9d", "heiseimin-w3", ""})
        EXPECT_FALSE(desc.DefineByName(name)) << name;
    EXPECT_FALSE(desc.DefineByName(nullptr));
    // One object went through all the refusals and still has no Panose data.
    EXPECT_FALSE(desc.HasPanose());
}

} // namespace
