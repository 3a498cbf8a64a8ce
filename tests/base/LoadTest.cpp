// Tests of the buffered input streams: extraction, lines, search, raw reads and file windows.
#include "base/Load.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A StrLoad over its own copy of the data.
class TextLoad
{
public:
    // Open is called in the body because load is declared before data_: while load is being
    // initialized, the string does not exist yet.
    explicit TextLoad(std::string data) : data_(std::move(data)) { load.Open(data_.data(), static_cast<int64_t>(data_.size())); }
    StrLoad load;

private:
    std::string data_;
};

// Makes letters that depend on their position. Each run of 26 holds every letter once and is
// shifted by one against the run before: byte 0 is 'A', byte 1 is 'H' and byte 26 is 'B'. The
// pattern repeats only after 676 bytes, so bytes 4096 apart differ and data taken from the wrong
// buffer shows.
std::string Bytes(size_t n)
{
    std::string data(n, '\0');
    for (size_t i = 0; i < n; ++i)
        data[i] = static_cast<char>('A' + (i * 7 + i / 26) % 26);
    return data;
}

// An earlier file of the same name is overwritten, so each caller passes a name of its own. The
// stream is closed at the end of its statement, so the bytes are in the file before a reader opens
// it.
std::string WriteTempFile(const std::string& name, const std::string& data)
{
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("loadtest-" + name);
    std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
    return path.string();
}

// Reads until a call returns 0 or less. The last chunk may be short, so only the bytes reported
// are appended.
std::string ReadAll(Load& load, int64_t chunk)
{
    std::string out;
    std::vector<char> buffer(static_cast<size_t>(chunk));
    for (int64_t got; (got = load.Read(buffer.data(), chunk)) > 0;)
        out.append(buffer.data(), static_cast<size_t>(got));
    return out;
}

} // namespace

TEST(LoadGetLine, SplitsLinesWithinTheSizeLimit)
{
    struct Case {
        const char* data;
        long size;
        bool dropLineEnd;
        bool skipLeadingLineEnd;
        std::vector<std::string> lines;  // successive calls until one returns 0
    };
    // The size includes the terminating zero: with 5, "abcdefg" comes as "abcd" and "efg".
    const Case cases[] = {
        {"abcdefg", 5, false, false, {"abcd", "efg"}},
        {"\r\nx\n", 80, false, false, {"\r\n", "x\n"}},
        {"\r\nx\n", 80, false, true, {"x\n"}},
        {"ab\r\ncd\n\n\ref", 80, true, false, {"ab", "cd", "", "", "ef"}},
        {"ab\r\ncd\n\n\ref", 80, true, true, {"ab", "cd", "ef"}},
        {"a\rb\nc", 80, false, false, {"a\r", "b\n", "c"}},
        // Room for the CR only: the LF stays unread and comes as the next line.
        {"ab\r\ncd", 4, false, false, {"ab\r", "\n", "cd"}},
        {"ab\r\ncd", 4, true, false, {"ab", "cd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.data)) + " size " + std::to_string(c.size));
        TextLoad text(c.data);
        // The eight extra bytes hold a marker, so that a write beyond the given size can be seen.
        std::vector<char> buffer(static_cast<size_t>(c.size) + 8, 'Z');
        for (const std::string& expected : c.lines) {
            long stored = text.load.GetLine(buffer.data(), c.size, c.dropLineEnd, c.skipLeadingLineEnd);
            // An empty line whose end is dropped returns 0, just as the end of the data does. Only
            // the expected list tells the two apart here.
            if (expected.empty() && stored == 0)
                continue;
            ASSERT_EQ(stored, static_cast<long>(expected.size()));
            EXPECT_EQ(std::string(buffer.data()), expected);
            EXPECT_EQ(buffer[static_cast<size_t>(c.size)], 'Z') << "wrote past size";
        }
        // Once the data is used up, the buffer is set to an empty text and does not keep the last
        // line.
        EXPECT_EQ(text.load.GetLine(buffer.data(), c.size, c.dropLineEnd, c.skipLeadingLineEnd), 0);
        EXPECT_EQ(buffer[0], 0);
    }
}

TEST(LoadGetLine, RefusesTooSmallOrNullBuffers)
{
    TextLoad text("abc\n");
    char buffer[4] = {'x', 'x', 'x', 'x'};
    // A size of 1 has room for the terminator alone. The call writes it and consumes nothing, so
    // the Get below still sees the 'a'.
    EXPECT_EQ(text.load.GetLine(buffer, 1, false, false), 0);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], 'x');
    EXPECT_EQ(text.load.GetLine(nullptr, 4, false, false), 0);
    EXPECT_EQ(text.load.Get(), 'a');
}

TEST(LoadGetLine, ReadsLinesAcrossBufferBorders)
{
    // With "x\n" in front, the b's take the positions 4093 to 4096, so this line starts in the
    // first 4096-byte buffer and ends in the second.
    std::string data = std::string(4090, 'a') + "\r" + std::string(4, 'b') + "\r\n" + "tail";
    data.insert(0, "x\n");
    TextLoad text(data + "\n");
    std::vector<char> buffer(10000);
    EXPECT_EQ(text.load.GetLine(buffer.data(), 10000, true, false), 1);
    EXPECT_EQ(text.load.GetLine(buffer.data(), 10000, true, false), 4090);
    EXPECT_EQ(text.load.GetLine(buffer.data(), 10000, false, false), 6);
    EXPECT_STREQ(buffer.data(), "bbbb\r\n");
    EXPECT_EQ(text.load.GetLine(buffer.data(), 10000, true, false), 4);
    EXPECT_STREQ(buffer.data(), "tail");
}

TEST(LoadExtract, TypedExtractorsScanTheNextToken)
{
    // "12abc" is taken as one token and gives 12, so the next extraction starts at 4000000000,
    // which fits an unsigned int but not a signed one. 9000000000 needs a long of 64 bits.
    TextLoad text("-42 +7 12abc 4000000000 9000000000 -300 65535 1.5 -.5 6e2 true false");
    int i1 = 0, i2 = 0, i3 = 0;
    unsigned int u = 0;
    long l = 0;
    short s = 0;
    unsigned short us = 0;
    float f1 = 0, f2 = 0, f3 = 0;
    bool b1 = false, b2 = true;
    text.load >> i1 >> i2 >> i3 >> u >> l >> s >> us >> f1 >> f2 >> f3 >> b1 >> b2;
    EXPECT_EQ(i1, -42);
    EXPECT_EQ(i2, 7);
    EXPECT_EQ(i3, 12);
    EXPECT_EQ(u, 4000000000u);
    EXPECT_EQ(l, 9000000000L);
    EXPECT_EQ(s, -300);
    EXPECT_EQ(us, 65535);
    EXPECT_FLOAT_EQ(f1, 1.5f);
    EXPECT_FLOAT_EQ(f2, -0.5f);
    EXPECT_FLOAT_EQ(f3, 600.0f);
    EXPECT_TRUE(b1);
    EXPECT_FALSE(b2);
}

TEST(LoadExtract, FloatConvertsLikeTheRuntimeWithoutALocale)
{
    struct Case {
        const char* token;
        float value;
    };
    // The longest number at the start of the token counts, and a token without one gives 0. 1e400
    // is too large even for a double, -1e39 only for a float; both become infinite.
    const Case cases[] = {
        {"12.5xyz", 12.5f}, {"abc", 0.0f}, {"+.25", 0.25f}, {"5.", 5.0f},
        {"1e400", HUGE_VALF}, {"-1e39", -HUGE_VALF}, {"1e-400", 0.0f}, {"--1", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        TextLoad text(c.token);
        // Starts at 99 to show that the target is written even for "abc", where ExtractInt would
        // keep the old value.
        float value = 99.0f;
        text.load.ExtractFloat(value);
        EXPECT_EQ(value, c.value);
        // The count covers the whole token, with the part that is no number: 7 for "12.5xyz".
        EXPECT_EQ(text.load.GetCount(), static_cast<int>(strlen(c.token)));
    }
}

TEST(LoadExtract, CountShowsTheTokenLengthEvenWhenItIsNoNumber)
{
    TextLoad text("abc 12345 maybe true");
    int value = 7;
    // The value stays at 7, but the token is consumed, so the next call reads 12345.
    text.load.ExtractInt(value);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(text.load.GetCount(), 3);
    text.load.ExtractInt(value);
    EXPECT_EQ(value, 12345);
    EXPECT_EQ(text.load.GetCount(), 5);

    // The flag starts as the opposite of what a wrong result would store: "maybe" must leave it
    // true, and then "true" must change it from false. The count is 0 both times, so it does not
    // tell whether a bool was read.
    bool flag = true;
    text.load.ExtractBool(flag);
    EXPECT_TRUE(flag);
    EXPECT_EQ(text.load.GetCount(), 0);
    flag = false;
    text.load.ExtractBool(flag);
    EXPECT_TRUE(flag);
    EXPECT_EQ(text.load.GetCount(), 0);

    // At the end of the data every target keeps its value and the count is 0.
    text.load.ExtractInt(value);
    EXPECT_EQ(value, 12345);
    EXPECT_EQ(text.load.GetCount(), 0);
    float real = 2.5f;
    text.load.ExtractFloat(real);
    EXPECT_EQ(real, 2.5f);
    char token[256] = "keep";
    text.load.ExtractString(token);
    EXPECT_STREQ(token, "keep");
}

TEST(LoadExtract, StringTakesDelimitersAsTokensOfTheirOwn)
{
    TextLoad text("/Name(x");
    char token[256];
    // The slash is a token by itself. "Name" then ends at the parenthesis, which stays unread for
    // the Get below.
    text.load.ExtractString(token);
    EXPECT_STREQ(token, "/");
    EXPECT_EQ(text.load.GetCount(), 1);
    text.load >> token;
    EXPECT_STREQ(token, "Name");
    EXPECT_EQ(text.load.GetCount(), 4);
    EXPECT_EQ(text.load.Get(), '(');
}

TEST(LoadExtract, CharSkipsWhiteSpaceAndComments)
{
    // One comment ends with a carriage return, the other with a line feed; either must be accepted
    // as its end.
    TextLoad text("  %comment\r%another\n q");
    char c = 0;
    text.load.ExtractChar(c);
    EXPECT_EQ(c, 'q');
    EXPECT_EQ(text.load.GetCount(), 1);
    text.load.ExtractChar(c);
    // At the end of the data the target is overwritten with 0xFF, unlike the other extractors,
    // which keep the old value. Only the count of 0 tells this from a real 0xFF byte.
    EXPECT_EQ(static_cast<unsigned char>(c), 0xFF);
    EXPECT_EQ(text.load.GetCount(), 0);
}

TEST(LoadExtract, ApplyCallsTheManipulatorInAChain)
{
    TextLoad text("1 skipped 3");
    int first = 0, third = 0;
    Load::Manipulator skipToken = [](Load& load) -> Load& {
        char token[256];
        return load.ExtractString(token);
    };
    // The manipulator swallows the word "skipped" and hands the stream back, so the chain goes on
    // with 3.
    text.load >> first >> skipToken >> third;
    EXPECT_EQ(first, 1);
    EXPECT_EQ(third, 3);
}

TEST(LoadBack, GivesBackBytesInsideAndAcrossTheBuffer)
{
    std::string data = Bytes(10000);
    TextLoad text(data);
    char head[5000];
    ASSERT_EQ(text.load.Read(head, 5000), 5000);
    // 5000 - 4096 = 904 bytes of the second buffer are read.
    EXPECT_EQ(text.load.Back(4), static_cast<unsigned char>(data[4996]));
    EXPECT_EQ(text.load.Tell(), 4996);
    // 4996 - 2000 = 2996 lies before the border at 4096, so the bytes of the first buffer have to
    // be fetched again.
    EXPECT_NE(text.load.Back(2000), -1);
    EXPECT_EQ(text.load.Tell(), 2996);
    EXPECT_EQ(text.load.Get(), static_cast<unsigned char>(data[2996]));
    // The Get has moved the position to 2997, so 5000 bytes back would be before the start of the
    // data.
    EXPECT_EQ(text.load.Back(5000), -1);
}

TEST(LoadFind, FindsPatternsAcrossChunkBorders)
{
    struct Case {
        size_t at;        // where the pattern is placed, npos for nowhere
        size_t start;     // bytes read before the search
        int64_t expected;
    };
    const std::string pattern = "startxref";
    const Case cases[] = {
        {4093, 0, 4093},          // straddles the first chunk border
        {4096 * 2 - 1, 10, 4096 * 2 - 1},
        {100, 0, 100},
        {100, 101, -1},           // behind the start of the search
        {std::string::npos, 0, -1},
        {20000 - 9, 0, 20000 - 9}, // the very end of the data
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("at " + std::to_string(c.at));
        // Each filler byte looks like the start of a match, so the search has to recover from a
        // false start at every position.
        std::string data(20000, 's');  // first byte of the pattern everywhere
        if (c.at != std::string::npos)
            data.replace(c.at, pattern.size(), pattern);
        TextLoad text(data);
        // One byte larger than needed, so that the buffer is not empty when nothing is skipped.
        std::vector<char> skip(c.start + 1);
        text.load.Read(skip.data(), static_cast<int64_t>(c.start));
        // The result counts from the start of the data, not from where the search began: after 10
        // bytes read, the match is still reported at 8191.
        EXPECT_EQ(text.load.Find(pattern.data(), static_cast<long>(pattern.size())), c.expected);
    }
}

TEST(LoadFind, RejectsBadPatterns)
{
    TextLoad text("abc");
    EXPECT_EQ(text.load.Find(nullptr, 3), -1);
    EXPECT_EQ(text.load.Find("abc", 0), -1);
    // One byte more than the 4096-byte buffer holds.
    std::string tooLong(4097, 'a');
    EXPECT_EQ(text.load.Find(tooLong.data(), 4097), -1);
    EXPECT_EQ(text.load.Find("abcd", 4), -1);
}

TEST(StrLoad, ReadsAcrossBuffersAndRawReadsBypassThem)
{
    std::string data = Bytes(20000);
    TextLoad text(data);
    // 777 does not divide 4096, so some of the reads cross a buffer border.
    EXPECT_EQ(ReadAll(text.load, 777), data);
    EXPECT_TRUE(text.load.IsEOF());

    ASSERT_EQ(text.load.Seek(0), 0);
    char first[3];
    ASSERT_EQ(text.load.Read(first, 3), 3);
    std::vector<char> rest(30000);
    // The raw read must go on at byte 3, where the caller stopped, however far the buffer has read
    // ahead.
    EXPECT_EQ(text.load.ReadRaw(rest.data(), 30000), 20000 - 3);
    EXPECT_EQ(std::string(rest.data(), 20000 - 3), data.substr(3));
    EXPECT_EQ(text.load.Tell(), 20000);
}

TEST(StrLoad, EmptyBlockAndSeekLimits)
{
    StrLoad load;
    EXPECT_FALSE(load.Open(nullptr, 5));
    char block[1] = {0};
    // An empty block is valid: the stream is open and at its end from the start, whereas null with
    // a size is refused.
    ASSERT_TRUE(load.Open(block, 0));
    EXPECT_TRUE(load.IsOpen());
    EXPECT_TRUE(load.IsEOF());
    char dest[4];
    EXPECT_EQ(load.Read(dest, 4), 0);

    TextLoad text("hello");
    // The position just behind the last byte may be sought, one further may not. The refused seeks
    // leave no error behind, as the last check shows.
    EXPECT_EQ(text.load.Seek(5), 0);
    EXPECT_TRUE(text.load.IsEOF());
    EXPECT_EQ(text.load.Seek(6), -1);
    EXPECT_EQ(text.load.Seek(-1), -1);
    EXPECT_EQ(text.load.Seek(1), 0);
    EXPECT_EQ(text.load.Get(), 'e');
    EXPECT_EQ(text.load.Tell(), 2);
    EXPECT_FALSE(text.load.HasError());
}

TEST(StrLoad, OwnedBlockIsReadAndReleased)
{
    auto block = std::make_unique<unsigned char[]>(3);
    memcpy(block.get(), "xyz", 3);
    StrLoad load;
    // The stream takes over the block, so nothing is released here.
    ASSERT_TRUE(load.OpenOwned(std::move(block), 3));
    EXPECT_EQ(load.Get(), 'x');
    // Skips 'y' and shows 'z' without consuming it. The next call skips the 'z' and finds the end.
    EXPECT_EQ(load.SkipAndPeek(), 'z');
    EXPECT_EQ(load.SkipAndPeek(), -1);
    load.Close();
    EXPECT_FALSE(load.IsOpen());
}

TEST(StrLoad, ClosedStreamReadsNothing)
{
    StrLoad load;
    char dest[4];
    // Without an open source, single values come back as -1 and reads as 0 bytes, and an
    // extraction leaves its target alone.
    EXPECT_EQ(load.Get(), -1);
    EXPECT_EQ(load.Read(dest, 4), 0);
    EXPECT_EQ(load.ReadRaw(dest, 4), 0);
    EXPECT_EQ(load.Tell(), -1);
    EXPECT_EQ(load.GetSize(), -1);
    EXPECT_TRUE(load.IsEOF());
    int value = 3;
    load >> value;
    EXPECT_EQ(value, 3);
}

TEST(FileLoad, WindowLimitsSizeReadsAndSeeks)
{
    std::string data = Bytes(1000);
    std::string path = WriteTempFile("window", data);
    FileLoad load;
    // Opens 50 bytes from offset 100. Sizes and positions count from the start of this window, so
    // position 10 is byte 110 of the file.
    ASSERT_TRUE(load.Open(path.c_str(), 100, 50));
    EXPECT_EQ(load.GetSize(), 50);
    EXPECT_EQ(load.Tell(), 0);
    EXPECT_EQ(ReadAll(load, 64), data.substr(100, 50));
    EXPECT_TRUE(load.IsEOF());
    EXPECT_EQ(load.Seek(51), -1);
    ASSERT_EQ(load.Seek(10), 0);
    EXPECT_EQ(load.Get(), static_cast<unsigned char>(data[110]));
    char raw[100];
    // The Get has consumed position 10, so 50 - 11 = 39 bytes remain, although the file itself
    // goes on.
    EXPECT_EQ(load.ReadRaw(raw, 100), 39);
    EXPECT_EQ(std::string(raw, 39), data.substr(111, 39));
    EXPECT_FALSE(load.HasError());
}

TEST(FileLoad, WindowToTheEndAndWholeFile)
{
    std::string data = Bytes(9000);
    std::string path = WriteTempFile("whole", data);
    FileLoad load;
    // A length of 0 means up to the end of the file: 9000 - 8000 = 1000 bytes.
    ASSERT_TRUE(load.Open(path.c_str(), 8000, 0));
    EXPECT_EQ(load.GetSize(), 1000);
    EXPECT_EQ(ReadAll(load, 300), data.substr(8000));
    // An offset of -1 opens the whole file. The stream is opened again without a Close in between.
    ASSERT_TRUE(load.Open(path.c_str(), -1, 0));
    EXPECT_EQ(load.GetSize(), 9000);
    EXPECT_EQ(load.Find("X", 1), static_cast<int64_t>(data.find('X')));
    EXPECT_EQ(load.Seek(0), 0);
    EXPECT_EQ(ReadAll(load, 5000), data);
}

TEST(FileLoad, EverySeekReadsTheBytesAtItsPositionWhateverWasReadBefore)
{
    // Seeks into the block read last, behind it, past it and back again, each
    // followed by a buffered, a raw or a byte read: the reads that move the
    // file past the buffer must not leave it to be taken for the bytes there.
    std::string data = Bytes(20000);
    std::string path = WriteTempFile("seeks", data);
    FileLoad load;
    ASSERT_TRUE(load.Open(path.c_str(), 100, 0));
    const int64_t size = static_cast<int64_t>(data.size()) - 100;
    enum Read { kBuffered, kRaw, kByte };
    struct Step
    {
        int64_t position;
        Read read;
        int64_t length;
    };
    // The order matters, because each step starts from the buffer the one before has left. {4090,
    // 30} crosses the border at 4096, and the raw reads move the file on before a buffered read
    // returns to an earlier position.
    const Step steps[] = {
        {10, kBuffered, 20},    {40, kBuffered, 100},  {5, kByte, 1},        {4000, kBuffered, 50},
        {4090, kBuffered, 30},  {100, kRaw, 10},       {115, kBuffered, 10}, {100, kRaw, 5000},
        {4500, kBuffered, 10},  {5100, kRaw, 20},      {5000, kByte, 1},     {19890, kBuffered, 200},
        {19800, kBuffered, 50}, {0, kBuffered, 9000},  {8999, kRaw, 3},      {8990, kBuffered, 4},
        {4500, kBuffered, 10},  {8000, kRaw, 2000},    {5000, kBuffered, 4000},
    };
    std::vector<char> got(20000);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.position);
        ASSERT_EQ(load.Seek(step.position), 0);
        ASSERT_EQ(load.Tell(), step.position);
        // A read near the end is cut short: the window has 19900 bytes, so 200 bytes from 19890
        // give only 10.
        int64_t expected = std::min(step.length, size - step.position);
        std::string want = data.substr(static_cast<size_t>(100 + step.position), static_cast<size_t>(expected));
        if (step.read == kByte) {
            EXPECT_EQ(load.Get(), static_cast<unsigned char>(want[0]));
            expected = 1;
        } else {
            int64_t n = step.read == kRaw ? load.ReadRaw(got.data(), step.length) : load.Read(got.data(), step.length);
            ASSERT_EQ(n, expected);
            EXPECT_EQ(std::string(got.data(), static_cast<size_t>(n)), want);
        }
        EXPECT_EQ(load.Tell(), step.position + expected);
    }
    EXPECT_EQ(load.Seek(size + 1), -1);
    EXPECT_FALSE(load.HasError());
}

TEST(FileLoad, FindReportsPositionsInsideTheWindow)
{
    std::string data = std::string(6000, '.') + "%%EOF" + std::string(100, '.');
    std::string path = WriteTempFile("findwindow", data);
    FileLoad load;
    ASSERT_TRUE(load.Open(path.c_str(), 2000, 0));
    // The pattern is at 6000 in the file and so at 4000 in the window. Seek takes the same kind of
    // position, so the result can be passed on as it is.
    EXPECT_EQ(load.Find("%%EOF", 5), 4000);
    ASSERT_EQ(load.Seek(4000), 0);
    char found[5];
    ASSERT_EQ(load.Read(found, 5), 5);
    EXPECT_EQ(std::string(found, 5), "%%EOF");
}

TEST(FileLoad, FailedOpensRecordTheSystemError)
{
    FileLoad load;
    std::string path = WriteTempFile("small", "abc");
    // Arguments that are refused outright never reach the system, so no error is recorded for
    // them, unlike the missing file below.
    EXPECT_FALSE(load.Open(path.c_str(), -2, 0));
    EXPECT_FALSE(load.Open(path.c_str(), 0, -1));
    EXPECT_FALSE(load.Open(nullptr, -1, 0));
    EXPECT_FALSE(load.Open("", -1, 0));
    EXPECT_FALSE(load.HasError());

    std::string missing = (std::filesystem::temp_directory_path() / "loadtest-no-such-file").string();
    EXPECT_FALSE(load.Open(missing.c_str(), -1, 0));
    EXPECT_TRUE(load.HasError());
    EXPECT_NE(std::string(load.GetErrorText()).find("No such file"), std::string::npos);
    // Clears only the record of the error; the stream is as closed as before.
    load.ClearError();
    EXPECT_FALSE(load.HasError());
    EXPECT_FALSE(load.IsOpen());
    EXPECT_TRUE(load.IsEOF());
    EXPECT_EQ(load.Tell(), -1);
    EXPECT_EQ(load.GetSize(), -1);
}
