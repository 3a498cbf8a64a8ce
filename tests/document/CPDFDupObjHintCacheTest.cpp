// The duplicate-object hint cache: key order and one map per template file state.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "document/CPDFDupObjHintCache.h"

namespace {

class CPDFDupObjHintCacheFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and the test name keep tests that run at the same time out of each
        // other's directory.
        dir = std::filesystem::temp_directory_path() /
              ("hintcache-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        path = (dir / "template.pdf").string();
        // Each test starts with an existing file, as the cache gives no map for a missing one.
        WriteFile("%PDF-1.4 first\n");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    void WriteFile(const std::string& bytes)
    {
        // Rewrites the file from the start. The stream closes on return, so the new size is on
        // disk before the cache looks at the file again.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    std::filesystem::path dir;
    std::string path;
    CPDFDupObjHintCache cache;
};

} // namespace

TEST(CPDFDupObjHintCacheKey, OrdersByPathBytesThenSizeThenTime)
{
    using Key = CPDFDupObjHintCacheKey;
    // In each pair a must come before b. Where fields follow the deciding one, they are larger in
    // a, so an order that compared them too early would fail. The bytes c3 a9 sort after z only
    // when compared unsigned, and the time -5 before 3 only when compared signed.
    struct Case
    {
        Key a, b;
    } cases[] = {
        {Key("/a", 9, 9, 9), Key("/b", 0, 0, 0)},
        {Key("/a", 9, 9, 9), Key("/a/", 0, 0, 0)},      // a prefix comes first
        {Key("/z", 0, 0, 0), Key("/\xc3\xa9", 0, 0, 0)}, // unsigned bytes
        {Key("/a", 1, 9, 9), Key("/a", 2, 0, 0)},
        {Key("/a", 1, -5, 9), Key("/a", 1, 3, 0)},
        {Key("/a", 1, 3, 10), Key("/a", 1, 3, 11)},
        // the same size and modification time: another device, inode or change time
        {Key("/a", 1, 3, 10, {1, 9, 9, 9}), Key("/a", 1, 3, 10, {2, 0, 0, 0})},
        {Key("/a", 1, 3, 10, {1, 8, 9, 9}), Key("/a", 1, 3, 10, {1, 9, 0, 0})},
        {Key("/a", 1, 3, 10, {1, 8, 9, 9}), Key("/a", 1, 3, 10, {1, 8, 10, 0})},
        {Key("/a", 1, 3, 10, {1, 8, 9, 9}), Key("/a", 1, 3, 10, {1, 8, 9, 10})},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.a.Less(c.b)) << c.a.GetPath().GetText();
        // Checked the other way round too, since an order in which both keys are less than each
        // other would break a sorted container.
        EXPECT_FALSE(c.b.Less(c.a)) << c.a.GetPath().GetText();
    }
    Key same("/a", 1, 2, 3);
    // Equal keys must not be less than each other, or a lookup would never find an existing entry.
    EXPECT_FALSE(same.Less(*Key::CreateFromKey(same)));
    // A null path is stored as the empty string, so GetText still returns a readable text.
    EXPECT_STREQ(Key(nullptr, 0, 0, 0).GetPath().GetText(), "");
}

TEST_F(CPDFDupObjHintCacheFile, SameFileStateGivesTheSameMap)
{
    CPDFObjRefMap* first = cache.GetMapForFile(path.c_str());
    ASSERT_TRUE(first);
    first->Insert(CPDFObjRef(5, 0), CPDFObjRef(12, 0));
    // The same pointer comes back after an insertion, so hints gathered in one pass are there for
    // the next.
    EXPECT_EQ(cache.GetMapForFile(path.c_str()), first);
    EXPECT_EQ(cache.GetCount(), 1);
}

TEST_F(CPDFDupObjHintCacheFile, ChangedFileOrOtherSpellingGivesANewMap)
{
    CPDFObjRefMap* first = cache.GetMapForFile(path.c_str());
    ASSERT_TRUE(first);

    // Joining paths does not remove the "." part. The spelling reaches the same file, but the key
    // compares path bytes and so counts it as another one.
    std::string spelled = (dir / "." / "template.pdf").string();
    CPDFObjRefMap* other = cache.GetMapForFile(spelled.c_str());
    EXPECT_TRUE(other);
    EXPECT_NE(other, first);

    WriteFile("%PDF-1.4 second, longer\n");
    CPDFObjRefMap* changed = cache.GetMapForFile(path.c_str());
    EXPECT_TRUE(changed);
    EXPECT_NE(changed, first);
    // One map each for the first state, the other spelling and the changed file; the map of the
    // outdated state is not dropped.
    EXPECT_EQ(cache.GetCount(), 3);
}

TEST_F(CPDFDupObjHintCacheFile, SameSizeWithAnotherModificationTimeGivesANewMap)
{
    CPDFObjRefMap* first = cache.GetMapForFile(path.c_str());
    // The first entry is the access time, left alone by UTIME_OMIT; the second sets the
    // modification time, while the size stays the same.
    struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 123456789}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    CPDFObjRefMap* touched = cache.GetMapForFile(path.c_str());
    EXPECT_NE(touched, first);
    // One nanosecond later within the same second, so a key that kept whole seconds would miss the
    // change.
    times[1].tv_nsec = 123456790;
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_NE(cache.GetMapForFile(path.c_str()), touched);
}

TEST_F(CPDFDupObjHintCacheFile, MissingFileGivesNoMap)
{
    EXPECT_EQ(cache.GetMapForFile((dir / "absent.pdf").c_str()), nullptr);
    EXPECT_EQ(cache.GetMapForFile(""), nullptr);
    EXPECT_EQ(cache.GetMapForFile(nullptr), nullptr);
    // Failed lookups must not leave an entry behind; otherwise the count would grow with each
    // missing file.
    EXPECT_EQ(cache.GetCount(), 0);
}

TEST_F(CPDFDupObjHintCacheFile, RemoveAllForgetsEveryMap)
{
    cache.GetMapForFile(path.c_str())->Insert(CPDFObjRef(5, 0), CPDFObjRef(12, 0));
    cache.RemoveAll();
    EXPECT_EQ(cache.GetCount(), 0);
    CPDFObjRefMap* fresh = cache.GetMapForFile(path.c_str());
    ASSERT_TRUE(fresh);
    // The file is unchanged, so its key is the same as before; the missing entry shows that the
    // map was really dropped and built anew.
    EXPECT_FALSE(fresh->Has(CPDFObjRef(5, 0)));
}
