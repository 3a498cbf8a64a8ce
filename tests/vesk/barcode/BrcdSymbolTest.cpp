// The symbols of the barcode engine: which data each accepts, the sizes of the
// symbols, and what they draw (bars, guard bars, texts and their places).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "base/Limits.h"
#include "BarcodeTestSupport.h"

using namespace barcodetest;

namespace {

// The tests fill a parameter record through Defaults, change a few fields where a case needs it,
// and pass record and data to a symbol that draws into a RecordingWriter. The writer keeps the
// names of the calls, the size given at the start, the bars and the shown texts, and the tests
// compare these with lengths worked out by hand. A refused symbol has to come back with an error
// and an empty call list. Coordinates start at the lower left corner and y grows upwards, so a
// longer bar has a smaller bottom. Lengths are floats built up from many small sums, so most are
// compared within this tolerance.
constexpr float kTolerance = 0.0005f;

// The text font of the defaults is not installed here, so the text zone is textHeight.
void ExpectNoOCRBInstalled()
{
    // Both start at 1, so a descent of 0 below proves that GetFontMetrics wrote the value.
    float ascent = 1, descent = 1;
    BrcdParamData record = Defaults(kBrcdJAN);
    CBrcdParam(&record).GetFontMetrics(ascent, descent);
    // A fatal assertion leaves only the function it stands in, so the calling test still runs on
    // after this message.
    ASSERT_EQ(descent, 0) << "a font family named OCRB is installed; the sizes below assume none";
}

} // namespace

// Cases of one symbology come in pairs that differ in one thing, such as a wrong last digit, a
// letter among digits or the checkDigit setting. The check digits are real ones: for 490123456789
// the sum is 24 + 3 * 34 = 126, so 4 completes it to 130, and the same data ending in 0 is
// refused.
TEST(BrcdSymbol, AcceptsOnlyDataItsSymbologyEncodes)
{
    const std::string ok = "";
    const std::string invalid = "Invalid Data";
    const std::string check = "Incorrect Check Digit";
    struct Case
    {
        int kind;
        // A std::string and not a char pointer, because one NW7 case holds a NUL: the explicit
        // length 3 keeps the byte after it, and the split literal stops \0 and 2 from being read
        // as one octal escape.
        std::string data;
        // With 1 a missing check digit is added, with 0 the data has to be complete. JAN verifies
        // thirteen digits either way, while ITF verifies only with 1: 12345675 passes with 0 and
        // is refused with 1, where 12345670 is right. ITF encodes digits in pairs, so with 0 an
        // odd count is refused; its case past the limit therefore adds 2, leaving the length as
        // the only reason for refusal.
        int checkDigit;
        std::string result;
    } cases[] = {
        {kBrcdJAN, "4901234567894", 1, ok},
        {kBrcdJAN, "4901234567894", 0, ok},
        {kBrcdJAN, "490123456789", 1, ok},
        {kBrcdJAN, "490123456789", 0, invalid},
        {kBrcdJAN, "4901234567890", 1, check},
        {kBrcdJAN, "4901234567890", 0, check},
        {kBrcdJAN, "4901234", 1, ok},
        {kBrcdJAN, "49012347", 1, ok},
        {kBrcdJAN, "49012340", 1, check},
        {kBrcdJAN, "490123456", 1, invalid},
        {kBrcdJAN, "4901234567", 1, invalid},
        {kBrcdJAN, "49012A4567894", 1, invalid},
        {kBrcdJAN, "", 1, invalid},
        {kBrcdUPC, "03600029145", 1, ok},
        {kBrcdUPC, "036000291452", 0, ok},
        {kBrcdUPC, "036000291450", 1, check},
        {kBrcdUPC, "136000291459", 1, ok},
        {kBrcdUPC, "03600029145", 0, invalid},
        {kBrcdUPC, "0123456", 1, ok},
        {kBrcdUPC, "01234565", 1, ok},
        {kBrcdUPC, "01234560", 1, check},
        {kBrcdUPC, "1234567", 1, invalid},
        {kBrcdUPC, "11234565", 1, invalid},
        {kBrcdUPC, "0123456789", 1, invalid},
        {kBrcdUPC, "0360002914A", 1, invalid},
        {kBrcdITF, "1234567", 1, ok},
        {kBrcdITF, "12345670", 1, ok},
        {kBrcdITF, "12345675", 1, check},
        {kBrcdITF, "1234567", 0, invalid},
        {kBrcdITF, "12AB", 1, invalid},
        {kBrcdITF, "12345675", 0, ok},
        {kBrcdITF, "", 0, ok},
        {kBrcdNW7, "123", 0, ok},
        {kBrcdNW7, "B123", 0, ok},
        {kBrcdNW7, "123C", 1, ok},
        {kBrcdNW7, "A12B3", 0, invalid},
        {kBrcdNW7, "a123", 0, invalid},
        {kBrcdNW7, "A", 0, ok},
        {kBrcdNW7, "12*", 0, invalid},
        {kBrcdNW7, std::string("1\0" "2", 3), 0, invalid},
        {kBrcdCODE39, "ABC", 1, ok},
        {kBrcdCODE39, "-. $/+%", 0, ok},
        {kBrcdCODE39, "abc", 0, invalid},
        {kBrcdCODE39, "A*B", 0, invalid},
        {kBrcdCODE39, "", 1, ok},
        {kBrcdCODE128, "abc\x7F\x01", 1, ok},
        {kBrcdCODE128, "ab\x80", 1, invalid},
        {kBrcdCODE128, "\xFF", 1, invalid},
        {kBrcdCODE128, "", 1, ok},
        {kBrcdPostal, "1234567", 1, ok},
        {kBrcdPostal, "2630023-5-14-2", 1, ok},
        {kBrcdPostal, "1234567ABC", 1, ok},
        {kBrcdPostal, "263002", 1, invalid},
        {kBrcdPostal, "26300A3", 1, invalid},
        {kBrcdPostal, "1234567abc", 1, invalid},
        {kBrcdPostal, "1234567 1", 1, invalid},
        {kBrcdPostal, "", 1, invalid},
        // Data is bounded whatever the symbology: at the limit it is drawn, past it refused.
        {kBrcdCODE39, std::string(Limits::kBarcodeData, 'A'), 0, ok},
        {kBrcdCODE39, std::string(Limits::kBarcodeData + 1, 'A'), 0, invalid},
        {kBrcdCODE128, std::string(Limits::kBarcodeData, 'a'), 1, ok},
        {kBrcdCODE128, std::string(Limits::kBarcodeData + 1, 'a'), 1, invalid},
        {kBrcdNW7, std::string(Limits::kBarcodeData, '1'), 0, ok},
        {kBrcdNW7, std::string(Limits::kBarcodeData + 1, '1'), 0, invalid},
        {kBrcdITF, std::string(Limits::kBarcodeData, '1'), 0, ok},
        {kBrcdITF, std::string(Limits::kBarcodeData + 2, '1'), 0, invalid},
        {kBrcdPostal, "1234567" + std::string(Limits::kBarcodeData, '1'), 1, invalid},
    };
    for (const Case& c : cases) {
        RecordingWriter writer;
        std::string error = DrawInto(writer, c.kind, Defaults(c.kind, c.checkDigit), c.data);
        // Errors read class/method/type and the part after the last slash is the type. Without a
        // slash rfind gives npos, which wraps to 0 when 1 is added, so the whole text is compared.
        std::string type = error.empty() ? "" : error.substr(error.rfind('/') + 1);
        EXPECT_EQ(type, c.result) << c.kind << " '" << c.data << "' check " << c.checkDigit;
        if (!c.result.empty()) {
            // The 13 characters from the first slash are the method name with both its slashes.
            // They show that the data check refused the symbol, not a later step of Draw.
            EXPECT_EQ(error.substr(error.find('/'), 13), "/IsValidData/") << error;
            EXPECT_TRUE(writer.calls.empty()) << "a refused symbol draws nothing: " << c.data;
        } else {
            // Only the first five characters count, so whatever is recorded after the call's name
            // does not matter here.
            EXPECT_EQ(writer.calls.front().substr(0, 5), "Begin");
            EXPECT_EQ(writer.calls.back(), "End");
        }
    }
}

TEST(BrcdSymbol, NullDataIsInvalidForEveryKind)
{
    // The kinds are numbered 0 to 6; a new kind needs this bound raised, and also the one in
    // WithoutTextTheSymbolEndsAfterItsBars with its list of data.
    for (int kind = 0; kind < 7; ++kind) {
        BrcdParamData record = Defaults(kind);
        std::unique_ptr<CBrcdSymbol> symbol = CreateBrcdSymbol(kind, &record, nullptr);
        RecordingWriter writer;
        // Made anew for each kind, so a code left by the previous kind cannot satisfy the check.
        CBrcdException error;
        // The length is 4 although the pointer is null, so a test of the length alone would not be
        // enough to refuse it.
        EXPECT_FALSE(symbol->Draw(&writer, nullptr, 4, &error)) << kind;
        EXPECT_EQ(error.code, kBrcdInvalidData) << kind;
        EXPECT_TRUE(writer.calls.empty());
        BrcdSize size;
        // The size is not compared: the call only has to return without following the null
        // pointer.
        symbol->GetSize(size, nullptr, 4); // reads nothing
    }
}

TEST(BrcdSymbol, SizesFollowTheirModulesQuietZonesAndTextZone)
{
    ExpectNoOCRBInstalled();
    struct Case
    {
        const char* what;
        int kind;
        std::string data;
        // With 0 the text zone goes: CODE39 loses 2.5 of height and keeps its width. EAN-13 loses
        // 1.43 of height and also the 0.885 on the left, since no digit stands there any more.
        int dispChar;
        // EAN-13 is 95 * 0.33 = 31.35, plus 5.94 of quiet zones and 0.885, which gives 38.175. The
        // postal symbol has 67 bars: 66 steps of 1.2, a last bar of 0.6 and 2 on each side make
        // 83.8.
        float width;
        float height;
    } cases[] = {
        {"EAN-13, 0.885 mm left of the quiet zone for its first digit", kBrcdJAN, "4901234567894", 1, 38.175f, 25.94f},
        {"EAN-8", kBrcdJAN, "4901234", 1, 28.05f, 25.94f},
        {"EAN-13 without text", kBrcdJAN, "4901234567894", 0, 37.29f, 24.51f},
        {"UPC-A, 1.215 mm on each side", kBrcdUPC, "03600029145", 1, 40.38f, 25.94f},
        {"UPC-E", kBrcdUPC, "0123456", 1, 25.86f, 25.94f},
        {"ITF of 14 digits: 29 wide and 48 narrow", kBrcdITF, "12345678901231", 1, 28.0955f, 12.5f},
        {"ITF of 7 digits and its check digit", kBrcdITF, "1234567", 1, 0.191f * (2.5f * 17 + 30) + 5.08f, 12.5f},
        {"NW7 A123B: 12 wide, 23 narrow, 4 gaps", kBrcdNW7, "A123B", 1, 10.887f + 5.08f, 12.5f},
        {"NW7 123 completed to A123A", kBrcdNW7, "123", 1, 10.887f + 5.08f, 12.5f},
        {"CODE39 *ABC*", kBrcdCODE39, "ABC", 1, 13.6565f + 5.08f, 12.5f},
        {"CODE39 without text", kBrcdCODE39, "ABC", 0, 13.6565f + 5.08f, 10},
        {"CODE128 ABC: 68 modules", kBrcdCODE128, "ABC", 1, 12.988f + 5.08f, 13.08f},
        {"CODE128 1234 in code C: 57 modules", kBrcdCODE128, "1234", 1, 57 * 0.191f + 5.08f, 13.08f},
        {"CODE128 abc with a switch: 79 modules", kBrcdCODE128, "abc", 1, 79 * 0.191f + 5.08f, 13.08f},
        {"CODE128 empty: 35 modules", kBrcdCODE128, "", 1, 35 * 0.191f + 5.08f, 13.08f},
        {"Postal", kBrcdPostal, "1234567", 1, 83.8f, 7.6f},
    };
    for (const Case& c : cases) {
        BrcdParamData record = Defaults(c.kind, -1, c.dispChar);
        BrcdSize size = SizeOf(c.kind, record, c.data);
        EXPECT_NEAR(size.width, c.width, kTolerance) << c.what;
        EXPECT_NEAR(size.height, c.height, kTolerance) << c.what;
        // Draw begins with the same size.
        RecordingWriter writer;
        ASSERT_EQ(DrawInto(writer, c.kind, record, c.data), "") << c.what;
        // Compared exactly, without the tolerance: GetSize and Draw must reach the size by the
        // same arithmetic, so that a caller can reserve room with one and draw with the other.
        EXPECT_EQ(writer.size.width, size.width) << c.what;
        EXPECT_EQ(writer.size.height, size.height) << c.what;
    }
}

// The scales multiply finished sums, margins and quiet zones included: the width is 2 * 20.7365 =
// 41.473 and the height 0.5 * 14.5 = 7.25.
TEST(BrcdSymbol, ScalesAndMarginsEnterEveryLength)
{
    ExpectNoOCRBInstalled();
    BrcdParamData record = Defaults(kBrcdCODE39);
    // The two scales differ, so a length multiplied by the wrong one shows up as a wrong number.
    record.scaleX = 2;
    record.scaleY = 0.5f;
    record.margin = 1;
    BrcdSize size = SizeOf(kBrcdCODE39, record, "ABC");
    EXPECT_NEAR(size.width, 2 * (13.6565f + 5.08f + 2), kTolerance);
    EXPECT_NEAR(size.height, 0.5f * (10 + 2.5f + 2), kTolerance);
    RecordingWriter writer;
    ASSERT_EQ(DrawInto(writer, kBrcdCODE39, record, "ABC"), "");
    EXPECT_NEAR(writer.bars.front().left, 2 * (1 + 2.54f), kTolerance);
    // The first bar of the CODE39 start character is a narrow one, so its width is a single
    // module, 0.382 after scaling.
    EXPECT_NEAR(writer.bars.front().right - writer.bars.front().left, 2 * 0.191f, kTolerance);
    EXPECT_NEAR(writer.bars.front().bottom, 0.5f * (1 + 2.5f), kTolerance);
    // The top lies at 6.75, which leaves 0.5 up to the height of 7.25: the upper margin of 1,
    // scaled.
    EXPECT_NEAR(writer.bars.front().top, 0.5f * (1 + 2.5f + 10), kTolerance);
    EXPECT_NEAR(writer.shown.front().y, 0.5f * 1, kTolerance);
    EXPECT_NEAR(writer.fontSizeX, 2 * 2.0f, kTolerance);
    EXPECT_NEAR(writer.fontSizeY, 0.5f * 2.0f, kTolerance);
}

TEST(BrcdSymbol, GuardBarsReachBelowTheOtherBars)
{
    struct Case
    {
        int kind;
        std::string data;
        // Every digit has two bars. EAN-13 has 12 encoded digits and three guards of two bars, 24
        // + 6 = 30; EAN-8 has 16 + 6 = 22; UPC-E has 6 digits, a start guard of two bars and an
        // end guard of three, 12 + 5 = 17.
        size_t bars;
        // The guards alone give 6 for JAN and 5 for UPC-E. UPC-A adds two bars each for its first
        // and last digits, 6 + 4 = 10.
        size_t tall;
    } cases[] = {
        {kBrcdJAN, "4901234567894", 30, 6},
        {kBrcdJAN, "4901234", 22, 6},
        {kBrcdUPC, "03600029145", 30, 10},
        {kBrcdUPC, "0123456", 17, 5},
    };
    // The guard bars reach down with and without text, so both settings expect the same counts.
    for (int dispChar : {0, 1}) {
        for (const Case& c : cases) {
            RecordingWriter writer;
            ASSERT_EQ(DrawInto(writer, c.kind, Defaults(c.kind, -1, dispChar), c.data), "");
            ASSERT_EQ(writer.bars.size(), c.bars) << c.data;
            // Ordinary bars end higher than guard bars, so the largest bottom found is theirs.
            float bottom = 0; // of the ordinary bars
            for (const Bar& bar : writer.bars)
                bottom = std::max(bottom, bar.bottom);
            size_t tall = 0;
            for (const Bar& bar : writer.bars) {
                EXPECT_NEAR(bar.top, writer.bars[0].top, kTolerance);
                if (bar.bottom < bottom - kTolerance) {
                    // The extension is five modules, 5 * 0.33 = 1.65.
                    EXPECT_NEAR(bottom - bar.bottom, 1.65f, kTolerance) << c.data;
                    ++tall;
                }
            }
            // The first and last digits of a UPC-A are drawn with long bars too.
            EXPECT_EQ(tall, c.tall) << c.data;
            // The whole symbol spans its modules (95, 67 or 51).
            float modules = c.data.size() >= 11 ? 95 : c.kind == kBrcdJAN ? 67 : 51;
            // These symbols begin and end with a bar, so the outer edges enclose every module:
            // 31.35, 22.11 or 16.83.
            EXPECT_NEAR(writer.bars.back().right - writer.bars.front().left, modules * 0.33f, kTolerance) << c.data;
        }
    }
}

TEST(BrcdSymbol, JANAndUPCDigitsStandInTheirPlaces)
{
    ExpectNoOCRBInstalled();
    const float m = 0.33f;
    struct Case
    {
        int kind;
        std::string data;
        std::string shown;
        // In JAN symbols the digits are 7 modules apart, and 11 across the centre guard (42 to 53,
        // or 28 to 39). In UPC-A five digits share 34 modules, so the first centre is 11 + 3.4 =
        // 14.4. The outer digits stand 8 modules beyond the bars: -8 on the left and, on the
        // right, 95 + 8 = 103 for UPC-A or 51 + 8 = 59 for UPC-E.
        std::vector<float> modules; // centre of each shown digit from the first bar
    } cases[] = {
        {kBrcdJAN, "490123456789", "4901234567894", {-8, 7, 14, 21, 28, 35, 42, 53, 60, 67, 74, 81, 88}},
        {kBrcdJAN, "4901234", "49012347", {7, 14, 21, 28, 39, 46, 53, 60}},
        // Spread: 11 to 45 and 50 to 84 in steps of 6.8 modules.
        {kBrcdUPC, "03600029145", "036000291452",
         {-8, 14.4f, 21.2f, 28, 34.8f, 41.6f, 53.4f, 60.2f, 67, 73.8f, 80.6f, 103}},
        // Spread: 3 to 45 in steps of 7 modules.
        {kBrcdUPC, "0123456", "01234565", {-8, 6.5f, 13.5f, 20.5f, 27.5f, 34.5f, 41.5f, 59}},
    };
    for (const Case& c : cases) {
        RecordingWriter writer;
        ASSERT_EQ(DrawInto(writer, c.kind, Defaults(c.kind), c.data), "");
        EXPECT_EQ(writer.ShownText(), c.shown);
        // Fatal, because the loop below indexes both lists with one counter.
        ASSERT_EQ(writer.shown.size(), c.modules.size());
        // Measured from the first bar, so the quiet zone and any space for an outer digit drop out
        // of the comparison.
        float x0 = writer.bars.front().left;
        for (size_t i = 0; i < c.modules.size(); ++i) {
            EXPECT_NEAR(writer.shown[i].x, x0 + c.modules[i] * m, kTolerance) << c.data << " digit " << i;
            EXPECT_NEAR(writer.shown[i].y, 0, kTolerance) << "baseline on the margin";
        }
        EXPECT_EQ(writer.font, "OCRB");
        EXPECT_NEAR(writer.fontSizeX, 3.75f, kTolerance);
    }
}

TEST(BrcdSymbol, AJANPrefixLetterIsSpreadWithTheDigits)
{
    BrcdParamData record = Defaults(kBrcdJAN);
    // Equal heights take away the guard extension, so the text no longer has to fit between longer
    // bars.
    record.guardHeight = record.barHeight;
    record.prefixChar = 'C';
    RecordingWriter writer;
    ASSERT_EQ(DrawInto(writer, kBrcdJAN, record, "490123456789"), "");
    EXPECT_EQ(writer.ShownText(), "C4901234567894");
    ASSERT_EQ(writer.shown.size(), 14u);
    float x0 = writer.bars.front().left;
    // Fourteen characters, the letter and thirteen digits, share the 31.35 of the bars: 2.239
    // each, with the first centre half a share, 1.12, from the first bar.
    float step = 95 * 0.33f / 14;
    for (size_t i = 0; i < 14; ++i)
        EXPECT_NEAR(writer.shown[i].x, x0 + (static_cast<float>(i) + 0.5f) * step, kTolerance) << i;
    for (const Bar& bar : writer.bars)
        EXPECT_NEAR(bar.bottom, writer.bars[0].bottom, kTolerance) << "no guard extension";
    // The width is 37.29, without the 0.885 added when the first digit stands to the left of the
    // bars.
    EXPECT_NEAR(SizeOf(kBrcdJAN, record, "490123456789").width, 95 * 0.33f + 5.94f, kTolerance);
}

TEST(BrcdSymbol, LinearSymbolsShowTheirTextSpreadUnderTheBars)
{
    struct Case
    {
        int kind;
        std::string data;
        // With 1 the check character joins the text. CODE39 sums values modulo 43: ABC is 10 + 11
        // + 12 = 33, an X. NW7 completes the sum, start and stop included, to a multiple of 16:
        // A123A is 16 + 1 + 2 + 3 + 16 = 38, so 10 is missing, the hyphen.
        int checkDigit;
        // With 0 the text drops the start and stop characters but keeps the check character: A123A
        // shows as 123-.
        int dispStartStop;
        // CODE128 control characters show as spaces, so a tab and a DEL each still take up a share
        // of the width.
        std::string shown;
    } cases[] = {
        {kBrcdITF, "1234567", 1, 1, "12345670"},
        {kBrcdITF, "12345675", 0, 1, "12345675"},
        {kBrcdNW7, "123", 0, 1, "A123A"},
        {kBrcdNW7, "B123", 0, 1, "B123A"},
        {kBrcdNW7, "123C", 0, 1, "A123C"},
        {kBrcdNW7, "1", 0, 1, "A1A"},
        {kBrcdNW7, "A", 0, 1, "A"},
        {kBrcdNW7, "A", 1, 1, "A0A"},
        {kBrcdNW7, "A123A", 1, 1, "A123-A"},
        {kBrcdNW7, "A123A", 1, 0, "123-"},
        {kBrcdNW7, "123", 0, 0, "123"},
        {kBrcdCODE39, "ABC", 0, 1, "*ABC*"},
        {kBrcdCODE39, "ABC", 1, 1, "*ABCX*"},
        {kBrcdCODE39, "ABC", 1, 0, "ABCX"},
        {kBrcdCODE39, "", 1, 1, "*0*"},
        {kBrcdCODE39, "", 0, 1, "**"},
        {kBrcdCODE128, "a\tb\x7F", 1, 0, "a b "},
        {kBrcdCODE128, "1234", 1, 0, "1234"},
        {kBrcdCODE128, "", 1, 0, ""},
    };
    for (const Case& c : cases) {
        BrcdParamData record = Defaults(c.kind, c.checkDigit);
        record.dispStartStop = c.dispStartStop != 0;
        RecordingWriter writer;
        ASSERT_EQ(DrawInto(writer, c.kind, record, c.data), "") << c.data;
        EXPECT_EQ(writer.ShownText(), c.shown) << c.kind << " " << c.data;
        // One character at a time, centred in equal shares of the bars' width.
        float x0 = (record.margin + record.quietLeft);
        float width = writer.size.width - 2 * record.margin - record.quietLeft - record.quietRight;
        for (size_t i = 0; i < writer.shown.size(); ++i) {
            // Computed inside the loop, so a symbol that shows no text never divides by zero. For
            // *ABC* a share is 13.6565 / 5 = 2.7313.
            float share = width / static_cast<float>(writer.shown.size());
            EXPECT_NEAR(writer.shown[i].x, x0 + (static_cast<float>(i) + 0.5f) * share, kTolerance) << c.data;
            EXPECT_EQ(writer.shown[i].text.size(), 1u);
        }
        EXPECT_NEAR(writer.bars.front().left, x0, kTolerance);
    }
}

TEST(BrcdSymbol, TextCentredOverTheWholeSymbolWithPosition2)
{
    BrcdParamData record = Defaults(kBrcdCODE39);
    record.textPosition = 2;
    RecordingWriter writer;
    ASSERT_EQ(DrawInto(writer, kBrcdCODE39, record, "ABC"), "");
    // With this position the whole text is written in one piece, where the default writes one
    // piece per character.
    ASSERT_EQ(writer.shown.size(), 1u);
    EXPECT_EQ(writer.shown[0].text, "*ABC*");
    EXPECT_NEAR(writer.shown[0].x, writer.size.width / 2, kTolerance);
}

TEST(BrcdSymbol, DiscreteSymbolsHaveAGapAfterEveryCharacter)
{
    BrcdParamData record = Defaults(kBrcdCODE39);
    RecordingWriter writer;
    ASSERT_EQ(DrawInto(writer, kBrcdCODE39, record, "A"), "");
    // *A*: three characters of five bars, in half modules: narrow 2, wide 5, gaps of 2.
    ASSERT_EQ(writer.bars.size(), 15u);
    // Half modules of 0.0955 turn the wide ratio of 2.5 into the whole number 5. The lists have 9
    // + 1 + 9 + 1 + 9 = 29 entries, 15 bars and the 14 spaces between them; the gap after the last
    // character has no bar to close it and does not appear.
    EXPECT_EQ(ModuleWidths(writer.bars, 0.0955f), "252252522" "2" "522225225" "2" "252252522");
}

TEST(BrcdSymbol, BarReductionNarrowsEveryBarOnItsRight)
{
    BrcdParamData record = Defaults(kBrcdCODE128);
    RecordingWriter plain;
    ASSERT_EQ(DrawInto(plain, kBrcdCODE128, record, "ABC"), "");
    record.barReduction = 0.05f;
    RecordingWriter reduced;
    ASSERT_EQ(DrawInto(reduced, kBrcdCODE128, record, "ABC"), "");
    ASSERT_EQ(plain.bars.size(), reduced.bars.size());
    for (size_t i = 0; i < plain.bars.size(); ++i) {
        EXPECT_NEAR(reduced.bars[i].left, plain.bars[i].left, kTolerance);
        // The left edge stays and the space after the bar grows by the same 0.05, so the pitch is
        // unchanged: a bar of one module shrinks from 0.191 to 0.141.
        EXPECT_NEAR(reduced.bars[i].right, plain.bars[i].right - 0.05f, kTolerance);
    }
}

TEST(BrcdSymbol, SizesThatLeaveBarsNoWidthAreRefused)
{
    struct Case
    {
        const char* what;
        int kind;
        std::string data;
        // Lambdas without captures, so they convert to a plain function pointer. A ratio of 0.5
        // with a reduction of 0.1 leaves narrow bars 0.091 but wide ones 0.0955 - 0.1, below zero,
        // so both widths need checking. NAN compares false with everything, so a test for a width
        // of zero or less would let it through; the width has to be proved greater than zero.
        void (*change)(BrcdParamData&);
    } cases[] = {
        {"reduction of a whole module", kBrcdJAN, "4901234567894", [](BrcdParamData& r) { r.barReduction = 0.33f; }},
        {"reduction beyond the module", kBrcdCODE128, "ABC", [](BrcdParamData& r) { r.barReduction = 0.5f; }},
        {"postal reduction", kBrcdPostal, "1234567", [](BrcdParamData& r) { r.barReduction = 0.6f; }},
        {"no module", kBrcdUPC, "03600029145", [](BrcdParamData& r) { r.module = 0; }},
        {"negative module", kBrcdPostal, "1234567", [](BrcdParamData& r) { r.module = -0.6f; }},
        {"no horizontal scale", kBrcdCODE39, "ABC", [](BrcdParamData& r) { r.scaleX = 0; }},
        {"negative horizontal scale", kBrcdNW7, "123", [](BrcdParamData& r) { r.scaleX = -1; }},
        {"wide elements without width", kBrcdITF, "12345670", [](BrcdParamData& r) { r.wideRatio = 0; }},
        {"wide elements thinner than the reduction", kBrcdNW7, "123",
         [](BrcdParamData& r) { r.wideRatio = 0.5f, r.barReduction = 0.1f; }},
        {"a module that is not a number", kBrcdCODE128, "ABC", [](BrcdParamData& r) { r.module = NAN; }},
    };
    for (const Case& c : cases) {
        BrcdParamData record = Defaults(c.kind);
        c.change(record);
        RecordingWriter writer;
        std::string error = DrawInto(writer, c.kind, record, c.data);
        EXPECT_EQ(error.substr(0, 5), "CBrcd") << c.what << ": " << error;
        // The method is Draw and not IsValidData: the data is good and the record is what gets
        // refused.
        EXPECT_EQ(error.substr(error.find('/')), "/Draw/Invalid Param") << c.what;
        EXPECT_TRUE(writer.calls.empty()) << c.what;
    }
    // A reduction that leaves a sliver is drawn.
    BrcdParamData record = Defaults(kBrcdJAN);
    // The module of 0.33 leaves bars of 0.01, still above zero.
    record.barReduction = 0.32f;
    RecordingWriter writer;
    EXPECT_EQ(DrawInto(writer, kBrcdJAN, record, "4901234567894"), "");
}

TEST(BrcdSymbol, WithoutTextTheSymbolEndsAfterItsBars)
{
    for (int kind = 0; kind < 7; ++kind) {
        // Indexed by kind, so the strings must stay in the numeric order of the kinds; each is
        // data its own symbology accepts.
        static const char* const data[] = {"4901234567894", "1234567", "03600029145", "12345670", "A123B", "ABC", "ABC"};
        RecordingWriter writer;
        ASSERT_EQ(DrawInto(writer, kind, Defaults(kind, -1, 0), data[kind]), "") << kind;
        EXPECT_EQ(std::count(writer.calls.begin(), writer.calls.end(), "BeginText"), 0) << kind;
        // Keeps size() - 2 from wrapping round in the next check.
        ASSERT_GE(writer.calls.size(), 2u);
        EXPECT_EQ(writer.calls[writer.calls.size() - 2], "EndPath") << kind;
        EXPECT_EQ(writer.calls.back(), "End") << kind;
    }
}

TEST(BrcdSymbol, PostalBarsAreOnePathOfLinesAtTwoModulePitch)
{
    BrcdParamData record = Defaults(kBrcdPostal);
    record.dispChar = true; // has no effect on this kind
    RecordingWriter writer;
    ASSERT_EQ(DrawInto(writer, kBrcdPostal, record, "1234567"), "");
    // The bars are stroked lines, not filled rectangles: one line width serves all of them, so it
    // is set once before the single path.
    EXPECT_EQ(std::count(writer.calls.begin(), writer.calls.end(), "SetLineWidth"), 1);
    EXPECT_EQ(std::count(writer.calls.begin(), writer.calls.end(), "NewPath"), 1);
    EXPECT_EQ(std::count(writer.calls.begin(), writer.calls.end(), "BeginText"), 0);
    ASSERT_EQ(writer.bars.size(), 67u);
    // The third call from the end, before EndPath and End.
    EXPECT_EQ(writer.calls[writer.calls.size() - 3], "LineTo") << "the path ends with the last bar's line";
    for (size_t i = 0; i < writer.bars.size(); ++i) {
        const Bar& bar = writer.bars[i];
        // The margin of 2, then a bar of 0.6 and a space of 0.6 for each step; the last bar starts
        // at 2 + 66 * 1.2 = 81.2.
        EXPECT_NEAR(bar.left, 2 + 1.2f * static_cast<float>(i), kTolerance) << i;
        EXPECT_NEAR(bar.right - bar.left, 0.6f, kTolerance);
        // Long 2 to 5.6, ascender 3.2 to 5.6, descender 2 to 4.4, timing 3.2 to 4.4.
        EXPECT_TRUE(std::fabs(bar.bottom - 2) < kTolerance || std::fabs(bar.bottom - 3.2f) < kTolerance) << i;
        EXPECT_TRUE(std::fabs(bar.top - 5.6f) < kTolerance || std::fabs(bar.top - 4.4f) < kTolerance) << i;
    }
}
