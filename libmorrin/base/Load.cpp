// Load, FileLoad and StrLoad: buffering, typed extraction, lines, search and the two sources.
#include "Load.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <type_traits>
#include <vector>

#include "FileUtil.h"
#include "NumberText.h"
#include "PSLoadFacade.h"

namespace {

// Serves bytes, lines, tokens and numbers out of one buffer, refilled from either a file or a
// block of memory. The shared methods take bytes from the buffer and call Fill when it runs dry; a
// Fill that leaves fillLength_ at zero means no more data. Each source counts its position at the
// end of what it has handed to the buffer, so the reader's own position is that count less the
// bytes still buffered. Open must come first, as it allocates the buffer without which reads
// return nothing; Close releases it.
constexpr unsigned char kCR = '\r';
constexpr unsigned char kLF = '\n';

} // namespace

// ---------------------------------------------------------------------------
// Load

Load::Load(int kind, const char* name) : kind_(kind), name_(name) {}

Load::~Load() = default;

void Load::AllocateBuffer()
{
    // A source opened again without a Close keeps its block; only the contents are dropped.
    if (!buffer_)
        buffer_ = std::make_unique<unsigned char[]>(kBufferSize);
    bufferSize_ = kBufferSize;
    EmptyBuffer();
    count_ = 0;
}

// Reads one token into the caller's array, which needs room for PSLoadFacade::kTokenSize bytes.
// Null means no token was read, and count_ is then 0; otherwise count_ is the token's length
// without its zero byte.
const char* Load::TakeToken(char* token)
{
    count_ = 0;
    PSLoadFacade facade(this);
    if (!facade.GetToken(token))
        return nullptr;
    count_ = static_cast<int>(strlen(token));
    return token;
}

Load& Load::ExtractString(char* buffer)
{
    count_ = 0;
    if (!buffer)
        return *this;
    char token[PSLoadFacade::kTokenSize];
    // The extra byte copied is the terminating zero. When no token is read, the caller's buffer
    // stays as it was and count_ is 0.
    if (TakeToken(token))
        memcpy(buffer, token, static_cast<size_t>(count_) + 1);
    return *this;
}

Load& Load::ExtractChar(char& c)
{
    count_ = 0;
    PSLoadFacade facade(this);
    // White space may follow a comment and another comment may follow that, so both are skipped in
    // turn until no comment is found.
    do {
        facade.SkipWhiteSpace();
    } while (facade.SkipComment() > 0);
    int byte = Get();
    if (byte < 0) {
        // A stored byte may be 0xFF as well, so count_ tells the two apart: 0 at the end of the
        // data, 1 for a byte read.
        c = static_cast<char>(0xFF);
        return *this;
    }
    c = static_cast<char>(byte);
    count_ = 1;
    return *this;
}

Load& Load::ExtractFloat(float& f)
{
    char token[PSLoadFacade::kTokenSize];
    // Without a token f keeps its old value, so a caller that must know looks at count_.
    if (TakeToken(token))
        f = NumberText::NarrowToFloat(NumberText::ScanReal(token));
    return *this;
}

// The type of value picks the ScanInteger overload, so each width is scanned as itself rather than
// narrowed from a wider one. Without a token, value is left alone.
#define LOAD_EXTRACT_INTEGER(method, type)    \
    Load& Load::method(type& value)           \
    {                                         \
        char token[PSLoadFacade::kTokenSize]; \
        if (TakeToken(token))                 \
            NumberText::ScanInteger(token, value); \
        return *this;                         \
    }
LOAD_EXTRACT_INTEGER(ExtractULong, unsigned long)
LOAD_EXTRACT_INTEGER(ExtractLong, long)
LOAD_EXTRACT_INTEGER(ExtractUShort, unsigned short)
LOAD_EXTRACT_INTEGER(ExtractShort, short)
LOAD_EXTRACT_INTEGER(ExtractUInt, unsigned int)
LOAD_EXTRACT_INTEGER(ExtractInt, int)
#undef LOAD_EXTRACT_INTEGER

Load& Load::ExtractBool(bool& b)
{
    char token[PSLoadFacade::kTokenSize];
    if (TakeToken(token)) {
        // The match is exact and case-sensitive. Any other token is consumed all the same and
        // leaves b unchanged.
        if (strcmp(token, "true") == 0)
            b = true;
        else if (strcmp(token, "false") == 0)
            b = false;
    }
    // Clears the length TakeToken set, so count_ is 0 after a bool whether or not one was read.
    count_ = 0;
    return *this;
}

Load& Load::Apply(Manipulator manipulator)
{
    if (manipulator)
        manipulator(*this);
    return *this;
}

void Load::Close()
{
    buffer_.reset();
    bufferSize_ = 0;
    EmptyBuffer();
    count_ = 0;
}

// Returns the byte as 0 to 255, or -1 when there is none. The end is not remembered: the next call
// tries Fill again.
int Load::Get()
{
    if (IsBufferEmpty()) {
        if (!buffer_)
            return -1;
        Fill();
        if (fillLength_ == 0)
            return -1;
    }
    return buffer_[readPosition_++];
}

int Load::Peek()
{
    if (IsBufferEmpty()) {
        if (!buffer_)
            return -1;
        Fill();
        if (fillLength_ == 0)
            return -1;
    }
    return buffer_[readPosition_];
}

int Load::SkipAndPeek()
{
    if (Get() < 0)
        return -1;
    return Peek();
}

// Stores at most size - 1 bytes and a zero byte, and returns the number stored. CR, LF and CR LF
// each end a line. With dropLineEnd an empty line returns 0, just as the end of the data does.
long Load::GetLine(char* buffer, long size, bool dropLineEnd, bool skipLeadingLineEnd)
{
    if (!buffer)
        return 0;
    if (size - 1 < 1) {
        if (size > 0)
            buffer[0] = 0;
        return 0;
    }
    long stored = 0;
    for (;;) {
        int byte = Get();
        if (byte < 0)
            break;
        if (byte == kLF || byte == kCR) {
            // Holds as long as nothing is stored, so a whole run of blank lines is passed over,
            // not just one line end.
            if (skipLeadingLineEnd && stored == 0)
                continue;
            if (!dropLineEnd)
                buffer[stored++] = static_cast<char>(byte);
            // With the CR stored and only the zero byte's room left, the LF
            // stays unread and the next line starts with it.
            bool roomForLF = dropLineEnd || stored < size - 1;
            // With size 4 and line ends kept, "ab" CR LF gives "ab" CR, which fills the three
            // places, and the next call starts at the LF. With dropLineEnd both bytes are
            // consumed.
            if (byte == kCR && roomForLF && Peek() == kLF) {
                Get();
                if (!dropLineEnd)
                    buffer[stored++] = static_cast<char>(kLF);
            }
            break;
        }
        buffer[stored++] = static_cast<char>(byte);
        // A full buffer stops before the line end is looked at, so the rest of a long line, or its
        // bare line end, comes with the next call.
        if (stored == size - 1)
            break;
    }
    buffer[stored] = 0;
    return stored;
}

// Within the buffer this only moves readPosition_ and returns the byte now next, or 0 if none is
// buffered. A longer step goes through Seek and returns 0 on success, not the byte.
int Load::Back(long n)
{
    if (n < 0)
        return -1;
    if (n <= readPosition_) {
        readPosition_ -= static_cast<int>(n);
        if (IsBufferEmpty())
            return 0;
        return buffer_[readPosition_];
    }
    int64_t position = Tell();
    if (position < 0 || Seek(position - n) != 0)
        return -1;
    return 0;
}

// Searches from the current position and returns where the match starts, or -1. The reader is left
// behind the last chunk read, not at the match, so a caller seeks to the result. The pattern may
// not exceed kBufferSize because a candidate must fit whole in one chunk.
int64_t Load::Find(const void* pattern, long n)
{
    if (!pattern || n < 1 || n > kBufferSize)
        return -1;
    const unsigned char* wanted = static_cast<const unsigned char*>(pattern);
    std::vector<unsigned char> chunk(kBufferSize);
    unsigned char* data = chunk.data();
    for (int64_t length = Read(data, kBufferSize); length > 0; length = Read(data, kBufferSize)) {
        int64_t index = 0;
        while (index < length) {
            const void* hit = memchr(data + index, wanted[0], static_cast<size_t>(length - index));
            if (!hit)
                break;
            index = static_cast<const unsigned char*>(hit) - data;
            if (length - index < n) {
                // The candidate runs past the chunk: move it to the front and top up.
                length -= index;
                memmove(data, data + index, static_cast<size_t>(length));
                index = 0;
                length += Read(data + length, kBufferSize - length);
                // Read comes up short only when the source has no more to give, so no later
                // candidate could fit either.
                if (length < n)
                    return -1;
            }
            if (memcmp(data + index, wanted, static_cast<size_t>(n)) == 0) {
                int64_t after = Tell();
                // Tell is the position just behind the chunk, so the chunk begins at after -
                // length. With after 1000, length 100 and index 30 the match starts at 930.
                return after < 0 ? -1 : after - length + index;
            }
            // Moves on by one byte, not by n, so overlapping candidates are tried: "aab" is found
            // at index 1 of "aaab".
            ++index;
        }
    }
    return -1;
}

int64_t Load::TakeBuffered(void* dest, int64_t n)
{
    int64_t available = BufferedCount();
    int64_t take = n < available ? n : available;
    if (take <= 0)
        return 0;
    memcpy(dest, buffer_.get() + readPosition_, static_cast<size_t>(take));
    readPosition_ += static_cast<int>(take);
    return take;
}

int64_t Load::Read(void* dest, int64_t n)
{
    if (!dest || n < 1 || !buffer_)
        return 0;
    unsigned char* out = static_cast<unsigned char*>(dest);
    int64_t total = TakeBuffered(out, n);
    while (total < n) {
        Fill();
        if (fillLength_ == 0)
            break;
        total += TakeBuffered(out + total, n - total);
    }
    return total;
}

// ---------------------------------------------------------------------------
// FileLoad

FileLoad::FileLoad() : Load(kKindFile, "File") {}

FileLoad::~FileLoad()
{
    FileLoad::Close();
}

void FileLoad::RecordError()
{
    // Callers clear errno before the operation, so a failure that sets none is still recorded, as
    // EIO.
    errorNumber_ = errno != 0 ? errno : EIO;
}

bool FileLoad::Open(const char* path, int64_t start, int64_t length)
{
    AllocateBuffer();
    if (!path || !*path || start < -1 || length < 0)
        return false;
    if (file_) {
        fclose(file_);
        file_ = nullptr;
    }
    windowStart_ = -1;
    windowLength_ = 0;
    errno = 0;
    file_ = fopen(path, "rb");
    if (!file_) {
        RecordError();
        return false;
    }
    int64_t begin = start == -1 ? 0 : start;
    if (fseeko(file_, static_cast<off_t>(begin), SEEK_SET) != 0) {
        RecordError();
        return false;
    }
    struct stat status;
    if (fstat(fileno(file_), &status) != 0) {
        RecordError();
        return false;
    }
    path_.AssignCStr(path);
    filePosition_ = begin;
    windowStart_ = begin;
    int64_t rest = static_cast<int64_t>(status.st_size) - begin;
    if (rest < 0)
        rest = 0;
    // A length of 0 means up to the end of the file, and a longer one is cut there. In a file of
    // 1000 bytes with start 200, lengths 0 and 900 both give 800, and 100 gives 100.
    windowLength_ = (length != 0 && length < rest) ? length : rest;
    return true;
}

void FileLoad::Close()
{
    Load::Close();
    if (file_)
        fclose(file_);
    file_ = nullptr;
    windowLength_ = 0;
    windowStart_ = -1;
}

// The bytes left in the window, or -1 when its length is 0: no bound applies then, and the file's
// own end stops the reading.
int64_t FileLoad::WindowLeft() const
{
    if (windowLength_ == 0)
        return -1;
    int64_t left = windowStart_ + windowLength_ - filePosition_;
    return left > 0 ? left : 0;
}

int64_t FileLoad::ReadFromFile(void* dest, int64_t n)
{
    int64_t left = WindowLeft();
    if (left >= 0 && n > left)
        n = left;
    if (n <= 0)
        return 0;
    errno = 0;
    size_t got = fread(dest, 1, static_cast<size_t>(n), file_);
    filePosition_ += static_cast<int64_t>(got);
    // A short read at the end of the file is no failure; only the file's error indicator is.
    if (got < static_cast<size_t>(n) && ferror(file_))
        RecordError();
    return static_cast<int64_t>(got);
}

// Drains the buffer first, as its bytes come before filePosition_, then reads the rest straight
// into dest without a copy through the buffer.
int64_t FileLoad::ReadRaw(void* dest, int64_t n)
{
    if (!dest || n < 1 || !file_)
        return 0;
    unsigned char* out = static_cast<unsigned char*>(dest);
    int64_t taken = TakeBuffered(out, n);
    if (taken == n)
        return taken;
    return taken + ReadFromFile(out + taken, n - taken);
}

void FileLoad::Fill()
{
    EmptyBuffer();
    if (!file_ || !buffer_)
        return;
    bufferFilePosition_ = filePosition_;
    fillLength_ = static_cast<int>(ReadFromFile(buffer_.get(), bufferSize_));
}

int64_t FileLoad::Tell()
{
    if (!file_)
        return -1;
    return filePosition_ - windowStart_ - BufferedCount();
}

int FileLoad::Seek(int64_t position)
{
    if (!file_ || position < 0) {
        EmptyBuffer();
        return -1;
    }
    if (windowLength_ != 0 && position > windowLength_) {
        EmptyBuffer();
        return -1;
    }
    // Objects read one after another mostly start inside the block read last:
    // reading it again would cost two system calls and a copy per object.
    const int64_t target = windowStart_ + position;
    // The block can serve only while filePosition_ is still its end: ReadRaw moves on without
    // refilling it, and Tell would then count from the wrong place. A block at 4096 of 1024 bytes,
    // with filePosition_ 5120, serves target 4200 by setting readPosition_ to 104.
    if (fillLength_ > 0 && filePosition_ == bufferFilePosition_ + fillLength_ && target >= bufferFilePosition_ &&
        target < filePosition_) {
        readPosition_ = static_cast<int>(target - bufferFilePosition_);
        return 0;
    }
    EmptyBuffer();
    errno = 0;
    if (fseeko(file_, static_cast<off_t>(windowStart_ + position), SEEK_SET) != 0) {
        RecordError();
        return -1;
    }
    filePosition_ = windowStart_ + position;
    return 0;
}

int64_t FileLoad::GetSize()
{
    return file_ ? windowLength_ : -1;
}

bool FileLoad::IsEOF()
{
    if (!file_)
        return true;
    if (!IsBufferEmpty())
        return false;
    if (WindowLeft() == 0)
        return true;
    // Reached when no window bounds the reading; feof turns true only after a read has run into
    // the end.
    return feof(file_) != 0;
}

const char* FileLoad::GetErrorText()
{
    TempString text = GetSystemErrorText(errorNumber_);
    // The text is kept in message_, so the pointer returned lasts until the next call or
    // ClearError.
    message_.assign(text.GetText(), static_cast<size_t>(text.GetLength()));
    return message_.c_str();
}

void FileLoad::ClearError()
{
    errorNumber_ = 0;
    message_.clear();
}

// ---------------------------------------------------------------------------
// StrLoad

StrLoad::StrLoad() : Load(kKindStr, "Str") {}

StrLoad::~StrLoad()
{
    StrLoad::Close();
}

bool StrLoad::Open(const void* block, int64_t length)
{
    StrLoad::Close();
    AllocateBuffer();
    if (!block || length < 0)
        return false;
    // The block is not copied, so it must outlive the reading unless OpenOwned takes it over.
    block_ = static_cast<const unsigned char*>(block);
    blockLength_ = length;
    blockPosition_ = 0;
    return true;
}

bool StrLoad::OpenOwned(std::unique_ptr<unsigned char[]> block, int64_t length)
{
    if (!Open(block.get(), length))
        return false;
    // Ownership is taken only after Open, whose Close resets ownedBlock_ and would free the new
    // block. If Open fails, the block is freed with the parameter.
    ownedBlock_ = std::move(block);
    return true;
}

void StrLoad::Close()
{
    Load::Close();
    ownedBlock_.reset();
    block_ = nullptr;
    blockLength_ = 0;
    blockPosition_ = -1;
}

int64_t StrLoad::ReadRaw(void* dest, int64_t n)
{
    if (!dest || n < 1 || !block_)
        return 0;
    unsigned char* out = static_cast<unsigned char*>(dest);
    int64_t taken = TakeBuffered(out, n);
    int64_t rest = n - taken;
    int64_t left = blockLength_ - blockPosition_;
    if (rest > left)
        rest = left;
    if (rest <= 0)
        return taken;
    memcpy(out + taken, block_ + blockPosition_, static_cast<size_t>(rest));
    blockPosition_ += rest;
    return taken + rest;
}

void StrLoad::Fill()
{
    EmptyBuffer();
    if (!block_ || !buffer_)
        return;
    int64_t left = blockLength_ - blockPosition_;
    int64_t take = left < bufferSize_ ? left : bufferSize_;
    if (take <= 0)
        return;
    memcpy(buffer_.get(), block_ + blockPosition_, static_cast<size_t>(take));
    blockPosition_ += take;
    fillLength_ = static_cast<int>(take);
}

int64_t StrLoad::Tell()
{
    if (!block_)
        return -1;
    // blockPosition_ runs ahead of the reader by what Fill has copied but nobody has taken yet.
    return blockPosition_ - BufferedCount();
}

int StrLoad::Seek(int64_t position)
{
    EmptyBuffer();
    if (!block_ || position < 0 || position > blockLength_)
        return -1;
    blockPosition_ = position;
    return 0;
}

int64_t StrLoad::GetSize()
{
    return block_ ? blockLength_ : -1;
}

bool StrLoad::IsEOF()
{
    if (!block_)
        return true;
    if (!IsBufferEmpty())
        return false;
    return blockPosition_ >= blockLength_;
}
