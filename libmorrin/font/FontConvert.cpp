// Counted conversion steps that the font conversions share.
#include "FontConvert.h"

#include <algorithm>
#include <cstring>

#include "base/CodePage.h"

namespace fontconvert {

namespace {
// The longest Shift-JIS code of one value.
constexpr int kMaxHostBytes = 2;
} // namespace

// Converts value by value and appends each code only if it fits whole, so the result is the number
// of bytes written, without a terminator.
int UnicodeToHost(char* out, int capacity, const uint16_t* text, int count)
{
    if (!out || !text || capacity <= 0 || count <= 0)
        return 0;
    int written = 0;
    for (int i = 0; i < count; ++i) {
        // One value at a time, zero-terminated, so the routine never reads past the count.
        const uint16_t one[2] = {text[i], 0};
        char code[kMaxHostBytes + 1];
        int size = UnicodeToShiftJIS(code, one, kMaxHostBytes);
        if (size <= 0)
            continue;
        // Stops instead of splitting a two-byte code. With a capacity of 3 and two such codes,
        // only the first is written and 2 is returned.
        if (written + size > capacity)
            break;
        std::memcpy(out + written, code, static_cast<size_t>(size));
        written += size;
    }
    return written;
}

int HostToUnicode(uint16_t* out, int capacity, const char* host, int length)
{
    if (!out || !host || capacity <= 0 || length <= 0)
        return 0;
    // The conversion routine is given no capacity, so it writes into a buffer with one value for
    // each input byte, and the result is cut to the caller's capacity afterwards.
    std::vector<uint16_t> values(static_cast<size_t>(length));
    int count = ShiftJISToUnicode(values.data(), host, length);
    count = std::min(std::max(count, 0), capacity);
    std::copy(values.begin(), values.begin() + count, out);
    return count;
}

int BigEndianToValues(uint16_t* out, int capacity, const uint8_t* bytes, int length)
{
    int count = std::min(length / 2, capacity);
    // The first byte is the high one: 0x30 0x42 becomes 0x3042.
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<uint16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    // A negative length or capacity makes count negative. The loop is then skipped and 0 returned.
    return std::max(count, 0);
}

std::vector<uint8_t> ValuesToBigEndian(const uint16_t* values, int count)
{
    // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
    // size.
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max(count, 0)) * 2);
    for (int i = 0; i < count; ++i) {
        bytes[2 * i] = static_cast<uint8_t>(values[i] >> 8);
        bytes[2 * i + 1] = static_cast<uint8_t>(values[i]);
    }
    return bytes;
}

int CopyBytes(char* out, int capacity, const char* bytes, int length)
{
    int count = std::min(length, capacity);
    if (!out || !bytes || count <= 0)
        return 0;
    std::memcpy(out, bytes, static_cast<size_t>(count));
    return count;
}

} // namespace fontconvert
