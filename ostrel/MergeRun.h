// MergeRun: one merge of a template PDF with the rows of a CSV inset file into an output
// PDF through the exports of the PDF library.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "MergeResult.h"

namespace ostrel {

// What the window does around a merge; the command line passes none.
class MergeObserver
{
public:
    virtual ~MergeObserver() = default;
    // The names passed and the inset file read: rows pages follow.
    virtual void MergeStarted(size_t rows) = 0;
    // The page of row (from 1) was written; true asks to stop after it.
    virtual bool RowDone(size_t row) = 0;
    // The merge is over (also after a failure that followed MergeStarted).
    virtual void MergeEnded() = 0;
};

// Told one warning at a time (UTF-8 text): before the first page, how many data lines of
// the inset file were skipped as comments and for holding no comma (each rule once, with
// the first line numbers), that the inset file's code page was a guess, and of the titles
// of the inset file that name no field on page 1 of the template or stand in more than one
// column (each title once for each, the first kMaxTitleWarnings, then how many more, and
// after titles that name no field the template's field names, once); as the rows are merged, of a value that names
// none of the states of its column's check box or radio group (each column once, the
// first kMaxTitleWarnings, then how many more).
using TitleWarningReport = std::function<void(const std::string& text)>;
constexpr size_t kMaxTitleWarnings = 10;
// The most field names of the template listed after the titles that name no field.
constexpr size_t kMaxFieldNamesShown = 20;

// The name checks of the template and the inset file, which need no output name: the
// window makes them before it asks for one. A missing file's path is the detail.
MergeResult CheckInputNames(const std::string& templatePath, const std::string& insetPath);

// Runs one merge and returns its result. Codes 1 to 6 and 8 arise before the library is
// called and leave no output (2 and 5 name the missing file); 7 (a library call failed,
// its error text as the detail), and 6 when the inset file changes or cannot be read
// during the merge, leave any earlier output file untouched; 10 leaves a finished output
// with the pages written before the cancel. With reportTitles, the titles that name no
// field or are repeated are told to it; a template whose fields cannot be read is left to
// the merge to report.
MergeResult Merge(const std::string& templatePath, const std::string& outputPath, const std::string& insetPath,
                  MergeObserver* observer, const TitleWarningReport& reportTitles = nullptr);

}  // namespace ostrel
