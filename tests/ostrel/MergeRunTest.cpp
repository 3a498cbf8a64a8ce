// Tests of one merge run through the library, as the window runs it: the observer's
// calls, a cancel between rows and a cancel after the last row, an inset file or template
// changed, removed or replaced during the merge, and memory running out.
#include "MergeRun.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <functional>
#include <new>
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
        // Rows count from 1, so 0 is free to mean never; without that test row >= 0 would cancel
        // at once. With cancelAt 2, row 1 answers false and row 2 true.
        return cancelAt_ != 0 && row >= cancelAt_;
    }
    void MergeEnded() override { calls.push_back("ended"); }

    // The calls in the order they came, such as "started 3", "row 1", "ended", so a test can check
    // order and number together.
    std::vector<std::string> calls;

private:
    size_t cancelAt_;
};

int PageCount(const std::string& pdf)
{
    int status = -1;
    const std::string pages = testsupport::RunCommand("qpdf --show-npages '" + pdf + "' 2>/dev/null", &status);
    // The output is parsed only on status 0, since std::stoi throws on text without a number; -1
    // matches no expected page count.
    return status == 0 ? std::stoi(pages) : -1;
}

// A true from RowDone stops the merge only while rows remain. After row 2 of 5 the result is
// kResultCancelled and the output keeps its two pages; after row 3 of 3 nothing is left to cancel,
// so the merge succeeds.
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
        // front() and back() below are undefined on an empty vector, so the case must stop here if
        // the calls are too few.
        ASSERT_GE(observer.calls.size(), 2u) << item.what;
        // The number announced is that of the rows in the inset file, even when a cancel leaves
        // fewer pages.
        EXPECT_EQ(observer.calls.front(), "started " + std::to_string(item.rows)) << item.what;
        EXPECT_EQ(observer.calls.back(), "ended") << item.what;
        // One call per page plus the start and the end: a cancel after row 2 of 5 gives 2 + 2 = 4
        // calls, which also shows that no row is reported after the cancel.
        EXPECT_EQ(observer.calls.size(), static_cast<size_t>(item.pages) + 2) << item.what;
    }
}

TEST(MergeRun, TellsTheObserverTheEndOfAFailedMergeOnly)
{
    ostreltest::ScratchFolder folder;
    ostreltest::WriteFile(folder / "rows.csv", "name,age\nTaro,20\n");
    // The name ends in .pdf and so passes the name check; the failure comes only when the content
    // is read, after MergeStarted.
    ostreltest::WriteFile(folder / "bad.pdf", "not a pdf");
    RecordingObserver failing(0);
    const ostrel::MergeResult failed = ostrel::Merge(folder / "bad.pdf", folder / "out.pdf", folder / "rows.csv", &failing);
    EXPECT_EQ(failed.code, ostrel::kResultLibraryError);
    EXPECT_FALSE(failed.detail.empty());
    EXPECT_EQ(failing.calls, (std::vector<std::string>{"started 1", "ended"}));

    // A failed name check runs before anything is shown.
    RecordingObserver checked(0);
    // bad.txt is never created, yet the result is about its name: the ending is judged before the
    // file is looked for.
    EXPECT_EQ(ostrel::Merge(folder / "bad.txt", folder / "out.pdf", folder / "rows.csv", &checked).code,
              ostrel::kResultTemplateNotPDF);
    EXPECT_TRUE(checked.calls.empty());
}

// Does something to the files once the merge has counted the rows, before any is merged.
class ChangingObserver : public ostrel::MergeObserver
{
public:
    explicit ChangingObserver(std::function<void()> change) : change_(std::move(change)) {}

    // Runs inside Merge, so the change is complete before the first row is read for merging.
    void MergeStarted(size_t) override { change_(); }
    bool RowDone(size_t) override { return false; }
    void MergeEnded() override {}

private:
    std::function<void()> change_;
};

// New content in the counted file must fail the merge, while a change of what its name points to
// must not. WriteFile on rows.csv truncates and refills the same file; unlink and rename leave the
// old file's data intact for whoever still has it open.
TEST(MergeRun, MergesOnlyTheRowsOfTheInsetFileItCounted)
{
    const std::string rows = "name,age\nTaro,20\nHanako,31\n";
    const std::string changed = "処理中に差込ファイルが変更されたか読み込めません";
    struct Case
    {
        const char* what;
        std::function<void(const ostreltest::ScratchFolder&)> change;
        int code;  // on a failure the earlier output stays as it was
    };
    // The two same-size cases also keep the length of each line (9, 8 and 10 bytes, 27 in all), so
    // neither the file size nor the line starts can give the change away.
    const Case cases[] = {
        {"a row added", [&](const auto& folder) { ostreltest::WriteFile(folder / "rows.csv", rows + "Jiro,5\n"); },
         ostrel::kResultInsetReadError},
        {"the last row removed",
         [](const auto& folder) { ostreltest::WriteFile(folder / "rows.csv", "name,age\nTaro,20\n"); },
         ostrel::kResultInsetReadError},
        {"a comment added", [&](const auto& folder) { ostreltest::WriteFile(folder / "rows.csv", rows + "#x\n"); },
         ostrel::kResultInsetReadError},
        {"the same size with other values",
         [](const auto& folder) { ostreltest::WriteFile(folder / "rows.csv", "name,age\nJiro,20\nHanako,31\n"); },
         ostrel::kResultInsetReadError},
        {"the same size with the rows swapped",
         [](const auto& folder) { ostreltest::WriteFile(folder / "rows.csv", "name,age\nHana,31\nTaroko,20\n"); },
         ostrel::kResultInsetReadError},
        {"removed", [](const auto& folder) { unlink((folder / "rows.csv").c_str()); }, ostrel::kResultSuccess},
        {"replaced under its name",
         [](const auto& folder) {
             ostreltest::WriteFile(folder / "other.csv", "name,age\nJiro,5\n");
             // rename puts another file under the name without touching the data of the old one.
             // The merge must still deliver Taro and Hanako, not Jiro.
             rename((folder / "other.csv").c_str(), (folder / "rows.csv").c_str());
         },
         ostrel::kResultSuccess},
    };
    for (const Case& item : cases) {
        ostreltest::ScratchFolder folder;
        ostreltest::WriteFile(folder / "rows.csv", rows);
        // A known text in the target shows whether a failed merge touched it.
        ostreltest::WriteFile(folder / "out.pdf", "earlier output");
        ChangingObserver observer([&] { item.change(folder); });
        const ostrel::MergeResult result = ostrel::Merge(std::string(VESK_TEST_FIXTURES) + "/ostrel-text-form.pdf",
                                                         folder / "out.pdf", folder / "rows.csv", &observer);
        EXPECT_EQ(result.code, item.code) << item.what;
        if (item.code != ostrel::kResultSuccess) {
            EXPECT_EQ(result.detail, changed) << item.what;
            EXPECT_EQ(ostreltest::ReadFile(folder / "out.pdf"), "earlier output") << item.what;
            // The two entries are rows.csv and out.pdf; a temporary output left behind would be a
            // third.
            EXPECT_EQ(ostreltest::FolderEntries(folder.Path()).size(), 2u) << item.what << ": an unfinished output was left";
            continue;
        }
        // The rows read before the change are merged.
        EXPECT_EQ(PageCount(folder / "out.pdf"), 2) << item.what;
        const std::vector<std::string> fields = ostreltest::FieldValues(folder / "out.pdf");
        // Checks the values as well as the page count, since two pages could also hold the wrong
        // rows.
        for (const char* line : {"1\tname\tTaro", "1\tage\t20", "2\tname\tHanako", "2\tage\t31"})
            EXPECT_TRUE(ostreltest::HasLine(fields, line)) << item.what << ": " << line;
    }
}

// Does something after the page of one row was written.
class RowObserver : public ostrel::MergeObserver
{
public:
    RowObserver(size_t atRow, std::function<void()> action) : atRow_(atRow), action_(std::move(action)) {}

    void MergeStarted(size_t) override {}
    bool RowDone(size_t row) override
    {
        // Acts once, when the page of that row is done; the false returned below never cancels, so
        // a failure can come only from the action.
        if (row == atRow_)
            action_();
        return false;
    }
    void MergeEnded() override {}

private:
    size_t atRow_;
    std::function<void()> action_;
};

// A merge ends with a result, never with pages of two templates or an unfinished output
// left beside the target, whatever happens to the template or the memory meanwhile.
TEST(MergeRun, FailsCleanlyWhenTheTemplateChangesOrMemoryRunsOut)
{
    const std::string form = std::string(VESK_TEST_FIXTURES) + "/ostrel-text-form.pdf";
    const std::string otherForm = std::string(VESK_TEST_FIXTURES) + "/ostrel-choices.pdf";
    struct Case
    {
        const char* what;
        size_t atRow;
        std::function<void(const ostreltest::ScratchFolder&)> action;
        std::string detail;  // "{T}" for the template's path
    };
    const std::string changed = "処理中にテンプレートファイルが変更されたか読み込めません: {T}";
    // Unlike the inset file, the template may not even be removed or replaced under its name: each
    // such case must fail, however many pages are already made.
    const Case cases[] = {
        {"template replaced under its name", 1,
         [&](const auto& folder) {
             ostreltest::WriteFile(folder / "other.pdf", ostreltest::ReadFile(otherForm));
             rename((folder / "other.pdf").c_str(), (folder / "form.pdf").c_str());
         },
         changed},
        {"template rewritten in place", 2,
         [&](const auto& folder) { ostreltest::WriteFile(folder / "form.pdf", ostreltest::ReadFile(otherForm)); },
         changed},
        {"template removed", 1, [](const auto& folder) { unlink((folder / "form.pdf").c_str()); }, changed},
        {"template replaced after the last row", 3,
         [&](const auto& folder) {
             // The new file has the same bytes as the old one and comes after the last row. It
             // must still be refused, so equal content is not enough and the template has to be
             // checked once more after the final RowDone.
             ostreltest::WriteFile(folder / "other.pdf", ostreltest::ReadFile(form));
             rename((folder / "other.pdf").c_str(), (folder / "form.pdf").c_str());
         },
         changed},
        {"memory runs out", 2, [](const auto&) { throw std::bad_alloc(); }, "メモリが足りません"},
    };
    for (const Case& item : cases) {
        ostreltest::ScratchFolder folder;
        // Each case works on its own copy, because the actions overwrite or remove the template
        // and the fixture is shared.
        ostreltest::WriteFile(folder / "form.pdf", ostreltest::ReadFile(form));
        // Three rows, so that atRow 1 and 2 act with rows still to come and atRow 3 acts after the
        // last.
        ostreltest::WriteFile(folder / "rows.csv", "name,age\nTaro,20\nHanako,31\nJiro,5\n");
        ostreltest::WriteFile(folder / "out.pdf", "earlier output");
        RowObserver observer(item.atRow, [&] { item.action(folder); });
        ostrel::MergeResult result;
        // The result is declared outside the macro so that the checks below can read it; an
        // escaping std::bad_alloc is reported here and does not end the test.
        EXPECT_NO_THROW(result = ostrel::Merge(folder / "form.pdf", folder / "out.pdf", folder / "rows.csv", &observer))
            << item.what;
        std::string detail = item.detail;
        // The memory text has no "{T}", and replace at npos would throw std::out_of_range.
        if (detail.find("{T}") != std::string::npos)
            detail.replace(detail.find("{T}"), 3, folder / "form.pdf");
        EXPECT_EQ(result.code, ostrel::kResultLibraryError) << item.what;
        EXPECT_EQ(result.detail, detail) << item.what;
        EXPECT_EQ(ostreltest::ReadFile(folder / "out.pdf"), "earlier output") << item.what;
        // The number of entries differs between cases (a removed template leaves one fewer), so
        // the names are searched instead. "out.pdf" itself does not match, having no dot before
        // "out".
        for (const std::string& name : ostreltest::FolderEntries(folder.Path()))
            EXPECT_EQ(name.find(".out."), std::string::npos) << item.what << ": an unfinished output was left";
    }
}

}  // namespace
