// Tests of the Flate filter: zlib data from Python, damaged data, and PNG
// predictor rows written by libpng.
#include "object/CPDFFlateFilter.h"

#include <zlib.h>

#include <thread>

#include "FilterTestSupport.h"

using namespace filtertest;
using namespace std::string_literals;

namespace {

// Checks the Flate filter against zlib, stored fixtures and small predictor rows worked out by
// hand. Compress supplies both test input and the reference for the encoder's bytes, while Decode
// and DecodeFailure run the filter and demand success or failure. The predictor is undone on
// inflated data, so damaged zlib data is reported under the method name Decode and bad rows or
// parameters under DecodeParms. Later tests deal with what outlives a single call: the encoder's
// kept state, its remembered small streams, the library-wide output limit and the folder for
// temporary files.
std::string Decode(const std::string& input, const FlateParams* params = nullptr)
{
    CPDFException error;
    TempHugeString out;
    EXPECT_TRUE(CPDFFlateFilter::Decode(Bytes(input), Length(input), params, out, ErrorFrame(&error)))
        << error.message.GetText();
    return Text(out);
}

// A failure must leave no bytes behind, whether zlib or the predictor refused the data. Null
// params mean that the inflated bytes are the result.
CPDFException DecodeFailure(const std::string& input, const FlateParams* params = nullptr)
{
    CPDFException error;
    TempHugeString out;
    EXPECT_FALSE(CPDFFlateFilter::Decode(Bytes(input), Length(input), params, out, ErrorFrame(&error)));
    EXPECT_EQ(out.GetLength(), 0);
    return error;
}

std::string Compress(const std::string& data)
{
    // compressBound gives the worst case, so compress cannot run out of room. It takes size as the
    // capacity and returns the true length in it, to which the buffer is then cut.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(&out[0]), &size, Bytes(data), static_cast<uLong>(data.size()));
    out.resize(size);
    return out;
}

// In these tests 10 to 15 choose PNG rows with a tag byte each, 2 chooses TIFF differencing
// without tags, and 1 or less means no prediction.
FlateParams Params(int predictor, int colors, int bitsPerComponent, int columns)
{
    FlateParams params;
    params.predictor = predictor;
    params.colors = colors;
    params.bitsPerComponent = bitsPerComponent;
    params.columns = columns;
    return params;
}

} // namespace

TEST(CPDFFlateFilter, DecodesPythonsZlibDataIntoAMappedResult)
{
    std::string payload = ReadFixture("flate-payload.bin");
    // Stops if the fixture shrinks to 40960 bytes or less, for then the test would no longer cover
    // a result above that size.
    ASSERT_GT(payload.size(), 40960u);
    EXPECT_EQ(Decode(ReadFixture("flate-payload.zlib")), payload);
}

TEST(CPDFFlateFilter, EncodesZlibDataThatInflatesBack)
{
    std::string payload = ReadFixture("flate-payload.bin");
    CPDFException error;
    TempHugeString out;
    ASSERT_TRUE(CPDFFlateFilter::Encode(Bytes(payload), Length(payload), out, ErrorFrame(&error)));
    std::string encoded = Text(out);
    EXPECT_LT(encoded.size(), payload.size() / 4);

    // zlib inflates the data first, so a mistake shared by the filter's encoder and decoder cannot
    // hide. The buffer has exactly the payload's size, and a longer result would fail with a
    // buffer error.
    std::string inflated(payload.size(), '\0');
    uLongf size = static_cast<uLongf>(inflated.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(&inflated[0]), &size, Bytes(encoded),
                         static_cast<uLong>(encoded.size())),
              Z_OK);
    EXPECT_EQ(inflated, payload);
    EXPECT_EQ(Decode(encoded), payload);
}

TEST(CPDFFlateFilter, IgnoresBytesAfterTheEndOfTheZlibStream)
{
    // The zlib stream marks its own end, so the 11 bytes behind it are neither output nor an
    // error.
    EXPECT_EQ(Decode(Compress("stream data") + "\r\nendstream"), "stream data");
}

TEST(CPDFFlateFilter, RefusesDamagedOrTruncatedData)
{
    std::string good = ReadFixture("flate-payload.zlib");
    std::string corrupt = good;
    // Inverts 40 bytes inside the compressed data. Where zlib notices depends on the data, so this
    // case expects only the "inflate(): " prefix.
    for (size_t i = 100; i < 140; ++i)
        corrupt[i] = static_cast<char>(~corrupt[i]);
    // Cutting two bytes leaves half of the four-byte checksum. All the data can be inflated by
    // then, yet the result is refused because it cannot be verified.
    struct Case {
        const char* what;
        std::string input;
        const char* message;
    } cases[] = {
        {"cut in the middle", good.substr(0, good.size() / 2), "inflate(): unexpected end of data"},
        {"cut before the checksum", good.substr(0, good.size() - 2), "inflate(): unexpected end of data"},
        {"header only", good.substr(0, 2), "inflate(): unexpected end of data"},
        {"damaged block", corrupt, nullptr},
        {"no zlib header", "plain text, not compressed", "inflate(): incorrect header check"},
    };
    for (const Case& c : cases) {
        CPDFException error = DecodeFailure(c.input);
        EXPECT_EQ(error.code, 4) << c.what;
        EXPECT_STREQ(error.className.GetText(), "CPDFFlateFilter");
        EXPECT_STREQ(error.methodName.GetText(), "Decode");
        if (c.message)
            EXPECT_STREQ(error.message.GetText(), c.message) << c.what;
        else
            EXPECT_EQ(error.message.ToString().rfind("inflate(): ", 0), 0u) << error.message.GetText();
    }
}

TEST(CPDFFlateFilter, EmptyDataStaysEmpty)
{
    FlateParams params = Params(12, 1, 8, 4);
    // No input is no error, although it lacks a zlib header and, with predictor 12, a first row.
    EXPECT_EQ(Decode("", &params), "");
    CPDFException error;
    TempHugeString out;
    // Encoding nothing writes nothing, whereas zlib's compress would write a header, an empty
    // block and a checksum.
    EXPECT_TRUE(CPDFFlateFilter::Encode(Bytes(""), 0, out, ErrorFrame(&error)));
    EXPECT_EQ(out.GetLength(), 0);
}

TEST(CPDFFlateFilter, UndoesLibpngsPredictorRows)
{
    // The colour rows hold 13 pixels of three bytes, so 39 bytes behind each tag; the 16-bit gray
    // rows hold 18. All colour cases must end in the same raw samples, whichever function wrote
    // the rows.
    struct Case {
        const char* data;
        const char* expected;
        FlateParams params;
    } cases[] = {
        {"predictor-rgb-f0.zlib", "predictor-rgb.raw", Params(10, 3, 8, 13)},
        {"predictor-rgb-f1.zlib", "predictor-rgb.raw", Params(11, 3, 8, 13)},
        {"predictor-rgb-f2.zlib", "predictor-rgb.raw", Params(12, 3, 8, 13)},
        {"predictor-rgb-f3.zlib", "predictor-rgb.raw", Params(13, 3, 8, 13)},
        {"predictor-rgb-f4.zlib", "predictor-rgb.raw", Params(14, 3, 8, 13)},
        // A function chosen per row; the rows' own tags decide, whatever the predictor.
        {"predictor-rgb-f5.zlib", "predictor-rgb.raw", Params(15, 3, 8, 13)},
        {"predictor-rgb-f5.zlib", "predictor-rgb.raw", Params(10, 3, 8, 13)},
        {"predictor-gray16-f5.zlib", "predictor-gray16.raw", Params(15, 1, 16, 9)},
        // Ten 1-bit pixels: rows of two bytes, one byte per pixel for the functions.
        {"predictor-bilevel-f4.zlib", "predictor-bilevel.raw", Params(14, 1, 1, 10)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(ReadFixture(c.data), &c.params), ReadFixture(c.expected)) << c.data;
}

TEST(CPDFFlateFilter, AddsTheRowAboveForUpRows)
{
    // Tag 2 adds the byte above, and the first row has zeros above it, so 1 2 3 4 stays. In the
    // second row FF + 04 wraps to 03. Tag 0 takes the last row as it is. The lengths are explicit
    // because that row begins with a zero byte.
    std::string rows = std::string("\x02\x01\x02\x03\x04", 5) + std::string("\x02\x01\x01\x01\xFF", 5)
                       + std::string("\x00\x09\x09\x09\x09", 5);
    FlateParams params = Params(12, 1, 8, 4);
    EXPECT_EQ(Decode(Compress(rows), &params), std::string("\x01\x02\x03\x04\x02\x03\x04\x03\x09\x09\x09\x09", 12));
}

TEST(CPDFFlateFilter, LeavesDataWithoutPredictorAsInflated)
{
    // Six bytes are no whole number of five-byte rows, so treating them as PNG rows would fail or
    // drop the leading 02.
    std::string rows = std::string("\x02\x01\x02\x03\x04\x05", 6);
    for (int predictor : {1, 0, -2}) {
        FlateParams params = Params(predictor, 1, 8, 4);
        EXPECT_EQ(Decode(Compress(rows), &params), rows) << predictor;
    }
}

TEST(CPDFFlateFilter, UndoesLibtiffsHorizontalDifferencing)
{
    FlateParams rgb = Params(2, 3, 8, 13);
    // TIFF rows carry no tag, so these are 39 bytes each and not 40, and must give the same
    // samples as the PNG fixtures.
    EXPECT_EQ(Decode(ReadFixture("predictor-rgb-tiff2.zlib"), &rgb), ReadFixture("predictor-rgb.raw"));
    FlateParams gray16 = Params(2, 1, 16, 9);
    EXPECT_EQ(Decode(ReadFixture("predictor-gray16-tiff2.zlib"), &gray16), ReadFixture("predictor-gray16.raw"));
}

TEST(CPDFFlateFilter, UndoesTiffHorizontalDifferencing)
{
    // In the 1-bit cases 10000000 becomes 11111111, since each bit is combined with the result to
    // its left, and 10100000 becomes 11000000. In the 4-bit case F + 2 wraps to 1 and 1 + 1 gives
    // 2, while the unused nibble 3 stays.
    struct Case {
        std::string rows;
        FlateParams params;
        std::string expected;
    } cases[] = {
        // 8 bits: each byte adds the byte one pixel to the left, modulo 256.
        {"\x01\x01\x01\xFF"s, Params(2, 1, 8, 4), "\x01\x02\x03\x02"s},
        {"\x0A\x14\x1E\x01\x02\x03"s, Params(2, 3, 8, 2), "\x0A\x14\x1E\x0B\x16\x21"s},
        // Rows are independent: the second starts again from its own first pixel.
        {"\x05\x01\x07\x01"s, Params(2, 1, 8, 2), "\x05\x06\x07\x08"s},
        // 16 bits, big-endian: 0x01FF + 0x0002 = 0x0201, 0xFFFF + 0x0002 wraps to 0x0001.
        {"\x01\xFF\x00\x02\xFF\xFF\x00\x02"s, Params(2, 1, 16, 2), "\x01\xFF\x02\x01\xFF\xFF\x00\x01"s},
        // 1 bit: a running exclusive or along the row.
        {"\x80"s, Params(2, 1, 1, 8), "\xFF"s},
        {"\xA0"s, Params(2, 1, 1, 8), "\xC0"s},
        // 4 bits, three samples F 2 1 -> F 1 2; the row's padding nibble is kept.
        {"\xF2\x13"s, Params(2, 1, 4, 3), "\xF1\x23"s},
        // 2 bits, two components: (3,1) (1,1) -> (3,1) (0,2).
        {"\xD5"s, Params(2, 2, 2, 2), "\xD2"s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(Compress(c.rows), &c.params), c.expected) << c.params.bitsPerComponent;
}

TEST(CPDFFlateFilter, RefusesBadPredictorRows)
{
    const std::string kCutRow = "ioerror: the predicted data ends inside a row";
    // The message starts with the offending value, so the cases also show which parameter was
    // found bad.
    auto kNotPositive = [](const std::string& value) {
        return "invaliddata: " + value + ": Colors, BitsPerComponent and Columns are 1 or more";
    };
    // With four columns a PNG row takes five bytes. Seven bytes are one row and two bytes of the
    // next, six are one row and a lone tag, and both count as cut. The widest case asks for 32 x
    // 16 x 2147483647 bits, which 32-bit arithmetic could not hold, so the size has to be checked
    // in a wider type.
    struct Case {
        std::string rows;
        FlateParams params;
        std::string message;
    } cases[] = {
        {std::string("\x05\x01\x02\x03\x04", 5), Params(12, 1, 8, 4), "invaliddata: 5: a row's tag names no PNG predictor"},
        {std::string("\x00\x01\x02\x03\x04\x00\x01", 7), Params(12, 1, 8, 4), kCutRow},
        {std::string("\x00\x01\x02\x03\x04\x02", 6), Params(12, 1, 8, 4), kCutRow},
        {std::string("\x00\x01\x02", 3), Params(12, 1, 8, 1000000),
         "ioerror: the predicted data ends before its first whole row"},
        {std::string("\x00\x01", 2), Params(12, 0, 8, 1), kNotPositive("0")},
        {std::string("\x00\x01", 2), Params(12, 1, 8, -4), kNotPositive("-4")},
        {std::string("\x00\x01", 2), Params(12, 32, 16, 0x7FFFFFFF),
         "invaliddata: 2147483647: a row of that many Columns holds more than 2^31 bits"},
        // Predictors that name no known prediction, TIFF rows cut short or too wide a sample.
        {std::string("\x00\x01", 2), Params(5, 1, 8, 1), "invaliddata: 5: the Predictor names no prediction"},
        {std::string("\x00\x01\x02", 3), Params(2, 1, 8, 2), kCutRow},
        {std::string("\x00\x01\x02\x03", 4), Params(2, 1, 32, 1),
         "invaliddata: 32: TIFF prediction takes at most 16 bits per component"},
        {std::string("\x00\x01", 2), Params(2, 0, 8, 1), kNotPositive("0")},
    };
    for (const Case& c : cases) {
        // The rows are compressed correctly, so inflating succeeds and the error can come only
        // from the predictor step.
        CPDFException error = DecodeFailure(Compress(c.rows), &c.params);
        ExpectError(error, "CPDFFlateFilter", "DecodeParms", 4, c.message);
    }
}

TEST(CPDFFlateFilter, ReportsProgressAndStopsWhenCanceled)
{
    std::string data = NoiseBytes(10000);
    Recorder recorder;
    CPDFException error;
    TempHugeString out;
    ASSERT_TRUE(CPDFFlateFilter::Encode(Bytes(data), Length(data), out, recorder.Frame(&error, 100, 200)));
    // Input is taken in steps of 4096 bytes and mapped to the range 100 to 200, rounded down: 4096
    // of 10000 gives 140, 8192 gives 181 and the end gives 200.
    EXPECT_EQ(recorder.progress, (std::vector<int32_t>{140, 181, 200}));

    std::string encoded = Text(out);
    Recorder canceling;
    // Cancels at the first question, which comes before any progress is reported.
    canceling.cancelAfter = 0;
    EXPECT_FALSE(CPDFFlateFilter::Decode(Bytes(encoded), Length(encoded), nullptr, out, canceling.Frame(&error)));
    ExpectError(error, "CPDFFlateFilter", "Decode", 3, "canceled by user");
    EXPECT_TRUE(canceling.progress.empty());
}

namespace {

// Takes the caller's frame, so a test can pass its own callbacks and start one encoding inside
// another.
std::string Encode(const std::string& data, const FilterFrame& frame)
{
    TempHugeString out;
    EXPECT_TRUE(CPDFFlateFilter::Encode(Bytes(data), Length(data), out, frame));
    return Text(out);
}

} // namespace

// The encoder keeps its deflate state from one stream to the next: whatever
// the stream before it left (a canceled encoding, an encoding inside another
// one, other threads at work), it writes the bytes a fresh zlib state writes.
TEST(CPDFFlateFilter, EncodesAsAFreshZlibStateAfterAnyEncodingBefore)
{
    const std::string big = NoiseBytes(20000);
    const std::string small = "BT /F1 12 Tf 50 50 Td (Row 1) Tj ET";
    CPDFException error;
    TempHugeString out;
    Recorder canceling;
    // The third question stops the encoder with input of 20000 bytes partly consumed, so its state
    // is left in the middle of a stream.
    canceling.cancelAfter = 2;
    EXPECT_FALSE(CPDFFlateFilter::Encode(Bytes(big), Length(big), out, canceling.Frame(&error)));
    // Comparing bytes is stricter than inflating them: history left from the canceled stream could
    // still inflate properly but would change the output.
    EXPECT_EQ(Encode(small, ErrorFrame(&error)), Compress(small));

    // An encoding started from a progress report of another one.
    static std::string inner;
    FilterFrame nesting = ErrorFrame(&error);
    nesting.progress = [](int32_t, int32_t) {
        CPDFException innerError;
        // Runs at each progress report, while the outer stream is still open. An encoder that used
        // one state for both would spoil the outer result, the inner one or both.
        inner = Encode("inner", ErrorFrame(&innerError));
    };
    EXPECT_EQ(Encode(big, nesting), Compress(big));
    EXPECT_EQ(inner, Compress("inner"));

    // The vector has its full size before the threads start, and each thread writes only its own
    // element, so no lock is needed. An empty string means that no difference was found.
    std::vector<std::string> results(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i) {
        // The index is captured by value, because the loop changes it while the threads run.
        threads.emplace_back([&results, i] {
            const std::string data = NoiseBytes(3000 + 1000 * i) + std::to_string(i);
            CPDFException threadError;
            for (int round = 0; round < 50 && results[i].empty(); ++round) {
                if (Encode(data, ErrorFrame(&threadError)) != Compress(data))
                    results[i] = "round " + std::to_string(round) + " differs";
            }
        });
    }
    // All threads must have ended before the results are read.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(results, std::vector<std::string>(4));
}

// Small streams that pages repeat are encoded once and remembered: whatever order they
// come in, each gives what zlib gives it, and a repeated one still takes the cancel and
// progress steps and the output bound of its caller.
TEST(CPDFFlateFilter, RepeatedSmallStreamsGiveWhatZlibGivesThem)
{
    std::vector<std::string> streams;
    // These streams have equal length and differ only in one number, 40 to 46, so telling them
    // apart takes their contents and not just their size.
    for (int i = 0; i < 7; ++i)
        streams.push_back("q 80 0 0 40 300 " + std::to_string(40 + i) + " cm /Im1 Do Q");
    // Both noise strings start from the same seed, so the longer one is the shorter one plus a
    // byte and must not be mistaken for it.
    streams.push_back(NoiseBytes(4096));
    streams.push_back(NoiseBytes(4097));
    CPDFException error;
    for (int round = 0; round < 3; ++round) {
        // The middle round takes every second stream, so repeats arrive in another order than in
        // the rounds around it. Stream 0 comes between all of them and is repeated most.
        for (size_t i = 0; i < streams.size(); i += (round == 1 ? 2 : 1)) {
            EXPECT_EQ(Encode(streams[i], ErrorFrame(&error)), Compress(streams[i])) << "round " << round << ", " << i;
            EXPECT_EQ(Encode(streams[0], ErrorFrame(&error)), Compress(streams[0])) << "round " << round;
        }
    }

    TempHugeString out;
    Recorder canceling;
    canceling.cancelAfter = 0;
    // Stream 0 has been encoded many times by now, yet the caller is still asked and can cancel.
    EXPECT_FALSE(CPDFFlateFilter::Encode(Bytes(streams[0]), Length(streams[0]), out, canceling.Frame(&error)));
    ExpectError(error, "CPDFFlateFilter", "Encode", 3, "canceled by user");
    EXPECT_EQ(out.GetLength(), 0);
    Recorder reporting;
    ASSERT_TRUE(CPDFFlateFilter::Encode(Bytes(streams[0]), Length(streams[0]), out, reporting.Frame(&error, 100, 200)));
    // A stream this small is a single step, so only the end of the range is reported.
    EXPECT_EQ(reporting.progress, (std::vector<int32_t>{200}));

    FilterFrame bounded = ErrorFrame(&error);
    // Four bytes are too few for any zlib stream, whose header and checksum alone take six. A
    // remembered result must be held to the bound as well.
    bounded.maxOutput = 4;
    EXPECT_FALSE(CPDFFlateFilter::Encode(Bytes(streams[0]), Length(streams[0]), out, bounded));
    EXPECT_EQ(error.code, 4);
    EXPECT_EQ(out.GetLength(), 0);
}

namespace {

// Sets the library-wide output limit for one test.
class FilterLimitScope
{
public:
    explicit FilterLimitScope(int64_t limit) { SetMaxFilterOutput(limit); }
    // Setting 0 brings back the default limit, as the end of the test below checks. The destructor
    // does so even when an assertion leaves the scope early.
    ~FilterLimitScope() { SetMaxFilterOutput(0); }
};

} // namespace

TEST(CPDFFlateFilter, OutputIsBoundedByTheCallerAndByTheLibrary)
{
    const std::string zeros(1 << 20, '\0');
    const std::string bomb = Compress(zeros);
    // Makes sure that a few compressed bytes really stand for a megabyte, so that the bound has to
    // act on output and not on input size.
    ASSERT_LT(bomb.size(), 2000u);
    const std::string rows = std::string("\x02\x01\x02\x03\x04", 5) + std::string("\x02\x01\x01\x01\x01", 5);
    // A maxOutput of 0 sets no bound for the call, leaving the library limit; when both are given
    // the smaller one counts. For PNG rows a bound of 8 allows 8 + 2 = 10 inflated bytes, just
    // what the two rows take, while 7 allows 9 and fails.
    struct Case {
        const char* what;
        std::string data;
        FlateParams params;
        int64_t maxOutput;
        int64_t libraryLimit;
        const char* failure;  // null: the decode succeeds
    } cases[] = {
        {"caller's bound met exactly", bomb, Params(1, 1, 8, 1), 1 << 20, 0, nullptr},
        {"caller's bound one short", bomb, Params(1, 1, 8, 1), (1 << 20) - 1, 0,
         "limitcheck: the output would exceed 1048575 bytes"},
        {"library limit", bomb, Params(1, 1, 8, 1), 0, 65536, "limitcheck: the output would exceed 65536 bytes"},
        {"the tighter of both", bomb, Params(1, 1, 8, 1), 1 << 30, 4096,
         "limitcheck: the output would exceed 4096 bytes"},
        // PNG rows carry a tag byte each on top of the data the bound counts.
        {"PNG rows", Compress(rows), Params(12, 1, 8, 4), 8, 0, nullptr},
        // The inflated rows are held to the bound and one tag per row of it: 7 + 2.
        {"PNG rows one short", Compress(rows), Params(12, 1, 8, 4), 7, 0,
         "limitcheck: the output would exceed 9 bytes"},
    };
    for (const Case& c : cases) {
        // Lives for one pass of the loop, so no case inherits the limit of the case before.
        FilterLimitScope limit(c.libraryLimit);
        CPDFException error;
        TempHugeString out;
        FilterFrame frame = ErrorFrame(&error);
        frame.maxOutput = c.maxOutput;
        bool decoded = CPDFFlateFilter::Decode(Bytes(c.data), Length(c.data), &c.params, out, frame);
        EXPECT_EQ(decoded, c.failure == nullptr) << c.what;
        if (c.failure) {
            EXPECT_EQ(error.code, 4) << c.what;
            EXPECT_EQ(error.message.ToString(), c.failure) << c.what;
            EXPECT_EQ(out.GetLength(), 0) << c.what;
        }
    }
    EXPECT_EQ(GetMaxFilterOutput(), kDefaultMaxFilterOutput);
}

TEST(CPDFFlateFilter, SaysWhyItCannotMakeATemporaryFileForLargeOutput)
{
    std::string missing = std::string(VESK_TEST_FIXTURES) + "/no-such-folder";
    TempHugeString::SetTempDir(missing.c_str(), "mr");
    // 100000 bytes are enough to make the result need a temporary file; a small result would not
    // touch the missing folder.
    const std::string data = Compress(std::string(100000, 'x'));
    CPDFException error;
    TempHugeString out;
    EXPECT_FALSE(CPDFFlateFilter::Decode(Bytes(data), Length(data), nullptr, out, ErrorFrame(&error)));
    // The folder is a static setting, so it is changed again before anything else runs. EXPECT
    // above lets the test reach this line even if the decode does not fail.
    TempHugeString::SetTempDir("", "mr");
    // Code 2 sets this failure apart from bad data, code 4, and canceling, code 3. The message
    // names the folder and ends with the system's own reason.
    ExpectError(error, "CPDFFlateFilter", "Decode", 2,
                "cannot make a temporary file in " + missing + ": No such file or directory");
}
