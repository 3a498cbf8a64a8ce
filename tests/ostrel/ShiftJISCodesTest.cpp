// A Shift-JIS inset file merged from the command line holds every code of the
// characters that code page 932 holds twice; each value reads back as Python decodes it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "OstrelTestSupport.h"

using ostreltest::FieldValues;
using ostreltest::HasLine;
using ostreltest::ReadFile;
using ostreltest::RunOstrel;
using ostreltest::RunResult;
using ostreltest::ScratchFolder;

// ostrel-cp932-second-codes.csv holds second codes such as EE E0 (髙, as Python's cp932
// codec writes it), ED 95 (﨑), FA 4A (Ⅰ) and 87 90 (≒) beside the codes the library writes
// for the same characters; the .txt file beside it holds Python's decoding of each row.
TEST(OstrelCommandLine, ReadsEveryCodeThatCodePage932Decodes)
{
    if (!testsupport::HaveTools({"qpdf"}))
        return;
    const std::string fixtures = VESK_TEST_FIXTURES;
    ScratchFolder folder;
    const std::string output = folder / "out.pdf";
    const RunResult run =
        RunOstrel(folder, {fixtures + "/ostrel-text-form.pdf", fixtures + "/ostrel-cp932-second-codes.csv", output});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    std::istringstream decoded(ReadFile(fixtures + "/ostrel-cp932-second-codes.txt"));
    const std::vector<std::string> fields = FieldValues(output);
    std::string value;
    int page = 0;
    while (std::getline(decoded, value)) {
        ++page;
        const std::string line = std::to_string(page) + "\tname\t" + value;
        EXPECT_TRUE(HasLine(fields, line)) << line;
    }
    EXPECT_EQ(page, 40);
}
