// The barcode engine: kinds, parameter records and their defaults, the
// factory, error texts, check characters and the symbol tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "BarcodeTestSupport.h"
#include "vesk/barcode/BarcodeTables.h"
#include "vesk/barcode/CBrcdCODE128Symbol.h"
#include "vesk/barcode/CBrcdPostalSymbol.h"

using namespace barcodetest;

// Checks the barcode engine's lookup, defaults, encoders and tables as plain function results,
// with no page drawn. The tests share no state: each one makes its own record, from the kind's
// defaults or from bytes filled in beforehand. The expected check characters are fixed figures
// that can be worked out by hand, so an encoder is measured against the arithmetic and not against
// itself. Null data, empty data and kinds out of range are cases like the others, with a set
// answer and no exception expected.
TEST(BrcdEngine, NamesGiveKindsExactly)
{
    // The misses cover other letter case, an empty and a null name, a trailing space and a prefix
    // of two real names. All give -1, so a near match must not be taken for a kind.
    struct Case
    {
        const char* name;
        int kind;
    } cases[] = {
        {"JAN", 0}, {"Postal", 1}, {"UPC", 2}, {"ITF", 3}, {"NW7", 4}, {"CODE39", 5}, {"CODE128", 6},
        {"POSTAL", -1}, {"postal", -1}, {"jan", -1}, {"", -1}, {nullptr, -1}, {"JAN ", -1}, {"CODE", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetBrcdType(c.name), c.kind) << (c.name ? c.name : "(null)");
}

TEST(BrcdEngine, InitBrcdParamAppliesTheKindsDefaults)
{
    // The rows are filled by position, so a new field here must be added at the same place in each
    // row. Only the values that differ between kinds stand in the table; those equal for all
    // kinds, such as textPosition 1 and both scales 1, are checked as constants in the loop.
    struct Case
    {
        int kind;
        float module, wideRatio, charGap, barHeight, guardHeight, quietLeft, quietRight;
        bool checkDigit, dispChar;
        const char* fontName;
        bool dispStartStop;
        float textHeight, fontWidth, fontHeight, margin;
    } cases[] = {
        {kBrcdJAN, 0.33f, 0, 0, 22.86f, 24.51f, 3.63f, 2.31f, true, true, "OCRB", false, 3.08f, 3.75f, 3.75f, 0},
        {kBrcdPostal, 0.6f, 0, 0, 3.6f, 0, 0, 0, true, false, "", false, 0, 0, 0, 2.0f},
        {kBrcdUPC, 0.33f, 0, 0, 22.86f, 24.51f, 3.3f, 3.3f, true, true, "OCRB", false, 3.08f, 3.75f, 3.75f, 0},
        {kBrcdITF, 0.191f, 2.5f, 0, 10, 0, 2.54f, 2.54f, true, true, "OCRB", false, 2.5f, 2, 2, 0},
        {kBrcdNW7, 0.191f, 2.5f, 1, 10, 0, 2.54f, 2.54f, false, true, "OCRB", true, 2.5f, 2, 2, 0},
        {kBrcdCODE39, 0.191f, 2.5f, 1, 10, 0, 2.54f, 2.54f, false, true, "OCRB", true, 2.5f, 2, 2, 0},
        {kBrcdCODE128, 0.191f, 0, 0, 10, 0, 2.54f, 2.54f, true, true, "OCRB", false, 3.08f, 3.75f, 3.75f, 0},
    };
    for (const Case& c : cases) {
        BrcdParamData record;
        // Filling the record with 0x5A first makes a field that InitBrcdParam leaves unset show up
        // as a wrong value. A record that happened to be zero would hide it, since many defaults
        // are 0.
        std::memset(&record, 0x5A, sizeof record);
        ASSERT_TRUE(InitBrcdParam(c.kind, &record)) << c.kind;
        // The floats are compared exactly, so a default has to be the very float of the literal in
        // the table, not one close to it.
        EXPECT_EQ(record.module, c.module) << c.kind;
        EXPECT_EQ(record.wideRatio, c.wideRatio) << c.kind;
        EXPECT_EQ(record.charGap, c.charGap) << c.kind;
        EXPECT_EQ(record.barHeight, c.barHeight) << c.kind;
        EXPECT_EQ(record.guardHeight, c.guardHeight) << c.kind;
        EXPECT_EQ(record.quietLeft, c.quietLeft) << c.kind;
        EXPECT_EQ(record.quietRight, c.quietRight) << c.kind;
        EXPECT_EQ(record.checkDigit, c.checkDigit) << c.kind;
        EXPECT_EQ(record.dispChar, c.dispChar) << c.kind;
        EXPECT_STREQ(record.fontName, c.fontName) << c.kind;
        EXPECT_EQ(record.dispStartStop, c.dispStartStop) << c.kind;
        EXPECT_EQ(record.textPosition, 1) << c.kind;
        EXPECT_EQ(record.textHeight, c.textHeight) << c.kind;
        EXPECT_EQ(record.fontWidth, c.fontWidth) << c.kind;
        EXPECT_EQ(record.fontHeight, c.fontHeight) << c.kind;
        EXPECT_EQ(record.margin, c.margin) << c.kind;
        EXPECT_EQ(record.bearerWidth, 0) << c.kind;
        EXPECT_EQ(record.barExtension, 0) << c.kind;
        EXPECT_EQ(record.barReduction, 0) << c.kind;
        EXPECT_EQ(record.scaleX, 1.0f) << c.kind;
        EXPECT_EQ(record.scaleY, 1.0f) << c.kind;
        EXPECT_FALSE(record.transparent) << c.kind;
        EXPECT_EQ(record.prefixChar, 0) << c.kind;
        // The rest of the font name's buffer is cleared too.
        EXPECT_EQ(std::count(record.fontName, record.fontName + sizeof record.fontName, 0),
                  static_cast<long>(sizeof record.fontName - std::strlen(c.fontName)))
            << c.kind;
    }
}

TEST(BrcdEngine, UnknownKindsMakeNoRecordAndNoSymbol)
{
    for (int kind : {-1, 7, 100}) {
        BrcdParamData record;
        std::memset(&record, 0x5A, sizeof record);
        // The copy is compared byte by byte after the call, so a refused kind must leave the
        // caller's record untouched, not half filled or cleared.
        BrcdParamData before = record;
        EXPECT_FALSE(InitBrcdParam(kind, &record)) << kind;
        EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0) << kind;

        // The factory gets a valid JAN record here, so the kind alone can be the reason for the
        // refusal.
        BrcdParamData defaults = Defaults(kBrcdJAN);
        CBrcdException error;
        EXPECT_EQ(CreateBrcdSymbol(kind, &defaults, &error), nullptr) << kind;
        EXPECT_EQ(error.className.ToString(), "CBrcdSymbol");
        EXPECT_EQ(error.methodName.ToString(), "CreateBrcdSymbol");
        EXPECT_EQ(error.code, -1);
        EXPECT_EQ(error.message.ToString(), "");
        EXPECT_STREQ(error.GetTypeName(), "Unknown Symbol Type");
        // The error argument is optional: without one the refusal shows only as the null symbol.
        EXPECT_EQ(CreateBrcdSymbol(kind, &defaults, nullptr), nullptr);
    }
    // With a known kind, a null record is refused by both functions, by false and by a null
    // symbol.
    EXPECT_FALSE(InitBrcdParam(kBrcdJAN, nullptr));
    EXPECT_EQ(CreateBrcdSymbol(kBrcdJAN, nullptr, nullptr), nullptr);
}

TEST(BrcdEngine, ErrorCodesHaveTheirTypeTexts)
{
    // The last three rows lie just outside the two runs of codes, -4 to -1 and 1 to 5, and at the
    // 0 between them. Such a code gives an empty text and not a null pointer, which EXPECT_STREQ
    // would tell apart.
    struct Case
    {
        int code;
        const char* text;
    } cases[] = {
        {-1, "Unknown Symbol Type"}, {-2, "Invalid Param"}, {-3, "Invalid Data"}, {-4, "Incorrect Check Digit"},
        {1, "Runtime Library Error"}, {2, "System Error"}, {3, "User Error"}, {4, "Invalid Format"},
        {5, "Internal Error"}, {0, ""}, {6, ""}, {-5, ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(CBrcdException("C", "M", c.code, "").GetTypeName(), c.text) << c.code;
}

TEST(BrcdEngine, ASymbolKeepsTheValuesOfItsRecord)
{
    BrcdParamData record = Defaults(kBrcdCODE39);
    std::unique_ptr<CBrcdSymbol> symbol = CreateBrcdSymbol(kBrcdCODE39, &record, nullptr);
    ASSERT_TRUE(symbol);
    BrcdSize before;
    symbol->GetSize(before, "ABC", 3);
    // The caller's record is changed after the symbol was made. Had the symbol kept a pointer to
    // it, the second GetSize would work with a module of 1 mm in place of 0.191 and a scale of 3,
    // and the widths would differ.
    record.module = 1;
    record.scaleX = 3;
    BrcdSize after;
    symbol->GetSize(after, "ABC", 3);
    EXPECT_EQ(before.width, after.width);
    EXPECT_EQ(symbol->GetParam().module, 0.191f);
    EXPECT_EQ(symbol->GetKind(), kBrcdCODE39);
}

TEST(BrcdEngine, CheckDigitMod10Weight3)
{
    // The weights 3, 1, 3 run from the last digit backwards, which matters because the data here
    // has odd and even lengths. For "4901234" the sum is 12+3+6+1+0+9+12 = 43, and 7 fills it up
    // to 50. "1234567" sums to 60, already a multiple of ten, so the digit is 0 and not 10.
    struct Case
    {
        const char* digits;
        char check;
    } cases[] = {
        {"490123456789", '4'}, {"4901234", '7'}, {"03600029145", '2'}, {"1234567", '0'},
        {"400638133393", '1'}, {"978030640615", '7'}, {"1", '7'}, {"0", '0'}, {"", '0'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckDigitMod10W3(c.digits, static_cast<long>(std::strlen(c.digits))), c.check) << c.digits;
    // Null data, even with a positive count, and a negative count are treated as no digits, whose
    // sum of 0 gives '0'.
    EXPECT_EQ(CheckDigitMod10W3(nullptr, 5), '0');
    EXPECT_EQ(CheckDigitMod10W3("123", -1), '0');
}

TEST(BrcdEngine, CheckCharacterMod16OfNW7)
{
    // The start and stop letters count in the sum: digits have their own value, '-' is 10, '+' is
    // 15 and A is 16. "A123A" gives 16+1+2+3+16 = 38, which leaves 6 when divided by 16, so 10 is
    // missing and the character is '-'. "A0A" gives 32, where nothing is missing, hence '0'.
    struct Case
    {
        const char* chars;
        char check;
    } cases[] = {
        {"A123A", '-'}, {"A1A", '+'}, {"A0A", '0'}, {"B1234567B", '2'}, {"C$:/.+D", '-'}, {"", '0'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckCharNW7(c.chars, static_cast<long>(std::strlen(c.chars))), c.check) << c.chars;
    EXPECT_EQ(CheckCharNW7(nullptr, 3), '0');
}

TEST(BrcdEngine, CheckCharacterMod43OfCODE39)
{
    // Here the remainder itself is the check character, unlike the NW7 one, which fills up to the
    // next multiple. "ABC" gives 10+11+12 = 33, the value of X; "CODE39" gives 75, and 75 - 43 =
    // 32 is W.
    struct Case
    {
        const char* chars;
        char check;
    } cases[] = {
        {"ABC", 'X'}, {"CODE39", 'W'}, {"-. $/+%", 'F'}, {"0", '0'}, {"Z", 'Z'}, {"", '0'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckCharCODE39(c.chars, static_cast<long>(std::strlen(c.chars))), c.check) << c.chars;
    EXPECT_EQ(CheckCharCODE39(nullptr, 3), '0');
}

TEST(BrcdEngine, CODE128ValuesChooseCodeSetsAndCheckMod103)
{
    // An even run of digits starts in code C (105) with two digits a value; the other data starts
    // in code A (103) and changes to B by 100 and back to A by 101. The check weighs the start by
    // 1 and the values after it by their position, changes included: "1234" gives 105 + 1x12 +
    // 2x34 = 185, and 185 mod 103 = 82. The closing 106 is the stop and is not weighed.
    struct Case
    {
        // A std::string carries its length, so a single zero byte can be a case. The literal with
        // \x01 is split in two because the b after it would otherwise be read as a further hex
        // digit.
        std::string data;
        std::vector<int> values;
    } cases[] = {
        {"1234", {105, 12, 34, 82, 106}},
        {"123", {103, 17, 18, 19, 7, 106}},
        {"ABC", {103, 33, 34, 35, 0, 106}},
        {"abc", {103, 100, 65, 66, 67, 78, 106}},
        {"a\t", {103, 100, 65, 101, 73, 1, 106}},
        {"A\x01" "b", {103, 33, 65, 100, 66, (103 + 33 + 2 * 65 + 3 * 100 + 4 * 66) % 103, 106}},
        {std::string("\0", 1), {103, 64, 64, 106}},
        {"", {105, 2, 106}},
        {"12a", {103, 17, 18, 100, 65, (103 + 17 + 36 + 300 + 260) % 103, 106}},
    };
    for (const Case& c : cases) {
        BrcdParamData record = Defaults(kBrcdCODE128);
        CBrcdCODE128Symbol symbol(record);
        EXPECT_EQ(symbol.GetValues(c.data.data(), static_cast<long>(c.data.size())), c.values) << c.data;
    }
}

TEST(BrcdEngine, PostalPlacesAndCheckCharacterMod19)
{
    struct Case
    {
        const char* data;
        std::vector<int> places; // the used places; the rest are CC4 (14)
        int check;
    } cases[] = {
        // 28 + 13 x 14 = 210, 210 mod 19 = 1.
        {"1234567", {1, 2, 3, 4, 5, 6, 7}, 18},
        // 28 + 11 + 0 + 11 x 14 = 193, 193 mod 19 = 3.
        {"1234567A", {1, 2, 3, 4, 5, 6, 7, 11, 0}, 16},
        // K is CC2 and 0, T is CC2 and 9, U is CC3 and 0, Z is CC3 and 5.
        {"1000000KTUZ", {1, 0, 0, 0, 0, 0, 0, 12, 0, 12, 9, 13, 0, 13, 5}, 19 - (1 + 24 + 9 + 26 + 5 + 5 * 14) % 19},
        {"2630023-5-14-2", {2, 6, 3, 0, 0, 2, 3, 10, 5, 10, 1, 4, 10, 2}, 19 - (16 + 42 + 6 * 14) % 19},
        // 8 + 13 x 14 = 190: a multiple of 19 gives 0.
        {"0000008", {0, 0, 0, 0, 0, 0, 8}, 0},
        // A letter takes two places: G, which would keep only its control code in the 20th
        // place, is left out whole and the place padded, as is Z after 19 digits.
        {"1234567ABCDEFG", {1, 2, 3, 4, 5, 6, 7, 11, 0, 11, 1, 11, 2, 11, 3, 11, 4, 11, 5}, 19 - (109 + 14) % 19},
        {"1000013123456789012Z", {1, 0, 0, 0, 0, 1, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2}, 19 - (53 + 14) % 19},
        // A letter that fits whole in the 19th and 20th places is kept.
        {"123456712345678901A", {1, 2, 3, 4, 5, 6, 7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 11, 0}, 19 - 85 % 19},
        // Bytes past the 20th place are dropped.
        {"12345678901234567890123", {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0}, 19 - 90 % 19},
    };
    for (const Case& c : cases) {
        auto values = CBrcdPostalSymbol::Encode(c.data, static_cast<long>(std::strlen(c.data)));
        std::vector<int> expected = c.places;
        // The table lists only the used places; the rest are filled up with 14 here, as Encode is
        // expected to do, so that the two lists can be compared whole.
        expected.resize(CBrcdPostalSymbol::kPlaces, 14);
        // Encode returns one value more than kPlaces: the last is the check value, so it is cut
        // off here and compared on its own.
        EXPECT_EQ(std::vector<int>(values.begin(), values.end() - 1), expected) << c.data;
        EXPECT_EQ(values.back(), c.check) << c.data;
        // This tests the rule behind the check value apart from the figures in the table: places
        // and check value together are a multiple of 19. For "1234567" that is 210 + 18 = 228 = 12
        // x 19.
        int sum = 0;
        for (int value : values)
            sum += value;
        EXPECT_EQ(sum % 19, 0) << c.data;
    }
}

// The relations between the published patterns catch a mistyped row.
TEST(BrcdEngine, SymbolTablesHoldThePublishedPatterns)
{
    using namespace BarcodeTables;
    auto count = [](const char* pattern, char c) { return std::count(pattern, pattern + std::strlen(pattern), c); };
    for (int digit = 0; digit < 10; ++digit) {
        // The three sets are tied to each other, so one wrong digit in one row breaks a relation:
        // a set A pattern of 0001101 needs 1110010 in set C and 0100111 in set B.
        std::string a = kEANSetA[digit], b = kEANSetB[digit], c = kEANSetC[digit];
        ASSERT_EQ(a.size(), 7u);
        std::string complement = a;
        for (char& m : complement)
            m = m == '1' ? '0' : '1';
        EXPECT_EQ(complement, c) << "set C is set A inverted, digit " << digit;
        EXPECT_EQ(std::string(c.rbegin(), c.rend()), b) << "set B is set C reversed, digit " << digit;
        EXPECT_EQ(a.front(), '0');
        EXPECT_EQ(a.back(), '1');
        EXPECT_EQ(count(kITFDigits[digit], '1'), 2) << digit;
        // In EAN-13 the first digit has no bars of its own and shows in the choice of set A or B
        // for the left half. For 0 all are from set A, so its row has no B.
        EXPECT_EQ(count(kEAN13Parity[digit], 'B'), digit == 0 ? 0 : 3) << digit;
        EXPECT_EQ(count(kUPCEParity[digit], 'B'), 3) << digit;
    }
    std::set<std::string> distinct;
    for (int value = 0; value < 20; ++value) {
        const char* pattern = kNW7Patterns[value];
        EXPECT_EQ(std::strlen(pattern), 7u);
        // A '1' marks a wide element. The first 12 characters have two of them and the others
        // three, which is why symbol widths in NW7 depend on the data.
        EXPECT_EQ(count(pattern, '1'), value < 12 ? 2 : 3) << kNW7Chars[value];
        distinct.insert(pattern);
    }
    for (int value = 0; value < 43; ++value) {
        EXPECT_EQ(std::strlen(kCODE39Patterns[value]), 9u);
        EXPECT_EQ(count(kCODE39Patterns[value], '1'), 3) << kCODE39Chars[value];
        distinct.insert(kCODE39Patterns[value]);
    }
    for (int value = 0; value < kCODE128Values; ++value) {
        const char* widths = kCODE128Widths[value];
        int modules = 0, barModules = 0;
        for (int i = 0; widths[i]; ++i) {
            // The widths alternate between bar and space and begin with a bar, so the even
            // positions are bars. A character adds up to 11 modules, and the stop (106) to 13
            // because it has one more bar at its end.
            modules += widths[i] - '0';
            if (i % 2 == 0)
                barModules += widths[i] - '0';
        }
        EXPECT_EQ(modules, value == 106 ? 13 : 11) << value;
        EXPECT_EQ(barModules % 2, 0) << value;
        // The prefix keeps these strings apart from patterns already in the set, so a failed
        // insert means two equal rows within this table.
        EXPECT_TRUE(distinct.insert(std::string("128:") + widths).second) << value;
    }
    for (int value = 0; value < kPostalValues; ++value) {
        EXPECT_EQ(std::strlen(kPostalBars[value]), 3u);
        EXPECT_TRUE(distinct.insert(std::string("JP:") + kPostalBars[value]).second) << value;
    }
}

TEST(BrcdEngine, FontMetricsComeFromTheInstalledFamily)
{
    // Both start at 1, so the zeros expected below must have been written by GetFontMetrics.
    float ascent = 1, descent = 1;
    BrcdParamData record = Defaults(kBrcdJAN);
    record.dispChar = false;
    CBrcdParam(&record).GetFontMetrics(ascent, descent);
    EXPECT_EQ(ascent, 0);
    EXPECT_EQ(descent, 0);

    record.dispChar = true;
    // An unknown family is no error: the metrics are 0, as when no text is shown.
    std::strcpy(record.fontName, "No Such Barcode Family");
    CBrcdParam(&record).GetFontMetrics(ascent, descent);
    EXPECT_EQ(ascent, 0);
    EXPECT_EQ(descent, 0);

    // DejaVu Sans (fonts-dejavu-core, installed by tools/install-deps): 928 and -236 per 1000.
    std::strcpy(record.fontName, "DejaVu Sans");
    // The metrics scale with fontHeight: 0.928 x 4 = 3.712 and -0.236 x 4 = -0.944.
    record.fontHeight = 4;
    CBrcdParam(&record).GetFontMetrics(ascent, descent);
    EXPECT_FLOAT_EQ(ascent, 3.712f);
    EXPECT_FLOAT_EQ(descent, -0.944f);

    // Through metrics known once a document: the same values, at the record's size.
    CBrcdFontMetrics known;
    // Two heights go through the same known object, so what it holds must not be tied to the size
    // of the first call: the second has to give 0.928 x 2 = 1.856.
    for (float height : {4.0f, 2.0f}) {
        record.fontHeight = height;
        CBrcdParam(&record).GetFontMetrics(ascent, descent, &known);
        EXPECT_FLOAT_EQ(ascent, 0.928f * height);
        EXPECT_FLOAT_EQ(descent, -0.236f * height);
    }
    // The family changes while known still holds values of DejaVu Sans; they must not be returned
    // for another name.
    std::strcpy(record.fontName, "No Such Barcode Family");
    CBrcdParam(&record).GetFontMetrics(ascent, descent, &known);
    EXPECT_EQ(ascent, 0);
    EXPECT_EQ(descent, 0);
}
