// Tests of the mapped file: creation, remapping, closing and the error records.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "base/FileMap.h"

namespace {

// Drives a file-backed memory mapping through creation, resizing and closing, and checks what a
// failure leaves behind. Each test gets a fresh directory from mkdtemp, which the fixture deletes
// afterwards, so an empty directory proves that no file was left. The maps are locals of the test
// bodies and are gone before TearDown removes the directory.
class FileMapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string base = std::filesystem::temp_directory_path().string() + "/filemapXXXXXX";
        // mkdtemp overwrites the six X's in place, so it needs a writable copy, and the copied
        // range lacks the terminating zero.
        std::vector<char> name(base.begin(), base.end());
        name.push_back(0);
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        directory_ = name.data();
    }

    void TearDown() override { std::filesystem::remove_all(directory_); }

    bool DirectoryIsEmpty() const { return std::filesystem::is_empty(directory_); }

    std::string directory_;
};

TEST_F(FileMapTest, CreateMapsATemporaryFileThatNeverShowsInTheFolder)
{
    FileMap map;
    ASSERT_TRUE(map.Create(directory_.c_str(), "mrtemp", 8192, true, nullptr));
    EXPECT_TRUE(map.IsTemporary());
    EXPECT_EQ(map.GetSize(), 8192);
    std::string path = map.GetPath();
    EXPECT_EQ(path.rfind(directory_ + "/mrt", 0), 0u) << path;
    // Folder, slash, three letters of the prefix and six generated characters: "mrtemp" is cut to
    // "mrt".
    EXPECT_EQ(path.size(), directory_.size() + 1 + 3 + 6);
    std::vector<char> zeros(8192, 0);
    EXPECT_EQ(memcmp(map.GetView(), zeros.data(), zeros.size()), 0);
    EXPECT_TRUE(DirectoryIsEmpty());

    map.Close();
    EXPECT_EQ(map.GetView(), nullptr);
    EXPECT_EQ(map.GetSize(), 0);
    EXPECT_STREQ(map.GetPath(), "");
}

TEST_F(FileMapTest, ResizeKeepsTheBytes)
{
    FileMap map;
    ASSERT_TRUE(map.Create(directory_.c_str(), "mr", 4096, false, nullptr));
    memset(map.GetView(), 'A', 4096);

    // Resize may move the mapping, so the view is fetched again after each call.
    ASSERT_TRUE(map.Resize(1 << 20));
    EXPECT_EQ(map.GetSize(), 1 << 20);
    char* view = static_cast<char*>(map.GetView());
    EXPECT_EQ(std::string(view, 4096), std::string(4096, 'A'));
    // Touching the last byte shows that the file really grew; a page beyond its end would fault.
    view[(1 << 20) - 1] = 'Z';

    ASSERT_TRUE(map.Resize(100));
    EXPECT_EQ(std::string(static_cast<char*>(map.GetView()), 100), std::string(100, 'A'));
}

TEST_F(FileMapTest, ResizeWithoutAMappingFails)
{
    FileMap map;
    EXPECT_FALSE(map.Resize(4096));
    EXPECT_EQ(map.GetView(), nullptr);
}

TEST_F(FileMapTest, DoMapOfANamedFileWritesThroughToIt)
{
    std::string path = directory_ + "/named.bin";
    {
        // The inner scope destroys the map before the file is read back.
        FileMap map;
        map.DoMap(6, path.c_str(), false);
        memcpy(map.GetView(), "mapped", 6);
    }
    std::ifstream in(path, std::ios::binary);
    std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(contents, "mapped");
}

TEST_F(FileMapTest, DoMapWithoutAPathThrowsUserError)
{
    FileMap map;
    // The cast gives both list elements one type; a bare nullptr beside "" would not compile.
    for (const char* path : {static_cast<const char*>(nullptr), ""}) {
        try {
            map.DoMap(4096, path, false);
            FAIL() << "no exception";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.className.GetText(), "FileMap");
            EXPECT_STREQ(e.methodName.GetText(), "DoMap");
            EXPECT_EQ(e.code, kUserError);
        }
    }
}

TEST_F(FileMapTest, CreateFillsTheErrorRecord)
{
    struct Case
    {
        std::string directory;
        int64_t size;
        const char* method;
    };
    // The recorded method tells how far the call came: a missing folder stops it in Create, a size
    // of 0 or -4096 only in DoMap.
    const Case cases[] = {
        {directory_ + "/missing", 4096, "Create"},
        {directory_, 0, "DoMap"},
        {directory_, -4096, "DoMap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directory + " " + std::to_string(c.size));
        FileMap map;
        Exception error;
        EXPECT_FALSE(map.Create(c.directory.c_str(), "mr", c.size, false, &error));
        EXPECT_STREQ(error.className.GetText(), "FileMap");
        EXPECT_STREQ(error.methodName.GetText(), c.method);
        EXPECT_EQ(error.code, kSystemError);
        EXPECT_GT(error.message.GetLength(), 0);
        EXPECT_EQ(map.GetView(), nullptr);
        EXPECT_TRUE(DirectoryIsEmpty());
    }
}

} // namespace
