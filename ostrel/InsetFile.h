// InsetFile: the CSV inset file of a merge, read as a stream from one open descriptor: a
// first pass for its code page, title row, row count and checksum, then its data rows one
// by one; and the splitting of a line into values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CodePageEvidence.h"

namespace ostrel {

// The kinds of ClassifyInsetLine; every kind but Content is skipped.
enum InsetLineKind { kInsetContent = 0, kInsetEmpty = 1, kInsetComment = 2, kInsetNoComma = 3 };

// The kind of one line (taken without its line end).
int ClassifyInsetLine(std::string_view line);

// Splits one line into its values: separating commas, commas escaped by a backslash or
// protected by quotes, blanks trimmed, one pair of enclosing quotes removed. Inside a
// double-quoted value two double quotes stand for one and close nothing, as spreadsheets
// write a quote. A Shift-JIS line is walked character by character, so a trail byte 0x5C
// never escapes a comma.
std::vector<std::string> SplitInsetLine(std::string_view line, InsetCodePage codePage);
// As SplitInsetLine, into values, whose strings are reused; values past the first
// maxValues are not split out.
void SplitInsetLine(std::string_view line, InsetCodePage codePage, std::vector<std::string>* values,
                    size_t maxValues = SIZE_MAX);

// The column (from 1) of the first value of line that opens with a quote not closed
// again on the line, or 0. A value never spans lines, so such a quote is an error.
size_t FindOpenQuote(std::string_view line, InsetCodePage codePage);

// Removes every backslash that directly precedes a comma.
std::string RemoveCommaEscapes(std::string_view value, InsetCodePage codePage);

// A running 64-bit checksum of a byte stream, the same however the stream is cut into pieces.
class InsetChecksum
{
public:
    void Add(const char* data, size_t size);
    uint64_t Value() const;

private:
    uint64_t state_ = 0;
    char pending_[sizeof(uint64_t)] = {};
    size_t pendingBytes_ = 0;
};

// Data lines (after the title row) that a rule skipped: how many, and the numbers (from 1)
// of the first kMaxListed of them.
struct SkippedLines
{
    static constexpr size_t kMaxListed = 5;
    size_t count = 0;
    std::vector<size_t> first;

    void Add(size_t lineNumber);
};

class InsetFile
{
public:
    // A file larger than this is refused.
    static constexpr int64_t kMaxFileBytes = int64_t(1) << 30;
    // Bytes read from the file at a time.
    static constexpr size_t kReadChunk = 65536;

    explicit InsetFile(size_t chunkBytes = kReadChunk);
    ~InsetFile();
    InsetFile(const InsetFile&) = delete;
    InsetFile& operator=(const InsetFile&) = delete;

    // Opens the file, keeps it open for the rows, and reads it through once: decides its
    // code page, takes the title row, counts the data rows and notes its size and
    // checksum. Each of CR, LF and CR LF ends a line. False when it cannot be read, when it
    // starts with a UTF-16 byte-order mark, or when a title or value holds a zero byte or a
    // byte that cannot be converted, or leaves a quote open (Error() names the line and
    // column). A file without data rows reads fine, with RowCount() 0.
    bool Read(const std::string& path);
    // As Read, over the contents of a file held in memory.
    bool Parse(std::string data);

    InsetCodePage CodePage() const { return codePage_; }
    // Whether the code page of a file without a byte-order mark was guessed, its bytes
    // reading well both ways (CodePageEvidence::IsGuess).
    bool CodePageGuessed() const { return codePageGuessed_; }
    // The titles of the title row as Shift-JIS host text, empty ones included.
    const std::vector<std::string>& Titles() const { return titles_; }
    size_t RowCount() const { return rowCount_; }
    // Lines skipped because they hold no comma.
    size_t LinesWithoutComma() const { return linesWithoutComma_; }
    // The data lines skipped as comments (starting with "#") and for holding no comma.
    const SkippedLines& CommentRows() const { return commentRows_; }
    const SkippedLines& RowsWithoutComma() const { return rowsWithoutComma_; }

    // The values of the next data row that stand under a title (those past the last title
    // are not kept), as the file holds them (Shift-JIS or UTF-8), and,
    // when wideValues is given and the file is UTF-8, as UTF-16. The first call reads the
    // file again from its start. False once RowCount() rows were given, or when the file
    // no longer holds the rows the first pass read (Error() says so).
    bool NextRow(std::vector<std::string>* values, std::vector<std::u16string>* wideValues = nullptr);
    // Reads the rest of the file after the rows given and checks that it is the file the
    // first pass read: the same size, checksum and rows. False (Error() says so) when it
    // changed or could not be read.
    bool Finish();

    // After a failure: the line and column of a title or value that cannot be converted,
    // or the file's change during the merge; empty when the file could not be read at all.
    const std::string& Error() const { return error_; }

private:
    class Source;
    class LineReader;

    bool Start(std::unique_ptr<Source> source);
    bool FirstPass();
    // What is wrong at a line and column of the file, from 1; line 0 for nothing.
    struct LineFault
    {
        size_t line = 0;
        size_t column = 0;
        const char* text = "";
    };

    bool TakeTitles(std::string_view line, size_t number);
    bool CheckRow(std::string_view line, size_t number);
    void NoteFaults(std::string_view line, size_t number, bool byteOrderMark, bool content);
    bool FaultError(const LineFault& fault);
    bool BeginRows();
    bool NextRowLine(std::string_view* line);
    bool FileChanged();
    // character: the character that has no code in the host code page, when known.
    void SetConversionError(size_t lineNumber, size_t column, const std::string& character = "");

    size_t chunkBytes_;
    std::unique_ptr<LineReader> reader_;
    InsetCodePage codePage_ = InsetCodePage::ShiftJIS;
    bool codePageGuessed_ = false;
    std::vector<std::string> titles_;
    size_t titleLine_ = 0;  // physical line number of the title row, from 1; 0 without one
    size_t rowCount_ = 0;
    size_t linesWithoutComma_ = 0;
    SkippedLines commentRows_;
    SkippedLines rowsWithoutComma_;
    // The first zero byte, byte that cannot be converted or quote left open, for each
    // reading of the file (indexed by code page).
    LineFault faults_[2];
    uint64_t fileBytes_ = 0;
    uint64_t checksum_ = 0;
    size_t rowsGiven_ = 0;
    bool rowsBegun_ = false;
    std::string error_;
};

}  // namespace ostrel
