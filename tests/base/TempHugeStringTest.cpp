// Tests of the large string: heap growth, the move into a mapped temporary
// file, growth of the mapping and failure without a usable temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/FileMap.h"
#include "base/TempHugeString.h"

namespace {

// The letters repeat after 23 bytes, which does not divide a page: 4096 % 23 is 2, so data
// displaced by one page shows up as wrong letters.
char PatternByte(long i)
{
    return static_cast<char>('a' + i % 23);
}

std::string Pattern(long length)
{
    std::string text;
    for (long i = 0; i < length; ++i)
        text += PatternByte(i);
    return text;
}

// The iterator leaves out "." and "..", so an empty folder counts as zero.
int CountEntries(const std::string& directory)
{
    int count = 0;
    for (auto it = std::filesystem::directory_iterator(directory); it != std::filesystem::directory_iterator(); ++it)
        ++count;
    return count;
}

// Mappings of this process whose file lies in directory.
int CountMappingsIn(const std::string& directory)
{
    // Linux lists one mapping per line here with the path of its file, even after the file's name
    // has been removed.
    std::ifstream maps("/proc/self/maps");
    std::string line;
    int count = 0;
    while (std::getline(maps, line)) {
        // The added slash keeps a folder whose name merely starts the same from matching.
        if (line.find(directory + "/") != std::string::npos)
            ++count;
    }
    return count;
}

// Each test maps its files in a folder of its own, set as the process-wide
// temporary folder for the time of the test.
class TempHugeStringTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string base = std::filesystem::temp_directory_path().string() + "/hugeXXXXXX";
        // mkdtemp writes the final name over the six X characters, so it needs a writable buffer
        // ending in zero.
        std::vector<char> name(base.begin(), base.end());
        name.push_back(0);
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        directory_ = name.data();
        TempHugeString::SetTempDir(directory_.c_str(), "mr");
    }

    void TearDown() override
    {
        // The setting holds for the whole process, so it must stop naming this folder before the
        // folder is deleted.
        TempHugeString::SetTempDir("", "mr");
        std::filesystem::remove_all(directory_);
    }

    std::string directory_;
};

TEST_F(TempHugeStringTest, GrowsOnTheHeapInPagesThenMapsAboveTheThreshold)
{
    TempHugeString s;
    std::vector<long> capacities;
    std::vector<bool> mapped;
    for (long i = 0; i < 53000; ++i) {
        s.AppendChar(PatternByte(i));
        // A capacity is noted only when it changes, together with whether the string was mapped at
        // that moment.
        if (capacities.empty() || capacities.back() != s.GetCapacity()) {
            capacities.push_back(s.GetCapacity());
            mapped.push_back(s.IsMapped());
        }
    }
    // After the first ten bytes the capacity climbs page by page up to 53248, which is 13 pages
    // and the first multiple that holds 53000 characters.
    std::vector<long> expected = {10};
    for (long size = 4096; size <= 53248; size += 4096)
        expected.push_back(size);
    EXPECT_EQ(capacities, expected);
    // A capacity of exactly 40960 still lies on the heap; 45056 is the first one that is mapped.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(mapped[i], expected[i] > 40960) << "capacity " << expected[i];
    ASSERT_EQ(s.GetLength(), 53000);
    EXPECT_EQ(std::string(s.GetText(), 53000), Pattern(53000));
}

TEST_F(TempHugeStringTest, FirstRequestAboveTheThresholdMapsExactlyThatSize)
{
    TempHugeString s;
    ASSERT_TRUE(s.Reserve(100000));
    EXPECT_TRUE(s.IsMapped());
    // A large first request is not rounded to whole pages, which would have given 102400.
    EXPECT_EQ(s.GetCapacity(), 100000);
    EXPECT_EQ(s.GetFileMap()->GetSize(), 100000);
    EXPECT_EQ(s.GetLength(), 0);
}

TEST_F(TempHugeStringTest, KeepsBytesAcrossTheMoveAndEveryRemap)
{
    TempHugeString s;
    // With the closing zero these 40959 characters fill the largest heap block exactly, so one
    // more character forces the move into the file.
    const std::string heapPart = Pattern(40959);
    s.Assign(heapPart.data(), static_cast<long>(heapPart.size()));
    ASSERT_FALSE(s.IsMapped());
    ASSERT_EQ(s.GetCapacity(), 40960);

    s.AppendChar('!');
    ASSERT_TRUE(s.IsMapped());
    EXPECT_EQ(s.GetCapacity(), 45056);
    EXPECT_EQ(std::string(s.GetText(), 40959), heapPart);

    std::string expected = heapPart + "!";
    // The chunk length is no multiple of a page, so the joins fall at uneven places while the
    // mapping grows towards 341070 characters.
    const std::string chunk = Pattern(30011);
    for (int i = 0; i < 10; ++i) {
        s.Append(chunk.data(), static_cast<long>(chunk.size()));
        expected += chunk;
    }
    ASSERT_EQ(s.GetLength(), static_cast<long>(expected.size()));
    EXPECT_EQ(s.GetCapacity() % 4096, 0);
    EXPECT_EQ(std::string(s.GetText(), expected.size()), expected);
}

TEST_F(TempHugeStringTest, MappedFileNeverShowsInTheFolderAndGoesWithFree)
{
    TempHugeString s;
    s.AppendChars(50000, 'x');
    ASSERT_TRUE(s.IsMapped());
    // The folder is empty while the mapping exists: the file has no name there any more, and the
    // mapping keeps its data alive.
    EXPECT_EQ(CountEntries(directory_), 0);
    EXPECT_EQ(CountMappingsIn(directory_), 1);

    s.Free();
    s.SetLength(0);
    EXPECT_FALSE(s.IsMapped());
    EXPECT_EQ(s.GetCapacity(), 0);
    EXPECT_EQ(CountMappingsIn(directory_), 0);

    {
        // The inner block ends without a call to Free, so the destructor has to remove the
        // mapping.
        TempHugeString other;
        other.AppendChars(50000, 'y');
        EXPECT_EQ(CountMappingsIn(directory_), 1);
    }
    EXPECT_EQ(CountMappingsIn(directory_), 0);
    EXPECT_EQ(CountEntries(directory_), 0);
}

TEST_F(TempHugeStringTest, MissingTemporaryFolderFailsAndLeavesTheStringEmpty)
{
    TempHugeString::SetTempDir((directory_ + "/missing").c_str(), "mr");

    TempHugeString onHeap;
    onHeap.AppendChars(1000, 'a');
    // One byte above the threshold needs a file, which cannot be made here. The failure also drops
    // the 1000 characters held on the heap, so callers cannot count on the old content.
    EXPECT_FALSE(onHeap.Reserve(40961));
    EXPECT_EQ(onHeap.GetLength(), 0);
    EXPECT_EQ(onHeap.GetCapacity(), 0);
    EXPECT_STREQ(onHeap.GetText(), "");
    EXPECT_FALSE(onHeap.IsMapped());
    EXPECT_EQ(onHeap.GetErrorText(),
              "cannot make a temporary file in " + directory_ + "/missing: No such file or directory");

    TempHugeString empty;
    empty.AppendChars(100000, 'b');
    // The failed append leaves the string empty instead of partly filled.
    EXPECT_EQ(empty.GetLength(), 0);
    EXPECT_EQ(empty.GetCapacity(), 0);

    // Small data still lives on the heap.
    empty.AppendChars(100, 'c');
    EXPECT_EQ(empty.GetLength(), 100);
    // No error text remains after a successful append, although an earlier one on the same string
    // failed.
    EXPECT_EQ(empty.GetErrorText(), "");
}

TEST_F(TempHugeStringTest, ThresholdBelowOneKeepsEverythingOnTheHeap)
{
    TempHugeString s;
    // A threshold below one turns mapping off, so even a size far above 40960 stays on the heap.
    s.SetThreshold(0);
    s.AppendChars(100, 'z');
    s.AppendChars(100000, 'z');
    EXPECT_FALSE(s.IsMapped());
    EXPECT_EQ(s.GetLength(), 100100);
    // Growth still goes in pages: 24 of them hold 98304 bytes, too few for 100100 characters, so
    // 25 are taken.
    EXPECT_EQ(s.GetCapacity(), 102400);
}

} // namespace
