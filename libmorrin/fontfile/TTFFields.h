// Field-by-field decoding and encoding of font-file blocks through an Endian,
// so that a table lists its fields once for both directions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Endian.h"

class FieldReader
{
public:
    explicit FieldReader(std::vector<uint8_t>& block) { endian_.Attach(block.data(), static_cast<int32_t>(block.size())); }
    void operator()(uint16_t& value) { endian_.ReadUShort(&value); }
    void operator()(int16_t& value) { endian_.ReadShort(&value); }
    void operator()(uint32_t& value) { endian_.ReadULong(&value); }
    template <size_t N>
    void operator()(uint8_t (&bytes)[N]) { endian_.ReadBytes(bytes, static_cast<int32_t>(N)); }

private:
    Endian endian_;
};

class FieldWriter
{
public:
    explicit FieldWriter(std::vector<uint8_t>& block) { endian_.Attach(block.data(), static_cast<int32_t>(block.size())); }
    void operator()(const uint16_t& value) { endian_.WriteUShort(&value); }
    void operator()(const int16_t& value) { endian_.WriteShort(&value); }
    void operator()(const uint32_t& value) { endian_.WriteULong(&value); }
    template <size_t N>
    void operator()(const uint8_t (&bytes)[N]) { endian_.WriteBytes(bytes, static_cast<int32_t>(N)); }

private:
    Endian endian_;
};

// A big-endian 16-bit value of block at index (two bytes per value).
inline uint16_t BlockUShort(const std::vector<uint8_t>& block, size_t index)
{
    return static_cast<uint16_t>((block[2 * index] << 8) | block[2 * index + 1]);
}

inline void PutUShort(std::vector<uint8_t>& block, size_t index, uint16_t value)
{
    block[2 * index] = static_cast<uint8_t>(value >> 8);
    block[2 * index + 1] = static_cast<uint8_t>(value);
}
