// Endian: big-endian numbers and byte runs over a caller's buffer, never past its end.
#pragma once

#include <cstdint>

// Walks a borrowed buffer: reads past the end give zero bytes, writes past the
// end are dropped, and the byte-run operations report how many bytes moved.
class Endian
{
public:
    Endian() = default;
    virtual ~Endian() = default;

    // Points the walker at size bytes of block, from position 0.
    void Attach(uint8_t* block, int32_t blockSize)
    {
        buffer = block;
        size = blockSize;
        position = 0;
    }

    // Zeroes all n destination bytes, then copies what the buffer still holds;
    // returns the count copied (0 for a null buffer or destination).
    int32_t ReadBytes(void* destination, int32_t n);
    // Copies up to n bytes into the rest of the buffer; returns the count copied.
    int32_t WriteBytes(const void* source, int32_t n);

    // A short read gives the bytes found taken as a big-endian number of their length.
    Endian& ReadUShort(uint16_t* value);
    Endian& ReadULong(uint32_t* value);
    // Signed fields keep their bits through the unsigned forms.
    Endian& ReadShort(int16_t* value);
    Endian& WriteUShort(const uint16_t* value);
    Endian& WriteULong(const uint32_t* value);
    Endian& WriteShort(const int16_t* value);

    int32_t hostOrder = 1; // little-endian host
    int32_t dataOrder = 0; // big-endian buffer
    uint8_t* buffer = nullptr;
    int32_t position = 0;
    int32_t size = 0;
};
