// Tests of the buffered output streams: number formats, memory and file targets, failures.
#include "base/Store.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "base/TempHugeString.h"
#include "TestSupport.h"

using testsupport::ReadFile;

namespace {

std::string StorePath(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / ("storetest-" + name)).string();
}

std::string Contents(StrStore& store)
{
    // The store must be open: a closed one gives a null buffer and a size of -1, which the cast
    // would turn into a huge length.
    const char* bytes = store.GetBuffer();
    return std::string(bytes, static_cast<size_t>(store.GetSize()));
}

} // namespace

TEST(FormatReal, DropsTrailingZerosAndPoint)
{
    struct Case {
        float value;
        const char* format;
        const char* text;
    };
    // The small negative value rounds to -0.0000 and keeps its sign when the zeros and the point
    // go. With "%#.0f", 20 is formatted as "20.", and just the point may be dropped, since the
    // zero before it belongs to the number.
    const Case cases[] = {
        {1.5f, nullptr, "1.5"},
        {2.0f, nullptr, "2"},
        {100.0f, nullptr, "100"},
        {0.0f, nullptr, "0"},
        {0.25f, nullptr, "0.25"},
        {0.5f, "%#.4f", "0.5"},
        {-0.5f, "%#.4f", "-0.5"},
        {-0.00001f, nullptr, "-0"},
        {1.23456f, nullptr, "1.2346"},
        {0.00004f, nullptr, "0"},
        {612.0f, nullptr, "612"},
        {-1234567.0f, nullptr, "-1234567"},
        {1.239f, "%#.2f", "1.24"},
        {20.0f, "%#.0f", "20"},
        {0.1f, "%#.6f", "0.1"},
        {0.125f, "%g", "0.125"},  // any other format keeps four decimals
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatReal(c.value, c.format), c.text);
        TempString buffer;
        // This overload returns the buffer it was given, and null when given null, as checked
        // after the loop.
        ASSERT_EQ(FormatReal(&buffer, c.format, c.value), &buffer);
        EXPECT_STREQ(buffer.GetText(), c.text);
    }
    EXPECT_EQ(FormatReal(nullptr, nullptr, 1.0f), nullptr);
}

TEST(FormatReal, RoundsTheFloatWidenedToDouble)
{
    // 1.00005f is 1.0000499487..., 0.00035f is 0.00034999999; 2.00005f lies above.
    EXPECT_EQ(FormatReal(1.00005f), "1");
    EXPECT_EQ(FormatReal(0.00035f), "0.0003");
    EXPECT_EQ(FormatReal(2.00005f), "2.0001");
    // An exact tie rounds to even, as the C runtime does.
    EXPECT_EQ(FormatReal(0.03125f), "0.0312");
    // Both values lie exactly halfway: 0.03125 between 0.0312 and 0.0313, and 0.09375 between
    // 0.0937 and 0.0938. The even last digit wins, so one goes down and the other up.
    EXPECT_EQ(FormatReal(0.09375f), "0.0938");
}

// The text of the general conversion, which the short forms of whole numbers
// and of reals with few decimals must give byte for byte.
static std::string GeneralShortest(double value)
{
    char text[kShortestRealSize];
    // to_chars writes no terminator, so the text is bounded by the returned end. If the buffer
    // were too small, ec would be set and the result would be empty.
    auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return ec == std::errc() ? std::string(text, end) : std::string();
}

static std::string GeneralFourDecimals(double value)
{
    // The longest input, 1e300, takes 301 digits, a point and four decimals, which fits in 512.
    char text[512];
    std::string result(text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 4).ptr);
    // Four decimals always bring a point, and the loop stops there at the latest. So 100.0000
    // becomes "100." and then "100", with the zeros of the whole part untouched.
    while (result.back() == '0')
        result.pop_back();
    if (result.back() == '.')
        result.pop_back();
    return result;
}

TEST(FormatShortestReal, ShortFormsGiveTheTextOfTheGeneralConversion)
{
    // Many values sit on either side of a limit: 2147483647 is the largest 32-bit int, and from
    // 2^53 on doubles cannot hold every whole number, so 9007199254740993.0 is stored as
    // 9007199254740992.
    std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.5, -0.5, 0.1, 0.2, 0.1 + 0.2, 0.3, 0.05, -0.05, 0.0001,
                                  0.00005, 0.00048828125, 1.0 / 3, 2.0 / 3, 612.0, 792.0, 841.89, 595.276, 0.7071,
                                  1e-4, 1e-5, 123.4567, 123.45678, 99.99995, 9.99999, 0.99999, 2147483647.0,
                                  2147483647.5, 2147483648.5, -2147483648.25, 4294967296.125, 9007199254740991.0,
                                  -9007199254740991.0, 9007199254740992.0, 9007199254740993.0, 1e22, 1e300, 3e-300,
                                  5e-324, 0.1f, 0.3f, 841.89f, 1.00005f,
                                  // One to four decimals at the short form's bound and with zeros among them.
                                  2147483647.9999, -2147483647.0001, 2147483647.001, -2147483647.5, 0.0005, 0.9999,
                                  10.001, 100.01, 1000.1, -0.0101, 1e6 + 0.0001, 0.00015, 0.00025};
    // Every count of ten-thousandths over a range, of both signs and at a large magnitude.
    for (int units = 0; units < 200000; units += 7) {
        // For units = 7 the four lines add 0.0007, -0.007, 1000000.0007 and the float nearest
        // 0.07, which shows a long tail of digits once widened to double.
        values.push_back(units / 10000.0);
        values.push_back(-units / 1000.0);
        values.push_back(1e6 + units / 10000.0);
        values.push_back(static_cast<float>(units / 100.0));
    }
    // Doubles of every exponent near whole and decimal numbers.
    uint64_t state = 88172645463325252u;
    for (int i = 0; i < 100000; ++i) {
        // A xorshift step from a fixed seed, so each run checks the same values. The seed must not
        // be zero, because zero would only yield zero again.
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        double value;
        // The mask keeps the sign and the 52 fraction bits. The exponent field is set to 990
        // through 1069, which less the bias of 1023 means 2^-33 to 2^46, so neither infinity nor
        // NaN can arise.
        uint64_t bits = (state & 0x800FFFFFFFFFFFFFu) | ((uint64_t((state >> 52) % 80) + 990) << 52);
        memcpy(&value, &bits, sizeof value);
        values.push_back(value);
    }
    char text[kShortestRealSize];
    for (double value : values) {
        SCOPED_TRACE(GeneralShortest(value));
        // FormatShortestReal returns the end of what it wrote, and the string is built from that
        // range, so no terminator is relied on.
        EXPECT_EQ(std::string(text, FormatShortestReal(value, text)), GeneralShortest(value));
        EXPECT_EQ(FormatReal(value), GeneralFourDecimals(value));
    }
    // For infinity and NaN the returned end equals the start: nothing is written.
    EXPECT_EQ(FormatShortestReal(std::numeric_limits<double>::infinity(), text), text);
    EXPECT_EQ(FormatShortestReal(std::nan(""), text), text);
    EXPECT_EQ(FormatShortestReal(-0.0), "-0");
}

TEST(Store, InsertersWriteDecimalText)
{
    StrStore store;
    ASSERT_TRUE(store.Open());
    // 4000000000 does not fit a signed 32-bit int and would come out negative if the unsigned
    // value were passed through one.
    store.InsertInt(-5).InsertChar(' ').InsertUInt(4000000000u).InsertChar(' ');
    store.InsertShort(-32768).InsertChar(' ').InsertUShort(65535).InsertChar(' ');
    store.InsertLong(-9000000000L).InsertChar(' ').InsertULong(18000000000UL).InsertChar(' ');
    // A null string adds nothing: the single space between "false" and "true" comes from the next
    // statement.
    store.InsertFloat(3.0f).InsertChar(' ').InsertBool(false).InsertString(nullptr);
    store << ' ' << true << " " << 0.5f << ' ' << 7;
    EXPECT_EQ(Contents(store), "-5 4000000000 -32768 65535 -9000000000 18000000000 3 false true 0.5 7");
}

TEST(Store, RealFormatOfTheStoreIsUsed)
{
    StrStore store;
    ASSERT_TRUE(store.Open());
    EXPECT_STREQ(store.GetRealFormat().GetText(), "%#.4f");
    store.SetRealFormat("%#.2f");
    // With the store's own format the value is cut to two decimals; the default of four would give
    // 1.2346.
    store << 1.23456f;
    EXPECT_EQ(Contents(store), "1.23");
}

TEST(Store, PrintfWritesResultsOfAnyLengthWhole)
{
    StrStore store;
    ASSERT_TRUE(store.Open());
    EXPECT_EQ(store.VPrintf(nullptr, nullptr), 0);
    std::string longText(10000, 'q');
    // The result counts every byte: 10000 letters, three punctuation characters and the two digits
    // of 42.
    EXPECT_EQ(store.Printf("<%s|%d>", longText.c_str(), 42), 10005);
    EXPECT_EQ(Contents(store), "<" + longText + "|42>");
}

TEST(Store, ClosedStoresTakeNothing)
{
    StrStore memory;
    FileStore file;
    // The casts give both entries the one type that the braced list needs.
    for (Store* store : {static_cast<Store*>(&memory), static_cast<Store*>(&file)}) {
        EXPECT_EQ(store->Write("abc", 3), 0);
        EXPECT_EQ(store->WriteRaw("abc", 3), 0);
        EXPECT_EQ(store->Printf("%d", 1), 0);
        EXPECT_EQ(store->Tell(), -1);
        EXPECT_EQ(store->Seek(0), -1);
        EXPECT_EQ(store->GetSize(), -1);
        EXPECT_FALSE(store->IsOpen());
    }
    EXPECT_EQ(memory.GetBuffer(), nullptr);
    // Nor does one closed after use.
    ASSERT_TRUE(memory.Open());
    EXPECT_EQ(memory.Write("abc", 3), 3);
    memory.Close();
    EXPECT_EQ(memory.Write("d", 1), 0);
}

TEST(StrStore, OverwritesAfterASeekAndExtendsAtTheEnd)
{
    StrStore store;
    ASSERT_TRUE(store.Open());
    store << "abcdef";
    ASSERT_EQ(store.Seek(2), 0);
    store << "XY";
    EXPECT_EQ(store.Tell(), 4);
    EXPECT_EQ(Contents(store), "abXYef");
    ASSERT_EQ(store.Seek(2), 0);
    // Five bytes written at 2 replace the four left there and add one, so the size grows from 6 to
    // 7.
    store << "12345";
    EXPECT_EQ(Contents(store), "ab12345");
    // The end, 7, is the last valid position. A seek beyond it fails and leaves the position where
    // it was.
    EXPECT_EQ(store.Seek(8), -1);
    EXPECT_EQ(store.Tell(), 7);
    ASSERT_EQ(store.Seek(0), 0);
    EXPECT_EQ(store.WriteRaw("Z", 1), 1);
    EXPECT_EQ(Contents(store), "Zb12345");
}

TEST(StrStore, SizeAndBufferIncludeUnflushedBytes)
{
    StrStore store;
    ASSERT_TRUE(store.Open());
    store << "abc";
    EXPECT_EQ(store.Tell(), 3);
    EXPECT_EQ(store.GetSize(), 3);
    // EXPECT_STREQ also needs a zero after the third byte, so the buffer must be terminated even
    // though nothing was flushed.
    EXPECT_STREQ(store.GetBuffer(), "abc");
}

TEST(StrStore, LargeWritesMixBufferedAndRawBytesInOrder)
{
    std::string expected;
    StrStore store;
    ASSERT_TRUE(store.Open());
    // The pieces grow from 1000 to 10019 bytes and come to 165285 in all. Every fourth one is
    // written raw, so bytes still buffered from earlier writes have to go out before it, or the
    // letters would change places.
    for (int i = 0; i < 30; ++i) {
        std::string piece(static_cast<size_t>(1000 + i * 311), static_cast<char>('a' + i % 26));
        if (i % 4 == 0)
            EXPECT_EQ(store.WriteRaw(piece.data(), static_cast<int64_t>(piece.size())), static_cast<int64_t>(piece.size()));
        else
            EXPECT_EQ(store.Write(piece.data(), static_cast<int64_t>(piece.size())), static_cast<int64_t>(piece.size()));
        expected += piece;
    }
    // Above 40960 bytes the text lives in a mapped temporary file.
    EXPECT_EQ(Contents(store), expected);
    EXPECT_FALSE(store.HasError());
}

TEST(StrStore, ReportsATextThatCannotGrow)
{
    TempHugeString::SetTempDir("/nonexistent-storetest-dir", "mr");
    StrStore store;
    ASSERT_TRUE(store.Open());
    // 50000 bytes exceed the 40960 that stay in memory, so the text needs a temporary file, which
    // cannot be created in a directory that does not exist.
    std::string data(50000, 'x');
    int64_t taken = store.Write(data.data(), static_cast<int64_t>(data.size()));
    // The directory is a static setting, so it is changed back before the checks and does not
    // carry over into later tests.
    TempHugeString::SetTempDir("", "mr");
    EXPECT_LT(taken, static_cast<int64_t>(data.size()));
    EXPECT_TRUE(store.HasError());
    EXPECT_STRNE(store.GetErrorText(), "");
    store.ClearError();
    EXPECT_FALSE(store.HasError());
}

TEST(StrStore, ReportsARawWriteThatCannotGrow)
{
    TempHugeString::SetTempDir("/nonexistent-storetest-dir", "mr");
    StrStore store;
    ASSERT_TRUE(store.Open());
    std::string data(50000, 'x');
    int64_t written = store.WriteRaw(data.data(), static_cast<int64_t>(data.size()));
    TempHugeString::SetTempDir("", "mr");
    // Unlike Write, which may report a part as taken, the failed raw write reports 0. The position
    // must still agree with the size afterwards.
    EXPECT_EQ(written, 0);
    EXPECT_TRUE(store.HasError());
    EXPECT_EQ(store.Tell(), store.GetSize());
}

TEST(FileStore, AppendModeWritesBehindTheOldContent)
{
    std::string path = StorePath("append");
    // The temporary stream is closed at the end of this statement, so "hello" is in the file
    // before the store opens it.
    std::ofstream(path, std::ios::binary) << "hello";
    FileStore store;
    ASSERT_TRUE(store.Open(path.c_str(), "a", 0));
    EXPECT_EQ(store.Tell(), 5);
    store << " world";
    EXPECT_EQ(store.Tell(), 11);
    // A seek does not move where appended bytes go.
    ASSERT_EQ(store.Seek(0), 0);
    store << "!";
    store.Flush();
    // The "!" lands behind the 11 bytes already there, so the position is 12 and not 1, as
    // counting from the seek target would give.
    EXPECT_EQ(store.Tell(), 12);
    store.Close();
    EXPECT_EQ(ReadFile(path), "hello world!");
    EXPECT_FALSE(store.HasError());
}

TEST(FileStore, SeeksFlushAndOverwrite)
{
    std::string path = StorePath("seek");
    FileStore store;
    ASSERT_TRUE(store.Open(path.c_str(), "w+b", -1));
    store << "abcdef";
    EXPECT_EQ(store.GetSize(), 6);
    ASSERT_EQ(store.Seek(2), 0);
    store << "XY";
    EXPECT_EQ(store.Tell(), 4);
    // Overwriting in the middle leaves the size at 6, although the position is 4.
    EXPECT_EQ(store.GetSize(), 6);
    EXPECT_EQ(store.Seek(-1), -1);
    store.Close();
    EXPECT_EQ(ReadFile(path), "abXYef");
}

TEST(FileStore, SmallBufferPassesLargeWritesThrough)
{
    std::string path = StorePath("small");
    std::string expected;
    FileStore store;
    // Most pieces are two to four bytes and fit the 16-byte buffer; every seventh has 100 dashes
    // more and cannot. Every fifth goes through WriteRaw, so the two paths meet in many orders.
    ASSERT_TRUE(store.Open(path.c_str(), "wb", 16));
    for (int i = 0; i < 200; ++i) {
        std::string piece = std::to_string(i) + (i % 7 == 0 ? std::string(100, '-') : "") + " ";
        if (i % 5 == 0)
            store.WriteRaw(piece.data(), static_cast<int64_t>(piece.size()));
        else
            store.Write(piece.data(), static_cast<int64_t>(piece.size()));
        expected += piece;
        // Tell must count bytes still in the buffer as well as those written, or it would fall
        // behind between flushes.
        ASSERT_EQ(store.Tell(), static_cast<int64_t>(expected.size())) << i;
    }
    // The store is still open when the file is read back, so its buffer has to be emptied first.
    store.Flush();
    EXPECT_EQ(ReadFile(path), expected);
}

TEST(FileStore, FailedOpenRecordsTheSystemError)
{
    FileStore store;
    EXPECT_FALSE(store.Open(nullptr, "wb", 0));
    EXPECT_FALSE(store.Open("x", nullptr, 0));
    // A null path or mode is refused without recording an error; just the failed system call below
    // sets one.
    EXPECT_FALSE(store.HasError());
    std::string path = StorePath("no-such-dir/out.pdf");
    EXPECT_FALSE(store.Open(path.c_str(), "wb", 0));
    EXPECT_TRUE(store.HasError());
    EXPECT_NE(std::string(store.GetErrorText()).find("No such file"), std::string::npos);
    // A store that failed to open takes nothing, however small the write.
    EXPECT_EQ(store.Write("a", 1), 0);
    EXPECT_EQ(store.Tell(), -1);
    store.ClearError();
    EXPECT_FALSE(store.HasError());
    EXPECT_STREQ(store.GetName(), "File");
}

TEST(FileStore, StdErrStoreWritesToHandleTwo)
{
    std::string path = StorePath("stderr");
    FILE* capture = fopen(path.c_str(), "wb");
    ASSERT_NE(capture, nullptr);
    // Text already pending for stderr goes out before the handle is redirected, so it cannot end
    // up in the captured file.
    fflush(stderr);
    int saved = dup(STDERR_FILENO);
    dup2(fileno(capture), STDERR_FILENO);
    {
        // The inner block ends the store's life while handle 2 still points to the capture file.
        // The second line has no Flush after it, so it may not be written until the store is
        // destroyed.
        FileStore store;
        bool opened = store.OpenStdErr();
        store.Printf("line %d\n", 1);
        store.Flush();
        store.Printf("line %d\n", 2);
        EXPECT_TRUE(opened);
    }
    // The saved duplicate puts the real stderr back on handle 2, and is then closed because it is
    // no longer needed.
    dup2(saved, STDERR_FILENO);
    close(saved);
    fclose(capture);
    EXPECT_EQ(ReadFile(path), "line 1\nline 2\n");
}
