// InsetFile: reading the CSV inset file into memory, choosing its code page, and the
// splitting rules of its lines.
#include "InsetFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "TextCodec.h"

namespace ostrel {
namespace {

constexpr char kComma = ',';
constexpr char kEscape = '\\';
constexpr char kComment = '#';
constexpr char kDoubleQuote = '"';
constexpr char kSingleQuote = '\'';
constexpr std::string_view kUTF8ByteOrderMark = "\xEF\xBB\xBF";
constexpr size_t kReadChunk = 65536;

bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

size_t CharLength(std::string_view text, size_t pos, InsetCodePage codePage)
{
    return codePage == InsetCodePage::ShiftJIS ? ShiftJISCharLength(text, pos) : 1;
}

// Where the quotes that open a value at start protect its commas: [open, close), or
// an empty span when the value does not open with a quote that is closed again.
struct QuoteSpan
{
    size_t open = 0;
    size_t close = 0;
};

QuoteSpan FindQuoteSpan(std::string_view line, size_t start, InsetCodePage codePage)
{
    size_t pos = start;
    while (pos < line.size() && IsBlank(line[pos]))
        ++pos;
    if (pos >= line.size() || (line[pos] != kDoubleQuote && line[pos] != kSingleQuote))
        return {};
    const char quote = line[pos];
    for (size_t scan = pos + 1; scan < line.size(); scan += CharLength(line, scan, codePage)) {
        if (line[scan] == quote)
            return {pos, scan};
    }
    return {};
}

// The separating comma of the value that starts at start, or npos when the value runs
// to the end of the line.
size_t FindSeparator(std::string_view line, size_t start, InsetCodePage codePage)
{
    const QuoteSpan quotes = FindQuoteSpan(line, start, codePage);
    bool afterEscape = false;
    for (size_t pos = start; pos < line.size();) {
        const size_t length = CharLength(line, pos, codePage);
        if (length == 1 && line[pos] == kComma) {
            const bool quoted = pos > quotes.open && pos < quotes.close;
            if (!afterEscape && !quoted)
                return pos;
        }
        afterEscape = length == 1 && line[pos] == kEscape;
        pos += length;
    }
    return std::string_view::npos;
}

std::string_view Trim(std::string_view value)
{
    while (!value.empty() && IsBlank(value.front()))
        value.remove_prefix(1);
    while (!value.empty() && IsBlank(value.back()))
        value.remove_suffix(1);
    return value;
}

std::string_view Unquote(std::string_view value)
{
    if (value.empty())
        return value;
    const char first = value.front();
    if ((first != kDoubleQuote && first != kSingleQuote) || value.back() != first)
        return value;
    if (value.size() == 1)
        return {};
    return value.substr(1, value.size() - 2);
}

std::string CleanValue(std::string_view raw, InsetCodePage codePage)
{
    const std::string unescaped = RemoveCommaEscapes(raw, codePage);
    return std::string(Unquote(Trim(unescaped)));
}

}  // namespace

int ClassifyInsetLine(std::string_view line)
{
    if (line.empty())
        return kInsetEmpty;
    if (line.front() == kComment)
        return kInsetComment;
    if (line.find(kComma) == std::string_view::npos)
        return kInsetNoComma;
    return kInsetContent;
}

std::string RemoveCommaEscapes(std::string_view value, InsetCodePage codePage)
{
    std::string result;
    result.reserve(value.size());
    for (size_t pos = 0; pos < value.size();) {
        const size_t length = CharLength(value, pos, codePage);
        const bool escapesComma = length == 1 && value[pos] == kEscape && pos + 1 < value.size() &&
                                  value[pos + 1] == kComma;
        if (!escapesComma)
            result.append(value.substr(pos, length));
        pos += length;
    }
    return result;
}

std::vector<std::string> SplitInsetLine(std::string_view line, InsetCodePage codePage)
{
    std::vector<std::string> values;
    size_t start = 0;
    for (;;) {
        const size_t comma = FindSeparator(line, start, codePage);
        if (comma == std::string_view::npos) {
            values.push_back(CleanValue(line.substr(start), codePage));
            return values;
        }
        values.push_back(CleanValue(line.substr(start, comma - start), codePage));
        start = comma + 1;
    }
}

bool InsetFile::Read(const std::string& path)
{
    std::string data;
    if (!Load(path, &data)) {
        Parse("");
        return false;
    }
    return Parse(std::move(data));
}

bool InsetFile::Parse(std::string data)
{
    data_ = std::move(data);
    titles_.clear();
    rows_.clear();
    error_.clear();
    bodyOffset_ = 0;
    const std::string_view whole(data_);
    if (whole.substr(0, kUTF8ByteOrderMark.size()) == kUTF8ByteOrderMark) {
        codePage_ = InsetCodePage::UTF8;
        bodyOffset_ = kUTF8ByteOrderMark.size();
    } else {
        // A file that is well-formed UTF-8 beyond ASCII is all but never Shift-JIS text.
        codePage_ = !IsASCII(whole) && IsValidUTF8(whole) ? InsetCodePage::UTF8 : InsetCodePage::ShiftJIS;
    }
    FindLines();
    return error_.empty();
}

bool InsetFile::Load(const std::string& path, std::string* data)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[kReadChunk];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || static_cast<int64_t>(data->size()) + got > kMaxFileBytes) {
            close(fd);
            return false;
        }
        if (got == 0)
            break;
        data->append(buffer, static_cast<size_t>(got));
    }
    close(fd);
    return true;
}

void InsetFile::FindLines()
{
    bool haveTitles = false;
    size_t number = 0;
    for (size_t pos = bodyOffset_; pos < data_.size();) {
        size_t end = data_.find('\n', pos);
        const size_t next = end == std::string::npos ? data_.size() : end + 1;
        if (end == std::string::npos)
            end = data_.size();
        // Text mode: a CR LF line end is a line end like LF.
        if (end > pos && data_[end - 1] == '\r')
            --end;
        const Line line{pos, end - pos, ++number};
        pos = next;
        if (ClassifyInsetLine(Text(line)) != kInsetContent)
            continue;
        if (!haveTitles) {
            haveTitles = true;
            if (!TakeTitles(line))
                return;
            continue;
        }
        if (!CheckRow(line))
            return;
        rows_.push_back(line);
    }
}

bool InsetFile::TakeTitles(const Line& line)
{
    std::vector<std::string> values = SplitInsetLine(Text(line), codePage_);
    if (codePage_ == InsetCodePage::ShiftJIS) {
        titles_ = std::move(values);
        return true;
    }
    for (size_t column = 0; column < values.size(); ++column) {
        std::string hostText;
        if (!UTF8ToShiftJIS(values[column], &hostText)) {
            SetConversionError(line.number, column + 1);
            return false;
        }
        titles_.push_back(std::move(hostText));
    }
    return true;
}

// A row of a UTF-8 file must be well-formed (it may not be, after a byte-order mark).
bool InsetFile::CheckRow(const Line& line)
{
    if (codePage_ == InsetCodePage::ShiftJIS || IsValidUTF8(Text(line)))
        return true;
    const std::vector<std::string> values = SplitInsetLine(Text(line), codePage_);
    for (size_t column = 0; column < values.size(); ++column) {
        if (!IsValidUTF8(values[column])) {
            SetConversionError(line.number, column + 1);
            return false;
        }
    }
    // Splitting removes only ASCII bytes, so some value keeps the malformed bytes; should
    // none, the row is refused all the same.
    SetConversionError(line.number, 1);
    return false;
}

std::string_view InsetFile::Text(const Line& line) const
{
    return std::string_view(data_).substr(line.offset, line.length);
}

void InsetFile::SetConversionError(size_t lineNumber, size_t column)
{
    error_ = std::to_string(lineNumber) + "行目 " + std::to_string(column) + "列目の文字を変換できません";
}

std::vector<std::string> InsetFile::RowValues(size_t row) const
{
    if (row == 0 || row > rows_.size())
        return {};
    return SplitInsetLine(Text(rows_[row - 1]), codePage_);
}

std::vector<std::u16string> InsetFile::RowValuesUTF16(size_t row) const
{
    std::vector<std::u16string> result;
    for (const std::string& value : RowValues(row)) {
        std::u16string wide;
        UTF8ToUTF16(value, &wide);
        result.push_back(std::move(wide));
    }
    return result;
}

}  // namespace ostrel
