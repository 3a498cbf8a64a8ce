// Tests of one merge run through the library, as the window runs it: the observer's
// calls, a cancel between rows and a cancel after the last row.
#include "MergeRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OstrelTestSupport.h"

namespace {

// Records the merge's calls; asks to stop after row cancelAt (0: never).
class RecordingObserver : public ostrel::MergeObserver
{
public:
    explicit RecordingObserver(size_t cancelAt) : cancelAt_(cancelAt) {}

    void MergeStarted(size_t rows) override { calls.push_back("started " + std::to_string(rows)); }
    bool RowDone(size_t row) override
    {
        calls.push_back("row " + std::to_string(row));
        return cancelAt_ != 0 && row >= cancelAt_;
    }
    void MergeEnded() override { calls.push_back("ended"); }

    std::vector<std::string> calls;

private:
    size_t cancelAt_;
};

int PageCount(const std::string& pdf)
{
    int status = -1;
    const std::string pages = testsupport::RunCommand("qpdf --show-npages '" + pdf + "' 2>/dev/null", &status);
    return status == 0 ? std::stoi(pages) : -1;
}

TEST(MergeRun, CancelsBetweenRowsButNotAfterTheLast)
{
    struct Case
    {
        const char* what;
        size_t rows;
        size_t cancelAt;
        int code;
        int pages;
    };
    const Case cases[] = {
        {"no cancel", 3, 0, ostrel::kResultSuccess, 3},
        {"cancel after row 1 of 3", 3, 1, ostrel::kResultCancelled, 1},
        {"cancel after row 2 of 5", 5, 2, ostrel::kResultCancelled, 2},
        {"cancel after the last row", 3, 3, ostrel::kResultSuccess, 3},
        {"cancel after the only row", 1, 1, ostrel::kResultSuccess, 1},
    };
    for (const Case& item : cases) {
        ostreltest::ScratchFolder folder;
        std::string csv = "name,age\n";
        for (size_t row = 1; row <= item.rows; ++row)
            csv += "n" + std::to_string(row) + "," + std::to_string(row) + "\n";
        ostreltest::WriteFile(folder / "rows.csv", csv);
        RecordingObserver observer(item.cancelAt);
        const ostrel::MergeResult result = ostrel::Merge(std::string(VESK_TEST_FIXTURES) + "/ostrel-text-form.pdf",
                                                         folder / "out.pdf", folder / "rows.csv", &observer);
        EXPECT_EQ(result.code, item.code) << item.what;
        EXPECT_EQ(PageCount(folder / "out.pdf"), item.pages) << item.what;
        ASSERT_GE(observer.calls.size(), 2u) << item.what;
        EXPECT_EQ(observer.calls.front(), "started " + std::to_string(item.rows)) << item.what;
        EXPECT_EQ(observer.calls.back(), "ended") << item.what;
        EXPECT_EQ(observer.calls.size(), static_cast<size_t>(item.pages) + 2) << item.what;
    }
}

TEST(MergeRun, TellsTheObserverTheEndOfAFailedMergeOnly)
{
    ostreltest::ScratchFolder folder;
    ostreltest::WriteFile(folder / "rows.csv", "name,age\nTaro,20\n");
    ostreltest::WriteFile(folder / "bad.pdf", "not a pdf");
    RecordingObserver failing(0);
    const ostrel::MergeResult failed = ostrel::Merge(folder / "bad.pdf", folder / "out.pdf", folder / "rows.csv", &failing);
    EXPECT_EQ(failed.code, ostrel::kResultLibraryError);
    EXPECT_FALSE(failed.detail.empty());
    EXPECT_EQ(failing.calls, (std::vector<std::string>{"started 1", "ended"}));

    // A failed name check runs before anything is shown.
    RecordingObserver checked(0);
    EXPECT_EQ(ostrel::Merge(folder / "bad.txt", folder / "out.pdf", folder / "rows.csv", &checked).code,
              ostrel::kResultTemplateNotPDF);
    EXPECT_TRUE(checked.calls.empty());
}

}  // namespace
