// The Flate stream filter (zlib) and the PNG predictors undone after it.
#pragma once

#include <cstdint>

#include "object/CPDFFilter.h"

class TempHugeString;

// The decode parameters of FlateDecode. A predictor of 1 or less means none;
// 2 means TIFF horizontal differencing; 10 or more means PNG prediction, each
// row choosing its own function by its tag byte. Other values are refused:
// data still predicted is never handed out as decoded.
struct FlateParams
{
    int predictor = 1;
    int colors = 1;
    int bitsPerComponent = 8;
    int columns = 1;
};

// Each operation turns length bytes of data into out, which it empties first,
// and returns true. On failure it records the error in the frame's error
// record and returns false; out is then emptied. Empty data gives empty output.
class CPDFFlateFilter
{
public:
    // Compresses at zlib's default level.
    static bool Encode(const uint8_t* data, long length, TempHugeString& out, const FilterFrame& frame);
    // Inflates, then undoes the predictor when params are given. Damaged data,
    // and data that ends before the end of the zlib stream, fail with code 4;
    // bytes after the end of the zlib stream are ignored.
    static bool Decode(const uint8_t* data, long length, const FlateParams* params, TempHugeString& out,
                       const FilterFrame& frame);
    // Undoes the predictor on inflated data. A short last row fails with
    // "ioerror"; a tag above 4, a predictor from 3 to 9, TIFF samples of more
    // than 16 bits, or parameters below 1 or whose row does not fit in 32
    // bits, with "invaliddata: %ld".
    static bool DecodePredictor(const uint8_t* data, long length, const FlateParams& params, TempHugeString& out,
                                const FilterFrame& frame);
};
