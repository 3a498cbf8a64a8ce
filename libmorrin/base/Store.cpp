// Store, FileStore and StrStore: buffering, typed insertion, formatting and the two targets.
#include "Store.h"

#include <cerrno>
#include <cctype>
#include <cmath>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileUtil.h"
#include "TempHugeString.h"

namespace {

constexpr int kDefaultRealPrecision = 4;
constexpr int kMaxRealPrecision = 99;

// The N of "%#.Nf" or "%.Nf"; 4 for a null or any other format.
int RealPrecision(const char* format)
{
    if (!format || *format != '%')
        return kDefaultRealPrecision;
    const char* p = format + 1;
    if (*p == '#')
        ++p;
    if (*p != '.')
        return kDefaultRealPrecision;
    ++p;
    int precision = 0;
    auto [end, ec] = std::from_chars(p, p + strlen(p), precision);
    if (ec != std::errc() || end == p || precision < 0 || precision > kMaxRealPrecision)
        return kDefaultRealPrecision;
    if (end[0] != 'f' || end[1] != 0)
        return kDefaultRealPrecision;
    return precision;
}

// Doubles below this magnitude hold every whole number exactly.
constexpr double kExactWholeLimit = 9007199254740992.0;
// Reals below this magnitude are told apart to far better than a ten-thousandth.
constexpr double kShortDecimalLimit = 2147483648.0;
// The decimals the short form below tries, and their scales.
constexpr int kShortDecimals = 4;
constexpr int64_t kDecimalScales[kShortDecimals + 1] = {1, 10, 100, 1000, 10000};

// Room for the texts below: a sign, sixteen digits, a point and four decimals.
constexpr int kShortDecimalSize = 24;

// The digits of a whole number below 2^53 other than negative zero; null for any other value.
char* FormatWhole(double value, char* text)
{
    if (!(std::fabs(value) < kExactWholeLimit) || std::trunc(value) != value || (value == 0.0 && std::signbit(value)))
        return nullptr;
    return std::to_chars(text, text + kShortDecimalSize, static_cast<int64_t>(value)).ptr;
}

// Whole numbers and reals of at most four decimals, which most numbers of a
// file are, written without the general conversion. Returns the end of the
// text, or null for any other value (negative zero among them), which then
// takes the general conversion. The text is the one that conversion writes:
// for a whole number below 2^53 the shortest text that reads back is the
// number's own digits; a real below 2^31 that some text of k decimals reads
// back to is n / 10^k for the n nearest to value * 10^k, and the least such
// k gives the shortest text.
//
// One scaling finds that k: below 2^31 the rounding errors of value * 10^k stay far
// under a half, so when n / 10^k reads back to value, the n' nearest value * 10^4 is
// n * 10^(4-k) and n' / 10^4 (the same quotient) reads back too; and when n' / 10^4
// reads back, n' without its trailing zeros over 10^k does. The least k is then the
// four decimals less n''s trailing zeros (at least one decimal: a whole value was
// taken above).
char* FormatShortDecimal(double value, char* text)
{
    static_assert(kShortestRealSize >= kShortDecimalSize, "a short decimal fits any real's buffer");
    if (char* end = FormatWhole(value, text))
        return end;
    if (!(std::fabs(value) < kShortDecimalLimit) || value == 0.0)
        return nullptr;
    const auto scale = static_cast<double>(kDecimalScales[kShortDecimals]);
    const double scaled = std::nearbyint(value * scale);
    if (scaled / scale != value)
        return nullptr;
    auto units = static_cast<int64_t>(std::fabs(scaled));
    int decimals = kShortDecimals;
    while (decimals > 0 && units % 10 == 0) {
        units /= 10;
        --decimals;
    }
    if (decimals == 0)
        return nullptr;
    char* end = text;
    if (value < 0)
        *end++ = '-';
    end = std::to_chars(end, text + kShortDecimalSize, units / kDecimalScales[decimals]).ptr;
    *end++ = '.';
    int64_t fraction = units % kDecimalScales[decimals];
    for (int digit = decimals - 1; digit >= 0; --digit, fraction /= 10)
        end[digit] = static_cast<char>('0' + fraction % 10);
    return end + decimals;
}

// The short decimals formatted last on this thread, by the bits of their value: a merge
// writes the same coordinates and colours on every row, so most reals are texts made
// before. A slot holds one value's text; another value of the same slot replaces it.
class RecentDecimals
{
public:
    // The text of value at text when a slot holds it; null otherwise.
    char* Find(double value, char* text) const
    {
        const Slot& slot = slots_[SlotOf(value)];
        if (slot.length == 0 || memcmp(&slot.value, &value, sizeof value) != 0)
            return nullptr;
        memcpy(text, slot.text, sizeof slot.text);
        return text + slot.length;
    }
    void Keep(double value, const char* text, const char* end)
    {
        Slot& slot = slots_[SlotOf(value)];
        memcpy(&slot.value, &value, sizeof value);
        memcpy(slot.text, text, static_cast<size_t>(end - text));
        slot.length = static_cast<uint8_t>(end - text);
    }

private:
    static constexpr int kSlotBits = 6;
    struct Slot
    {
        double value = 0.0;
        uint8_t length = 0;
        char text[kShortDecimalSize];
    };
    static size_t SlotOf(double value)
    {
        uint64_t bits;
        memcpy(&bits, &value, sizeof bits);
        return static_cast<size_t>((bits * 0x9E3779B97F4A7C15u) >> (64 - kSlotBits));
    }

    Slot slots_[size_t{1} << kSlotBits];
};

thread_local RecentDecimals tRecentDecimals;

template <typename T>
void InsertInteger(Store& store, T value)
{
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    if (ec == std::errc())
        store.Write(text, end - text);
}

} // namespace

std::string FormatReal(double value, const char* format)
{
    // A whole number loses its decimals and point whatever the precision.
    char whole[kShortDecimalSize];
    if (char* end = FormatWhole(value, whole))
        return std::string(whole, end);
    int precision = RealPrecision(format);
    // Fixed notation of any double: sign, up to 309 integer digits, point and decimals.
    char text[16 + 309 + kMaxRealPrecision];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, precision);
    if (ec != std::errc())
        return std::string();
    std::string result(text, end);
    // The formats always write a point ("%#"), so only decimals are stripped below.
    if (precision == 0 && std::isdigit(static_cast<unsigned char>(result.back())))
        result.push_back('.');
    while (!result.empty() && result.back() == '0')
        result.pop_back();
    if (!result.empty() && result.back() == '.')
        result.pop_back();
    return result;
}

TempString* FormatReal(TempString* buffer, const char* format, double value)
{
    if (!buffer)
        return nullptr;
    std::string text = FormatReal(value, format);
    buffer->Assign(text.data(), static_cast<long>(text.size()));
    return buffer;
}

std::string FormatShortestReal(double value)
{
    char text[kShortestRealSize];
    return std::string(text, FormatShortestReal(value, text));
}

// FormatShortestReal of a finite value no recent slot holds; kept out of line, so that
// the look-up of a recent one costs no more than it must.
__attribute__((noinline)) static char* FormatNewReal(double value, char* text)
{
    if (char* end = FormatShortDecimal(value, text)) {
        tRecentDecimals.Keep(value, text, end);
        return end;
    }
    // One byte short of a token buffer: what is written can be read back.
    auto [end, ec] = std::to_chars(text, text + kShortestRealSize, value, std::chars_format::fixed);
    return ec == std::errc() ? end : text;
}

char* FormatShortestReal(double value, char* text)
{
    if (!std::isfinite(value))
        return text;
    if (char* end = tRecentDecimals.Find(value, text))
        return end;
    return FormatNewReal(value, text);
}

// ---------------------------------------------------------------------------
// Store

Store::Store(int kind, const char* name) : kind_(kind), name_(name)
{
    realFormat_.AssignCStr("%#.4f");
}

Store::~Store() = default;

void Store::AllocateBuffer(int size)
{
    // Left uninitialized: only bytes written are ever read back.
    buffer_.reset(new char[static_cast<size_t>(size)]);
    bufferSize_ = size;
    bufferedCount_ = 0;
}

void Store::ReleaseBuffer()
{
    buffer_.reset();
    bufferSize_ = 0;
    bufferedCount_ = 0;
}

Store& Store::InsertString(const char* text)
{
    if (text)
        Write(text, static_cast<int64_t>(strlen(text)));
    return *this;
}

Store& Store::InsertChar(char c)
{
    Write(&c, 1);
    return *this;
}

Store& Store::InsertFloat(float value)
{
    std::string text = FormatReal(value, realFormat_.GetText());
    Write(text.data(), static_cast<int64_t>(text.size()));
    return *this;
}

#define STORE_INSERT_INTEGER(method, type) \
    Store& Store::method(type value)       \
    {                                      \
        InsertInteger(*this, value);       \
        return *this;                      \
    }
STORE_INSERT_INTEGER(InsertULong, unsigned long)
STORE_INSERT_INTEGER(InsertLong, long)
STORE_INSERT_INTEGER(InsertUShort, unsigned short)
STORE_INSERT_INTEGER(InsertShort, short)
STORE_INSERT_INTEGER(InsertUInt, unsigned int)
STORE_INSERT_INTEGER(InsertInt, int)
#undef STORE_INSERT_INTEGER

Store& Store::InsertBool(bool b)
{
    return InsertString(b ? "true" : "false");
}

Store& Store::Apply(Manipulator manipulator)
{
    if (manipulator)
        manipulator(*this);
    return *this;
}

void Store::Close()
{
    Flush();
    ReleaseBuffer();
}

int64_t Store::Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int64_t written = VPrintf(format, args);
    va_end(args);
    return written;
}

int64_t Store::VPrintf(const char* format, va_list args)
{
    if (!format)
        return 0;
    std::string text = FormatToString(format, args);
    return Write(text.data(), static_cast<int64_t>(text.size()));
}

int64_t Store::WriteFlushing(const void* data, int64_t n)
{
    if (!data || n < 1 || !IsOpen() || !buffer_)
        return 0;
    const char* bytes = static_cast<const char*>(data);
    int64_t taken = 0;
    for (;;) {
        int64_t room = bufferSize_ - bufferedCount_;
        int64_t rest = n - taken;
        if (rest <= room) {
            memcpy(buffer_.get() + bufferedCount_, bytes + taken, static_cast<size_t>(rest));
            bufferedCount_ += static_cast<int>(rest);
            return n;
        }
        memcpy(buffer_.get() + bufferedCount_, bytes + taken, static_cast<size_t>(room));
        bufferedCount_ = bufferSize_;
        taken += room;
        Flush();
        if (HasError() || bufferedCount_ != 0)
            return taken;
    }
}

char* Store::ReserveFlushing(int64_t n)
{
    if (n > bufferSize_ || !IsOpen() || !buffer_)
        return nullptr;
    Flush();
    if (HasError() || bufferedCount_ != 0)
        return nullptr;
    return buffer_.get();
}

// ---------------------------------------------------------------------------
// FileStore

FileStore::FileStore() : Store(kKindFile, "File") {}

FileStore::~FileStore()
{
    FileStore::Close();
}

void FileStore::RecordError()
{
    errorNumber_ = errno != 0 ? errno : EIO;
}

void FileStore::Advance(size_t written)
{
    if (filePosition_ >= 0)
        filePosition_ += static_cast<int64_t>(written);
}

void FileStore::CloseFile()
{
    filePosition_ = -1;
    appending_ = false;
    writeBehind_ = false;
    writtenBehind_ = 0;
    if (!file_)
        return;
    errno = 0;
    if (fclose(file_) != 0)
        RecordError();
    file_ = nullptr;
}

bool FileStore::Open(const char* path, const char* mode, int bufferSize)
{
    FileStore::Close();
    if (!path || !*path || !mode)
        return false;
    errno = 0;
    file_ = fopen(path, mode);
    if (!file_) {
        RecordError();
        return false;
    }
    return Begin(path, mode, bufferSize);
}

bool FileStore::OpenHandle(int handle, const char* path, int bufferSize)
{
    FileStore::Close();
    if (handle < 0)
        return false;
    errno = 0;
    file_ = path ? fdopen(handle, "wb") : nullptr;
    if (!file_) {
        RecordError();
        close(handle);
        return false;
    }
    return Begin(path, "wb", bufferSize);
}

bool FileStore::Begin(const char* path, const char* mode, int bufferSize)
{
    AllocateBuffer(bufferSize > 0 ? bufferSize : kBufferSize);
    // The buffering switch must come before any other operation on the file.
    if (bufferSize == 0 && setvbuf(file_, nullptr, _IONBF, 0) != 0) {
        RecordError();
        return false;
    }
    if (fseeko(file_, 0, SEEK_END) != 0) {
        RecordError();
        return false;
    }
    // Writes in append mode go to the end whatever the position: not kept.
    appending_ = mode[0] == 'a';
    filePosition_ = appending_ ? -1 : static_cast<int64_t>(ftello(file_));
    path_.AssignCStr(path);
    return true;
}

bool FileStore::OpenStdErr()
{
    FileStore::Close();
    errno = 0;
    int handle = dup(STDERR_FILENO);
    if (handle < 0) {
        RecordError();
        return false;
    }
    file_ = fdopen(handle, "w");
    if (!file_) {
        RecordError();
        close(handle);
        return false;
    }
    AllocateBuffer(kBufferSize);
    if (setvbuf(file_, nullptr, _IONBF, 0) != 0) {
        RecordError();
        return false;
    }
    path_.Clear();
    return true;
}

void FileStore::Close()
{
    Store::Close();
    CloseFile();
}

int64_t FileStore::WriteRaw(const void* data, int64_t n)
{
    Flush();
    if (!data || n < 1 || !file_)
        return 0;
    errno = 0;
    size_t written = fwrite(data, 1, static_cast<size_t>(n), file_);
    Advance(written);
    if (written < static_cast<size_t>(n))
        RecordError();
    return static_cast<int64_t>(written);
}

void FileStore::Flush()
{
    if (file_ && buffer_ && bufferedCount_ > 0) {
        errno = 0;
        size_t count = static_cast<size_t>(bufferedCount_);
        size_t written = fwrite(buffer_.get(), 1, count, file_);
        Advance(written);
        if (written < count)
            RecordError();
    }
    if (file_) {
        errno = 0;
        if (fflush(file_) != 0)
            RecordError();
        else if (writeBehind_)
            WriteBehind();
    }
    bufferedCount_ = 0;
}

void FileStore::WriteBehind()
{
    // Large enough that the requests stay few, small enough that the disk starts early.
    constexpr int64_t kWriteBehindBytes = int64_t{8} << 20;
    if (filePosition_ < 0 || filePosition_ - writtenBehind_ < kWriteBehindBytes)
        return;
    // Only a hint: a failure changes nothing that is written.
    sync_file_range(fileno(file_), writtenBehind_, filePosition_ - writtenBehind_, SYNC_FILE_RANGE_WRITE);
    writtenBehind_ = filePosition_;
}

int64_t FileStore::Tell()
{
    if (!file_)
        return -1;
    if (filePosition_ >= 0)
        return filePosition_ + bufferedCount_;
    errno = 0;
    off_t position = ftello(file_);
    if (position < 0) {
        RecordError();
        return -1;
    }
    return static_cast<int64_t>(position) + bufferedCount_;
}

int FileStore::Seek(int64_t position)
{
    Flush();
    if (!file_ || position < 0)
        return -1;
    errno = 0;
    if (fseeko(file_, static_cast<off_t>(position), SEEK_SET) != 0) {
        RecordError();
        filePosition_ = -1;
        return -1;
    }
    if (!appending_)
        filePosition_ = position;
    return 0;
}

int64_t FileStore::GetSize()
{
    if (!file_)
        return -1;
    Flush();
    struct stat status;
    errno = 0;
    if (fstat(fileno(file_), &status) != 0) {
        RecordError();
        return -1;
    }
    return static_cast<int64_t>(status.st_size);
}

const char* FileStore::GetErrorText()
{
    TempString text = GetSystemErrorText(errorNumber_);
    message_.assign(text.GetText(), static_cast<size_t>(text.GetLength()));
    return message_.c_str();
}

void FileStore::ClearError()
{
    errorNumber_ = 0;
    message_.clear();
}

// ---------------------------------------------------------------------------
// StrStore

StrStore::StrStore() : Store(kKindStr, "Str") {}

StrStore::~StrStore()
{
    StrStore::Close();
}

bool StrStore::Open()
{
    StrStore::Close();
    AllocateBuffer(kBufferSize);
    text_ = std::make_unique<TempHugeString>();
    writePosition_ = 0;
    message_.clear();
    return true;
}

void StrStore::Close()
{
    Store::Close();
    text_.reset();
    writePosition_ = -1;
}

bool StrStore::Put(const char* data, int64_t n)
{
    int64_t length = text_->GetLength();
    int64_t end = writePosition_ + n;
    if (end > length) {
        if (!text_->Reserve(static_cast<long>(end + 1))) {
            // The text gave up its storage: what it held is gone as well.
            message_ = "the memory stream cannot grow to " + std::to_string(end) + " bytes";
            if (writePosition_ > text_->GetLength())
                writePosition_ = text_->GetLength();
            return false;
        }
        text_->SetLength(static_cast<long>(end));
        text_->GetBuffer()[end] = 0;
    }
    memcpy(text_->GetBuffer() + writePosition_, data, static_cast<size_t>(n));
    writePosition_ = end;
    return true;
}

void StrStore::Flush()
{
    if (!text_ || !buffer_ || bufferedCount_ == 0)
        return;
    Put(buffer_.get(), bufferedCount_);
    bufferedCount_ = 0;
}

int64_t StrStore::WriteRaw(const void* data, int64_t n)
{
    Flush();
    if (!data || n < 1 || !text_)
        return 0;
    return Put(static_cast<const char*>(data), n) ? n : 0;
}

int64_t StrStore::Tell()
{
    return text_ ? writePosition_ + bufferedCount_ : -1;
}

int StrStore::Seek(int64_t position)
{
    Flush();
    if (!text_ || position < 0 || position > text_->GetLength())
        return -1;
    writePosition_ = position;
    return 0;
}

int64_t StrStore::GetSize()
{
    if (!text_)
        return -1;
    Flush();
    return text_->GetLength();
}

const char* StrStore::GetBuffer()
{
    if (!text_)
        return nullptr;
    Flush();
    return text_->GetText();
}
