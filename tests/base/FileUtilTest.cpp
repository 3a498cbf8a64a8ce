// Tests of the file, path and system utilities.
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/FileUtil.h"
#include "base/Load.h"
#include "base/Store.h"

namespace {

using namespace std::string_literals;

// Runs the file, path and system helpers against real files and fixed texts. Tests that touch the
// disk share a fixture that gives each one a fresh directory and deletes it afterwards, while the
// pure text and byte helpers need none. The search tests extend this fixture with a fixed tree of
// files, hidden names and links. Some tests change process-wide state; those that switch the
// current directory or TMPDIR put it back, because later tests run in the same process.
std::string CurrentDirectory()
{
    return std::filesystem::current_path().string();
}

class FileUtilTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string base = std::filesystem::temp_directory_path().string() + "/fileutilXXXXXX";
        // mkdtemp fills in the X's in place, hence the writable copy with its own terminating
        // zero.
        std::vector<char> name(base.begin(), base.end());
        name.push_back(0);
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        directory_ = name.data();
    }

    void TearDown() override { std::filesystem::remove_all(directory_); }

    // Creates missing parent folders first, so a name such as "sub/deeper/e.txt" works. The
    // unnamed stream is closed at the end of its statement, so the contents are in the file before
    // the path is returned.
    std::string Write(const std::string& name, const std::string& contents)
    {
        std::string path = directory_ + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }

    std::string MakeDirectory(const std::string& name)
    {
        std::string path = directory_ + "/" + name;
        std::filesystem::create_directories(path);
        return path;
    }

    std::string directory_;
};

TEST_F(FileUtilTest, RecognisesFileKindsByTheirFirstBytes)
{
    using Check = bool (*)(const char*);
    struct Case
    {
        const char* name;
        std::string contents;
        Check check;
        bool expected;
    };
    // Contents with a zero byte carry the s suffix, since a plain literal would end at the first
    // zero and "MM\0*" would shrink to "MM". The short cases stop one byte before the signature is
    // complete: seven of the eight PNG bytes are not enough.
    const Case cases[] = {
        {"tiff-ii", "II", IsTIFFFile, true},
        {"tiff-mm", "MM\0*"s, IsTIFFFile, true},
        {"tiff-one-byte", "I", IsTIFFFile, false},
        {"tiff-empty", "", IsTIFFFile, false},
        {"tiff-mixed", "IM", IsTIFFFile, false},
        {"bmp", "BM....", IsBMPFile, true},
        {"jpeg", "\xFF\xD8\xFF", IsJPEGFile, true},
        {"jpeg-short", "\xFF", IsJPEGFile, false},
        {"pdf", "%PDF-1.4\n", IsPDFFile, true},
        {"pdf-late", " %PDF-1.4\n", IsPDFFile, false},
        {"png", "\x89PNG\r\n\x1A\n....", IsPNGFile, true},
        {"png-seven", "\x89PNG\r\n\x1A", IsPNGFile, false},
        {"ttc", "ttcf\0\1\0\0"s, IsTTCFile, true},
        {"ttc-upper", "TTCF", IsTTCFile, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.check(Write(c.name, c.contents).c_str()), c.expected);
    }
    for (Check check : {IsBMPFile, IsJPEGFile, IsPDFFile, IsPNGFile, IsTIFFFile, IsTTCFile}) {
        // A folder, a missing path and null all count as "not this kind" rather than as an error.
        EXPECT_FALSE(check(directory_.c_str()));
        EXPECT_FALSE(check((directory_ + "/missing").c_str()));
        EXPECT_FALSE(check(nullptr));
    }
}

TEST_F(FileUtilTest, FileKindOfAFifoDoesNotBlock)
{
    std::string path = directory_ + "/fifo";
    // Opening a FIFO for reading normally waits for a writer. None ever comes here, so a check
    // that opened it that way would hang.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_FALSE(IsPDFFile(path.c_str()));
}

TEST_F(FileUtilTest, StatusOfFilesAndDirectories)
{
    std::string file = Write("five.bin", "12345");
    EXPECT_EQ(GetFileSize(file.c_str()), 5);
    EXPECT_TRUE(FileExists(file.c_str()));

    // A folder exists but has no file size, so -1 alone does not mean that the path is missing.
    EXPECT_EQ(GetFileSize(directory_.c_str()), -1);
    EXPECT_TRUE(FileExists(directory_.c_str()));
    EXPECT_TRUE(FileExists((directory_ + "/").c_str()));
    EXPECT_TRUE(FileExists("/"));

    EXPECT_EQ(GetFileSize((directory_ + "/missing").c_str()), -1);
    EXPECT_FALSE(FileExists((directory_ + "/missing").c_str()));
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists(nullptr));
    struct stat status;
    EXPECT_FALSE(StatFile(file.c_str(), nullptr));
    // A plain stat of "five.bin/" fails because the file is no directory, so success here means
    // that StatFile drops the trailing slash.
    ASSERT_TRUE(StatFile((file + "/").c_str(), &status));
    EXPECT_EQ(status.st_size, 5);
}

TEST_F(FileUtilTest, FileSizeIsSixtyFourBits)
{
    std::string path = Write("sparse.bin", "");
    // 5000000000 is above 2^32, so a size cut to 32 bits would come back as 705032704. truncate
    // only sets the length, so the file takes up almost no disk space.
    if (truncate(path.c_str(), 5000000000LL) != 0)
        GTEST_SKIP() << "the file system refuses a 5 GB sparse file";
    EXPECT_EQ(GetFileSize(path.c_str()), 5000000000LL);
}

TEST(FileUtil, FindCharMBCSSkipsTrailBytesOfShiftJIS)
{
    // 0x95 0x5C is one Shift-JIS character whose trail byte looks like a backslash.
    const char text[] = "dir\\\x95\x5C";
    // The backslash at index 3 is the real one. The byte at index 5 has the same value but belongs
    // to the character that starts at index 4, and a bytewise search from the end would stop
    // there.
    EXPECT_EQ(FindLastCharMBCS(text, '\\'), text + 3);
    EXPECT_EQ(FindCharMBCS(text, '\\'), text + 3);

    // Bytes 0 and 1 form one character, so the first true backslash is at index 2 and the last at
    // index 4.
    const char leading[] = "\x83\x5C\\a\\";
    EXPECT_EQ(FindCharMBCS(leading, '\\'), leading + 2);
    EXPECT_EQ(FindLastCharMBCS(leading, '\\'), leading + 4);

    const char onlyTrail[] = "\x95\x5C";
    EXPECT_EQ(FindCharMBCS(onlyTrail, '\\'), nullptr);
    EXPECT_EQ(FindLastCharMBCS(onlyTrail, '\\'), nullptr);

    // A lead byte right before the end neither matches nor reads past it.
    const char dangling[] = "a\\\x81";
    EXPECT_EQ(FindCharMBCS(dangling, '\x81'), nullptr);
    EXPECT_EQ(FindLastCharMBCS(dangling, '\\'), dangling + 1);

    // Unlike strchr, a search for the zero character does not find the terminator.
    EXPECT_EQ(FindCharMBCS("abc", 0), nullptr);
    EXPECT_EQ(FindCharMBCS("", 'a'), nullptr);
    EXPECT_EQ(FindCharMBCS(nullptr, 'a'), nullptr);
    EXPECT_EQ(FindLastCharMBCS(nullptr, 'a'), nullptr);
}

TEST(FileUtil, SplitPathCases)
{
    struct Case
    {
        const char* path;
        const char* directory;
        const char* base;
        const char* extension;
    };
    // The directory keeps its trailing slash and the extension its dot. Only a dot behind the last
    // slash counts, so "dir.d/file" has no extension, and a name such as ".hidden" is all
    // extension.
    const Case cases[] = {
        {"name.ext", "", "name", ".ext"},
        {"name.tar.gz", "", "name.tar", ".gz"},
        {"a/b/name.ext", "a/b/", "name", ".ext"},
        {"/abs/noext", "/abs/", "noext", ""},
        {"dir.d/file", "dir.d/", "file", ""},
        {"dir/", "dir/", "", ""},
        {".hidden", "", "", ".hidden"},
        {"trailing.", "", "trailing", "."},
        {"", "", "", ""},
        {nullptr, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path ? c.path : "(null)");
        // The outputs start with old text to show that an empty part clears them instead of
        // leaving them as they were.
        TempString directory = TempString::CreateFromCStr("old");
        TempString base = TempString::CreateFromCStr("old");
        TempString extension = TempString::CreateFromCStr("old");
        SplitPath(c.path, &directory, &base, &extension);
        EXPECT_STREQ(directory.GetText(), c.directory);
        EXPECT_STREQ(base.GetText(), c.base);
        EXPECT_STREQ(extension.GetText(), c.extension);

        TempString part;
        // A null path is split into empty parts by SplitPath, but GetDirectoryPart answers it with
        // null, so that case is checked apart below.
        if (c.path) {
            EXPECT_EQ(GetDirectoryPart(c.path, &part), &part);
            EXPECT_STREQ(part.GetText(), c.directory);
        }
    }
    TempString base;
    // Each output may be null when the caller does not want that part.
    SplitPath("x/y.z", nullptr, &base, nullptr);
    EXPECT_STREQ(base.GetText(), "y");
    EXPECT_EQ(GetDirectoryPart(nullptr, &base), nullptr);
    EXPECT_EQ(GetDirectoryPart("a/b", nullptr), nullptr);
}

TEST(FileUtil, GetDirectoryPartOfItsOwnText)
{
    TempString path = TempString::CreateFromCStr("a/b/c.txt");
    // The source text belongs to the string that receives the result, so the directory must be
    // worked out before that buffer is released or overwritten.
    GetDirectoryPart(path.GetText(), &path);
    EXPECT_STREQ(path.GetText(), "a/b/");
}

TEST_F(FileUtilTest, MakeTempPathKeepsTheFolderAndExtension)
{
    std::string before = CurrentDirectory();
    TempString path = TempString::CreateFromCStr((directory_ + "/output.pdf").c_str());
    TempString nameTemplate = TempString::CreateFromCStr("mrXXXXXX");
    ASSERT_TRUE(MakeTempPath(&path, &nameTemplate));
    EXPECT_EQ(CurrentDirectory(), before);

    std::string made = path.GetText();
    std::string name = nameTemplate.GetText();
    // The template is filled in and takes the place of "output", while the folder and the
    // extension stay. The caller gets the new name in both strings.
    EXPECT_EQ(made, directory_ + "/" + name + ".pdf");
    EXPECT_EQ(name.size(), 8u);
    EXPECT_EQ(name.rfind("mr", 0), 0u);
    EXPECT_NE(name, "mrXXXXXX");
    // The file is created along with the name, which keeps the name taken: the second call below
    // starts from the same inputs and must end up with another one.
    EXPECT_TRUE(FileExists(made.c_str()));

    TempString again = TempString::CreateFromCStr((directory_ + "/output.pdf").c_str());
    TempString secondTemplate = TempString::CreateFromCStr("mrXXXXXX");
    ASSERT_TRUE(MakeTempPath(&again, &secondTemplate));
    EXPECT_STRNE(again.GetText(), path.GetText());
}

TEST_F(FileUtilTest, MakeTempPathWithoutAFolderUsesTheCurrentOne)
{
    std::string before = CurrentDirectory();
    ASSERT_EQ(chdir(directory_.c_str()), 0);
    TempString path = TempString::CreateFromCStr("output");
    TempString nameTemplate = TempString::CreateFromCStr("mrXXXXXX");
    bool made = MakeTempPath(&path, &nameTemplate);
    std::string current = CurrentDirectory();
    // Goes back before any assertion can leave the test, or the tests after this one would run in
    // a folder that TearDown has deleted.
    ASSERT_EQ(chdir(before.c_str()), 0);

    ASSERT_TRUE(made);
    // The system reports the current directory with links resolved, so the expected path is
    // resolved too, in case the temporary folder lies behind a link.
    EXPECT_EQ(current, std::filesystem::canonical(directory_).string());
    // Without a folder the result starts with "./", and since "output" has no extension, none is
    // added.
    EXPECT_EQ(std::string(path.GetText()), std::string("./") + nameTemplate.GetText());
    EXPECT_TRUE(FileExists((directory_ + "/" + nameTemplate.GetText()).c_str()));
}

TEST_F(FileUtilTest, MakeTempPathRefusesAShortTemplate)
{
    std::string before = CurrentDirectory();
    std::string original = directory_ + "/output.pdf";
    TempString path = TempString::CreateFromCStr(original.c_str());
    // Five X's, one fewer than mkstemp requires. The refusal must leave both strings untouched.
    TempString nameTemplate = TempString::CreateFromCStr("mrXXXXX");
    EXPECT_FALSE(MakeTempPath(&path, &nameTemplate));
    EXPECT_STREQ(path.GetText(), original.c_str());
    EXPECT_STREQ(nameTemplate.GetText(), "mrXXXXX");
    EXPECT_EQ(CurrentDirectory(), before);
    EXPECT_FALSE(MakeTempPath(nullptr, &nameTemplate));
    EXPECT_FALSE(MakeTempPath(&path, nullptr));
}

// A file without a name gets its name only when linked: beside nothing, over an earlier
// file (replaced whole, no temporary name left) and, failing, over a folder.
TEST_F(FileUtilTest, AnUnnamedFileGetsItsNameOnlyWhenLinked)
{
    struct Case
    {
        const char* what;
        const char* earlier;  // "": none, "/": a folder
        bool linked;
    };
    const Case cases[] = {
        {"a new name", "", true},
        {"over an earlier file", "earlier contents", true},
        {"over a folder", "/", false},
    };
    for (const Case& item : cases) {
        const std::string target = directory_ + "/out.pdf";
        // The target may be a file or a filled folder from the round before; remove_all clears
        // either.
        std::filesystem::remove_all(target);
        if (std::string(item.earlier) == "/")
            std::filesystem::create_directories(target + "/inside");
        else if (*item.earlier)
            Write("out.pdf", item.earlier);
        const int file = OpenUnnamedFileBeside(target.c_str(), 0644);
        ASSERT_GE(file, 0) << item.what << ": " << std::strerror(errno);
        ASSERT_EQ(write(file, "new", 3), 3);
        // Counted while the new file is open and written but still unnamed. Linking to a free name
        // must then add exactly one entry, while replacing a file or failing over a folder must
        // add none, which also catches a leftover temporary name.
        const size_t before = std::distance(std::filesystem::directory_iterator(directory_), {});
        TempString nameTemplate = TempString::CreateFromCStr(".out.XXXXXX");
        EXPECT_EQ(LinkUnnamedFile(file, target.c_str(), &nameTemplate), item.linked) << item.what;
        close(file);
        EXPECT_EQ(static_cast<size_t>(std::distance(std::filesystem::directory_iterator(directory_), {})),
                  before + (*item.earlier ? 0 : 1)) << item.what;
        if (item.linked)
            EXPECT_EQ((std::ostringstream() << std::ifstream(target).rdbuf()).str(), "new") << item.what;
        else
            EXPECT_TRUE(std::filesystem::is_directory(target + "/inside")) << item.what;
    }
    // Without the parent folder there is no place to open the file, and the call returns -1.
    EXPECT_EQ(OpenUnnamedFileBeside((directory_ + "/missing/out.pdf").c_str(), 0644), -1);
}

TEST_F(FileUtilTest, MakeTempFileNameCreatesAnEmptyFile)
{
    TempString name;
    ASSERT_TRUE(MakeTempFileName(directory_.c_str(), "mrlong", &name));
    std::string made = name.GetText();
    // Only three letters of the prefix are used: "mrlong" becomes "mrl", followed by six generated
    // characters.
    EXPECT_EQ(made.rfind(directory_ + "/mrl", 0), 0u) << made;
    EXPECT_EQ(made.size(), directory_.size() + 1 + 3 + 6);
    EXPECT_EQ(GetFileSize(made.c_str()), 0);

    EXPECT_FALSE(MakeTempFileName((directory_ + "/missing").c_str(), "mr", &name));
    EXPECT_FALSE(MakeTempFileName(directory_.c_str(), "mr", nullptr));
}

TEST(FileUtil, TempDirectoryFallsBackToTMPDIRThenTmp)
{
    // A folder given by the caller wins; null and empty text both mean that the environment
    // decides.
    EXPECT_EQ(GetTempDirectory("/given"), "/given");
    const char* saved = getenv("TMPDIR");
    // The value is copied because setenv may invalidate the pointer from getenv. Afterwards the
    // pointer only tells whether the variable was set.
    std::string savedValue = saved ? saved : "";
    setenv("TMPDIR", "/from/env", 1);
    EXPECT_EQ(GetTempDirectory(""), "/from/env");
    EXPECT_EQ(GetTempDirectory(nullptr), "/from/env");
    unsetenv("TMPDIR");
    EXPECT_EQ(GetTempDirectory(""), "/tmp");
    if (saved)
        setenv("TMPDIR", savedValue.c_str(), 1);
}

TEST(FileUtil, SystemErrorTextOfZeroIsTheCurrentErrno)
{
    // Zero stands for the current errno, so it is set directly before the call, with nothing in
    // between that could change it.
    errno = ENOENT;
    TempString text = GetSystemErrorText(0);
    EXPECT_STREQ(text.GetText(), strerror(ENOENT));
    EXPECT_STREQ(GetSystemErrorText(EACCES).GetText(), strerror(EACCES));
    // A number the system does not know must still give some text, and one without a line end.
    std::string unknown = GetSystemErrorText(98765).GetText();
    EXPECT_FALSE(unknown.empty());
    EXPECT_NE(unknown.back(), '\n');
}

TEST(FileUtil, NormalizeRectOrdersTheCorners)
{
    // The x values sit at indexes 0 and 2, the y values at 1 and 3. Each pair is sorted on its
    // own: 10 and 0 swap, and so do 20 and 5.
    float rect[4] = {10, 20, 0, 5};
    NormalizeRect(rect);
    EXPECT_EQ(std::vector<float>(rect, rect + 4), (std::vector<float>{0, 5, 10, 20}));

    // Comparisons with NaN are false, so the x pair stays in place, while the y pair 5 and 2 is
    // still swapped.
    float withNaN[4] = {NAN, 5, 1, 2};
    NormalizeRect(withNaN);
    EXPECT_TRUE(std::isnan(withNaN[0]));
    EXPECT_EQ(withNaN[2], 1);
    EXPECT_EQ(withNaN[1], 2);
    EXPECT_EQ(withNaN[3], 5);
}

TEST(FileUtil, SmallTextAndByteHelpers)
{
    EXPECT_TRUE(IsASCIIText(""));
    EXPECT_TRUE(IsASCIIText("plain \x7F text"));
    EXPECT_FALSE(IsASCIIText("\x82\xA0"));
    EXPECT_FALSE(IsASCIIText(nullptr));

    uint8_t bytes[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(ReverseBytes(bytes, 5), bytes);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 5), (std::vector<uint8_t>{5, 4, 3, 2, 1}));
    // Works on the result of the first call: the first four of {5, 4, 3, 2, 1} turn round and the
    // last byte, outside the count, stays.
    ReverseBytes(bytes, 4);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 5), (std::vector<uint8_t>{2, 3, 4, 5, 1}));
    EXPECT_EQ(ReverseBytes(nullptr, 3), nullptr);

    const char text[] = " \t\f x \n";
    // The blanks are at indexes 0 to 3. A line end is no blank, so it stops the skipping, and a
    // text of nothing but blanks gives null instead of a pointer to its terminator.
    EXPECT_EQ(SkipBlanks(text), text + 4);
    const char lineEnd[] = "\n";
    EXPECT_EQ(SkipBlanks(lineEnd), lineEnd);
    EXPECT_EQ(SkipBlanks(" \t\f "), nullptr);
    EXPECT_EQ(SkipBlanks(""), nullptr);
    EXPECT_EQ(SkipBlanks(nullptr), nullptr);
}

// A tree of files and folders for the directory search.
class SearchFilesTest : public FileUtilTest
{
protected:
    void SetUp() override
    {
        // Has to come first, because Write and MakeDirectory build their paths from the directory
        // it sets.
        FileUtilTest::SetUp();
        Write("a.txt", "a");
        Write("B.TXT", "b");
        Write("c.dat", "c");
        Write(".dot.txt", "d");
        Write("sub/d.txt", "d");
        Write("sub/deeper/e.txt", "e");
        Write(".hidden/f.txt", "f");
        // A folder whose name matches the pattern, to show that only files are listed.
        MakeDirectory("folder.txt");
        // Points back to the root of the tree, so a search that followed it would list the same
        // files again under longer paths.
        std::filesystem::create_symlink(directory_, directory_ + "/sub/loop");
        std::filesystem::create_symlink(directory_ + "/a.txt", directory_ + "/link.txt");
    }

    // Returns the matches relative to the root. A set is used because a folder's entries come in
    // no fixed order; comparing its size with the list's count catches a file listed twice.
    std::set<std::string> Search(const char* pattern, bool recurse)
    {
        TempList<TempString> list;
        bool stop = false;
        EXPECT_TRUE(SearchFiles(&list, nullptr, directory_.c_str(), pattern, recurse, nullptr, &stop));
        std::set<std::string> names;
        for (const TempString& path : list) {
            std::string text = path.GetText();
            EXPECT_EQ(text.rfind(directory_ + "/", 0), 0u) << text;
            names.insert(text.substr(directory_.size() + 1));
        }
        EXPECT_EQ(names.size(), static_cast<size_t>(list.GetCount()));
        return names;
    }
};

TEST_F(SearchFilesTest, ListsMatchingFilesOfOneFolder)
{
    // Matching ignores case, files with a leading dot are included, and so is a link to a file.
    EXPECT_EQ(Search("*.txt", false), (std::set<std::string>{"a.txt", "B.TXT", ".dot.txt", "link.txt"}));
    EXPECT_EQ(Search(nullptr, false), (std::set<std::string>{"a.txt", "B.TXT", "c.dat", ".dot.txt", "link.txt"}));
    EXPECT_EQ(Search("*.*", false), Search(nullptr, false));
    EXPECT_EQ(Search("?.dat", false), (std::set<std::string>{"c.dat"}));
}

TEST_F(SearchFilesTest, RecursionEntersSubfoldersButNotDotFoldersOrLinks)
{
    // Only folders are left out for a leading dot: ".dot.txt" is listed but ".hidden/f.txt" is
    // not. Nothing turns up below "sub/loop" either.
    EXPECT_EQ(Search("*.txt", true),
              (std::set<std::string>{"a.txt", "B.TXT", ".dot.txt", "link.txt", "sub/d.txt", "sub/deeper/e.txt"}));
}

TEST_F(SearchFilesTest, DirectoryWithTrailingSeparatorGetsNoSecondOne)
{
    TempList<TempString> list;
    // The folder also holds "deeper" and "loop", yet the single match is the file. The stop flag
    // may be null.
    ASSERT_TRUE(SearchFiles(&list, nullptr, (directory_ + "/sub/").c_str(), "*", false, nullptr, nullptr));
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(std::string(list.GetHead()->GetValue().GetText()), directory_ + "/sub/d.txt");
}

TEST_F(SearchFilesTest, CallbackThatStopsAtTheSecondFileSeesExactlyTwo)
{
    int calls = 0;
    auto stopAtSecond = [](const char*, void* userData) {
        int* count = static_cast<int*>(userData);
        // The first call returns true to go on, the second returns false to stop.
        return ++*count < 2;
    };
    bool stop = false;
    // A stop by the callback is no failure: the search still returns true and reports the stop
    // through the flag.
    EXPECT_TRUE(SearchFiles(nullptr, stopAtSecond, directory_.c_str(), "*", true, &calls, &stop));
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(stop);

    calls = 0;
    EXPECT_TRUE(ForEachFile(stopAtSecond, directory_.c_str(), "*.txt", &calls));
    EXPECT_EQ(calls, 2);
}

TEST_F(SearchFilesTest, ForEachFileReportsEveryMatchOfOneFolder)
{
    std::set<std::string> seen;
    auto collect = [](const char* path, void* userData) {
        static_cast<std::set<std::string>*>(userData)->insert(path);
        return true;
    };
    // The upper-case pattern finds "d.txt", and "deeper/e.txt" is missing because subfolders are
    // not entered.
    ASSERT_TRUE(ForEachFile(collect, (directory_ + "/sub").c_str(), "*.TXT", &seen));
    EXPECT_EQ(seen, (std::set<std::string>{directory_ + "/sub/d.txt"}));

    EXPECT_FALSE(ForEachFile(nullptr, directory_.c_str(), "*", nullptr));
    EXPECT_FALSE(ForEachFile(collect, nullptr, "*", &seen));
}

TEST_F(SearchFilesTest, MissingFolderFails)
{
    TempList<TempString> list;
    EXPECT_FALSE(SearchFiles(&list, nullptr, (directory_ + "/missing").c_str(), "*", false, nullptr, nullptr));
    EXPECT_EQ(list.GetCount(), 0);
}

// Copies through two memory streams and returns what arrived. The result is built from the buffer
// and its size, since the data contains zero bytes.
std::string CopyFromMemory(const std::string& data, int64_t count, bool* copied)
{
    StrLoad load;
    StrStore store;
    EXPECT_TRUE(load.Open(data.data(), static_cast<int64_t>(data.size())));
    EXPECT_TRUE(store.Open());
    *copied = CopyStream(&store, &load, count);
    return std::string(store.GetBuffer(), static_cast<size_t>(store.GetSize()));
}

TEST(FileUtil, CopyStreamCopiesTheCountOrEverything)
{
    std::string data;
    for (int i = 0; i < 10000; ++i)
        data += static_cast<char>(i * 7);
    struct Case
    {
        int64_t count;
        size_t expected;
    };
    // A count of -1 copies all there is, and asking for 20000 of 10000 bytes gives the 10000 and
    // still succeeds. 5000 needs more than one 4096-byte buffer.
    const Case cases[] = {{-1, 10000}, {0, 0}, {1, 1}, {4096, 4096}, {5000, 5000}, {20000, 10000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        bool copied = false;
        std::string result = CopyFromMemory(data, c.count, &copied);
        EXPECT_TRUE(copied);
        EXPECT_EQ(result, data.substr(0, c.expected));
    }
}

TEST(FileUtil, CopyStreamFailsOnAShortWriteOrNoStream)
{
    std::string data(10000, 'x');
    StrLoad load;
    ASSERT_TRUE(load.Open(data.data(), static_cast<int64_t>(data.size())));
    FileStore full;
    // On Linux this device can be opened, but every write to it fails as if the disk were full.
    if (!full.Open("/dev/full", "wb", 0))
        GTEST_SKIP() << "no /dev/full";
    EXPECT_FALSE(CopyStream(&full, &load, -1));

    StrStore store;
    ASSERT_TRUE(store.Open());
    EXPECT_FALSE(CopyStream(nullptr, &load, -1));
    EXPECT_FALSE(CopyStream(&store, nullptr, -1));
}

// LeakSanitizer reports part of fontconfig's default configuration as lost
// unless FcFini releases it once all tests have run.
class FontconfigRelease : public ::testing::Environment
{
public:
    void TearDown() override { FcFini(); }
};

// The initializer registers the object before main starts the tests. GoogleTest owns it from then
// on, so it must not be deleted here.
const ::testing::Environment* const fontconfigRelease = ::testing::AddGlobalTestEnvironment(new FontconfigRelease);

TEST(FileUtil, FontsFoldersComeFromFontconfig)
{
    TempList<TempString> folders;
    bool found = GetFontsFolders(&folders);
    // A system without any font folder passes as well; the result only has to agree with the list.
    EXPECT_EQ(found, folders.GetCount() > 0);
    for (const TempString& folder : folders)
        EXPECT_EQ(folder.GetText()[0], '/') << folder.GetText();
    EXPECT_FALSE(GetFontsFolders(nullptr));
}

} // namespace
