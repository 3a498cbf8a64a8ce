// The ASCIIHex, ASCII85 and RunLength stream filters, and the LZW filter,
// which is refused.
#pragma once

#include <cstdint>

#include "object/CPDFFilter.h"

class TempHugeString;

// Each operation turns length bytes of data into out, which it empties first,
// and returns true. On failure it records the error in the frame's error
// record and returns false; out is then emptied. Empty data gives empty output.

class CPDFASCIIHexFilter
{
public:
    static bool Encode(const uint8_t* data, long length, TempHugeString& out, const FilterFrame& frame);
    static bool Decode(const uint8_t* data, long length, TempHugeString& out, const FilterFrame& frame);
};

class CPDFASCII85Filter
{
public:
    static bool Encode(const uint8_t* data, long length, TempHugeString& out, const FilterFrame& frame);
    static bool Decode(const uint8_t* data, long length, TempHugeString& out, const FilterFrame& frame);
};

class CPDFRunLengthFilter
{
public:
    static bool Encode(const uint8_t* data, long length, TempHugeString& out, const FilterFrame& frame);
    // Data that ends inside a record is damaged and fails with code 4.
    static bool Decode(const uint8_t* data, long length, TempHugeString& out, const FilterFrame& frame);
};

class CPDFLZWFilter
{
public:
    // Always fails: LZW data is not supported.
    static bool Decode(const uint8_t* data, long length, TempHugeString& out, const FilterFrame& frame);
};
