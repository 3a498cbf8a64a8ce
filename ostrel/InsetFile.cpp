// InsetFile: reading the CSV inset file line by line, choosing its code page, and the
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

// Calls visit(offset, text) for every line of data (offset counted from its start,
// text without the LF) and stops when visit returns false.
template <class Visit>
void ForEachLine(std::string_view data, Visit visit)
{
    for (size_t pos = 0; pos < data.size();) {
        size_t end = data.find('\n', pos);
        const size_t next = end == std::string_view::npos ? data.size() : end + 1;
        if (end == std::string_view::npos)
            end = data.size();
        if (!visit(pos, data.substr(pos, end - pos)))
            return;
        pos = next;
    }
}

// The same over the open file from its start, a chunk at a time; false when reading
// fails or the file grows beyond InsetFile::kMaxFileBytes.
template <class Visit>
bool ForEachFileLine(int file, Visit visit)
{
    std::string pending;
    size_t pendingOffset = 0;
    std::vector<char> buffer(kReadChunk);
    for (int64_t position = 0;;) {
        const ssize_t got = pread(file, buffer.data(), buffer.size(), static_cast<off_t>(position));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || position + got > InsetFile::kMaxFileBytes)
            return false;
        if (got == 0)
            break;
        const std::string_view chunk(buffer.data(), static_cast<size_t>(got));
        for (size_t pos = 0; pos < chunk.size();) {
            const size_t end = chunk.find('\n', pos);
            if (end == std::string_view::npos) {
                if (pending.empty())
                    pendingOffset = static_cast<size_t>(position) + pos;
                pending.append(chunk.substr(pos));
                break;
            }
            bool goOn;
            if (pending.empty()) {
                goOn = visit(static_cast<size_t>(position) + pos, chunk.substr(pos, end - pos));
            } else {
                pending.append(chunk.substr(pos, end - pos));
                goOn = visit(pendingOffset, std::string_view(pending));
                pending.clear();
            }
            if (!goOn)
                return true;
            pos = end + 1;
        }
        position += got;
    }
    if (!pending.empty())
        visit(pendingOffset, std::string_view(pending));
    return true;
}

// Text mode: a CR LF line end is a line end like LF.
std::string_view WithoutCR(std::string_view text)
{
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    return text;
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

InsetFile::~InsetFile()
{
    CloseFile();
}

void InsetFile::CloseFile()
{
    if (file_ >= 0)
        close(file_);
    file_ = -1;
}

void InsetFile::Reset()
{
    CloseFile();
    data_.clear();
    titles_.clear();
    rows_.clear();
    error_.clear();
    codePage_ = InsetCodePage::ShiftJIS;
}

bool InsetFile::Read(const std::string& path)
{
    Reset();
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    file_ = file;
    struct stat status;
    if (fstat(file, &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
        // A pipe cannot be read twice or read back: it is held in memory.
        std::string data;
        const bool read = ReadStream(file, &data);
        CloseFile();
        return read ? Parse(std::move(data)) : Parse("") && false;
    }
    if (ReadFile(file))
        return error_.empty();
    Reset();
    return false;
}

bool InsetFile::ReadStream(int file, std::string* data)
{
    std::vector<char> buffer(kReadChunk);
    for (;;) {
        const ssize_t got = read(file, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || static_cast<int64_t>(data->size()) + got > kMaxFileBytes)
            return false;
        if (got == 0)
            return true;
        data->append(buffer.data(), static_cast<size_t>(got));
    }
}

// The first pass decides the code page, the second takes the titles and finds the rows.
bool InsetFile::ReadFile(int file)
{
    bool first = true;
    bool byteOrderMark = false;
    bool ascii = true;
    bool utf8 = true;
    // A line end is ASCII and never inside a UTF-8 sequence: the file is ASCII, or
    // well-formed UTF-8, when each line is.
    bool read = ForEachFileLine(file, [&](size_t, std::string_view text) {
        if (first)
            byteOrderMark = text.substr(0, kUTF8ByteOrderMark.size()) == kUTF8ByteOrderMark;
        first = false;
        ascii = ascii && IsASCII(text);
        utf8 = utf8 && IsValidUTF8(text);
        return true;
    });
    if (!read)
        return false;
    // A file that is well-formed UTF-8 beyond ASCII is all but never Shift-JIS text.
    codePage_ = byteOrderMark || (!ascii && utf8) ? InsetCodePage::UTF8 : InsetCodePage::ShiftJIS;
    bool haveTitles = false;
    size_t number = 0;
    return ForEachFileLine(file, [&](size_t offset, std::string_view text) {
        if (number == 0 && byteOrderMark) {
            text.remove_prefix(kUTF8ByteOrderMark.size());
            offset += kUTF8ByteOrderMark.size();
        }
        text = WithoutCR(text);
        return TakeLine(text, Line{offset, text.size(), ++number}, haveTitles);
    });
}

bool InsetFile::Parse(std::string data)
{
    Reset();
    data_ = std::move(data);
    std::string_view whole(data_);
    size_t bodyOffset = 0;
    if (whole.substr(0, kUTF8ByteOrderMark.size()) == kUTF8ByteOrderMark) {
        codePage_ = InsetCodePage::UTF8;
        bodyOffset = kUTF8ByteOrderMark.size();
    } else {
        // A file that is well-formed UTF-8 beyond ASCII is all but never Shift-JIS text.
        codePage_ = !IsASCII(whole) && IsValidUTF8(whole) ? InsetCodePage::UTF8 : InsetCodePage::ShiftJIS;
    }
    bool haveTitles = false;
    size_t number = 0;
    ForEachLine(whole.substr(bodyOffset), [&](size_t offset, std::string_view text) {
        text = WithoutCR(text);
        return TakeLine(text, Line{bodyOffset + offset, text.size(), ++number}, haveTitles);
    });
    return error_.empty();
}

bool InsetFile::TakeLine(std::string_view text, const Line& line, bool& haveTitles)
{
    if (ClassifyInsetLine(text) != kInsetContent)
        return true;
    if (!haveTitles) {
        haveTitles = true;
        return TakeTitles(text, line.number);
    }
    if (!CheckRow(text, line.number))
        return false;
    rows_.push_back(line);
    return true;
}

bool InsetFile::TakeTitles(std::string_view text, size_t lineNumber)
{
    std::vector<std::string> values = SplitInsetLine(text, codePage_);
    if (codePage_ == InsetCodePage::ShiftJIS) {
        titles_ = std::move(values);
        return true;
    }
    for (size_t column = 0; column < values.size(); ++column) {
        std::string hostText;
        if (!UTF8ToShiftJIS(values[column], &hostText)) {
            SetConversionError(lineNumber, column + 1);
            return false;
        }
        titles_.push_back(std::move(hostText));
    }
    return true;
}

// A row of a UTF-8 file must be well-formed (it may not be, after a byte-order mark).
bool InsetFile::CheckRow(std::string_view text, size_t lineNumber)
{
    if (codePage_ == InsetCodePage::ShiftJIS || IsValidUTF8(text))
        return true;
    const std::vector<std::string> values = SplitInsetLine(text, codePage_);
    for (size_t column = 0; column < values.size(); ++column) {
        if (!IsValidUTF8(values[column])) {
            SetConversionError(lineNumber, column + 1);
            return false;
        }
    }
    // Splitting removes only ASCII bytes, so some value keeps the malformed bytes; should
    // none, the row is refused all the same.
    SetConversionError(lineNumber, 1);
    return false;
}

// A row read back short (the file changed meanwhile) gives what could be read.
std::string InsetFile::RowText(const Line& line) const
{
    if (file_ < 0)
        return data_.substr(line.offset, line.length);
    std::string text(line.length, '\0');
    size_t done = 0;
    while (done < line.length) {
        const ssize_t got = pread(file_, &text[done], line.length - done, static_cast<off_t>(line.offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    text.resize(done);
    return text;
}

void InsetFile::SetConversionError(size_t lineNumber, size_t column)
{
    error_ = std::to_string(lineNumber) + "行目 " + std::to_string(column) + "列目の文字を変換できません";
}

std::vector<std::string> InsetFile::RowValues(size_t row) const
{
    if (row == 0 || row > rows_.size())
        return {};
    return SplitInsetLine(RowText(rows_[row - 1]), codePage_);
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
