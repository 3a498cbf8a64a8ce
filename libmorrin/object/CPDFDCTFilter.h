// The DCT stream filter: baseline JPEG coding through libjpeg with in-memory
// source and destination managers.
#pragma once

#include <cstdint>

#include "object/CPDFFilter.h"

class CPDFDoc;
class CPDFObject;
class TempHugeString;
struct jpeg_compress_struct;
struct jpeg_decompress_struct;

// The image that DCT encoding compresses; the data holds height lines of
// width × components bytes.
struct DCTImage
{
    int width = 0;
    int height = 0;
    int bitsPerComponent = 8;
    // 1 DeviceGray, 2 DeviceRGB, 4 DeviceCMYK (the colour family of the image's
    // colour space); 0 refuses the image naming colorSpaceName.
    int colorFamily = 0;
    const char* colorSpaceName = "";
};

// Each operation turns length bytes of data into out, which it empties first,
// and returns true. On failure it records the error in the frame's error
// record and returns false; out is then emptied. Empty data gives empty output.
class CPDFDCTFilter
{
public:
    // quality: libjpeg's linear quality scale in percent, clamped to 0..5000.
    static bool Encode(const uint8_t* data, long length, const DCTImage& image, int quality, TempHugeString& out,
                       const FilterFrame& frame);
    // Decodes to the scan lines of libjpeg's default output colour space.
    // bitsPerComponent is the image's own entry, which must be 8. Data that
    // ends early, or that libjpeg finds corrupt, fails with code 4.
    static bool Decode(const uint8_t* data, long length, int bitsPerComponent, TempHugeString& out,
                       const FilterFrame& frame);
    // The colour family of an image's colour space (a name, or an array typed
    // or as read): 1 DeviceGray, 2 DeviceRGB, 4 DeviceCMYK, an ICCBased space
    // counting as its Alternate (followed through further ICCBased ones); 0
    // for any other space and for an ICCBased space without Alternate.
    static int GetColorFamily(const CPDFObject* space, CPDFDoc* doc);

private:
    struct DestinationManager;
    struct SourceManager;
    struct EncodeJob;
    struct DecodeJob;

    // The libjpeg manager procedures; the int results are libjpeg's boolean.
    static void InitDestination(jpeg_compress_struct* cinfo);
    static int EmptyOutputBuffer(jpeg_compress_struct* cinfo);
    static void TermDestination(jpeg_compress_struct* cinfo);
    static int FillInputBuffer(jpeg_decompress_struct* cinfo);
    static void SkipInputData(jpeg_decompress_struct* cinfo, long count);

    // The parts of the work that run inside libjpeg's reach: its fatal errors
    // come back to them through longjmp.
    static bool RunEncode(EncodeJob* job);
    static bool RunDecode(DecodeJob* job);
};
