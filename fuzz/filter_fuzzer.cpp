// Fuzzes the stream filters: every decoder on hostile data, and every
// lossless encoder for a round trip back to its input.
//
// Input: one selector byte, then (for the filters that take parameters) a
// few parameter bytes, then the data:
//   0 ASCIIHex, 1 ASCII85, 2 RunLength, 3 Flate: decode the data
//   4 Flate with a predictor (PNG or TIFF): predictor, colors, bits, columns, then the data
//   5 DCT: decode the data
//   6 CCITTFax: K, width, height, then the data
//   7 encode the data with the four lossless encoders and decode it back
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/TempHugeString.h"
#include "object/CPDFASCIIFilter.h"
#include "object/CPDFCCITTFaxFilter.h"
#include "object/CPDFDCTFilter.h"
#include "object/CPDFFlateFilter.h"

namespace {

using Operation = bool (*)(const uint8_t*, long, TempHugeString&, const FilterFrame&);

bool FlateDecode(const uint8_t* data, long length, TempHugeString& out, const FilterFrame& frame)
{
    return CPDFFlateFilter::Decode(data, length, nullptr, out, frame);
}

void CheckRoundTrip(Operation encode, Operation decode, const uint8_t* data, long length)
{
    CPDFException error;
    FilterFrame frame;
    frame.error = &error;
    TempHugeString encoded;
    TempHugeString decoded;
    if (!encode(data, length, encoded, frame))
        abort();
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(encoded.GetText());
    if (!decode(bytes, encoded.GetLength(), decoded, frame))
        abort();
    if (decoded.GetLength() != length || (length > 0 && memcmp(decoded.GetText(), data, length) != 0))
        abort();
}

// The size a JPEG's frame header declares, or 0 when none is found; the
// fuzzer skips huge declared images, which are slow rather than wrong.
uint64_t DeclaredJPEGSize(const uint8_t* data, size_t size)
{
    for (size_t i = 0; i + 9 < size; ++i) {
        if (data[i] != 0xFF || data[i + 1] < 0xC0 || data[i + 1] > 0xCF)
            continue;
        if (data[i + 1] == 0xC4 || data[i + 1] == 0xC8 || data[i + 1] == 0xCC)
            continue;
        uint64_t height = data[i + 5] * 256u + data[i + 6];
        uint64_t width = data[i + 7] * 256u + data[i + 8];
        return width * height;
    }
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    int selector = data[0] % 8;
    ++data;
    --size;
    CPDFException error;
    FilterFrame frame;
    frame.error = &error;
    TempHugeString out;
    long length = static_cast<long>(size);
    static const Operation decoders[] = {CPDFASCIIHexFilter::Decode, CPDFASCII85Filter::Decode,
                                         CPDFRunLengthFilter::Decode, FlateDecode};
    switch (selector) {
    case 0:
    case 1:
    case 2:
    case 3:
        decoders[selector](data, length, out, frame);
        break;
    case 4: {
        if (size < 4)
            return 0;
        FlateParams params;
        // 10 to 15: PNG rows; 6 selects the TIFF predictor 2.
        params.predictor = data[0] % 7 == 6 ? 2 : 10 + data[0] % 7;
        params.colors = 1 + data[1] % 4;
        static const int bits[] = {1, 2, 4, 8, 16};
        params.bitsPerComponent = bits[data[2] % 5];
        params.columns = 1 + data[3];
        CPDFFlateFilter::Decode(data + 4, length - 4, &params, out, frame);
        break;
    }
    case 5:
        if (DeclaredJPEGSize(data, size) > (1u << 22))
            return 0;
        CPDFDCTFilter::Decode(data, length, 8, out, frame);
        break;
    case 6: {
        if (size < 3)
            return 0;
        CCITTImage image;
        image.k = static_cast<int8_t>(data[0]);
        image.width = 1 + data[1];
        image.height = 1 + data[2];
        CPDFCCITTFaxFilter::Decode(data + 3, length - 3, image, nullptr, out, frame);
        break;
    }
    default:
        CheckRoundTrip(CPDFASCIIHexFilter::Encode, CPDFASCIIHexFilter::Decode, data, length);
        CheckRoundTrip(CPDFASCII85Filter::Encode, CPDFASCII85Filter::Decode, data, length);
        CheckRoundTrip(CPDFRunLengthFilter::Encode, CPDFRunLengthFilter::Decode, data, length);
        CheckRoundTrip(CPDFFlateFilter::Encode, FlateDecode, data, length);
        break;
    }
    return 0;
}
