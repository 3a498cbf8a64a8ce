// InsetFile: the CSV inset file of a merge, read once into memory: its code page, the
// title row of field names and the data rows, and the splitting of a line into values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

enum class InsetCodePage { ShiftJIS, UTF8 };

// The kinds of ClassifyInsetLine; every kind but Content is skipped.
enum InsetLineKind { kInsetContent = 0, kInsetEmpty = 1, kInsetComment = 2, kInsetNoComma = 3 };

// The kind of one line (taken without its line end).
int ClassifyInsetLine(std::string_view line);

// Splits one line into its values: separating commas, commas escaped by a backslash or
// protected by quotes, blanks trimmed, one pair of enclosing quotes removed. A Shift-JIS
// line is walked character by character, so a trail byte 0x5C never escapes a comma.
std::vector<std::string> SplitInsetLine(std::string_view line, InsetCodePage codePage);

// Removes every backslash that directly precedes a comma.
std::string RemoveCommaEscapes(std::string_view value, InsetCodePage codePage);

class InsetFile
{
public:
    // A file larger than this is refused rather than held in memory.
    static constexpr int64_t kMaxFileBytes = int64_t(1) << 30;

    // Reads the whole file, decides its code page, takes the title row and finds the
    // data rows. False when it cannot be read, or when a title or value of a UTF-8 file
    // cannot be converted (Error() names it). A file without data rows reads fine, with
    // RowCount() 0.
    bool Read(const std::string& path);
    // As Read, over the contents of a file.
    bool Parse(std::string data);

    InsetCodePage CodePage() const { return codePage_; }
    // The titles of the title row as Shift-JIS host text, empty ones included.
    const std::vector<std::string>& Titles() const { return titles_; }
    size_t RowCount() const { return rows_.size(); }
    // The values of data row row (from 1); as the file holds them (Shift-JIS or UTF-8).
    std::vector<std::string> RowValues(size_t row) const;
    // The values of data row row as UTF-16 (UTF-8 files only).
    std::vector<std::u16string> RowValuesUTF16(size_t row) const;
    // After a failed Read: the line and column of a title or value that cannot be
    // converted; empty when the file could not be read at all.
    const std::string& Error() const { return error_; }

private:
    struct Line
    {
        size_t offset;
        size_t length;
        size_t number;  // physical line number, from 1
    };

    static bool Load(const std::string& path, std::string* data);
    void FindLines();
    bool TakeTitles(const Line& line);
    bool CheckRow(const Line& line);
    std::string_view Text(const Line& line) const;
    void SetConversionError(size_t lineNumber, size_t column);

    std::string data_;
    size_t bodyOffset_ = 0;  // after a UTF-8 byte-order mark
    InsetCodePage codePage_ = InsetCodePage::ShiftJIS;
    std::vector<std::string> titles_;
    std::vector<Line> rows_;
    std::string error_;
};

}  // namespace ostrel
