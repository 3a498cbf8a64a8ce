// A merge from a template whose cross-reference misses an object or whose stream
// Length lies: the object is read where its header stands once, the data up to
// "endstream", and the merge fills the field without a word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OstrelTestSupport.h"

namespace {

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
    };
    const std::vector<Case> cases = {
        {"the group's entry 3 bytes past it", EntryMoved(form, 3, 3)},
        {"the group's entry 3 bytes before it", EntryMoved(form, 3, -3)},
        {"a Length too short", Replaced(form, "/Length 188", "/Length 180")},
        {"a Length too long", Replaced(form, "/Length 188", "/Length 199")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        const auto run = MergeOneRow(folder, c.pdf);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.errors, "");
        EXPECT_EQ(ostreltest::FieldValues(folder / "out.pdf"), (std::vector<std::string>{"1\tname\tAnn", "1\tr1\t/b"}));
    }
}

TEST(DamagedTemplate, FailsNamingAnObjectThatCannotBeRead)
{
    if (!testsupport::HaveTools({"qpdf"}))
        return;
    // Object 3 is the radio group r1, the Parent of its widgets: its entry is off, and
    // no header of it stands elsewhere (spelt wrong once, and twice).
    const std::string form = ReadFile(testsupport::Fixture("reader-radio-form.pdf"));
    const std::string twice = OffsetsRenewed(Replaced(form, "endobj\n4 0 obj", "endobj\n3 0 obj\nnull\nendobj\n4 0 obj"));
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
        {"the group's header twice", EntryMoved(twice, 3, 3), "the file holds more than one header of it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        const auto run = MergeOneRow(folder, c.pdf);
        EXPECT_EQ(run.status, 7) << run.errors;
        EXPECT_NE(run.errors.find(c.told), std::string::npos) << run.errors;
        EXPECT_EQ(run.errors.find("r1"), std::string::npos) << run.errors;
        EXPECT_NE(access((folder / "out.pdf").c_str(), F_OK), 0) << "an output was left";
    }
}
