// The PNG importer: libpng decodes the rows, whose samples are kept as the
// file defines them (gray, RGB and palette images; no alpha).
#include <csetjmp>
#include <cstring>

#include <png.h>

#include "content/CPDFImageXObj.h"
#include "content/ImageImport.h"

using namespace imageimport;

namespace {

const Importer kPNG = {"CPDFPNGImageXObj", "CreateFromPNG"};

constexpr double kMetresPerInch = 0.0254;
constexpr size_t kMessageSize = 256;

// What the import keeps of libpng's last fatal error.
struct PngErrors
{
    char message[kMessageSize];
};

// A fatal error leaves libpng by its longjmp, never by an exception through its frames.
[[noreturn]] void ErrorExit(png_structp png, png_const_charp message)
{
    auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
    snprintf(errors->message, sizeof errors->message, "%s", message ? message : "");
    png_longjmp(png, 1);
}

// Warnings do not stop the import.
void IgnoreWarning(png_structp, png_const_charp) {}

// The read and information structures of one import, destroyed on every path.
struct PngReader
{
    ~PngReader()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }

    png_structp png = nullptr;
    png_infop info = nullptr;
    PngErrors errors = {};
};

// What the header and the chunks before the image data give.
struct PngHeader
{
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int passes = 1;
    png_uint_32 xPixelsPerUnit = 72;
    png_uint_32 yPixelsPerUnit = 72;
    int unit = 0;
    png_colorp palette = nullptr;
    int paletteEntries = 0;
    size_t rowBytes = 0;
};

// The steps below run inside libpng's reach: they return false, with the
// message in reader.errors, when libpng fails, and nothing in their frames
// owns anything, for libpng leaves them by longjmp.

bool ReadInfo(PngReader& reader, FILE* file, PngHeader& header)
{
    if (setjmp(png_jmpbuf(reader.png)))
        return false;
    png_init_io(reader.png, file);
    png_read_info(reader.png, reader.info);
    png_get_IHDR(reader.png, reader.info, &header.width, &header.height, &header.bitDepth, &header.colorType,
                 nullptr, nullptr, nullptr);
    header.passes = png_set_interlace_handling(reader.png);
    if (!png_get_pHYs(reader.png, reader.info, &header.xPixelsPerUnit, &header.yPixelsPerUnit, &header.unit)) {
        header.xPixelsPerUnit = header.yPixelsPerUnit = 72;
        header.unit = 0;
    }
    if (header.colorType == PNG_COLOR_TYPE_PALETTE &&
        !png_get_PLTE(reader.png, reader.info, &header.palette, &header.paletteEntries))
        header.palette = nullptr;
    png_read_update_info(reader.png, reader.info);
    header.rowBytes = png_get_rowbytes(reader.png, reader.info);
    return true;
}

// Every pass reads every row into its place, so that the last pass leaves the whole image.
bool ReadRows(PngReader& reader, const PngHeader& header, uint8_t* samples)
{
    if (setjmp(png_jmpbuf(reader.png)))
        return false;
    for (int pass = 0; pass < header.passes; ++pass) {
        for (png_uint_32 row = 0; row < header.height; ++row)
            png_read_row(reader.png, samples + row * header.rowBytes, nullptr);
    }
    png_read_end(reader.png, nullptr);
    return true;
}

[[noreturn]] void FailPng(const PngReader& reader)
{
    Fail(kPNG, kInvalidFormat, "%s", reader.errors.message);
}

// The colour space (or the stencil mask) from the colour type.
void SetPngColor(CPDFImageXObj& image, const PngHeader& header, bool mask)
{
    switch (header.colorType) {
    case PNG_COLOR_TYPE_GRAY:
        if (header.bitDepth == 1 && mask)
            SetImageMask(image);
        else
            SetColorSpaceName(image, "DeviceGray");
        return;
    case PNG_COLOR_TYPE_RGB:
        SetColorSpaceName(image, "DeviceRGB");
        return;
    case PNG_COLOR_TYPE_PALETTE: {
        if (!header.palette || header.paletteEntries <= 0)
            Fail(kPNG, kInvalidFormat, "cannot get color palette");
        std::vector<uint8_t> rgb;
        for (int i = 0; i < header.paletteEntries; ++i) {
            rgb.push_back(header.palette[i].red);
            rgb.push_back(header.palette[i].green);
            rgb.push_back(header.palette[i].blue);
        }
        SetPalette(image, rgb.data(), header.paletteEntries);
        return;
    }
    default:
        Fail(kPNG, kInvalidFormat, "invalid type of colorspace: %d", header.colorType);
    }
}

std::unique_ptr<CPDFImageXObj> ReadPNG(CPDFDoc* doc, FILE* file, PngReader& reader, const char* path,
                                       CPDFMatrix& matrix, bool mask)
{
    PngHeader header;
    if (!ReadInfo(reader, file, header))
        FailPng(reader);
    // Refused before anything is allocated for the samples.
    if (header.colorType & PNG_COLOR_MASK_ALPHA)
        Fail(kPNG, kInvalidFormat, "invalid type of colorspace: %d: PNG transparency (an alpha channel) is not taken",
             header.colorType);
    if (header.colorType != PNG_COLOR_TYPE_GRAY && header.colorType != PNG_COLOR_TYPE_RGB &&
        header.colorType != PNG_COLOR_TYPE_PALETTE)
        Fail(kPNG, kInvalidFormat, "invalid type of colorspace: %d", header.colorType);
    std::vector<uint8_t> samples(
        static_cast<size_t>(CheckedDataSize(kPNG, static_cast<int64_t>(header.rowBytes), header.height, path)));
    std::unique_ptr<CPDFImageXObj> image = NewImage(doc, header.width, header.height, header.bitDepth);
    SetPngColor(*image, header, mask);
    if (!ReadRows(reader, header, samples.data()))
        FailPng(reader);
    SetData(*image, samples);
    if (header.bitDepth == 1 && header.colorType == PNG_COLOR_TYPE_GRAY)
        EncodeCCITTFax(*image, -1);
    else if (header.bitDepth != 1)
        EncodeFlate(*image);
    // Pixels per metre; a resolution of 0 says nothing.
    if (header.unit == PNG_RESOLUTION_METER && header.xPixelsPerUnit > 0 && header.yPixelsPerUnit > 0)
        SetNaturalSize(matrix, header.width * 72.0 / (header.xPixelsPerUnit * kMetresPerInch),
                       header.height * 72.0 / (header.yPixelsPerUnit * kMetresPerInch));
    else
        SetNaturalSize(matrix, header.width, header.height);
    return image;
}

} // namespace

std::unique_ptr<CPDFImageXObj> CPDFPNGImageXObj::CreateFromPNG(const char* path, CPDFDoc* doc, long position,
                                                               CPDFMatrix& matrix, bool mask)
{
    return Run(doc, kPNG, path, [&] {
        CFile file;
        OpenSingleImage(kPNG, path, position, file);
        PngReader reader;
        reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader.errors, ErrorExit, IgnoreWarning);
        if (reader.png)
            reader.info = png_create_info_struct(reader.png);
        if (!reader.png || !reader.info)
            Fail(kPNG, kInternalError, "cannot create the PNG reader for %s", PathText(path));
        return ReadPNG(doc, file.Get(), reader, path, matrix, mask);
    });
}
