// Endian: big-endian reads and writes over a borrowed buffer.
#include "Endian.h"

#include <cstring>

#include "base/FileUtil.h"

// Copies byte runs and two- or four-byte numbers between memory and the attached buffer, moving
// one shared position forward by the bytes transferred. The number methods go through the byte-run
// ones and then reverse the bytes when host and data order differ. Attach comes first: without a
// buffer a call returns early and leaves its destination untouched.
int32_t Endian::ReadBytes(void* destination, int32_t n)
{
    if (!buffer || !destination || n <= 0)
        return 0;
    // Clearing comes before the count check, so a read at the very end still yields zero.
    memset(destination, 0, static_cast<size_t>(n));
    int32_t left = size - position;
    int32_t count = n < left ? n : left;
    if (count <= 0)
        return 0;
    memcpy(destination, buffer + position, static_cast<size_t>(count));
    position += count;
    return count;
}

int32_t Endian::WriteBytes(const void* source, int32_t n)
{
    if (!buffer || !source || n <= 0)
        return 0;
    int32_t left = size - position;
    int32_t count = n < left ? n : left;
    if (count <= 0)
        return 0;
    memcpy(buffer + position, source, static_cast<size_t>(count));
    position += count;
    return count;
}

Endian& Endian::ReadUShort(uint16_t* value)
{
    if (!buffer || !value)
        return *this;
    int32_t count = ReadBytes(value, 2);
    if (hostOrder != dataOrder)
        ReverseBytes(reinterpret_cast<uint8_t*>(value), count);
    return *this;
}

Endian& Endian::ReadULong(uint32_t* value)
{
    if (!buffer || !value)
        return *this;
    int32_t count = ReadBytes(value, 4);
    // Only the bytes found are reversed: with 12 34 left, value holds 12 34 00 00, becomes 34 12
    // 00 00 and reads as 0x1234 on a little-endian host.
    if (hostOrder != dataOrder)
        ReverseBytes(reinterpret_cast<uint8_t*>(value), count);
    return *this;
}

Endian& Endian::ReadShort(int16_t* value)
{
    return ReadUShort(reinterpret_cast<uint16_t*>(value));
}

Endian& Endian::WriteUShort(const uint16_t* value)
{
    if (!buffer || !value)
        return *this;
    int32_t count = WriteBytes(value, 2);
    // WriteBytes has already advanced position, so stepping back by count reverses just the bytes
    // written and leaves the caller's value alone.
    if (hostOrder != dataOrder)
        ReverseBytes(buffer + position - count, count);
    return *this;
}

Endian& Endian::WriteULong(const uint32_t* value)
{
    if (!buffer || !value)
        return *this;
    int32_t count = WriteBytes(value, 4);
    if (hostOrder != dataOrder)
        ReverseBytes(buffer + position - count, count);
    return *this;
}

Endian& Endian::WriteShort(const int16_t* value)
{
    return WriteUShort(reinterpret_cast<const uint16_t*>(value));
}
