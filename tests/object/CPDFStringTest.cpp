// Names, strings and text strings: reading, writing, encryption and host text.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ObjectTestUtil.h"
#include "object/PDFLexical.h"

using namespace objtest;
using namespace std::string_literals;

// Checks how names, strings and text strings are read from file syntax, held as bytes and written
// back. The usual path is a round trip: ParseAs turns a text into a typed object, ToString gives
// its bytes, and Write gives the file form, which is compared with an expected spelling or parsed
// again. Names are tried at lengths around kInlineLength, because copies, moves, coding and
// dictionary look-ups must behave alike on both sides of it. Strings add a literal or hexadecimal
// form and encryption under a key, and text strings add conversion between host bytes and
// big-endian UTF-16 behind an FE FF marker. The tests build their own objects and so may run in
// any order.
TEST(CPDFName, WritesEscapedBytes)
{
    EXPECT_EQ(Write(CPDFName("A B")), "/A#20B");
    EXPECT_EQ(Write(CPDFName("Type")), "/Type");
    // A byte outside ASCII is written as "#" and two hexadecimal digits, just as the space above
    // is.
    EXPECT_EQ(Write(CPDFName("\x80")), "/#80");
    // An empty name still needs its slash, or the file would hold no token at all.
    EXPECT_EQ(Write(CPDFName()), "/");
}

TEST(CPDFName, ReadsUpToWhiteSpaceOrDelimiter)
{
    // A "#" is an escape only with two hexadecimal digits behind it: "#20" becomes one space,
    // while "#2 " and "#zz" stay as they are. A zero byte counts as white space, so "/a\0b" ends
    // after "a"; that text needs the s suffix, without which the string would stop at the zero and
    // not test this.
    const struct { std::string text; std::string name; } cases[] = {
        {"/A#20B ", "A B"}, {"/A#2 ", "A#2"}, {"/ x", ""}, {"/#zz ", "#zz"}, {"/Ab/Cd", "Ab"}, {"/a%c\n", "a"},
        {"/a\0b"s, "a"},
        {"/" + std::string(1000, 'n') + " ", std::string(1000, 'n')},
        // The end of the data ends the name, as it ends a number.
        {"/Type", "Type"}, {"/", ""}, {"/Im#1", "Im#1"},
    };
    for (const auto& c : cases) {
        // ASSERT rather than EXPECT follows, because the lines after it dereference the pointer.
        auto name = ParseAs<CPDFName>(c.text, CPDFObject::kName);
        ASSERT_TRUE(name) << c.text;
        EXPECT_EQ(name->ToString(), c.name) << c.text;
        // Reading marks a name raw whether or not it held escapes, and also when it is empty.
        EXPECT_TRUE(name->IsRaw());
    }
}

TEST(CPDFName, NamesThatDifferInTheFileStayApartAndReadBackAsWritten)
{
    // Seven spellings that must give seven names. "/Im#1" keeps its "#" because one digit is no
    // escape, whereas "/Im#31" decodes to "Im1"; "/#80#00x" decodes to the three bytes 80, 00 and
    // "x".
    const char* const texts[] = {"/Im#1", "/Im#", "/Im", "/Im#31", "/A#20B", "/#2F#25#28", "/#80#00x"};
    std::set<std::string> names;
    for (const char* text : texts) {
        auto name = ParseAs<CPDFName>(text, CPDFObject::kName);
        ASSERT_TRUE(name) << text;
        std::string written = Write(*name);
        auto again = ParseAs<CPDFName>(written, CPDFObject::kName);
        ASSERT_TRUE(again) << written;
        // The bytes are compared and not the spelling, since a name may be written differently
        // from how it was read and still be the same name.
        EXPECT_EQ(again->ToString(), name->ToString()) << text << " written " << written;
        names.insert(name->ToString());
    }
    // The set drops duplicates, so two spellings that fell together would make it smaller than the
    // list.
    EXPECT_EQ(names.size(), std::size(texts));
    // The escaped "#" is the same name as the bare one.
    EXPECT_EQ(ParseAs<CPDFName>("/Im#231", CPDFObject::kName)->ToString(), "Im#1");
}

TEST(CPDFName, CopiesAndCodesItsBytes)
{
    CPDFName name("A B");
    name.SetCopyable(false);
    // CreateFromName starts a fresh name that is copyable even if its source is not; Duplicate
    // carries the source's flag over.
    EXPECT_TRUE(CPDFName::CreateFromName(name)->IsCopyable());
    EXPECT_FALSE(static_cast<CPDFName&>(*name.Duplicate(nullptr, nullptr)).IsCopyable());
    // Encode replaces the held bytes by their file form, slash included, so ToString now shows
    // syntax instead of the name. Decode is the way back.
    name.Encode();
    EXPECT_EQ(name.ToString(), "/A#20B");
    name.Decode();
    EXPECT_EQ(name.ToString(), "A B");
    // This second decode finds "A B", which has no leading slash, and is expected to leave the
    // name empty instead of unchanged.
    name.Decode();
    EXPECT_EQ(name.ToString(), "");
}

// A copy made by the copy constructor (a dictionary's key, a name's Duplicate) holds the
// same bytes, is written the same and keeps each of the four flags as set on the source,
// for names held inline and in a block, plain and taking escapes.
TEST(CPDFName, ACopyKeepsTheBytesTheFileFormAndEachFlag)
{
    // The lengths kInlineLength - 1 and kInlineLength stand on either side of the change in
    // storage. The last text is longer still and adds a space, "#" and parentheses, so that a long
    // name also needs escapes.
    const std::string texts[] = {"", "W", "A B", std::string(CPDFName::kInlineLength - 1, 'k'),
                                 std::string(CPDFName::kInlineLength, 'k'),
                                 std::string(CPDFName::kInlineLength, 'k') + " #(x)"};
    struct Flags
    {
        bool raw, copyable, releasable, linearizable;
    };
    // Each flag is true in two sets and false in two, so a copy that gave a flag a fixed value
    // would fail in some set.
    const Flags flagSets[] = {{false, true, true, true}, {true, false, true, false}, {false, false, false, false},
                              {true, true, false, true}};
    for (const std::string& text : texts) {
        for (const Flags& flags : flagSets) {
            // Names the failing case, as "A B 0111" for the first flag set: raw off, the other
            // three on.
            SCOPED_TRACE(text + " " + std::to_string(flags.raw) + std::to_string(flags.copyable) +
                         std::to_string(flags.releasable) + std::to_string(flags.linearizable));
            CPDFName source(text.data(), static_cast<long>(text.size()));
            source.SetRaw(flags.raw);
            source.SetCopyable(flags.copyable);
            source.SetReleasable(flags.releasable);
            source.SetLinearizable(flags.linearizable);
            const CPDFName copy(source);
            const std::unique_ptr<CPDFObject> duplicated = source.Duplicate(nullptr, nullptr);
            ASSERT_NE(duplicated, nullptr);
            const auto& duplicate = static_cast<const CPDFName&>(*duplicated);
            // The copy constructor and Duplicate are held to the same checks. Duplicate returns
            // the base type, hence the cast above.
            for (const CPDFName* made : {&copy, &duplicate}) {
                EXPECT_EQ(made->ToString(), text);
                // The byte behind the counted length is a zero, so GetText can be passed on as a C
                // string.
                EXPECT_EQ(made->GetText()[made->GetLength()], '\0');
                EXPECT_TRUE(*made == source);
                EXPECT_EQ(made->IsPlain(), source.IsPlain());
                // The expected form is computed afresh from the text, so a copy that kept the
                // bytes but lost track of whether they need escapes shows up here.
                EXPECT_EQ(Write(*made), EncodePDFName(text.data(), static_cast<long>(text.size())));
                EXPECT_EQ(made->IsRaw(), flags.raw);
                EXPECT_EQ(made->IsCopyable(), flags.copyable);
                EXPECT_EQ(made->IsReleasable(), flags.releasable);
                EXPECT_EQ(made->IsLinearizable(), flags.linearizable);
            }
        }
    }
}

// Names around the length kept inside the object, around the eight bytes a
// look-up orders by first and around what one byte counts, with bytes that sort
// differently signed and unsigned and a zero byte.
std::vector<std::string> NamesAroundTheInlineLength()
{
    std::vector<std::string> names;
    for (long length : {0L, 1L, 7L, 8L, 9L, CPDFName::kInlineLength - 2, CPDFName::kInlineLength - 1, CPDFName::kInlineLength,
                        CPDFName::kInlineLength + 1, 3 * CPDFName::kInlineLength, 255L, 256L, 257L}) {
        // As a signed char 0x80 sorts before 'a', as an unsigned one after it. Names of nine or
        // more bytes all start with the same eight, so a comparison must go on past those to tell
        // them apart.
        for (char last : {'a', '\x80', '\0'}) {
            std::string name(static_cast<size_t>(length), 'k');
            // An empty name has no last byte to set, so it is added unchanged once for each value
            // of last. Users of the list must cope with such repeats.
            if (length > 0)
                name.back() = last;
            names.push_back(name);
        }
    }
    return names;
}

TEST(CPDFName, OrderEqualityAndMovesHoldAroundTheInlineLength)
{
    const std::vector<std::string> names = NamesAroundTheInlineLength();
    // Whether a name takes escapes is known with its bytes: each name written after a
    // move, copy or assignment gives the file form of the bytes it holds then.
    auto form = [](const std::string& bytes) { return EncodePDFName(bytes.data(), static_cast<long>(bytes.size())); };
    // Every ordered pair is tried, a name with itself included, so short values replace long ones
    // and long ones replace short ones.
    for (const std::string& a : names) {
        for (const std::string& b : names) {
            const CPDFName x(a.data(), static_cast<long>(a.size()));
            const CPDFName y(b.data(), static_cast<long>(b.size()));
            // std::string compares its bytes unsigned, the shorter first.
            EXPECT_EQ(x < y, a < b) << a.size() << " " << b.size();
            EXPECT_EQ(x == y, a == b) << a.size() << " " << b.size();
            EXPECT_EQ(x.Is(CPDFName::Wanted(b)), a == b) << a.size() << " " << b.size();

            CPDFName target(a.data(), static_cast<long>(a.size()));
            CPDFName source(b.data(), static_cast<long>(b.size()));
            // The flag is changed from its usual value so that the checks below can see it travel
            // with each move.
            source.SetCopyable(false);
            target = std::move(source);
            EXPECT_EQ(target.ToString(), b);
            EXPECT_TRUE(target.Is(CPDFName::Wanted(b)));
            EXPECT_FALSE(target.IsCopyable());
            EXPECT_EQ(target.GetText()[target.GetLength()], '\0');
            EXPECT_EQ(Write(target), form(b));
            // Which bytes a moved-from name holds is left open. Whatever they are, its written
            // form must agree with them, so its record of needing escapes may not go stale.
            EXPECT_EQ(Write(source), form(source.ToString()));
            CPDFName moved(std::move(target));
            EXPECT_EQ(moved.ToString(), b);
            EXPECT_FALSE(moved.IsCopyable());
            EXPECT_EQ(Write(moved), form(b));
            EXPECT_EQ(Write(target), form(target.ToString()));
            // Starts from a's bytes so that the assignment below overwrites a name of another
            // length and perhaps another kind of storage.
            CPDFName copied(a.data(), static_cast<long>(a.size()));
            EXPECT_EQ(Write(copied), form(a));
            copied = moved;
            EXPECT_EQ(copied.ToString(), b);
            EXPECT_TRUE(copied.Is(CPDFName::Wanted(b)));
            EXPECT_EQ(Write(copied), form(b));
            // Assign must renew what is known about escapes: going from a name ending in 0x80 to
            // one ending in 'a' turns an escaped form into a plain one.
            copied.Assign(a.data(), static_cast<long>(a.size()));
            EXPECT_TRUE(copied.Is(CPDFName::Wanted(a)));
            EXPECT_EQ(Write(copied), form(a));
            copied = moved;
            // Unlike a move, a copy must leave its source as it was.
            EXPECT_EQ(moved.ToString(), b);
            // Self-assignment: releasing the old bytes before copying them would lose the name.
            copied = copied;
            EXPECT_EQ(copied.ToString(), b);
            EXPECT_EQ(Write(copied), form(b));
            EXPECT_EQ(Write(CPDFName(copied)), form(b));
        }
    }
}

TEST(CPDFName, DictionaryLookUpsFindEachNameAroundTheInlineLengthAndNoOther)
{
    const std::vector<std::string> names = NamesAroundTheInlineLength();
    // Dictionaries of a few keys up to all of them, so that some are searched by halves.
    for (size_t count : {size_t{1}, size_t{8}, size_t{9}, names.size()}) {
        CPDFDict dict;
        // Maps each name to the address of its value, so look-ups are judged by identity and not
        // by an equal number.
        std::map<std::string, const CPDFAtom*> stored;
        // Takes the last count names of the list. With eight these are the three of 257 bytes, the
        // three of 256 and two of 255; the names left out serve as misses.
        for (size_t i = names.size() - count; i < names.size(); ++i) {
            const std::string& name = names[i];
            auto value = std::make_unique<CPDFInt>(static_cast<int>(i));
            // The address is noted before the dictionary takes ownership. When the empty name
            // comes again, both the map and the dictionary replace the earlier value, so the last
            // one is expected.
            stored[name] = value.get();
            ASSERT_TRUE(dict.SetObj(nullptr, CPDFName(name.data(), static_cast<long>(name.size())), std::move(value)));
        }
        for (const std::string& name : names) {
            const CPDFAtom* expected = stored.count(name) ? stored[name] : nullptr;
            const CPDFName key(name.data(), static_cast<long>(name.size()));
            EXPECT_EQ(dict.GetAtom(CPDFName::Wanted(name)), expected) << count << " " << name.size();
            EXPECT_EQ(dict.GetAtom(key), expected) << count << " " << name.size();
            EXPECT_EQ(dict.GetObj(nullptr, key), expected) << count << " " << name.size();
            // A C string ends at its first zero byte, so a name that contains one would be looked
            // up as a shorter key.
            if (name.find('\0') == std::string::npos) {
                EXPECT_EQ(dict.GetAtom(name.c_str()), expected) << count << " " << name.size();
            }
            // A key one byte longer or shorter is another key.
            EXPECT_EQ(dict.GetAtom(CPDFName::Wanted(name + "k")), stored.count(name + "k") ? stored[name + "k"] : nullptr);
            if (!name.empty()) {
                // The shorter key can itself be stored: a name of one byte cut down gives the
                // empty name, which is present when all names are. The map therefore decides what
                // is expected.
                const std::string shorter = name.substr(0, name.size() - 1);
                EXPECT_EQ(dict.GetAtom(CPDFName::Wanted(shorter)), stored.count(shorter) ? stored[shorter] : nullptr);
            }
        }
    }
}

TEST(CPDFName, CodesAcrossTheInlineLength)
{
    for (const std::string& plain : NamesAroundTheInlineLength()) {
        CPDFName name(plain.data(), static_cast<long>(plain.size()));
        // A name of kInlineLength - 1 bytes ending in 0x80 has a form of kInlineLength + 2: the
        // slash, kInlineLength - 2 letters and "#80". Coding thus crosses the storage boundary
        // upwards, and the decode below crosses it downwards.
        name.Encode();
        // The file form is longer than the name: a short name may become a long one.
        EXPECT_EQ(name.ToString(), Write(CPDFName(plain.data(), static_cast<long>(plain.size()))));
        name.Decode();
        EXPECT_EQ(name.ToString(), plain);
        auto read = ParseAs<CPDFName>(Write(name) + " ", CPDFObject::kName);
        ASSERT_TRUE(read) << plain.size();
        EXPECT_EQ(read->ToString(), plain);
        // strlen stops at the first zero byte, so the eight-byte name ending in zero measures 7,
        // while ToString above still gives all eight.
        EXPECT_EQ(strlen(read->GetText()), plain.find('\0') == std::string::npos ? plain.size() : plain.find('\0'));
        // A dictionary writes its keys and name values in its own buffer: the same forms.
        const std::string form = EncodePDFName(plain.data(), static_cast<long>(plain.size()));
        EXPECT_EQ(Write(*read), form);
        CPDFDict dict;
        // The name serves as key and as value, so both ways a dictionary writes a name are
        // compared with the same form.
        dict.SetObj(nullptr, *read, std::make_unique<CPDFName>(*read));
        EXPECT_EQ(Write(dict), "<<\r\n" + form + " " + form + "\r\n>>");
    }
}

TEST(CPDFString, KeepsTheFormItWasReadIn)
{
    // Balanced parentheses may be read bare but are written escaped, and byte 0x80 becomes octal
    // 200. In hexadecimal, spaces are skipped and a missing last digit counts as 0: "4 1 4" gives
    // 41 and 40, which is "A@". A backslash before a line end joins the lines and adds no byte.
    const struct { std::string text; std::string value; bool literal; std::string written; } cases[] = {
        {"(a(b)c)", "a(b)c", true, R"((a\(b\)c))"},
        {R"((a\)b))", "a)b", true, R"((a\)b))"},
        {R"((a\\))", "a\\", true, R"((a\\))"},
        {"(\x80)", "\x80", true, R"((\200))"},
        {"<80>", "\x80", false, "<80>"},
        {"< 4 1 4 >", "A@", false, "<4140>"},
        {"()", "", true, "()"},
        {"(line\\\r\nend)", "lineend", true, "(lineend)"},
    };
    for (const auto& c : cases) {
        auto string = ParseAs<CPDFString>(c.text, CPDFObject::kString);
        ASSERT_TRUE(string) << c.text;
        EXPECT_EQ(string->ToString(), c.value) << c.text;
        EXPECT_EQ(string->IsLiteral(), c.literal) << c.text;
        EXPECT_EQ(Write(*string), c.written) << c.text;
    }
}

TEST(CPDFString, CopiesChooseTheirForms)
{
    auto hex = ParseAs<CPDFString>("<41>", CPDFObject::kString);
    ASSERT_TRUE(hex);
    // CreateFromString falls back to the literal form, whereas Duplicate and CopyTo keep the
    // hexadecimal form the string was read in.
    EXPECT_EQ(Write(*CPDFString::CreateFromString(*hex)), "(A)");
    EXPECT_EQ(Write(*hex->Duplicate(nullptr, nullptr)), "<41>");
    EXPECT_TRUE(hex->Duplicate(nullptr, nullptr)->IsRaw());
    CPDFString target;
    hex->CopyTo(target);
    EXPECT_EQ(Write(target), "<41>");

    // The length is passed because the bytes contain a zero, which would end a C string after "a".
    auto bytes = CPDFString::CreateFromTempString("a\0b", 3);
    EXPECT_EQ(Write(*bytes), R"((a\000b))");
    // With false, Encode chooses the hexadecimal form and stores it as the string's own bytes: 61,
    // 00 and 62.
    bytes->Encode(false);
    EXPECT_EQ(bytes->ToString(), "<610062>");
    bytes->Decode();
    EXPECT_EQ(bytes->ToString(), "a\0b"s);
}

TEST(CPDFString, EncryptsWhenWrittenAndDecryptsWhenRead)
{
    const uint8_t material[] = {1, 2, 3, 4, 5, 7, 0, 0, 0, 0};
    CPDFObjKey key;
    key.material = material;
    key.bits = 40;
    // Both forms are tried, since encrypted bytes can be any value and must survive literal
    // escapes as well as hexadecimal digits.
    for (bool literal : {true, false}) {
        auto plain = CPDFString::CreateFromText("Secret (text)");
        plain->SetLiteral(literal);
        std::string written = Write(*plain, key);
        EXPECT_EQ(written[0], literal ? '(' : '<');
        EXPECT_EQ(written.find("Secret"), std::string::npos);
        // Encryption works on the way out only; the object in memory keeps its plain text and can
        // be written again.
        EXPECT_EQ(plain->ToString(), "Secret (text)");

        auto read = Parse(written, nullptr, key);
        ASSERT_TRUE(read && read->IsA(CPDFObject::kString));
        EXPECT_EQ(static_cast<CPDFString&>(*read).ToString(), "Secret (text)");
        // Reading the same data without the key must not give the text, which proves that the
        // bytes in the file were really encrypted.
        EXPECT_NE(static_cast<CPDFString&>(*Parse(written)).ToString(), "Secret (text)");
    }
}

TEST(CPDFText, ConvertsBetweenHostTextAndUnicode)
{
    CPDFText text;
    text.SetHostString("ABC");
    // The s suffix keeps the zero high bytes in the expected value: each letter becomes two bytes,
    // the high one first.
    EXPECT_EQ(text.ToString(), "\xFE\xFF\0A\0B\0C"s);
    EXPECT_TRUE(text.IsUnicode());
    EXPECT_EQ(Write(text), "<FEFF004100420043>");
    EXPECT_STREQ(text.GetHostString(), "ABC");

    // CreateFromText keeps the host bytes without a marker, so the text is written as a literal;
    // GetUnicode converts it only on request.
    auto host = CPDFText::CreateFromText("ABC");
    EXPECT_EQ(Write(*host), "(ABC)");
    const uint16_t* units = host->GetUnicode();
    // Building the string from a bare pointer relies on a zero unit after the last one.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(units)), u"ABC");

    // Shift-JIS HIRAGANA A and the full-width digit one.
    text.SetHostString("\x82\xA0\x82\x50");
    EXPECT_EQ(text.ToString(), "\xFE\xFF\x30\x42\xFF\x11"s);
    EXPECT_STREQ(text.GetHostString(), "\x82\xA0\x82\x50");
    // A duplicate of a text must stay a text and not become a plain string, or it would lose its
    // conversions.
    auto copy = text.Duplicate(nullptr, nullptr);
    EXPECT_EQ(copy->GetType(), CPDFObject::kText);
}

TEST(CPDFText, SkipsALanguageEscape)
{
    CPDFText text;
    // Two units 001B enclose a language code, here the bytes "ja", which is no part of the text;
    // only 0041 is left. The lengths are explicit because the bytes contain zeros.
    text.Assign("\xFE\xFF\x00\x1Bja\x00\x1B\x00\x41", 10);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text.GetUnicode())), u"A");
    // An escape that is never closed swallows the rest, so the result is empty but still ends in a
    // zero unit.
    text.Assign("\xFE\xFF\x00\x1Bja", 6);
    EXPECT_EQ(text.GetUnicode()[0], 0);
    // The fifth byte is half a unit and is dropped.
    text.Assign("\xFE\xFF\x00\x41\x00", 5);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text.GetUnicode())), u"A");
}

TEST(CPDFText, CopiesKeepBytesButNotScratchBuffers)
{
    CPDFText text;
    text.SetHostString("XY");
    const char* host = text.GetHostString();
    CPDFText copy(text);
    // The copy has not been asked for Unicode yet, so it has no converted units to count.
    EXPECT_EQ(copy.GetUnicodeLength(), 0);
    EXPECT_STREQ(copy.GetHostString(), "XY");
    // Each text owns its conversion buffer. A shared one would leave a pointer dangling once
    // either text changed or was destroyed.
    EXPECT_NE(copy.GetHostString(), host);
    CPDFString string;
    string.AssignCStr("plain");
    copy.AssignString(string);
    EXPECT_EQ(Write(copy), "(plain)");
}

TEST(CPDFText, SetsUnicodeOverWhateverItHeldBefore)
{
    // One text takes each value in turn: a value longer than the last grows the
    // buffer, a shorter one leaves no bytes of the last behind.
    const std::u16string longUnits(40, u'\u3042');
    std::string longBytes = "\xFE\xFF";
    for (size_t i = 0; i < longUnits.size(); ++i)
        longBytes += "\x30\x42";
    struct Case
    {
        const char* what;
        std::u16string units;
        // Passes a null pointer in place of units, which must act like an empty text.
        bool null;
        std::string bytes;
    };
    // The digit 1 is spelled \x31 because "\01" would be read as one octal escape. U+1F600 lies
    // beyond 16 bits and takes two units, D83D and DE00, written high byte first like the others.
    const Case cases[] = {
        {"ASCII", u"Row 1", false, "\xFE\xFF\0R\0o\0w\0 \0\x31"s},
        {"longer than any buffer before", longUnits, false, longBytes},
        {"high and low bytes of every value", u"\u00FF\uFF00\U0001F600", false,
         "\xFE\xFF\x00\xFF\xFF\x00\xD8\x3D\xDE\x00"s},
        {"empty", u"", false, "\xFE\xFF"s},
        {"no text", u"", true, "\xFE\xFF"s},
        {"after empty", u"A", false, "\xFE\xFF\0A"s},
    };
    CPDFText text;
    for (const Case& c : cases) {
        std::vector<uint16_t> units(c.units.begin(), c.units.end());
        // The length -1 below means "up to the zero unit", so the vector needs one.
        units.push_back(0);
        text.SetUnicode(c.null ? nullptr : units.data(), -1);
        EXPECT_EQ(text.ToString(), c.bytes) << c.what;
        EXPECT_EQ(text.GetText()[text.GetLength()], '\0') << c.what;
        EXPECT_TRUE(text.IsUnicode()) << c.what;
        // A given length stops before the end of the units.
        if (!c.null && c.units.size() > 1) {
            // One unit gives four bytes, the marker and that unit: "Row 1" becomes FE FF 00 52.
            // Only values of two or more units are tried, so the length really cuts something off.
            text.SetUnicode(units.data(), 1);
            EXPECT_EQ(text.ToString(), c.bytes.substr(0, 4)) << c.what;
        }
    }
}
