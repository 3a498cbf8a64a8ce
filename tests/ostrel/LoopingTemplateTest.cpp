// The merge program on templates whose field entries name fields (the field
// itself, another field, a Parent that comes back): every row is merged into a
// sound output on both merge paths.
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
    const char* const templates[] = {"v", "dv", "da", "mk", "dr", "form-da", "mutual", "parent"};
    for (const char* name : templates) {
        SCOPED_TRACE(name);
        ScratchFolder folder;
        WriteFile(folder / "rows.csv", "name,other\nTaro,first\nHanako,second\n");
        const std::string output = folder / "out.pdf";
        const RunResult run =
            RunOstrel(folder, {testsupport::Fixture(std::string("field-loop-") + name + ".pdf"),
                               folder / "rows.csv", output});
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(PageCount(output), 2);
        EXPECT_TRUE(IsSoundPDF(output));
    }
}
