// MergeResult: the result codes of one merge, their texts and the usage text.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace ostrel {

enum MergeResultCode {
    kResultSuccess = 0,
    kResultTemplateNotPDF = 1,
    kResultTemplateMissing = 2,
    kResultOutputNotPDF = 3,
    kResultInsetNotCSV = 4,
    kResultInsetMissing = 5,
    kResultInsetReadError = 6,
    kResultLibraryError = 7,
    kResultOutputIsInput = 8,
    // Not a merge's: the program's exit status when its window cannot open.
    kResultNoWindow = 9,
    kResultCancelled = 10,
};

// The outcome of one merge: its code and, for some codes, a detail shown after the text.
struct MergeResult
{
    int code = kResultSuccess;
    std::string detail;

    // The code's text, then ": " and the detail when there is one.
    std::string Text() const;
};

// The result of a run that ran out of memory.
MergeResult OutOfMemoryResult();

// The fixed text of a result code (UTF-8); empty for a code that never arises.
const char* ResultCodeText(int code);

// The warning that an inset title (host text) names no field of the template (UTF-8).
std::string UnmatchedTitleText(const std::string& title);
// The warning that an inset title (host text) stands in more than one column (UTF-8).
std::string DuplicateTitleText(const std::string& title);
// The line that ends the title warnings when count more were left out (UTF-8).
std::string MoreTitleWarningsText(size_t count);
// The line told once after the titles that name no field: the template's field names (host
// text), the first maxNames of them, then how many more (UTF-8).
std::string TemplateFieldNamesText(const std::set<std::string>& names, size_t maxNames);

// The warnings that count data lines of the inset file were skipped as comments (starting
// with "#") or for holding no comma, lines the numbers (from 1) of the first of them (UTF-8).
std::string SkippedCommentRowsText(size_t count, const std::vector<size_t>& lines);
std::string SkippedRowsWithoutCommaText(size_t count, const std::vector<size_t>& lines);

// The warning that a value of an inset column (title as host text, value in the file's
// code page: UTF-8 when utf8Value) names none of the states that fill its field (UTF-8).
std::string UnknownStateText(const std::string& title, const std::string& value, bool utf8Value,
                             const std::set<std::string>& states);
// The warning that a value of an inset column is none of the options that a list box or
// combo box shows as chosen (UTF-8): the field holds it, but shows no choice.
std::string UnknownOptionText(const std::string& title, const std::string& value, bool utf8Value,
                              const std::set<std::string>& options);
// The warning that a value of an inset column names a push button or signature field, which
// no value fills (UTF-8).
std::string ValuelessFieldText(const std::string& title, const std::string& value, bool utf8Value);
// The warning that a value of an inset column has more characters than the text field's
// MaxLen (UTF-8): the field holds it whole, but viewers may show only the first maxLength.
std::string TooLongValueText(const std::string& title, const std::string& value, bool utf8Value, size_t maxLength);
// The line that ends the warnings of values not shown when count more columns were left
// out (UTF-8).
std::string MoreStateWarningsText(size_t count);

// The warning that the inset file's code page was guessed, its bytes reading well both
// as Shift-JIS and as UTF-8; utf8: UTF-8 was taken (UTF-8).
std::string GuessedCodePageText(bool utf8);

// The warning that the template was damaged and read by rebuilding its cross-reference
// table from its objects, as other readers read it (UTF-8).
std::string RebuiltTemplateText();

// The usage text of the command line (UTF-8, lines ended by "\n").
std::string UsageText();

}  // namespace ostrel
