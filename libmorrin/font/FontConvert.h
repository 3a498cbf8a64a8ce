// Counted conversion steps that the font conversions share: host text and
// UTF-16 through the host code page, and big-endian UTF-16 and host-order values.
#pragma once

#include <cstdint>
#include <vector>

namespace fontconvert {

// The Shift-JIS bytes of count values into out (at most capacity bytes);
// values without a code are dropped. Never reads past count.
int UnicodeToHost(char* out, int capacity, const uint16_t* text, int count);
// The UTF-16 values of length host bytes into out (at most capacity values).
int HostToUnicode(uint16_t* out, int capacity, const char* host, int length);
// Big-endian pairs into values (at most capacity); an odd last byte is dropped.
int BigEndianToValues(uint16_t* out, int capacity, const uint8_t* bytes, int length);
// Values as big-endian pairs.
std::vector<uint8_t> ValuesToBigEndian(const uint16_t* values, int count);
// Copies length bytes, at most capacity.
int CopyBytes(char* out, int capacity, const char* bytes, int length);

} // namespace fontconvert
