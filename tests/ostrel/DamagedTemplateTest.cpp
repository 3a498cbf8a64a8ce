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
using testsupport::Replaced;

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
        WriteFile(folder / "template.pdf", c.pdf);
        WriteFile(folder / "rows.csv", "r1,name\nb,Ann\n");
        const auto run = RunOstrel(folder, {folder / "template.pdf", folder / "rows.csv", folder / "out.pdf"});
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.errors, "");
        EXPECT_EQ(ostreltest::FieldValues(folder / "out.pdf"), (std::vector<std::string>{"1\tname\tAnn", "1\tr1\t/b"}));
    }
}
