// Tests of the name checks of a merge and of the path pieces.
#include "FileNames.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "MergeResult.h"
#include "OstrelTestSupport.h"

namespace {

// The three helpers cut a path by text alone, so none of these paths has to exist. The extension
// runs from the last dot of the last path piece and keeps its dot and its case, as ".PDFa" shows.
TEST(FileNames, SplitsPaths)
{
    EXPECT_EQ(ostrel::ExtractFileExt("/a.b/c.PDFa"), ".PDFa");
    // The dot of the folder "a.b" does not count: only what follows the last slash can hold an
    // extension.
    EXPECT_EQ(ostrel::ExtractFileExt("/a.b/c"), "");
    EXPECT_EQ(ostrel::ExtractFileExt("archive.tar.csv"), ".csv");
    // The folder part keeps its trailing slash, so a file name can be appended directly; a bare
    // name gives an empty folder part.
    EXPECT_EQ(ostrel::ExtractFilePath("/a/b/c.pdf"), "/a/b/");
    EXPECT_EQ(ostrel::ExtractFilePath("c.pdf"), "");
    EXPECT_EQ(ostrel::ExtractFileName("/a/b/c.pdf"), "c.pdf");
}

TEST(FileNames, ChecksTheNamesInOrder)
{
    ostreltest::ScratchFolder folder;
    const std::string templatePath = folder / "form.Pdf";
    const std::string insetPath = folder / "rows.csv";
    ostreltest::WriteFile(templatePath, "%PDF-1.4\n");
    ostreltest::WriteFile(insetPath, "a,b\n1,2\n");
    ASSERT_EQ(mkdir((folder / "dir.pdf").c_str(), 0700), 0);
    ASSERT_EQ(symlink(templatePath.c_str(), (folder / "link.pdf").c_str()), 0);
    // A hard link is a second name of the same file, with no link to resolve, so comparing
    // resolved paths would not show that "hard.pdf" is the inset file.
    ASSERT_EQ(link(insetPath.c_str(), (folder / "hard.pdf").c_str()), 0);
    struct Case
    {
        std::string templatePath;
        std::string outputPath;
        std::string insetPath;
        int code;
    };
    // Several rows break more than one rule, and the code shows which check comes first.
    // "form.txt" does not exist either, yet the answer is kResultTemplateNotPDF, so the extension
    // is checked before the file; "rows.txt" shows the same for the inset file. A folder named
    // "dir.pdf" counts as a missing template. The last five rows name one input file as the output
    // by the same text, through "./", through a symbolic link on either side and through a hard
    // link.
    const Case cases[] = {
        {templatePath, folder / "out.pdf", insetPath, ostrel::kResultSuccess},
        {folder / "form.txt", folder / "out.pdf", insetPath, ostrel::kResultTemplateNotPDF},
        {folder / "missing.pdf", folder / "out.pdf", insetPath, ostrel::kResultTemplateMissing},
        {folder / "dir.pdf", folder / "out.pdf", insetPath, ostrel::kResultTemplateMissing},
        {templatePath, folder / "out.txt", insetPath, ostrel::kResultOutputNotPDF},
        {templatePath, folder / "out", insetPath, ostrel::kResultOutputNotPDF},
        {templatePath, folder / "out.pdf", folder / "rows.txt", ostrel::kResultInsetNotCSV},
        {templatePath, folder / "out.pdf", folder / "none.CSV", ostrel::kResultInsetMissing},
        {templatePath, templatePath, insetPath, ostrel::kResultOutputIsInput},
        {templatePath, folder / "./form.Pdf", insetPath, ostrel::kResultOutputIsInput},
        {templatePath, folder / "link.pdf", insetPath, ostrel::kResultOutputIsInput},
        {folder / "link.pdf", templatePath, insetPath, ostrel::kResultOutputIsInput},
        {templatePath, folder / "hard.pdf", insetPath, ostrel::kResultOutputIsInput},
    };
    for (const Case& item : cases) {
        EXPECT_EQ(ostrel::CheckFileNames(item.templatePath, item.outputPath, item.insetPath), item.code)
            << item.templatePath << " " << item.outputPath << " " << item.insetPath;
    }
}

TEST(FileNames, FindsTheSettingsAndDocumentsFolders)
{
    ostreltest::ScratchFolder folder;
    // The environment belongs to the whole test process, so HOME is kept here and put back at the
    // end for the tests that run later.
    const std::string saved = getenv("HOME") ? getenv("HOME") : "";
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    setenv("HOME", (folder / "home").c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    EXPECT_EQ(ostrel::GetSettingsFolder(), folder / "config/Ostrel/");
    // The test itself makes neither "config" nor "config/Ostrel", so this passes only if
    // GetSettingsFolder creates them.
    EXPECT_TRUE(access((folder / "config/Ostrel").c_str(), W_OK) == 0);
    // The home folder does not exist at this point; without a Documents folder in it the answer is
    // still HOME with a slash added.
    EXPECT_EQ(ostrel::GetDocumentsFolder(), folder / "home/");
    ASSERT_EQ(mkdir((folder / "home").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((folder / "home/Documents").c_str(), 0700), 0);
    EXPECT_EQ(ostrel::GetDocumentsFolder(), folder / "home/Documents/");
    // XDG_DOCUMENTS_DIR wins over the Documents folder that now exists under HOME.
    setenv("XDG_DOCUMENTS_DIR", folder.Path().c_str(), 1);
    EXPECT_EQ(ostrel::GetDocumentsFolder(), folder.Path() + "/");
    unsetenv("XDG_DOCUMENTS_DIR");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", saved.c_str(), 1);
}

}  // namespace

namespace {

TEST(FileNames, ReadsDroppedFiles)
{
    using ostrel::DroppedFileKind;
    // The text is a list of file URIs with CR LF line ends. Lines starting with # are skipped, a
    // host name is dropped, and each %XX becomes one byte, so %E8%A1%A8 gives the three UTF-8
    // bytes of one character.
    EXPECT_EQ(ostrel::ParseDroppedPaths("file:///tmp/a%20b.pdf\r\n# comment\r\nfile://host/x/%E8%A1%A8.csv\r\n"),
              (std::vector<std::string>{"/tmp/a b.pdf", "/x/\xE8\xA1\xA8.csv"}));
    EXPECT_EQ(ostrel::ParseDroppedPaths("/plain/path.csv\n"), (std::vector<std::string>{"/plain/path.csv"}));
    // A percent sign without two hex digits after it stays as it is.
    EXPECT_EQ(ostrel::ParseDroppedPaths("file:///bad%2"), (std::vector<std::string>{"/bad%2"}));
    struct Case
    {
        const char* path;
        DroppedFileKind kind;
    };
    // The kind comes from how the extension begins, without regard to case: ".pdfa" still counts
    // as PDF, while ".pd" is too short and the dot in the folder "a.pdf" is not looked at.
    const Case cases[] = {
        {"/a/form.pdf", DroppedFileKind::PDF}, {"/a/form.pdfa", DroppedFileKind::PDF},
        {"/a/rows.Csv", DroppedFileKind::CSV}, {"/a/notes.txt", DroppedFileKind::Other},
        {"/a.pdf/none", DroppedFileKind::Other}, {"/a/.pd", DroppedFileKind::Other},
    };
    for (const Case& item : cases)
        EXPECT_EQ(ostrel::GetDroppedFileKind(item.path), item.kind) << item.path;
}

}  // namespace
