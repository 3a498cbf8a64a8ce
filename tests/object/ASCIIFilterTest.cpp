// Tests of the ASCIIHex, ASCII85 and RunLength filters and the LZW refusal.
#include "object/CPDFASCIIFilter.h"

#include "FilterTestSupport.h"

using namespace filtertest;

namespace {

using FilterOperation = bool (*)(const uint8_t*, long, TempHugeString&, const FilterFrame&);

// Ties a filter's two operations to the class name that its error records carry, so one loop can
// test each filter and check who reported an error.
struct Filter
{
    const char* className;
    FilterOperation encode;
    FilterOperation decode;
};

// The CPDFASCIIFilters tests loop over this table. An entry added here must also meet their shared
// expectations, such as empty output for empty input and a first progress report of 40 for 10000
// bytes.
const Filter kFilters[] = {
    {"CPDFASCIIHexFilter", CPDFASCIIHexFilter::Encode, CPDFASCIIHexFilter::Decode},
    {"CPDFASCII85Filter", CPDFASCII85Filter::Encode, CPDFASCII85Filter::Decode},
    {"CPDFRunLengthFilter", CPDFRunLengthFilter::Encode, CPDFRunLengthFilter::Decode},
};

// Runs an operation that must succeed and returns its output. The expectation does not stop the
// test, so after a failure the caller still gets whatever the result holds, and the filter's own
// message is printed.
std::string Apply(FilterOperation operation, const std::string& input, CPDFException* error = nullptr)
{
    CPDFException ignored;
    TempHugeString out;
    bool ok = operation(Bytes(input), Length(input), out, ErrorFrame(error ? error : &ignored));
    EXPECT_TRUE(ok) << (error ? error->message.GetText() : ignored.message.GetText());
    return Text(out);
}

// Runs an operation that must fail and returns its error record.
CPDFException Failure(FilterOperation operation, const std::string& input)
{
    CPDFException error;
    TempHugeString out;
    // The old content makes the length check below meaningful: a failing operation has to clear
    // the result, not just leave it unwritten.
    out.AssignCStr("stale");
    EXPECT_FALSE(operation(Bytes(input), Length(input), out, ErrorFrame(&error))) << input;
    EXPECT_EQ(out.GetLength(), 0) << "a failure leaves no output";
    return error;
}

std::string Repeat(char c, size_t n)
{
    return std::string(n, c);
}

} // namespace

TEST(CPDFASCIIHexFilter, EncodesUpperCaseDigitPairsAndTheMarker)
{
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end.
    EXPECT_EQ(Apply(CPDFASCIIHexFilter::Encode, std::string("\x00\xAB\xFF", 3)), "00ABFF>");
    EXPECT_EQ(Apply(CPDFASCIIHexFilter::Encode, ReadFixture("ascii-payload.bin")), ReadFixture("ascii-payload.hex"));
}

TEST(CPDFASCIIHexFilter, DecodesDigitsAroundWhiteSpaceUpToTheMarker)
{
    // In "4 1 4>" the digits 4 and 1 join across the blank to 0x41, and the lone last 4 is
    // completed with a zero to 0x40. A zero byte counts as white space, a missing marker is
    // accepted, and nothing after the marker is read.
    struct Case {
        std::string input;
        std::string expected;
    } cases[] = {
        {"4 1 4>", "\x41\x40"},
        {"41\t42\r\n43\f44", "ABCD"},
        {std::string("6\0" "1>", 4), "a"},
        {"6a6B>garbage %$ after the marker", "jk"},
        {"7", "\x70"},
        {">41", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Apply(CPDFASCIIHexFilter::Decode, c.input), c.expected) << c.input;
    EXPECT_EQ(Apply(CPDFASCIIHexFilter::Decode, ReadFixture("ascii-payload.hex")), ReadFixture("ascii-payload.bin"));
}

TEST(CPDFASCIIHexFilter, RefusesAByteThatIsNoDigit)
{
    ExpectError(Failure(CPDFASCIIHexFilter::Decode, "41 4g>"), "CPDFASCIIHexFilter", "Decode", 4, "invalid char: g");
    // The "~" that opens the ASCII85 marker has no meaning in hex data and is refused like any
    // other stray byte.
    ExpectError(Failure(CPDFASCIIHexFilter::Decode, "~>"), "CPDFASCIIHexFilter", "Decode", 4, "invalid char: ~");
}

TEST(CPDFASCII85Filter, EncodesGroupsLikePythonsA85Encode)
{
    EXPECT_EQ(Apply(CPDFASCII85Filter::Encode, std::string(4, '\0')), "z~>");
    // One byte is padded with zeros to 0x41000000, or 1090519040. Its first two base 85 digits are
    // 20 and 75, written from "!" upwards as "5" and "l". A short group of n bytes gives n + 1
    // characters.
    EXPECT_EQ(Apply(CPDFASCII85Filter::Encode, "A"), "5l~>");
    // Zero bytes of a short final group are no "z".
    EXPECT_EQ(Apply(CPDFASCII85Filter::Encode, std::string(3, '\0')), "!!!!~>");
    EXPECT_EQ(Apply(CPDFASCII85Filter::Encode, ReadFixture("ascii-payload.bin")), ReadFixture("ascii-payload.a85"));
}

TEST(CPDFASCII85Filter, DecodesGroupsPartialGroupsAndTheMarker)
{
    // A short group needs no marker, and white space may even split "~" from ">". The lone "!"
    // stands for digit zero and yields no byte, whereas the lone "a" in the next test is an error.
    struct Case {
        std::string input;
        std::string expected;
    } cases[] = {
        {"z~>", std::string(4, '\0')},
        {"5l~>", "A"},
        {"5l", "A"},
        {"5 l\r\n~ >", "A"},
        {"!~>", ""},
        {"zz~>tail", std::string(8, '\0')},
        {"87cURD_*#4DfTZ)~>", "Hello, World"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Apply(CPDFASCII85Filter::Decode, c.input), c.expected) << c.input;
    EXPECT_EQ(Apply(CPDFASCII85Filter::Decode, ReadFixture("ascii-payload.a85")), ReadFixture("ascii-payload.bin"));
}

TEST(CPDFASCII85Filter, RefusesMalformedData)
{
    // The cases cover a marker without its ">", a "z" inside an open group, characters beyond "u"
    // inside and after a group, and a lone character. "uuuuu" is 85^5 - 1 = 4437053124, which is
    // more than the 4294967295 that four bytes can hold.
    struct Case {
        const char* input;
        const char* message;
    } cases[] = {
        {"~~>", "invalid eod"},
        {"abz~>", "invalid char: z"},
        {"ab{~>", "invalid char: {"},
        {"abcde" "v", "invalid char: v"},
        {"a~>", "invalid char: a"},
        // A group above 2^32 - 1 can only come from damaged data.
        {"uuuuu~>", "invalid group: uuuuu"},
    };
    for (const Case& c : cases)
        ExpectError(Failure(CPDFASCII85Filter::Decode, c.input), "CPDFASCII85Filter", "Decode", 4, c.message);
}

// Five ordinary characters shrink to four bytes, but each "z" grows to four, so this input needs
// far more room for output than for input.
TEST(CPDFASCII85Filter, DecodesFullZGroupPiecesBeyondTheWorkingBuffer)
{
    // 4096 "z" in one piece decode to 16384 bytes.
    EXPECT_EQ(Apply(CPDFASCII85Filter::Decode, Repeat('z', 4096) + "~>"), std::string(16384, '\0'));
}

TEST(CPDFRunLengthFilter, EncodesRunsOfThreeOrMoreAsRepeatRecords)
{
    // A length byte n above 128 repeats the next byte 257 - n times: 0x81 gives 128 and 0xD5 gives
    // 44, so 128 + 128 + 44 = 300. A length byte below 128 announces n + 1 literal bytes, and 0x80
    // ends the data. Two equal bytes stay literal on their own, but the two left over from a run
    // of 130 become a repeat record, 0xFF.
    struct Case {
        std::string input;
        std::string expected;
    } cases[] = {
        {Repeat('x', 300), "\x81x\x81x\xD5x\x80"},
        {"\x01\x02\x02\x03", "\x03\x01\x02\x02\x03\x80"},
        {Repeat('x', 129), std::string("\x81x\x00x\x80", 5)},
        {Repeat('x', 130), "\x81x\xFFx\x80"},
        {"ab" + Repeat('c', 3) + "d", std::string("\x01" "ab\xFE" "c\x00" "d\x80", 8)},
        {Repeat('y', 2), std::string("\x01yy\x80")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Apply(CPDFRunLengthFilter::Encode, c.input), c.expected);
}

TEST(CPDFRunLengthFilter, EncodesEachPieceOnItsOwn)
{
    // Six equal bytes across the 4096-byte border: two stay literal, four make a run.
    std::string literals = NoiseBytes(4094);
    // Clearing the top bit keeps 0xFF out of the noise, so the run at the end is exactly six bytes
    // long.
    for (char& c : literals)
        c = static_cast<char>(c & 0x7F);
    std::string encoded = Apply(CPDFRunLengthFilter::Encode, literals + Repeat('\xFF', 6));
    // The two 0xFF bytes close the literals of the first piece, 0xFD repeats 0xFF four times (257
    // - 253), and 0x80 is the marker. A run joined across the border would have been one record
    // with length byte 0xFB.
    EXPECT_EQ(encoded.substr(encoded.size() - 5), "\xFF\xFF\xFD\xFF\x80");
    EXPECT_EQ(Apply(CPDFRunLengthFilter::Decode, encoded), literals + Repeat('\xFF', 6));
}

TEST(CPDFRunLengthFilter, DecodesRecordsUpToTheEndMarker)
{
    // Bytes after 0x80 are ignored. The last case has no marker and still succeeds, because the
    // data ends exactly where a record ends.
    struct Case {
        std::string input;
        std::string expected;
    } cases[] = {
        {"\x81x\x81x\xD5x\x80", Repeat('x', 300)},
        {std::string("\x02" "abc\x80" "\x05" "ignored", 12), "abc"},
        {std::string("\x00" "a\xFF" "b", 4), "abb"},
        {"\x01" "ab", "ab"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Apply(CPDFRunLengthFilter::Decode, c.input), c.expected);
}

TEST(CPDFRunLengthFilter, DecodesALiteralRecordThatStraddlesTwoPieces)
{
    std::string data;
    std::string expected;
    while (data.size() < 4000) {
        // Each two-byte record stands for 257 - 240 = 17 bytes, so the loop stops at exactly 4000
        // bytes of encoded data.
        data += std::string("\xF0", 1) + "q";
        expected += Repeat('q', 17);
    }
    std::string literal = NoiseBytes(128);
    data += std::string(1, '\x7F') + literal + "\x80";
    expected += literal;
    // The 130 bytes are the length byte, 128 literals and the marker. The record thus starts at
    // offset 4000 and leaves 95 literals before the 4096-byte border and 33 after it. These checks
    // guard that layout if the sizes above change.
    ASSERT_LT(data.size() - 130, 4096u);
    ASSERT_GT(data.size(), 4096u);
    EXPECT_EQ(Apply(CPDFRunLengthFilter::Decode, data), expected);
}

TEST(CPDFRunLengthFilter, RefusesDataThatEndsInsideARecord)
{
    // The first input promises six literal bytes and has three; the second lacks the byte to
    // repeat.
    for (const char* input : {"\x05" "abc", "\xFE"})
        ExpectError(Failure(CPDFRunLengthFilter::Decode, input), "CPDFRunLengthFilter", "Decode", 4,
                    "ioerror: the data ends inside a run or a record of literal bytes");
}

TEST(CPDFASCIIFilters, RoundTripAcrossPieceBordersAndIntoAMappedResult)
{
    for (const Filter& filter : kFilters) {
        // Sizes 1 to 5 give ASCII85 groups of each length, and the larger ones end just before, on
        // or just after a piece border.
        for (size_t size : {1u, 2u, 3u, 4u, 5u, 4095u, 4096u, 4097u, 12289u, 70000u}) {
            std::string data = NoiseBytes(size, static_cast<uint32_t>(size));
            // Nine zero bytes in a row contain a whole aligned group of four, which ASCII85 writes
            // as "z", and also form a run for RunLength. The minimum keeps the last stretch inside
            // the data.
            for (size_t i = 0; i < size; i += 97)
                data.replace(i, std::min<size_t>(9, size - i), std::min<size_t>(9, size - i), '\0');
            std::string encoded = Apply(filter.encode, data);
            EXPECT_EQ(Apply(filter.decode, encoded), data) << filter.className << " " << size;
        }
    }
}

TEST(CPDFASCIIFilters, EmptyDataStaysEmptyWithoutAMarker)
{
    for (const Filter& filter : kFilters) {
        EXPECT_EQ(Apply(filter.encode, ""), "") << filter.className;
        EXPECT_EQ(Apply(filter.decode, ""), "") << filter.className;
    }
}

TEST(CPDFASCIIFilters, ReportMissingDataAsAnUnopenableReader)
{
    // A null pointer with a length is an error with its own code, unlike the empty data above,
    // which succeeds.
    for (const Filter& filter : kFilters) {
        CPDFException error;
        TempHugeString out;
        EXPECT_FALSE(filter.decode(nullptr, 10, out, ErrorFrame(&error)));
        ExpectError(error, filter.className, "Decode", 5, "StrLoad::Open()");
    }
}

TEST(CPDFASCIIFilters, ReportProgressPerPieceWithTheUserValue)
{
    std::string data = NoiseBytes(10000);
    Recorder recorder;
    CPDFException error;
    TempHugeString out;
    ASSERT_TRUE(CPDFASCIIHexFilter::Encode(Bytes(data), Length(data), out, recorder.Frame(&error, 0, 100, 42)));
    // Pieces of 4096 bytes end at 40.96, 81.92 and 100 percent of 10000 bytes, and the fractions
    // are dropped.
    EXPECT_EQ(recorder.progress, (std::vector<int32_t>{40, 81, 100}));
    EXPECT_EQ(recorder.cancelCalls, 3);
    for (int32_t user : recorder.users)
        EXPECT_EQ(user, 42);
}

TEST(CPDFASCIIFilters, StopWhenTheCancelCallbackAsks)
{
    std::string data = NoiseBytes(10000);
    for (const Filter& filter : kFilters) {
        Recorder recorder;
        recorder.cancelAfter = 1;
        CPDFException error;
        TempHugeString out;
        EXPECT_FALSE(filter.encode(Bytes(data), Length(data), out, recorder.Frame(&error)));
        ExpectError(error, filter.className, "Encode", 3, "canceled by user");
        // The first piece was finished and reported before the stop, yet its output must not reach
        // the caller.
        EXPECT_EQ(recorder.progress, (std::vector<int32_t>{40}));
        EXPECT_EQ(out.GetLength(), 0);
    }
}

TEST(CPDFLZWFilter, RefusesEveryDecode)
{
    CPDFException error;
    TempHugeString out;
    EXPECT_FALSE(CPDFLZWFilter::Decode(Bytes("\x80\x0B"), 2, out, ErrorFrame(&error)));
    // Code 3 also marks a canceled run, so the message is what tells the two apart.
    ExpectError(error, "CPDFLZWFilter", "Decode", 3, "LZW Encoding is not supported");
}
