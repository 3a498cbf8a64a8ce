// Escapes of names and strings and ASCII85 groups.
#include <gtest/gtest.h>

#include <string>

#include "object/PDFLexical.h"

using namespace std::string_literals;

TEST(PDFLexical, HexPairCountsNonDigitsAsZero)
{
    EXPECT_EQ(HexPairToByte('4', '1'), 0x41);
    EXPECT_EQ(HexPairToByte('f', 'F'), 0xFF);
    EXPECT_EQ(HexPairToByte('z', 'z'), 0);
    EXPECT_EQ(HexPairToByte('z', '7'), 7);
}

TEST(PDFLexical, EncodesNamesThroughTheEscapeTable)
{
    const struct { std::string plain; std::string file; } cases[] = {
        {"Type", "/Type"},
        {"A B", "/A#20B"},
        {"\x80", "/#80"},
        {"#%()/<>[]{}", "/#23#25#28#29#2F#3C#3E#5B#5D#7B#7D"},
        {"a\x7F~!", "/a#7F~!"},
        {"", "/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodePDFName(c.plain.data(), static_cast<long>(c.plain.size())), c.file) << c.plain;
    EXPECT_EQ(EncodePDFName("x\0y", 3), "/x#00y"s);
    EXPECT_EQ(EncodePDFName("Type", -1), "/Type");
    EXPECT_EQ(EncodePDFName(nullptr, 3), "");
}

TEST(PDFLexical, DecodesNames)
{
    const struct { std::string file; std::string plain; } cases[] = {
        {"/A#20B", "A B"},
        {"/#4a#4A", "JJ"},
        {"/", ""},
        {"Type", ""},
        // A "#" without two hexadecimal digits after it is the byte "#".
        {"/A#2", "A#2"},
        {"/#zz", "#zz"},
        {"/A#g0", "A#g0"},
        {"/a#41#", "aA#"},
        {"/Im#1", "Im#1"},
        {"/Im#", "Im#"},
        {"/Im", "Im"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodePDFName(c.file.data(), static_cast<long>(c.file.size())), c.plain) << c.file;
}

TEST(PDFLexical, DecodesLiteralAndHexadecimalStrings)
{
    const struct { std::string file; std::string value; } cases[] = {
        {R"((a\)b\\c))", "a)b\\c"},
        {R"((\0))", "\0"s},
        {R"((\101\102))", "AB"},
        {R"((\q))", "q"},
        {"(x\\\r\ny)", "xy"},
        {"(x\\\ny)", "xy"},
        {"(x\\\ry)", "xy"},
        {"(a\r\nb)", "a\r\nb"},
        {R"((\n\r\t\b\f))", "\n\r\t\b\f"},
        {R"((\0053))", "\0053"},
        {R"((\777))", "\xFF"},
        {"()", ""},
        {"<414>", "\x41\x40"},
        {"<>", ""},
        {"<4a 4B>", "JK"},
        {"plain", ""},
        {"(open", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodePDFString(c.file.data(), static_cast<long>(c.file.size())), c.value) << c.file;
}

TEST(PDFLexical, EncodesStringForms)
{
    std::string bytes = "a(b)\\\x80\x1B\n\x7F";
    EXPECT_EQ(EncodePDFOctalLiteral(bytes.data(), static_cast<long>(bytes.size())), R"((a\(b\)\\\200\033\n\177))");
    EXPECT_EQ(EncodePDFHexString(bytes.data(), static_cast<long>(bytes.size())), "<612862295C801B0A7F>");
    EXPECT_EQ(EncodePDFHexString("", 0), "<>");
    EXPECT_EQ(EscapePDFLiteral("a(b)\\\x80\t"), "(a\\(b\\)\\\\\x80\\t)");
    EXPECT_EQ(EscapePDFLiteral(""), "()");
}

TEST(PDFLexical, EncodesAndDecodesASCII85Groups)
{
    char text[5];
    const uint8_t one[] = {0x01};
    ASSERT_EQ(ASCII85EncodeGroup(one, 1, text, sizeof text), 2);
    EXPECT_EQ(std::string(text, 2), "!<");
    uint8_t bytes[4];
    ASSERT_EQ(ASCII85DecodeGroup("!<", 2, bytes, sizeof bytes), 1);
    EXPECT_EQ(bytes[0], 0x01);

    const uint8_t zeros[4] = {};
    ASSERT_EQ(ASCII85EncodeGroup(zeros, 4, text, sizeof text), 1);
    EXPECT_EQ(text[0], 'z');
    ASSERT_EQ(ASCII85EncodeGroup(zeros, 3, text, sizeof text), 4);
    EXPECT_EQ(std::string(text, 4), "!!!!");

    const uint8_t full[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    ASSERT_EQ(ASCII85EncodeGroup(full, 4, text, sizeof text), 5);
    EXPECT_EQ(std::string(text, 5), "s8W-!");
    ASSERT_EQ(ASCII85DecodeGroup(text, 5, bytes, sizeof bytes), 4);
    EXPECT_EQ(bytes[3], 0xFF);
    ASSERT_EQ(ASCII85EncodeGroup(full, 3, text, sizeof text), 4);
    ASSERT_EQ(ASCII85DecodeGroup(text, 4, bytes, sizeof bytes), 3);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[2], 0xFF);
}

TEST(PDFLexical, ASCII85GroupsRefuseWhatDoesNotFit)
{
    char text[5];
    uint8_t bytes[4];
    const uint8_t data[4] = {1, 2, 3, 4};
    EXPECT_EQ(ASCII85EncodeGroup(data, 4, nullptr, 0), 5);
    EXPECT_EQ(ASCII85EncodeGroup(data, 4, text, 4), -1);
    EXPECT_EQ(ASCII85EncodeGroup(data, 5, text, 5), -1);
    EXPECT_EQ(ASCII85DecodeGroup("s8W-!", 5, bytes, 3), -1);
    EXPECT_EQ(ASCII85DecodeGroup("uuuuu", 5, bytes, 4), -1);
    EXPECT_EQ(ASCII85DecodeGroup("ab~de", 5, bytes, 4), -1);
    EXPECT_EQ(ASCII85DecodeGroup("!", 1, bytes, 4), -1);
}
