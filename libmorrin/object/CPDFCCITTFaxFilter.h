// The CCITTFax stream filter: Group 3 and Group 4 fax coding by libtiff
// through a temporary single-strip TIFF file.
#pragma once

#include <cstdint>

#include "object/CPDFFilter.h"

class CPDFDict;
class CPDFDoc;
class CPDFStream;
class TempHugeString;

// The 1-bit image being coded. Rows are (width + 7) / 8 bytes; a 1 bit is
// black, so callers invert the image's Decode entry where PDF takes 0 as black.
struct CCITTImage
{
    // -1 Group 4, 0 Group 3 one-dimensional, 1 Group 3 two-dimensional.
    int k = 0;
    int width = 0;
    int height = 0;
    int bitsPerComponent = 1;
};

// Each operation turns length bytes of data into out, which it empties first,
// and returns true. On failure it records the error in the frame's error
// record and returns false; out is then emptied. Empty data gives empty
// output. tempDirectory holds the temporary TIFF file; null or empty means
// $TMPDIR, else /tmp. libtiff's error and warning handlers are process-wide:
// each operation silences them for its duration under one process-wide lock.
class CPDFCCITTFaxFilter
{
public:
    // K must be -1, 0 or 1. Data must hold height rows.
    static bool Encode(const uint8_t* data, long length, const CCITTImage& image, const char* tempDirectory,
                       TempHugeString& out, const FilterFrame& frame);
    // A negative K counts as -1, a positive one as 1. Damaged data fails with
    // code 4 "cannot read image data".
    static bool Decode(const uint8_t* data, long length, const CCITTImage& image, const char* tempDirectory,
                       TempHugeString& out, const FilterFrame& frame);
    // K and Columns of decode parameters (null: none): a negative K counts as
    // -1, a positive one as 1, a missing one as 0; Columns 1728 when missing.
    static bool GetDecodeParms(const CPDFDict* params, CPDFDoc* doc, int* k, int* columns);
    // Stores K and Columns as integers in params; false, storing nothing, for
    // a K other than -1, 0 and 1.
    static bool MakeDecodeParms(const CPDFStream& stream, CPDFDict& params, int k, int columns);
};
