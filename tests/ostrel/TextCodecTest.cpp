// Tests of the program's UTF-8 checks and its Shift-JIS conversions.
#include "TextCodec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextCodec, TellsWellFormedUTF8)
{
    struct Case
    {
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"ascii", true},
        {"\xE3\x82\xBD\xE8\xA1\xA8", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xC0\xAF", false},          // overlong '/'
        {"\xE0\x80\xAF", false},      // overlong
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\xE3\x82", false},          // cut short
        {"\x83\x5C", false},          // Shift-JIS ソ
        {"\xBD", false},              // lone continuation byte
    };
    for (const Case& item : cases)
        EXPECT_EQ(ostrel::IsValidUTF8(item.text), item.valid) << item.text;
}

TEST(TextCodec, WalksShiftJISCharacters)
{
    EXPECT_EQ(ostrel::ShiftJISCharLength("\x83\x5C,", 0), 2u);  // ソ
    EXPECT_EQ(ostrel::ShiftJISCharLength("\x83,", 0), 1u);      // a lead byte before a comma
    EXPECT_EQ(ostrel::ShiftJISCharLength("\x83", 0), 1u);       // a lead byte at the end
    EXPECT_EQ(ostrel::ShiftJISCharLength("\xB1\x5C", 0), 1u);   // half-width katakana
    EXPECT_EQ(ostrel::ShiftJISCharLength("a\xE0\x40", 1), 2u);
}

TEST(TextCodec, ConvertsBetweenUTF8AndShiftJIS)
{
    std::string sjis;
    ASSERT_TRUE(ostrel::UTF8ToShiftJIS("\xE3\x82\xBD\xE8\xA1\xA8 a", &sjis));
    EXPECT_EQ(sjis, "\x83\x5C\x95\x5C a");
    std::string utf8;
    ASSERT_TRUE(ostrel::ShiftJISToUTF8(sjis, &utf8));
    EXPECT_EQ(utf8, "\xE3\x82\xBD\xE8\xA1\xA8 a");
    EXPECT_FALSE(ostrel::UTF8ToShiftJIS("\xF0\x9F\x98\x80", &sjis));  // no Shift-JIS code
    EXPECT_FALSE(ostrel::UTF8ToShiftJIS("\xC0\xAF", &sjis));
    EXPECT_FALSE(ostrel::IsValidShiftJIS("\x83"));
    EXPECT_TRUE(ostrel::IsValidShiftJIS("\x83\x5C\xB1"));

    std::u16string wide;
    ASSERT_TRUE(ostrel::UTF8ToUTF16("a\xE3\x82\xBD\xF0\x9F\x98\x80", &wide));
    EXPECT_EQ(wide, u"a\u30BD\U0001F600");
    EXPECT_FALSE(ostrel::UTF8ToUTF16("\xFF", &wide));
}

}  // namespace
