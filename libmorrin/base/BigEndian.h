// Big-endian unsigned numbers of up to four bytes, as binary file formats store them.
#pragma once

#include <cstdint>

// The unsigned value of count bytes (0 to 4), most significant first; 0 for
// no bytes. Reading fewer than four bytes gives the number those bytes make,
// as the fixed-width fields of cross-reference streams and font tables need.
inline uint32_t ReadBigEndian(const uint8_t* bytes, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count && i < 4; ++i)
        value = (value << 8) | bytes[i];
    return value;
}
