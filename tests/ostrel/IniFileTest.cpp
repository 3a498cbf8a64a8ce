// Tests of the settings file reader and writer.
#include "IniFile.h"

#include <gtest/gtest.h>

#include "OstrelTestSupport.h"

using ostrel::IniFile;
using ostreltest::ReadFile;
using ostreltest::WriteFile;

namespace {

TEST(IniFile, ReadsKeysOfTheirSectionOnly)
{
    ostreltest::ScratchFolder folder;
    const std::string path = folder / "Ostrel.ini";
    // The same key stands in an earlier section with another value, so a reader that ignores
    // sections would return "/wrong.pdf". The section and key wanted are in lower case, with
    // blanks around the key and the value and CR LF line ends.
    WriteFile(path, "[OTHER]\nTEMPLATE=/wrong.pdf\n[files]\r\n template = /a b/t.pdf \r\nOUTPUT_DIR=\n[LAST]\nX=1\n");
    struct Case
    {
        const char* section;
        const char* key;
        const char* expected;
    };
    // A key with nothing after its equals sign reads as an empty value, not as the default; the
    // default is for a key or section that is absent.
    const Case cases[] = {
        {"FILES", "TEMPLATE", "/a b/t.pdf"},  // names without regard to case, blanks trimmed
        {"FILES", "OUTPUT_DIR", ""},
        {"FILES", "INSET_CSV", "default"},
        {"NONE", "TEMPLATE", "default"},
        {"LAST", "X", "1"},
    };
    for (const Case& item : cases)
        EXPECT_EQ(IniFile::Read(path, item.section, item.key, "default"), item.expected) << item.key;
    EXPECT_EQ(IniFile::Read(folder / "missing.ini", "FILES", "TEMPLATE", "default"), "default");
}

TEST(IniFile, IgnoresAValueLongerThanAPath)
{
    ostreltest::ScratchFolder folder;
    const std::string path = folder / "Ostrel.ini";
    // The limit is inclusive: kMaxValueBytes bytes are returned whole, and one byte more gives the
    // default instead of a cut value, since a shortened path would name another file.
    const std::string longest(IniFile::kMaxValueBytes, 'a');
    WriteFile(path, "[FILES]\nTEMPLATE=" + longest + "\nINSET_CSV=" + longest + "b\n");
    EXPECT_EQ(IniFile::Read(path, "FILES", "TEMPLATE", ""), longest);
    EXPECT_EQ(IniFile::Read(path, "FILES", "INSET_CSV", "none"), "none");
}

TEST(IniFile, WritesKeysIntoTheirSection)
{
    ostreltest::ScratchFolder folder;
    const std::string path = folder / "Ostrel.ini";
    // The file does not exist yet, so the first write has to create both the file and the section.
    ASSERT_TRUE(IniFile::Write(path, "FILES", "TEMPLATE", "/t.pdf"));
    EXPECT_EQ(ReadFile(path), "[FILES]\nTEMPLATE=/t.pdf\n");
    ASSERT_TRUE(IniFile::Write(path, "FILES", "INSET_CSV", "/r.csv"));
    // The existing line is replaced in its place instead of a second one being added. It takes the
    // spelling of this call, "template", while the section header keeps its own.
    ASSERT_TRUE(IniFile::Write(path, "files", "template", "/u.pdf"));
    ASSERT_TRUE(IniFile::Write(path, "MORE", "A", "1"));
    EXPECT_EQ(ReadFile(path), "[FILES]\ntemplate=/u.pdf\nINSET_CSV=/r.csv\n[MORE]\nA=1\n");

    WriteFile(path, "; kept\n[FILES]\nTEMPLATE=/t.pdf\n\n[OTHER]\nB=2\n");
    // A new key goes right after the last key of its section, before the blank line that sets off
    // the next section; the comment line and the other section stay as they were.
    ASSERT_TRUE(IniFile::Write(path, "FILES", "OUTPUT_DIR", "/out/"));
    EXPECT_EQ(ReadFile(path), "; kept\n[FILES]\nTEMPLATE=/t.pdf\nOUTPUT_DIR=/out/\n\n[OTHER]\nB=2\n");
}

TEST(IniFile, RefusesAValueWithALineEndAndLeavesTheFile)
{
    ostreltest::ScratchFolder folder;
    const std::string path = folder / "Ostrel.ini";
    WriteFile(path, "[FILES]\nTEMPLATE=/t.pdf\n");
    // Written as it is, this value would end its line early and "[EVIL]" would be read back as a
    // section header.
    EXPECT_FALSE(IniFile::Write(path, "FILES", "TEMPLATE", "/a\n[EVIL]"));
    // Write does not create missing folders; it reports failure.
    EXPECT_FALSE(IniFile::Write(folder / "no/such/folder.ini", "FILES", "TEMPLATE", "/t.pdf"));
    EXPECT_EQ(ReadFile(path), "[FILES]\nTEMPLATE=/t.pdf\n");
}

}  // namespace
