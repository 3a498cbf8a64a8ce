// The merge program on templates whose field entries name fields (the field
// itself, another field, a Parent that comes back), or whose appearances name
// what holds their widget: every row is merged into a sound output on both
// merge paths.
#include <gtest/gtest.h>

#include <string>

#include "OstrelTestSupport.h"

using ostreltest::IsSoundPDF;
using ostreltest::PageCount;
using ostreltest::RunOstrel;
using ostreltest::RunResult;
using ostreltest::ScratchFolder;
using ostreltest::WriteFile;

TEST(OstrelLoopingTemplate, MergesEveryRowOfTemplatesWhoseFieldsNameFields)
{
    if (!testsupport::HasTool("qpdf"))
        GTEST_SKIP() << "qpdf is missing";
    const char* const templates[] = {
        "field-loop-v",          "field-loop-dv",        "field-loop-da",
        "field-loop-mk",         "field-loop-dr",        "field-loop-form-da",
        "field-loop-mutual",     "field-loop-parent",    "resource-loop-page",
        "resource-loop-catalog", "resource-loop-field",  "resource-loop-widget",
        "resource-loop-annots",  "resource-loop-state-page"};
    for (const char* name : templates) {
        SCOPED_TRACE(name);
        ScratchFolder folder;
        WriteFile(folder / "rows.csv", "name,other\nTaro,first\nHanako,second\n");
        const std::string output = folder / "out.pdf";
        const RunResult run =
            RunOstrel(folder, {testsupport::Fixture(std::string(name) + ".pdf"), folder / "rows.csv", output});
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(PageCount(output), 2);
        EXPECT_TRUE(IsSoundPDF(output));
    }
}
