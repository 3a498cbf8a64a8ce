// MergeRun: one merge of a template PDF with the rows of a CSV inset file into an output
// PDF through the exports of the PDF library.
#pragma once

#include <cstddef>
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

// Runs one merge and returns its result. Codes 1 to 6 and 8 arise before the library is
// called and leave no output; 7 (a library call failed, its error text as the detail),
// and 6 when the inset file changes or cannot be read during the merge, leave any earlier
// output file untouched; 10 leaves a finished output with the pages written before the
// cancel.
MergeResult Merge(const std::string& templatePath, const std::string& outputPath, const std::string& insetPath,
                  MergeObserver* observer);

}  // namespace ostrel
