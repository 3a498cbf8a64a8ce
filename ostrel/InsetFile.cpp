// InsetFile: reading the CSV inset file as a stream from one open descriptor, choosing its
// code page, checking that the rows merged are the rows first read, and the splitting
// rules of its lines.
#include "InsetFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "TextCodec.h"
#include "base/CodePage.h"

namespace ostrel {
namespace {

constexpr char kComma = ',';
constexpr char kEscape = '\\';
constexpr char kComment = '#';
constexpr char kDoubleQuote = '"';
constexpr char kSingleQuote = '\'';
constexpr char kLineFeed = '\n';
constexpr char kCarriageReturn = '\r';
constexpr char kNul = '\0';
constexpr std::string_view kUTF8ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kUTF16ByteOrderMarks[] = {"\xFF\xFE", "\xFE\xFF"};
constexpr const char* kUTF16Text = "UTF-16の差込ファイルは読めません (Shift-JISかUTF-8で保存してください)";
// What is wrong at a line and column of the file, after "N行目 M".
constexpr const char* kUnconvertibleText = "列目の文字を変換できません";
constexpr const char* kNulText = "列目にNUL文字 (0x00) があります";
constexpr const char* kOpenQuoteText = "列目の引用符が閉じていません (値は行をまたげません)";
constexpr const char* kChangedText = "処理中に差込ファイルが変更されたか読み込めません";

size_t CodePageIndex(InsetCodePage codePage)
{
    return codePage == InsetCodePage::UTF8 ? 1 : 0;
}

// The checksum's round: a multiply-rotate-multiply mix that is one-to-one in the state and
// in the word, so a single changed word always changes the result.
constexpr uint64_t kChecksumSeed = 0x27D4EB2F165667C5ULL;
constexpr uint64_t kChecksumPrime1 = 0x9E3779B185EBCA87ULL;
constexpr uint64_t kChecksumPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr int kChecksumRotation = 31;

uint64_t MixWord(uint64_t state, uint64_t word)
{
    state += word * kChecksumPrime2;
    state = (state << kChecksumRotation) | (state >> (64 - kChecksumRotation));
    return state * kChecksumPrime1;
}

uint64_t LoadWord(const char* data)
{
    uint64_t word = 0;
    std::memcpy(&word, data, sizeof word);
    return word;
}

bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

size_t CharLength(std::string_view text, size_t pos, InsetCodePage codePage)
{
    return codePage == InsetCodePage::ShiftJIS ? ShiftJISCharLength(text, pos) : 1;
}

// The quote that opens the value starting at start (after its blanks), or npos.
size_t OpeningQuote(std::string_view line, size_t start)
{
    size_t pos = start;
    while (pos < line.size() && IsBlank(line[pos]))
        ++pos;
    if (pos >= line.size() || (line[pos] != kDoubleQuote && line[pos] != kSingleQuote))
        return std::string_view::npos;
    return pos;
}

// The quote that closes the value opened by the quote at open, or npos: the next byte
// that equals it, where inside double quotes two double quotes stand for one quote and
// close nothing. A quote byte is never part of a longer character (see EscapesComma), so
// a byte search finds it.
size_t ClosingQuote(std::string_view line, size_t open)
{
    const char quote = line[open];
    for (size_t pos = open + 1;; pos += 2) {
        pos = line.find(quote, pos);
        if (pos == std::string_view::npos || quote != kDoubleQuote || pos + 1 >= line.size() ||
            line[pos + 1] != kDoubleQuote)
            return pos;
    }
}

// True when the comma at comma is escaped: a backslash that is a character of its own
// stands right before it. from is where a character starts, at or before the comma.
// Commas, quotes, blanks and line ends are bytes below 0x40 that no longer character holds
// (UTF-8 builds those of bytes from 0x80, Shift-JIS of a lead byte from 0x81 and a trail
// byte from 0x40), so they are found by byte searches and a character starts right after
// each. A backslash 0x5C, though, may be a Shift-JIS trail byte: only a walk over the
// characters from a known start tells.
bool EscapesComma(std::string_view line, size_t from, size_t comma, InsetCodePage codePage)
{
    if (comma <= from || line[comma - 1] != kEscape)
        return false;
    if (codePage != InsetCodePage::ShiftJIS)
        return true;
    size_t pos = from;
    while (pos < comma - 1)
        pos += ShiftJISCharLength(line, pos);
    return pos == comma - 1;
}

// The place of the last byte of line that equals byte, or npos: a search as quick as
// find's, where rfind would step back byte by byte.
size_t FindLastByte(std::string_view line, char byte)
{
    const void* found = memrchr(line.data(), byte, line.size());
    return found ? static_cast<size_t>(static_cast<const char*>(found) - line.data()) : std::string_view::npos;
}

// Whether the quote at quote may open a value, judged by bytes alone: only blanks stand
// between it and a comma or the start of the line.
bool MayOpenValue(std::string_view line, size_t quote)
{
    size_t pos = quote;
    while (pos > 0 && IsBlank(line[pos - 1]))
        --pos;
    return pos == 0 || line[pos - 1] == kComma;
}

// Whether the line may leave a quote of the kind quote open, judged by bytes alone. Closing
// quotes are looked for up to the line's end, so a quote left open is the last of its kind
// on the line, or, for double quotes, followed only by pairs of them, which close nothing:
// the quotes are looked at from the line's end, pair by pair. When neither kind may be left
// open, the line's values need not be walked.
bool MayLeaveOpen(std::string_view line, char quote)
{
    for (size_t last = FindLastByte(line, quote); last != std::string_view::npos;) {
        if (MayOpenValue(line, last))
            return true;
        if (quote != kDoubleQuote || last == 0 || line[last - 1] != kDoubleQuote)
            return false;
        last = FindLastByte(line.substr(0, last - 1), quote);
    }
    return false;
}

// Where the quotes that open a value at start protect its commas: [open, close), or
// an empty span when the value does not open with a quote that is closed again.
struct QuoteSpan
{
    size_t open = 0;
    size_t close = 0;
};

QuoteSpan FindQuoteSpan(std::string_view line, size_t start)
{
    const size_t open = OpeningQuote(line, start);
    if (open == std::string_view::npos)
        return {};
    const size_t close = ClosingQuote(line, open);
    if (close == std::string_view::npos)
        return {};
    return {open, close};
}

// The separating comma of the value that starts at start, or npos when the value runs
// to the end of the line. escapedComma tells whether the value holds a comma escaped by
// a backslash (so whether RemoveCommaEscapes changes it). Each comma found is a place where
// a character starts, from which the next backslash is judged.
size_t FindSeparator(std::string_view line, size_t start, InsetCodePage codePage, bool* escapedComma)
{
    const QuoteSpan quotes = FindQuoteSpan(line, start);
    for (size_t from = start;;) {
        const size_t comma = line.find(kComma, from);
        if (comma == std::string_view::npos)
            return comma;
        const bool escaped = EscapesComma(line, from, comma, codePage);
        const bool quoted = comma > quotes.open && comma < quotes.close;
        if (!escaped && !quoted)
            return comma;
        *escapedComma = *escapedComma || escaped;
        from = comma + 1;
    }
}

// The column (from 1) of the value that holds the byte at offset.
size_t ColumnAt(std::string_view line, size_t offset, InsetCodePage codePage)
{
    size_t column = 1;
    for (size_t start = 0;; ++column) {
        bool escapedComma = false;
        const size_t comma = FindSeparator(line, start, codePage, &escapedComma);
        if (comma == std::string_view::npos || comma > offset)
            return column;
        start = comma + 1;
    }
}

// Where a Shift-JIS line holds a byte the PDF library drops from a value (one outside the
// code page, a lead byte without its trail byte), or npos.
size_t UnconvertibleShiftJIS(std::string_view line)
{
    const size_t size = std::min<size_t>(line.size(), INT_MAX);
    const auto dropped = static_cast<size_t>(ShiftJISDroppedAt(line.data(), static_cast<int>(size)));
    return dropped < size ? dropped : std::string_view::npos;
}

std::string_view Trim(std::string_view value)
{
    while (!value.empty() && IsBlank(value.front()))
        value.remove_prefix(1);
    while (!value.empty() && IsBlank(value.back()))
        value.remove_suffix(1);
    return value;
}

// Whether value opens with a double quote that its last byte closes.
bool IsDoubleQuoted(std::string_view value)
{
    return value.size() >= 2 && value.front() == kDoubleQuote && ClosingQuote(value, 0) == value.size() - 1;
}

std::string_view Unquote(std::string_view value)
{
    if (value.empty())
        return value;
    const char first = value.front();
    if ((first != kDoubleQuote && first != kSingleQuote) || value.back() != first)
        return value;
    if (value.size() == 1)
        return value.substr(1);
    return value.substr(1, value.size() - 2);
}

void AppendWithoutCommaEscapes(std::string_view value, InsetCodePage codePage, std::string* out)
{
    size_t kept = 0;
    for (size_t pos = 0; pos < value.size();) {
        const size_t length = CharLength(value, pos, codePage);
        const bool escapesComma = length == 1 && value[pos] == kEscape && pos + 1 < value.size() &&
                                  value[pos + 1] == kComma;
        if (escapesComma) {
            out->append(value.data() + kept, pos - kept);
            kept = pos + 1;
        }
        pos += length;
    }
    out->append(value.data() + kept, value.size() - kept);
}

// The trimmed value without its enclosing quotes, written over out: inside double quotes
// each pair of double quotes becomes one.
void AssignUnquoted(std::string_view value, std::string* out)
{
    const bool doubleQuoted = IsDoubleQuoted(value);
    value = Unquote(value);
    size_t pair = doubleQuoted ? value.find(kDoubleQuote) : std::string_view::npos;
    if (pair == std::string_view::npos) {
        out->assign(value.data(), value.size());
        return;
    }
    out->clear();
    size_t kept = 0;
    for (; pair != std::string_view::npos; pair = value.find(kDoubleQuote, kept)) {
        out->append(value.data() + kept, pair + 1 - kept);
        kept = pair + 2;
    }
    out->append(value.data() + kept, value.size() - kept);
}

// The value as it is merged: escapes removed, then blanks trimmed and quotes removed;
// written over out, whose storage is reused.
void CleanValue(std::string_view raw, InsetCodePage codePage, bool escapedComma, std::string* out)
{
    if (!escapedComma) {
        AssignUnquoted(Trim(raw), out);
        return;
    }
    std::string unescaped;
    AppendWithoutCommaEscapes(raw, codePage, &unescaped);
    AssignUnquoted(Trim(unescaped), out);
}

// The first CR or LF of the size bytes at start, or null: each of CR, LF and CR LF ends a
// line, so a file of any of them, or of all of them mixed, gives the same lines.
const char* FindLineEnd(const char* start, size_t size)
{
    const char* end = start + size;
    const char* found = std::find_if(start, end, [](char c) { return c == kLineFeed || c == kCarriageReturn; });
    return found == end ? nullptr : found;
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

void SkippedLines::Add(size_t lineNumber)
{
    ++count;
    if (first.size() < kMaxListed)
        first.push_back(lineNumber);
}

std::string RemoveCommaEscapes(std::string_view value, InsetCodePage codePage)
{
    std::string result;
    result.reserve(value.size());
    AppendWithoutCommaEscapes(value, codePage, &result);
    return result;
}

void SplitInsetLine(std::string_view line, InsetCodePage codePage, std::vector<std::string>* values,
                    size_t maxValues)
{
    size_t count = 0;
    for (size_t start = 0; count < maxValues;) {
        bool escapedComma = false;
        const size_t comma = FindSeparator(line, start, codePage, &escapedComma);
        const size_t end = comma == std::string_view::npos ? line.size() : comma;
        if (count == values->size())
            values->emplace_back();
        CleanValue(line.substr(start, end - start), codePage, escapedComma, &(*values)[count++]);
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    values->resize(count);
}

size_t FindOpenQuote(std::string_view line, InsetCodePage codePage)
{
    if (!MayLeaveOpen(line, kDoubleQuote) && !MayLeaveOpen(line, kSingleQuote))
        return 0;
    size_t start = 0;
    for (size_t column = 1;; ++column) {
        const size_t open = OpeningQuote(line, start);
        if (open != std::string_view::npos && ClosingQuote(line, open) == std::string_view::npos)
            return column;
        bool escapedComma = false;
        const size_t comma = FindSeparator(line, start, codePage, &escapedComma);
        if (comma == std::string_view::npos)
            return 0;
        start = comma + 1;
    }
}

std::vector<std::string> SplitInsetLine(std::string_view line, InsetCodePage codePage)
{
    std::vector<std::string> values;
    SplitInsetLine(line, codePage, &values);
    return values;
}

void InsetChecksum::Add(const char* data, size_t size)
{
    if (pendingBytes_ > 0) {
        const size_t take = std::min(size, sizeof pending_ - pendingBytes_);
        std::memcpy(pending_ + pendingBytes_, data, take);
        pendingBytes_ += take;
        data += take;
        size -= take;
        if (pendingBytes_ < sizeof pending_)
            return;
        state_ = MixWord(state_, LoadWord(pending_));
        pendingBytes_ = 0;
    }
    for (; size >= sizeof(uint64_t); data += sizeof(uint64_t), size -= sizeof(uint64_t))
        state_ = MixWord(state_, LoadWord(data));
    std::memcpy(pending_, data, size);
    pendingBytes_ = size;
}

uint64_t InsetChecksum::Value() const
{
    char tail[sizeof(uint64_t)] = {};
    std::memcpy(tail, pending_, pendingBytes_);
    return MixWord(MixWord(state_ ^ kChecksumSeed, LoadWord(tail)), pendingBytes_);
}

// Where the bytes come from: an open file, read by offset so the descriptor's own
// position never matters, or bytes held in memory.
class InsetFile::Source
{
public:
    explicit Source(int fd) : fd_(fd) {}
    explicit Source(std::string data) : data_(std::move(data)) {}
    ~Source()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    // The bytes read at offset (at most size), 0 at the end, -1 when reading failed.
    int64_t ReadAt(uint64_t offset, char* buffer, size_t size)
    {
        if (fd_ < 0) {
            if (offset >= data_.size())
                return 0;
            const size_t count = std::min<uint64_t>(size, data_.size() - offset);
            std::memcpy(buffer, data_.data() + offset, count);
            return static_cast<int64_t>(count);
        }
        for (;;) {
            const ssize_t got = pread(fd_, buffer, size, static_cast<off_t>(offset));
            if (got >= 0 || errno != EINTR)
                return got;
        }
    }

private:
    int fd_ = -1;
    std::string data_;
};

// The lines of the source in chunks of a fixed size; a line that spans chunks is gathered
// in a buffer of its own. Counts the bytes and their checksum as they are read. A UTF-8
// byte-order mark that starts the source is no part of its first line.
class InsetFile::LineReader
{
public:
    LineReader(std::unique_ptr<Source> source, size_t chunkBytes)
        : source_(std::move(source)), chunk_(std::max<size_t>(chunkBytes, 1))
    {
    }

    // Back to the start of the source; reading more than limit bytes fails.
    void Rewind(uint64_t limit)
    {
        limit_ = limit;
        bytes_ = 0;
        checksum_ = InsetChecksum();
        begin_ = end_ = 0;
        lineNumber_ = 0;
        atEnd_ = failed_ = byteOrderMark_ = utf16ByteOrderMark_ = afterCarriageReturn_ = false;
    }

    // The next line without its line end, valid until the next call; false at the end
    // of the source or when reading failed (Failed()).
    bool Next(std::string_view* line)
    {
        bool gathered = false;
        for (;;) {
            if (begin_ == end_ && !Fill())
                return !failed_ && gathered && Take(spanning_, line);
            // The LF of a CR LF line end, perhaps at the start of the next chunk.
            if (afterCarriageReturn_) {
                afterCarriageReturn_ = false;
                if (chunk_[begin_] == kLineFeed) {
                    ++begin_;
                    continue;
                }
            }
            const char* start = chunk_.data() + begin_;
            const size_t available = end_ - begin_;
            const char* found = FindLineEnd(start, available);
            if (!found) {
                if (!gathered)
                    spanning_.clear();
                spanning_.append(start, available);
                gathered = true;
                begin_ = end_;
                continue;
            }
            const size_t length = static_cast<size_t>(found - start);
            begin_ += length + 1;
            afterCarriageReturn_ = *found == kCarriageReturn;
            if (!gathered)
                return Take(std::string_view(start, length), line);
            spanning_.append(start, length);
            return Take(spanning_, line);
        }
    }

    size_t LineNumber() const { return lineNumber_; }
    uint64_t Bytes() const { return bytes_; }
    uint64_t Checksum() const { return checksum_.Value(); }
    bool Failed() const { return failed_; }
    bool ByteOrderMark() const { return byteOrderMark_; }
    bool UTF16ByteOrderMark() const { return utf16ByteOrderMark_; }

private:
    bool Take(std::string_view text, std::string_view* line)
    {
        if (++lineNumber_ == 1 && text.substr(0, kUTF8ByteOrderMark.size()) == kUTF8ByteOrderMark) {
            byteOrderMark_ = true;
            text.remove_prefix(kUTF8ByteOrderMark.size());
        }
        if (lineNumber_ == 1) {
            for (std::string_view mark : kUTF16ByteOrderMarks)
                utf16ByteOrderMark_ = utf16ByteOrderMark_ || text.substr(0, mark.size()) == mark;
        }
        *line = text;
        return true;
    }

    bool Fill()
    {
        if (atEnd_ || failed_)
            return false;
        const int64_t got = source_->ReadAt(bytes_, chunk_.data(), chunk_.size());
        failed_ = got < 0 || bytes_ + static_cast<uint64_t>(std::max<int64_t>(got, 0)) > limit_;
        atEnd_ = got == 0;
        if (failed_ || atEnd_)
            return false;
        bytes_ += static_cast<uint64_t>(got);
        checksum_.Add(chunk_.data(), static_cast<size_t>(got));
        begin_ = 0;
        end_ = static_cast<size_t>(got);
        return true;
    }

    std::unique_ptr<Source> source_;
    std::vector<char> chunk_;
    size_t begin_ = 0;
    size_t end_ = 0;
    std::string spanning_;
    uint64_t limit_ = 0;
    uint64_t bytes_ = 0;
    InsetChecksum checksum_;
    size_t lineNumber_ = 0;
    bool atEnd_ = false;
    bool failed_ = false;
    bool byteOrderMark_ = false;
    bool utf16ByteOrderMark_ = false;
    bool afterCarriageReturn_ = false;
};

InsetFile::InsetFile(size_t chunkBytes) : chunkBytes_(chunkBytes) {}

InsetFile::~InsetFile() = default;

bool InsetFile::Read(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // No rows and no error text: the file could not be read at all.
        Start(std::make_unique<Source>(std::string()));
        reader_.reset();
        return false;
    }
    return Start(std::make_unique<Source>(fd));
}

bool InsetFile::Parse(std::string data)
{
    return Start(std::make_unique<Source>(std::move(data)));
}

bool InsetFile::Start(std::unique_ptr<Source> source)
{
    reader_ = std::make_unique<LineReader>(std::move(source), chunkBytes_);
    codePage_ = InsetCodePage::ShiftJIS;
    codePageGuessed_ = false;
    titles_.clear();
    titleLine_ = 0;
    rowCount_ = 0;
    linesWithoutComma_ = 0;
    commentRows_ = SkippedLines();
    rowsWithoutComma_ = SkippedLines();
    faults_[0] = faults_[1] = LineFault();
    fileBytes_ = 0;
    checksum_ = 0;
    rowsGiven_ = 0;
    rowsBegun_ = false;
    error_.clear();
    if (FirstPass())
        return true;
    rowCount_ = 0;
    return false;
}

bool InsetFile::FirstPass()
{
    reader_->Rewind(kMaxFileBytes);
    CodePageEvidence evidence;
    std::string titleText;
    std::string_view line;
    while (reader_->Next(&line)) {
        if (reader_->UTF16ByteOrderMark()) {
            error_ = kUTF16Text;
            return false;
        }
        const size_t number = reader_->LineNumber();
        const bool byteOrderMark = reader_->ByteOrderMark();
        if (byteOrderMark)
            codePage_ = InsetCodePage::UTF8;
        else
            evidence.AddLine(line);
        const int kind = ClassifyInsetLine(line);
        if (kind == kInsetComment && titleLine_ != 0)
            commentRows_.Add(number);
        if (kind == kInsetEmpty || kind == kInsetComment)
            continue;
        // A fault is an error on any line that is read, so that a value meant to span lines
        // is refused rather than filled with its second half, and no value is cut or loses
        // characters.
        NoteFaults(line, number, byteOrderMark, kind == kInsetContent);
        if (byteOrderMark && faults_[CodePageIndex(codePage_)].line != 0)
            return FaultError(faults_[CodePageIndex(codePage_)]);
        if (kind == kInsetNoComma) {
            ++linesWithoutComma_;
            if (titleLine_ != 0)
                rowsWithoutComma_.Add(number);
            continue;
        }
        if (titleLine_ == 0) {
            titleLine_ = number;
            // Without a byte-order mark the code page of the titles is known at the end.
            if (byteOrderMark && !TakeTitles(line, number))
                return false;
            if (!byteOrderMark)
                titleText.assign(line);
            continue;
        }
        if (byteOrderMark && !CheckRow(line, number))
            return false;
        ++rowCount_;
    }
    if (reader_->Failed())
        return false;
    if (!reader_->ByteOrderMark()) {
        codePage_ = evidence.CodePage();
        codePageGuessed_ = evidence.IsGuess();
        const LineFault& fault = faults_[CodePageIndex(codePage_)];
        if (fault.line != 0 && fault.line <= titleLine_)
            return FaultError(fault);
        if (titleLine_ != 0 && !TakeTitles(titleText, titleLine_))
            return false;
        if (fault.line != 0)
            return FaultError(fault);
    }
    fileBytes_ = reader_->Bytes();
    checksum_ = reader_->Checksum();
    return true;
}

// Until the end of the first pass the code page of a file without a byte-order mark is
// open, and a Shift-JIS trail byte may be a backslash: the line is looked at both ways. A
// file read as UTF-8 without a mark is well-formed throughout; one with a mark is checked
// row by row (CheckRow). The bytes of a line skipped for its lack of a comma reach no field.
void InsetFile::NoteFaults(std::string_view line, size_t number, bool byteOrderMark, bool content)
{
    for (InsetCodePage codePage : {InsetCodePage::ShiftJIS, InsetCodePage::UTF8}) {
        LineFault& fault = faults_[CodePageIndex(codePage)];
        if (fault.line != 0 || (byteOrderMark && codePage != InsetCodePage::UTF8))
            continue;
        // A value is handed on as text that a zero byte ends.
        const size_t nul = content ? line.find(kNul) : std::string_view::npos;
        const size_t unconvertible =
            content && codePage == InsetCodePage::ShiftJIS ? UnconvertibleShiftJIS(line) : std::string_view::npos;
        if (nul != std::string_view::npos && nul <= unconvertible)
            fault = LineFault{number, ColumnAt(line, nul, codePage), kNulText};
        else if (unconvertible != std::string_view::npos)
            fault = LineFault{number, ColumnAt(line, unconvertible, codePage), kUnconvertibleText};
        else if (const size_t column = FindOpenQuote(line, codePage))
            fault = LineFault{number, column, kOpenQuoteText};
    }
}

bool InsetFile::FaultError(const LineFault& fault)
{
    error_ = std::to_string(fault.line) + "行目 " + std::to_string(fault.column) + fault.text;
    return false;
}

bool InsetFile::TakeTitles(std::string_view line, size_t number)
{
    std::vector<std::string> values = SplitInsetLine(line, codePage_);
    if (codePage_ == InsetCodePage::ShiftJIS) {
        titles_ = std::move(values);
        return true;
    }
    for (size_t column = 0; column < values.size(); ++column) {
        std::string hostText;
        if (!UTF8ToShiftJIS(values[column], &hostText)) {
            SetConversionError(number, column + 1, UnconvertibleCharacter(values[column]));
            return false;
        }
        titles_.push_back(std::move(hostText));
    }
    return true;
}

// A row of a UTF-8 file must be well-formed (it may not be, after a byte-order mark). The
// column of the first malformed byte is counted without splitting the row, whose values
// may be many.
bool InsetFile::CheckRow(std::string_view line, size_t number)
{
    const size_t malformed = ValidUTF8Length(line);
    if (malformed >= line.size())
        return true;
    SetConversionError(number, ColumnAt(line, malformed, codePage_));
    return false;
}

void InsetFile::SetConversionError(size_t lineNumber, size_t column, const std::string& character)
{
    FaultError(LineFault{lineNumber, column, kUnconvertibleText});
    if (!character.empty())
        error_ += ": " + character;
}

// The rows are read again from the start of the same descriptor; a file that now holds
// more bytes than the first pass read has changed.
bool InsetFile::BeginRows()
{
    if (!reader_ || !error_.empty())
        return false;
    if (!rowsBegun_) {
        rowsBegun_ = true;
        reader_->Rewind(fileBytes_);
    }
    return true;
}

bool InsetFile::NextRowLine(std::string_view* line)
{
    while (reader_->Next(line)) {
        if (reader_->LineNumber() > titleLine_ && ClassifyInsetLine(*line) == kInsetContent)
            return true;
    }
    return false;
}

bool InsetFile::FileChanged()
{
    error_ = kChangedText;
    return false;
}

bool InsetFile::NextRow(std::vector<std::string>* values, std::vector<std::u16string>* wideValues)
{
    if (rowsGiven_ >= rowCount_ || !BeginRows())
        return false;
    std::string_view line;
    if (!NextRowLine(&line))
        return FileChanged();
    ++rowsGiven_;
    SplitInsetLine(line, codePage_, values, titles_.size());
    if (!wideValues || codePage_ != InsetCodePage::UTF8)
        return true;
    wideValues->resize(values->size());
    for (size_t column = 0; column < values->size(); ++column) {
        if (!UTF8ToUTF16((*values)[column], &(*wideValues)[column]))
            return FileChanged();
    }
    return true;
}

bool InsetFile::Finish()
{
    if (!BeginRows())
        return false;
    size_t rows = rowsGiven_;
    std::string_view line;
    while (NextRowLine(&line))
        ++rows;
    if (reader_->Failed() || rows != rowCount_ || reader_->Bytes() != fileBytes_ || reader_->Checksum() != checksum_)
        return FileChanged();
    return true;
}

}  // namespace ostrel
