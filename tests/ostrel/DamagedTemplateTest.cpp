// A merge from a damaged template: a cross-reference table that cannot be read or
// that misses an object is rebuilt from the objects' own headers (the last header of
// an object wins), which the merge tells once; a stream whose Length lies is read up
// to "endstream" without a word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OstrelTestSupport.h"

namespace {

const char kRebuiltText[] = "テンプレートが破損していたため、相互参照表を作り直して読みました\n";

using ostreltest::ReadFile;
using ostreltest::RunOstrel;
using ostreltest::ScratchFolder;
using ostreltest::WriteFile;

using testsupport::EntryMoved;
using testsupport::OffsetsRenewed;
using testsupport::Replaced;

// Ostrel on template pdf with one row filling the radio group r1 and the text field name.
ostreltest::RunResult MergeOneRow(const ScratchFolder& folder, const std::string& pdf)
{
    WriteFile(folder / "template.pdf", pdf);
    WriteFile(folder / "rows.csv", "r1,name\nb,Ann\n");
    return RunOstrel(folder, {folder / "template.pdf", folder / "rows.csv", folder / "out.pdf"});
}

} // namespace

TEST(DamagedTemplate, FillsTheFieldOfARepairedObject)
{
    if (!testsupport::HaveTools({"qpdf"}))
        return;
    // Object 3 is the radio group r1 (kids a, b, c), object 4 a stream of Length 188.
    const std::string form = ReadFile(testsupport::Fixture("reader-radio-form.pdf"));
    struct Case
    {
        const char* what;
        std::string pdf;
        std::string told = "";
    };
    const std::string rebuilt = kRebuiltText;
    const std::vector<Case> cases = {
        {"the group's entry 3 bytes past it", EntryMoved(form, 3, 3), rebuilt},
        {"the group's entry 3 bytes before it", EntryMoved(form, 3, -3), rebuilt},
        {"a Length too short", Replaced(form, "/Length 188", "/Length 180")},
        {"a Length too long", Replaced(form, "/Length 188", "/Length 199")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        const auto run = MergeOneRow(folder, c.pdf);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.errors, c.told);
        EXPECT_EQ(ostreltest::FieldValues(folder / "out.pdf"), (std::vector<std::string>{"1\tname\tAnn", "1\tr1\t/b"}));
    }
}

TEST(DamagedTemplate, FailsNamingAnObjectThatCannotBeRead)
{
    if (!testsupport::HaveTools({"qpdf"}))
        return;
    // Object 3 is the radio group r1, the Parent of its widgets: its entry is off, and
    // no header of it stands elsewhere (spelt wrong).
    const std::string form = ReadFile(testsupport::Fixture("reader-radio-form.pdf"));
    struct Case
    {
        const char* what;
        std::string pdf;
        const char* told;
    };
    const std::vector<Case> cases = {
        {"no header of the group", EntryMoved(Replaced(form, "\n3 0 obj", "\n3 0 ojb"), 3, 3),
         "object 3 0 at offset 214: invalidobjref: 3 0: the object is not at its offset, and the file holds no other "
         "header of it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        const auto run = MergeOneRow(folder, c.pdf);
        EXPECT_EQ(run.status, 7) << run.errors;
        EXPECT_NE(run.errors.find(c.told), std::string::npos) << run.errors;
        // The field is not named; the scratch folder's random name may hold any letters.
        std::string told = run.errors;
        for (size_t at; !folder.Path().empty() && (at = told.find(folder.Path())) != std::string::npos;)
            told.erase(at, folder.Path().size());
        EXPECT_EQ(told.find("r1"), std::string::npos) << run.errors;
        EXPECT_NE(access((folder / "out.pdf").c_str(), F_OK), 0) << "an output was left";
    }
}

// The last header of an object in the file is the object, as qpdf reads it: a second
// header of the group r1 that makes it null leaves no field r1, which is told, and its
// widgets copied without a name.
TEST(DamagedTemplate, TakesTheLastHeaderOfAnObjectWrittenTwice)
{
    if (!testsupport::HaveTools({"qpdf"}))
        return;
    const std::string form = ReadFile(testsupport::Fixture("reader-radio-form.pdf"));
    const std::string twice = OffsetsRenewed(Replaced(form, "endobj\n4 0 obj", "endobj\n3 0 obj\nnull\nendobj\n4 0 obj"));
    ScratchFolder folder;
    const auto run = MergeOneRow(folder, EntryMoved(twice, 3, 3));
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, std::string(kRebuiltText) + "差込ファイルの列名 \"r1\" に一致するフィールドがテンプレートにありません\n"
                                         "テンプレートのフィールド: name\n");
    EXPECT_EQ(ostreltest::FieldValues(folder / "out.pdf"), (std::vector<std::string>{"1\t\t", "1\tname\tAnn"}));
}

// The damaged forms that other readers open by rebuilding the table
// (tools/fixtures/make-rebuild-fixtures.sh): every row is filled, and the merge
// tells once that the template was read so.
TEST(DamagedTemplate, FillsTheFieldsOfAFormWhoseTableIsRebuiltAndTellsItOnce)
{
    if (!testsupport::HaveTools({"qpdf"}))
        return;
    const struct
    {
        const char* file;
        bool rebuilt;
    } shapes[] = {
        {"rebuild-crlf.pdf", true},
        {"rebuild-crlf-updated.pdf", true},
        {"rebuild-update-rewrote.pdf", true},
        {"rebuild-header-in-string.pdf", true},
        {"rebuild-header-in-stream.pdf", true},
        {"rebuild-no-endobj.pdf", false},
        {"rebuild-no-endobj-short.pdf", false},
        {"rebuild-objstm-startxref.pdf", true},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.file);
        ScratchFolder folder;
        WriteFile(folder / "template.pdf", ReadFile(testsupport::Fixture(shape.file)));
        WriteFile(folder / "rows.csv", "r1,name\nb,Zed\nc,Yu\n");
        const auto run = RunOstrel(folder, {folder / "template.pdf", folder / "rows.csv", folder / "out.pdf"});
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.errors, shape.rebuilt ? kRebuiltText : "");
        EXPECT_EQ(ostreltest::FieldValues(folder / "out.pdf"),
                  (std::vector<std::string>{"1\tname\tZed", "1\tr1\t/b", "2\tname\tYu", "2\tr1\t/c"}));
    }
}
