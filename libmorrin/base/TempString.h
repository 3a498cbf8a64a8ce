// TempString: the library's growable byte string, always zero-terminated.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

class TempString
{
public:
    TempString();
    TempString(const TempString& other);
    TempString(TempString&& other) noexcept;
    TempString& operator=(const TempString& other);
    TempString& operator=(TempString&& other) noexcept;
    virtual ~TempString();

    static TempString CreateFromCStr(const char* text);
    static TempString CreateFromChars(const char* text, long len);

    // Makes room for n bytes, the terminating zero included.
    virtual bool Reserve(long n);
    virtual void Free();
    // The capacity to allocate when an existing buffer must grow to hold n bytes.
    virtual long GrowSize(long n);

    TempString& Assign(const char* text, long len);
    TempString& AssignCStr(const char* text);
    TempString& AssignString(const TempString& other);
    TempString& AssignChar(char c);
    TempString& AssignChars(long n, char c);

    TempString& Append(const char* text, long len);
    TempString& AppendChar(char c);
    TempString& AppendChars(long n, char c);

    void Remove(long position, long count);
    void Clear();
    TempString& Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    TempString& FormatV(const char* format, va_list args);
    // Takes the length from the zero-terminated text a caller wrote into the buffer.
    void UpdateLength();

    // The bytes, or a shared empty text when there is no buffer; never null.
    const char* GetText() const { return buffer_ ? buffer_ : EmptyText(); }
    std::string ToString() const { return std::string(GetText(), static_cast<size_t>(length_)); }
    // Writable buffer; valid after Reserve.
    char* GetBuffer() { return buffer_; }
    long GetLength() const { return length_; }
    long GetCapacity() const { return capacity_; }
    void SetLength(long length) { length_ = length; }
    bool IsEmpty() const { return length_ == 0; }

    static const char* EmptyText();

    // Byte order of the library: unsigned bytes over the full length, the shorter
    // of two strings that agree over it sorts first.
    // Inline with a first-byte test: dictionary lookups by name compare keys all the time.
    static int Compare(const TempString& a, const TempString& b)
    {
        const long common = a.length_ < b.length_ ? a.length_ : b.length_;
        if (common > 0) {
            const auto first = static_cast<unsigned char>(a.buffer_[0]);
            const auto other = static_cast<unsigned char>(b.buffer_[0]);
            if (first != other)
                return first < other ? -1 : 1;
            const int order = memcmp(a.buffer_, b.buffer_, static_cast<size_t>(common));
            if (order != 0)
                return order;
        }
        return a.length_ < b.length_ ? -1 : (a.length_ > b.length_ ? 1 : 0);
    }
    static bool Less(const TempString& a, const TempString& b) { return Compare(a, b) < 0; }
    static bool Equals(const TempString& a, const TempString& b) { return Compare(a, b) == 0; }
    static bool NotEquals(const TempString& a, const TempString& b) { return Compare(a, b) != 0; }
    // A null text counts as equal to every string.
    static bool EqualsCStr(const TempString& s, const char* text);
    static bool NotEqualsCStr(const TempString& s, const char* text) { return !EqualsCStr(s, text); }

    bool operator<(const TempString& other) const { return Less(*this, other); }
    bool operator==(const TempString& other) const { return Equals(*this, other); }
    bool operator!=(const TempString& other) const { return NotEquals(*this, other); }

protected:
    // Whether a move may take this string's buffer: only buffers from new[] can be given away.
    virtual bool CanGiveAwayBuffer() const { return true; }
    // Heap growth shared with derived strings that keep small data on the heap.
    bool ReserveOnHeap(long n);

    // Whether the bytes live in the string itself: such a buffer is never given away.
    bool IsInline() const { return buffer_ == inline_; }

    // The first heap buffer's least capacity, and the step a grown one is rounded up to.
    static constexpr long kInitialCapacity = 10;
    static constexpr long kGrowthStep = 100;

    char* buffer_ = nullptr;
    long capacity_ = 0;
    long length_ = 0;

private:
    // Short texts (names, keys) take their first buffer here instead of from the heap.
    static constexpr long kInlineCapacity = 16;
    char inline_[kInlineCapacity];
};

// printf-style formatting of any length: the one formatter behind Format, the
// stores' Printf and the log.
std::string FormatToString(const char* format, va_list args);

// A TempString formatted printf-style, of any length.
TempString FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
