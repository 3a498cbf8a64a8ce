// Escapes of names and strings and ASCII85 groups.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "object/PDFLexical.h"

using namespace std::string_literals;

TEST(PDFLexical, HexPairCountsNonDigitsAsZero)
{
    EXPECT_EQ(HexPairToByte('4', '1'), 0x41);
    EXPECT_EQ(HexPairToByte('f', 'F'), 0xFF);
    EXPECT_EQ(HexPairToByte('z', 'z'), 0);
    // Each digit counts on its own, so a bad first digit clears only the upper half: 0 * 16 + 7 =
    // 7.
    EXPECT_EQ(HexPairToByte('z', '7'), 7);
}

TEST(PDFLexical, EncodesNamesThroughTheEscapeTable)
{
    // Both columns are std::string so that the length passed on comes from size(). The byte 0x80
    // and the delimiters become "#" with two upper-case digits, and "#" itself must be escaped or
    // it would read back as the start of an escape.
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
    // The length is given by hand because the name holds a zero byte, at which a measured length
    // would stop after "x".
    EXPECT_EQ(EncodePDFName("x\0y", 3), "/x#00y"s);
    // A negative length makes the encoder measure the text up to its terminator. A null pointer
    // gives no text at all, not even the "/" an empty name gets.
    EXPECT_EQ(EncodePDFName("Type", -1), "/Type");
    EXPECT_EQ(EncodePDFName(nullptr, 3), "");
}

TEST(PDFLexical, DecodesNames)
{
    // Text without the leading "/" is no name and decodes to nothing, the same result as the empty
    // name "/". Digits of either case are accepted: "#4a" and "#4A" are both "J".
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
    // The outer parentheses of each R"(...)" belong to C++, the inner ones to the PDF string. An
    // octal escape takes at most three digits, so \0053 is the byte 5 followed by "3", and \777
    // (511) keeps its low eight bits, 255. A backslash before a line end joins the lines, while a
    // bare line end stays as it is. An odd last hexadecimal digit is filled with 0: "<414>" gives
    // 0x41 0x40. Input without its delimiters, or left open, gives an empty value.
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
    // Unlike the octal form above, this one leaves the byte 0x80 as it is and escapes the tab by
    // its letter.
    EXPECT_EQ(EscapePDFLiteral("a(b)\\\x80\t"), "(a\\(b\\)\\\\\x80\\t)");
    EXPECT_EQ(EscapePDFLiteral(""), "()");
}

// The literal form of one byte as the rules give it: printable bytes stand for
// themselves but for the parentheses and the backslash, five controls take a
// letter, every other byte three octal digits.
static std::string LiteralFormOf(unsigned char c)
{
    // Two characters for each control, in the order of the controls below, so entry i starts at 2
    // * i: "\n" is entry 2 and its letter form starts at 4.
    const std::string letters = "\\b\\t\\n\\f\\r";
    const char* controls = "\b\t\n\f\r";
    if (c == '(' || c == ')' || c == '\\')
        return std::string("\\") + static_cast<char>(c);
    if (c >= 32 && c <= 126)
        return std::string(1, static_cast<char>(c));
    // The loop ends at the terminator, so a zero byte never matches here and falls through to the
    // octal form "\000".
    for (int i = 0; controls[i]; ++i)
        if (static_cast<unsigned char>(controls[i]) == c)
            return letters.substr(static_cast<size_t>(2 * i), 2);
    // Three bits to a digit, highest first: 0x80 gives 2, 0 and 0, thus "\200".
    const char octal[] = {'\\', static_cast<char>('0' + (c >> 6)), static_cast<char>('0' + ((c >> 3) & 7)),
                          static_cast<char>('0' + (c & 7)), 0};
    return octal;
}

static std::string LiteralBytes(const std::string& bytes)
{
    // Sized for the longest form of every byte, since the encoder writes through a bare pointer;
    // the end it returns then gives the true length to cut down to.
    std::string out(bytes.size() * kLiteralByteForm, '\0');
    char* end = EncodePDFLiteralBytes(bytes.data(), bytes.size(), &out[0]);
    out.resize(static_cast<size_t>(end - out.data()));
    return out;
}

// Plain runs are copied several bytes at a time: any byte to escape, in any place
// of a run, next to any other, is still found and escaped.
TEST(PDFLexical, EscapesEveryLiteralByteInAnyPlace)
{
    // Lengths of whole words, of a short rest behind them and below one word.
    for (const size_t length : {5u, 8u, 9u, 15u, 17u}) {
        // Space and "~" are the first and last printable bytes and stay plain; 0x7F and zero need
        // escapes themselves, so the byte under test also sits among escaped neighbours.
        for (const char around : {'a', '~', ' ', '\x7F', '\0'}) {
            for (int c = 0; c < 256; ++c) {
                for (size_t at = 0; at < length; ++at) {
                    std::string bytes(length, around);
                    bytes[at] = static_cast<char>(c);
                    std::string expected;
                    for (char b : bytes)
                        expected += LiteralFormOf(static_cast<unsigned char>(b));
                    ASSERT_EQ(LiteralBytes(bytes), expected)
                        << "byte " << c << " at " << at << " among " << int(around) << " of " << length;
                }
            }
        }
    }
    // Two bytes side by side in every pair of values, inside one word.
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            // Eight bytes in all, with the pair at offsets 2 and 3. Counted one-byte strings keep
            // a zero byte that appending C text would lose.
            std::string bytes = "ab" + std::string(1, static_cast<char>(first)) +
                                std::string(1, static_cast<char>(second)) + "cdef";
            std::string expected;
            for (char b : bytes)
                expected += LiteralFormOf(static_cast<unsigned char>(b));
            ASSERT_EQ(LiteralBytes(bytes), expected) << first << " " << second;
        }
    }
    EXPECT_EQ(LiteralBytes(""), "");
    EXPECT_EQ(LiteralBytes("/Helv 12 Tf 0 g (x)"), "/Helv 12 Tf 0 g \\(x\\)");
}

TEST(PDFLexical, WritesEveryByteAsTwoUpperCaseHexDigits)
{
    std::string bytes;
    std::string expected = "<";
    for (int c = 0; c < 256; ++c) {
        bytes += static_cast<char>(c);
        // Two digits and the terminator snprintf adds.
        char pair[3];
        snprintf(pair, sizeof pair, "%02X", c);
        expected += pair;
    }
    expected += ">";
    EXPECT_EQ(EncodePDFHexString(bytes.data(), static_cast<long>(bytes.size())), expected);
}

TEST(PDFLexical, EncodesAndDecodesASCII85Groups)
{
    char text[5];
    // One byte is filled up with zeros to 0x01000000 = 16777216, whose first base-85 digits are 0
    // and 27, written from "!" up as "!" and "<". Decoding has to make up for the digits cut off:
    // with zeros in their place, 27 * 614125 = 16581375 falls below 2^24 and the byte would come
    // out as 0.
    const uint8_t one[] = {0x01};
    ASSERT_EQ(ASCII85EncodeGroup(one, 1, text, sizeof text), 2);
    EXPECT_EQ(std::string(text, 2), "!<");
    uint8_t bytes[4];
    ASSERT_EQ(ASCII85DecodeGroup("!<", 2, bytes, sizeof bytes), 1);
    EXPECT_EQ(bytes[0], 0x01);

    const uint8_t zeros[4] = {};
    ASSERT_EQ(ASCII85EncodeGroup(zeros, 4, text, sizeof text), 1);
    EXPECT_EQ(text[0], 'z');
    // The short form "z" stands for four zero bytes, so a shorter group of zeros must be written
    // out, one character more than it has bytes.
    ASSERT_EQ(ASCII85EncodeGroup(zeros, 3, text, sizeof text), 4);
    EXPECT_EQ(std::string(text, 4), "!!!!");

    // The largest group, 4294967295, has the digits 82, 23, 54, 12 and 0.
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
    // With no buffer the call returns the room the group needs.
    EXPECT_EQ(ASCII85EncodeGroup(data, 4, nullptr, 0), 5);
    EXPECT_EQ(ASCII85EncodeGroup(data, 4, text, 4), -1);
    EXPECT_EQ(ASCII85EncodeGroup(data, 5, text, 5), -1);
    EXPECT_EQ(ASCII85DecodeGroup("s8W-!", 5, bytes, 3), -1);
    // Five digits of 84 make 85^5 - 1 = 4437053124, more than 32 bits hold.
    EXPECT_EQ(ASCII85DecodeGroup("uuuuu", 5, bytes, 4), -1);
    // "~" lies beyond "u", the highest digit.
    EXPECT_EQ(ASCII85DecodeGroup("ab~de", 5, bytes, 4), -1);
    // A group of n characters carries n - 1 bytes, so a single one carries none and is refused.
    EXPECT_EQ(ASCII85DecodeGroup("!", 1, bytes, 4), -1);
}
