// The BMP importer: an uncompressed Windows bitmap (1, 4 and 8-bit palette
// images, 16, 24 and 32-bit direct colour) read with the C runtime.
#include <cstring>
#include <limits>

#include "content/CPDFImageXObj.h"
#include "content/ImageImport.h"

using namespace imageimport;

namespace {

const Importer kBMP = {"CPDFBMPImageXObj", "CreateFromBMP"};

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr int kPaletteEntrySize = 4;
// The values of the compression field: none, and masks of the red, green, blue (and alpha) bits.
constexpr uint32_t kUncompressed = 0;
constexpr uint32_t kBitFields = 3;
constexpr uint32_t kAlphaBitFields = 6;
// Pixels per metre to points per pixel: 72 points to the inch, 0.0254 metre to the inch.
constexpr double kMetresPerInch = 0.0254;

uint32_t Little16(const uint8_t* bytes)
{
    return bytes[0] | (bytes[1] << 8);
}

uint32_t Little32(const uint8_t* bytes)
{
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// What a compressed file would need that the import does not take, and what to save instead.
const char* CompressionAdvice(uint32_t compression)
{
    if (compression == kBitFields || compression == kAlphaBitFields)
        return "BMP bit-field masks (as 32-bit BMP files are often written) are not taken; "
               "save the image as a 24-bit BMP";
    return "compressed BMP is not taken; save the image as an uncompressed 24-bit BMP";
}

// The fields of the file header and the 40-byte info header that the import uses.
struct BMPHeader
{
    uint32_t pixelOffset = 0;
    uint32_t headerSize = 0;
    int32_t width = 0;
    int32_t height = 0;
    int bitCount = 0;
    uint32_t compression = 0;
    int32_t xPixelsPerMetre = 0;
    int32_t yPixelsPerMetre = 0;
    uint32_t colorsUsed = 0;

    bool TopDown() const { return height < 0; }
    int64_t Rows() const { return height < 0 ? -static_cast<int64_t>(height) : height; }
    bool HasPalette() const { return bitCount <= 8; }
};

// The palette's entry count: colours used when given, else 2 to the bit count.
int64_t BMPPaletteSize(const BMPHeader& header)
{
    if (!header.HasPalette())
        return 0;
    return header.colorsUsed != 0 ? header.colorsUsed : int64_t(1) << header.bitCount;
}

// The bytes of one row's pixels, without the padding to four bytes.
int64_t UnpaddedRowBytes(const BMPHeader& header)
{
    return (static_cast<int64_t>(header.width) * header.bitCount + 7) / 8;
}

int64_t PaddedRowBytes(const BMPHeader& header)
{
    return (UnpaddedRowBytes(header) + 3) / 4 * 4;
}

// Whether count bytes could be read.
bool Read(FILE* file, void* bytes, size_t count)
{
    return fread(bytes, 1, count, file) == count && !ferror(file);
}

BMPHeader ReadHeaders(FILE* file, const char* path)
{
    uint8_t bytes[kFileHeaderSize + kInfoHeaderSize];
    if (!Read(file, bytes, kFileHeaderSize))
        Fail(kBMP, kInvalidFormat, "cannot read header");
    if (bytes[0] != 'B' || bytes[1] != 'M')
        Fail(kBMP, kInvalidFormat, "invalid header");
    if (!Read(file, bytes + kFileHeaderSize, kInfoHeaderSize))
        Fail(kBMP, kInvalidFormat, "cannot read header");
    const uint8_t* info = bytes + kFileHeaderSize;
    BMPHeader header;
    header.pixelOffset = Little32(bytes + 10);
    header.headerSize = Little32(info);
    header.width = static_cast<int32_t>(Little32(info + 4));
    header.height = static_cast<int32_t>(Little32(info + 8));
    header.bitCount = static_cast<int>(Little16(info + 14));
    header.compression = Little32(info + 16);
    header.xPixelsPerMetre = static_cast<int32_t>(Little32(info + 24));
    header.yPixelsPerMetre = static_cast<int32_t>(Little32(info + 28));
    header.colorsUsed = Little32(info + 32);
    // A 12-byte core header lays its fields out otherwise; read as the
    // info header it would give a made-up image.
    if (header.headerSize < kInfoHeaderSize)
        Fail(kBMP, kInvalidFormat, "unsupported header size %u in %s", header.headerSize, PathText(path));
    if (header.compression != kUncompressed)
        Fail(kBMP, kInvalidFormat, "invalid type of compression: %d: %s", static_cast<int>(header.compression),
             CompressionAdvice(header.compression));
    switch (header.bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32:
        break;
    default:
        Fail(kBMP, kInvalidFormat, "invalid number of bits per pixel: %d", header.bitCount);
    }
    // The least height would turn top-down to one row more than any image holds.
    if (header.width <= 0 || header.height == 0 || header.height == std::numeric_limits<int32_t>::min())
        Fail(kBMP, kInvalidFormat, "invalid image size %d x %d in %s", header.width, header.height, PathText(path));
    return header;
}

// The palette as red, green, blue triples in entry order.
std::vector<uint8_t> ReadPalette(FILE* file, const BMPHeader& header, const char* path)
{
    int64_t entries = BMPPaletteSize(header);
    if (entries > (int64_t(1) << header.bitCount))
        Fail(kBMP, kInvalidFormat, "invalid number of colors used: %u for %d bits per pixel in %s",
             header.colorsUsed, header.bitCount, PathText(path));
    std::vector<uint8_t> bgrx(static_cast<size_t>(entries) * kPaletteEntrySize);
    if (!Read(file, bgrx.data(), bgrx.size()))
        Fail(kBMP, kInvalidFormat, "cannot read color palette");
    std::vector<uint8_t> rgb(static_cast<size_t>(entries) * 3);
    for (size_t i = 0; i < static_cast<size_t>(entries); ++i) {
        rgb[3 * i] = bgrx[kPaletteEntrySize * i + 2];
        rgb[3 * i + 1] = bgrx[kPaletteEntrySize * i + 1];
        rgb[3 * i + 2] = bgrx[kPaletteEntrySize * i];
    }
    return rgb;
}

// Moves to the pixel data, which lies after the headers and the palette and
// must hold every row (the last one may lack its padding).
void SeekPixels(FILE* file, int64_t fileSize, const BMPHeader& header, int64_t paletteBytes, const char* path)
{
    int64_t paletteEnd = kFileHeaderSize + static_cast<int64_t>(header.headerSize) + paletteBytes;
    if (header.pixelOffset < paletteEnd || header.pixelOffset > fileSize)
        Fail(kBMP, kInvalidFormat, "invalid offset of pixel data: %u in %s", header.pixelOffset, PathText(path));
    // Rows of 2^31 rows of 2^33 bytes would overflow the product: compared by division first.
    int64_t padded = PaddedRowBytes(header);
    int64_t unpadded = UnpaddedRowBytes(header);
    if (header.Rows() - 1 > (std::numeric_limits<int64_t>::max() - unpadded) / padded)
        Fail(kBMP, kInvalidFormat, "image too large: %lld rows of %lld bytes in %s",
             static_cast<long long>(header.Rows()), static_cast<long long>(padded), PathText(path));
    int64_t needed = (header.Rows() - 1) * padded + unpadded;
    if (needed > fileSize - header.pixelOffset)
        Fail(kBMP, kInvalidFormat, "cannot read image data: %s is cut short (%lld of %lld bytes of pixels)",
             PathText(path), static_cast<long long>(fileSize - header.pixelOffset), static_cast<long long>(needed));
    if (fseek(file, static_cast<long>(header.pixelOffset), SEEK_SET) != 0)
        Fail(kBMP, kInvalidFormat, "cannot read image data: %s", PathText(path));
}

// Red, green and blue from the pixels of a direct-colour row.
void ToRGB(const uint8_t* pixels, int bitCount, int32_t width, uint8_t* rgb)
{
    for (int32_t x = 0; x < width; ++x, rgb += 3) {
        if (bitCount == 16) {
            // Five bits each of red, green and blue, widened to eight.
            uint32_t value = Little16(pixels + 2 * x);
            for (int c = 0; c < 3; ++c) {
                uint32_t five = (value >> (10 - 5 * c)) & 0x1F;
                rgb[c] = static_cast<uint8_t>((five << 3) | (five >> 2));
            }
            continue;
        }
        const uint8_t* pixel = pixels + x * (bitCount / 8);
        rgb[0] = pixel[2];
        rgb[1] = pixel[1];
        rgb[2] = pixel[0];
    }
}

// The rows in image order (top first): rowBytes each, converted to red,
// green and blue for direct colour.
std::vector<uint8_t> ReadRows(FILE* file, const BMPHeader& header, int64_t rowBytes, const char* path)
{
    int64_t rows = header.Rows();
    std::vector<uint8_t> samples(static_cast<size_t>(CheckedDataSize(kBMP, rowBytes, rows, path)));
    std::vector<uint8_t> row(static_cast<size_t>(PaddedRowBytes(header)));
    size_t unpadded = static_cast<size_t>(UnpaddedRowBytes(header));
    for (int64_t i = 0; i < rows; ++i) {
        // The last row may lack its padding.
        size_t count = i + 1 < rows ? row.size() : unpadded;
        if (!Read(file, row.data(), count))
            Fail(kBMP, kInvalidFormat, "cannot read image data: %s is cut short", PathText(path));
        int64_t target = header.TopDown() ? i : rows - 1 - i;
        uint8_t* out = samples.data() + target * rowBytes;
        if (header.HasPalette())
            memcpy(out, row.data(), unpadded);
        else
            ToRGB(row.data(), header.bitCount, header.width, out);
    }
    return samples;
}

bool IsColor(const uint8_t* rgb, uint8_t value)
{
    return rgb[0] == value && rgb[1] == value && rgb[2] == value;
}

// The colour of a palette image: a black-and-white bitmap becomes DeviceGray
// (or a stencil mask with the mask flag), with Decode [1 0] when white comes
// first; every other palette becomes an Indexed space. True for black and white.
bool SetPaletteColor(CPDFImageXObj& image, const BMPHeader& header, const std::vector<uint8_t>& rgb, bool mask)
{
    int entries = static_cast<int>(rgb.size() / 3);
    if (header.bitCount == 1 && entries >= 2) {
        bool blackWhite = IsColor(&rgb[0], 0) && IsColor(&rgb[3], 255);
        bool whiteBlack = IsColor(&rgb[0], 255) && IsColor(&rgb[3], 0);
        if (blackWhite || whiteBlack) {
            if (mask)
                SetImageMask(image);
            else
                SetColorSpaceName(image, "DeviceGray");
            if (whiteBlack)
                SetInvertedDecode(image, 1);
            return true;
        }
    }
    SetPalette(image, rgb.data(), entries);
    return false;
}

std::unique_ptr<CPDFImageXObj> ReadBMP(CPDFDoc* doc, FILE* file, int64_t fileSize, const char* path,
                                       CPDFMatrix& matrix, bool mask)
{
    BMPHeader header = ReadHeaders(file, path);
    if (fseek(file, static_cast<long>(header.headerSize - kInfoHeaderSize), SEEK_CUR) != 0)
        Fail(kBMP, kInvalidFormat, "cannot read header");
    int64_t rows = header.Rows();
    std::unique_ptr<CPDFImageXObj> image;
    bool fax = false;
    int64_t rowBytes;
    if (header.HasPalette()) {
        std::vector<uint8_t> palette = ReadPalette(file, header, path);
        image = NewImage(doc, header.width, rows, header.bitCount);
        fax = SetPaletteColor(*image, header, palette, mask);
        SeekPixels(file, fileSize, header, static_cast<int64_t>(palette.size() / 3) * kPaletteEntrySize, path);
        rowBytes = UnpaddedRowBytes(header);
    } else {
        image = NewImage(doc, header.width, rows, 8);
        SetColorSpaceName(*image, "DeviceRGB");
        SeekPixels(file, fileSize, header, 0, path);
        rowBytes = static_cast<int64_t>(header.width) * 3;
    }
    SetData(*image, ReadRows(file, header, rowBytes, path));
    if (fax)
        EncodeCCITTFax(*image, -1);
    else
        EncodeFlate(*image);
    // A resolution of zero or below says nothing: one pixel per point then.
    if (header.xPixelsPerMetre > 0 && header.yPixelsPerMetre > 0)
        SetNaturalSize(matrix, header.width * 72.0 / (header.xPixelsPerMetre * kMetresPerInch),
                       rows * 72.0 / (header.yPixelsPerMetre * kMetresPerInch));
    else
        SetNaturalSize(matrix, header.width, static_cast<double>(rows));
    return image;
}

} // namespace

std::unique_ptr<CPDFImageXObj> CPDFBMPImageXObj::CreateFromBMP(const char* path, CPDFDoc* doc, long position,
                                                               CPDFMatrix& matrix, bool mask)
{
    return Run(doc, kBMP, path, [&] {
        CFile file;
        OpenSingleImage(kBMP, path, position, file);
        return ReadBMP(doc, file.Get(), file.GetSize(), path, matrix, mask);
    });
}
