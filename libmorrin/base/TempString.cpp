// TempString: growth, assignment, appending, formatting and the byte order.
#include "TempString.h"

#include "SmallBlocks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

// Manages a byte string whose first small buffer lies inside the object and whose larger ones come
// from SmallBlocks. The methods that add text get room for it and a zero byte through the virtual
// Reserve, so a derived string can change where the bytes live without touching them. Growth may
// move the buffer, so pointers into it do not survive it. Free drops the buffer but leaves length_
// to its caller.
const char* TempString::EmptyText()
{
    static const char empty[1] = {0};
    return empty;
}

std::string FormatToString(const char* format, va_list args)
{
    if (!format)
        return std::string();
    char small[512];
    va_list copy;
    // vsnprintf uses up the list it is given, so each pass works on its own copy.
    va_copy(copy, args);
    int needed = vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (needed < 0)
        return std::string();
    // The count excludes the zero: 511 bytes still fit the local buffer, 512 need the second pass.
    if (static_cast<size_t>(needed) < sizeof small)
        return std::string(small, static_cast<size_t>(needed));
    // One byte more for the zero that vsnprintf writes: for 600 bytes the string is made 601 long,
    // then cut back to 600.
    std::string result(static_cast<size_t>(needed) + 1, '\0');
    va_copy(copy, args);
    vsnprintf(&result[0], result.size(), format, copy);
    va_end(copy);
    result.resize(static_cast<size_t>(needed));
    return result;
}

TempString::TempString() = default;

TempString::TempString(const TempString& other)
{
    AssignString(other);
}

TempString::TempString(TempString&& other) noexcept
{
    // An inline buffer would die with other, and a mapped one stays with its file map. Both are
    // copied, and other keeps its text.
    if (other.IsInline() || !other.CanGiveAwayBuffer()) {
        AssignString(other);
        return;
    }
    buffer_ = other.buffer_;
    capacity_ = other.capacity_;
    length_ = other.length_;
    // Without this, other's destructor would free the buffer taken here.
    other.buffer_ = nullptr;
    other.capacity_ = 0;
    other.length_ = 0;
}

TempString& TempString::operator=(const TempString& other)
{
    if (this != &other)
        AssignString(other);
    return *this;
}

TempString& TempString::operator=(TempString&& other) noexcept
{
    if (this != &other && (other.IsInline() || !other.CanGiveAwayBuffer())) {
        AssignString(other);
    } else if (this != &other) {
        // After Free this string has no buffer and capacity 0, so the swaps take other's storage
        // and leave it with none.
        Free();
        std::swap(buffer_, other.buffer_);
        std::swap(capacity_, other.capacity_);
        length_ = other.length_;
        other.length_ = 0;
    }
    return *this;
}

TempString::~TempString()
{
    // Virtual dispatch does not reach a derived class here; derived strings free
    // their own storage in their destructors.
    TempString::Free();
    length_ = 0;
}

TempString TempString::CreateFromCStr(const char* text)
{
    TempString s;
    s.Assign(text, -1);
    return s;
}

TempString TempString::CreateFromChars(const char* text, long len)
{
    TempString s;
    s.Assign(text, len);
    return s;
}

bool TempString::Reserve(long n)
{
    return ReserveOnHeap(n);
}

bool TempString::ReserveOnHeap(long n)
{
    if (n <= capacity_)
        return true;
    // The first buffer has the size asked for, but at least 10 bytes: n = 5 gives 10 inline, n =
    // 16 gives 16 inline, n = 17 a heap block of 17.
    if (!buffer_) {
        long size = std::max(n, kInitialCapacity);
        if (size <= kInlineCapacity) {
            buffer_ = inline_;
            // This is the size chosen above, not the full 16: a string that began with 10 and then
            // needs 12 moves to the heap.
            capacity_ = size;
            return true;
        }
        buffer_ = static_cast<char*>(SmallBlocks::Allocate(static_cast<size_t>(size)));
        capacity_ = size;
        return true;
    }
    long size = GrowSize(n);
    // GrowSize is virtual and may answer 0 for a size it cannot round up, as TempHugeString's
    // does. The old buffer then stays as it was.
    if (size < n)
        return false;
    char* grown = static_cast<char*>(SmallBlocks::Allocate(static_cast<size_t>(size)));
    // Copies the whole capacity, not just length_, so bytes written through GetBuffer before
    // UpdateLength survive too. It must come before Free, which releases the source.
    memcpy(grown, buffer_, static_cast<size_t>(capacity_));
    long keepLength = length_;
    Free();
    buffer_ = grown;
    capacity_ = size;
    length_ = keepLength;
    return true;
}

void TempString::Free()
{
    // A heap buffer is a small block of its capacity: the strings of a merge row's
    // objects come and go by the dozen.
    if (!IsInline())
        SmallBlocks::Free(buffer_, static_cast<size_t>(capacity_));
    // length_ is left alone, so a caller that does not refill the buffer has to zero it, as Clear
    // does.
    buffer_ = nullptr;
    capacity_ = 0;
}

// Rounds up to a multiple of 100: 100 stays 100, 101 gives 200.
long TempString::GrowSize(long n)
{
    return ((n + kGrowthStep - 1) / kGrowthStep) * kGrowthStep;
}

// A len of -1 means zero-terminated text. Other negative values pass through: Assign empties the
// string for them, Append ignores them.
static long TextLength(const char* text, long len)
{
    if (len != -1)
        return len;
    return text ? static_cast<long>(strlen(text)) : 0;
}

// Null or empty text empties the string but keeps its buffer, so a later assignment can reuse it.
TempString& TempString::Assign(const char* text, long len)
{
    len = TextLength(text, len);
    length_ = 0;
    if (!text || len < 1) {
        if (buffer_)
            buffer_[0] = 0;
        return *this;
    }
    if (text >= buffer_ && text < buffer_ + capacity_) {
        // Assigning a part of ourselves: copy first, the buffer may move.
        std::string copy(text, static_cast<size_t>(len));
        return Assign(copy.data(), len);
    }
    // A string assigned again mostly has the room already, which every Reserve grants
    // without a change: the virtual call is left out then.
    if (len >= capacity_ && !Reserve(len + 1))
        return *this;
    memcpy(buffer_, text, static_cast<size_t>(len));
    buffer_[len] = 0;
    length_ = len;
    return *this;
}

TempString& TempString::AssignCStr(const char* text)
{
    return Assign(text, -1);
}

// Passes the stored length, so zero bytes inside the text are copied too.
TempString& TempString::AssignString(const TempString& other)
{
    if (this == &other)
        return *this;
    return Assign(other.GetText(), other.length_);
}

TempString& TempString::AssignChar(char c)
{
    length_ = 0;
    if (!Reserve(2))
        return *this;
    buffer_[0] = c;
    buffer_[1] = 0;
    length_ = 1;
    return *this;
}

TempString& TempString::AssignChars(long n, char c)
{
    length_ = 0;
    if (n < 0 || !Reserve(n + 1))
        return *this;
    memset(buffer_, static_cast<unsigned char>(c), static_cast<size_t>(n));
    buffer_[n] = 0;
    length_ = n;
    return *this;
}

// Null or empty text adds nothing, though a string without a buffer gets one.
TempString& TempString::Append(const char* text, long len)
{
    len = TextLength(text, len);
    if (len < 0)
        return *this;
    // Growth may release the buffer that text points into, so a part of this string is copied out
    // first.
    if (text && text >= buffer_ && text < buffer_ + capacity_) {
        std::string copy(text, static_cast<size_t>(len));
        return Append(copy.data(), len);
    }
    if (!Reserve(length_ + len + 1))
        return *this;
    if (text && len > 0)
        memcpy(buffer_ + length_, text, static_cast<size_t>(len));
    else
        len = 0;
    length_ += len;
    buffer_[length_] = 0;
    return *this;
}

TempString& TempString::AppendChar(char c)
{
    // Two more bytes: the character and the zero.
    if (!Reserve(length_ + 2))
        return *this;
    buffer_[length_++] = c;
    buffer_[length_] = 0;
    return *this;
}

TempString& TempString::AppendChars(long n, char c)
{
    if (n < 0 || !Reserve(length_ + n + 1))
        return *this;
    memset(buffer_ + length_, static_cast<unsigned char>(c), static_cast<size_t>(n));
    length_ += n;
    buffer_[length_] = 0;
    return *this;
}

// A count of -1, or one past the end, removes all from position on. With length 10, position 3 and
// count 4, behind is 7, so 3 bytes move down from 7 to 3 and the length becomes 6.
void TempString::Remove(long position, long count)
{
    if (position < 0 || position >= length_)
        return;
    long behind = length_ - position;
    if (count == -1 || count > behind)
        count = behind;
    if (count < 1)
        return;
    // The ranges can overlap, which memcpy does not allow.
    memmove(buffer_ + position, buffer_ + position + count, static_cast<size_t>(behind - count));
    length_ -= count;
    buffer_[length_] = 0;
}

// Gives up the storage as well, unlike assigning an empty text.
void TempString::Clear()
{
    Free();
    length_ = 0;
}

TempString& TempString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
    return *this;
}

TempString& TempString::FormatV(const char* format, va_list args)
{
    // The text is complete before Assign touches the buffer, so an argument may point into this
    // very string.
    std::string text = FormatToString(format, args);
    return Assign(text.data(), static_cast<long>(text.size()));
}

void TempString::UpdateLength()
{
    // The search stops at capacity_. If no zero is found in 10 bytes, the length becomes 9 and the
    // last byte is overwritten by the zero.
    length_ = buffer_ ? static_cast<long>(strnlen(buffer_, static_cast<size_t>(capacity_))) : 0;
    if (length_ >= capacity_ && buffer_)
        length_ = capacity_ - 1;
    if (!Reserve(length_ + 1))
        return;
    buffer_[length_] = 0;
}

bool TempString::EqualsCStr(const TempString& s, const char* text)
{
    if (!text)
        return true;
    size_t len = strlen(text);
    // Comparing lengths first keeps memcmp within both texts. A string with a zero byte inside
    // equals no C text.
    return static_cast<size_t>(s.length_) == len && memcmp(s.GetText(), text, len) == 0;
}

TempString FormatText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    TempString text;
    text.FormatV(format, args);
    va_end(args);
    return text;
}
