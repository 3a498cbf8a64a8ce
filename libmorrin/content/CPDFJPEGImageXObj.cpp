// The JPEG importer: libjpeg reads the header only; the file itself, byte for
// byte, becomes the image's DCTDecode data.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

// jpeglib.h first: jerror.h depends on the configuration it brings.
#include <jpeglib.h>
#include <jerror.h>

#include "base/Limits.h"
#include "content/CPDFImageXObj.h"
#include "content/ImageImport.h"
#include "object/CPDFName.h"

using namespace imageimport;

namespace {

const Importer kJPEG = {"CPDFJPEGImageXObj", "CreateFromJPEG"};

// The Photoshop segment (APP13) is saved up to this many bytes: enough for a
// resolution block behind a print-information record.
constexpr int kPhotoshopMarker = JPEG_APP0 + 13;
constexpr unsigned kPhotoshopSaved = 168;
constexpr size_t kReadPiece = 4096;
constexpr double kCentimetresPerInch = 2.54;

// libjpeg's error manager with the way back out of the library.
struct JpegErrors
{
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// A fatal error leaves libjpeg by longjmp, never by an exception through its frames.
[[noreturn]] void ErrorExit(j_common_ptr cinfo)
{
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    longjmp(errors->jump, 1);
}

// Warnings and trace messages are not shown and do not stop the import.
void IgnoreMessage(j_common_ptr, int) {}

// The decompression object of one import, destroyed on every path.
struct Decompressor
{
    Decompressor()
    {
        memset(&cinfo, 0, sizeof cinfo);
        memset(&errors, 0, sizeof errors);
    }
    ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    jpeg_decompress_struct cinfo;
    JpegErrors errors;
};

// Creates the decompression object on file and reads the header with the
// Photoshop segments saved; false, with the library's message in
// decompressor.errors, when libjpeg fails. Nothing in this frame owns
// anything: libjpeg leaves it by longjmp.
bool ReadHeader(Decompressor& decompressor, FILE* file)
{
    jpeg_decompress_struct* cinfo = &decompressor.cinfo;
    cinfo->err = jpeg_std_error(&decompressor.errors.pub);
    decompressor.errors.pub.error_exit = ErrorExit;
    decompressor.errors.pub.emit_message = IgnoreMessage;
    if (setjmp(decompressor.errors.jump))
        return false;
    jpeg_create_decompress(cinfo);
    jpeg_stdio_src(cinfo, file);
    jpeg_save_markers(cinfo, kPhotoshopMarker, kPhotoshopSaved);
    jpeg_read_header(cinfo, TRUE);
    return true;
}

uint32_t Big16(const uint8_t* bytes)
{
    return (bytes[0] << 8) | bytes[1];
}

// The resolution of the first Photoshop segment, pixels per inch; false when
// it has none that can be read (or one of zero).
bool PhotoshopResolution(const jpeg_decompress_struct& cinfo, double* horizontal, double* vertical)
{
    const jpeg_saved_marker_ptr segment = cinfo.marker_list;
    if (!segment || segment->data_length < kPhotoshopSaved)
        return false;
    const uint8_t* data = segment->data;
    if (memcmp(data, "Photoshop 3.0", 13) != 0 || memcmp(data + 14, "8BIM", 4) != 0)
        return false;
    uint32_t id = Big16(data + 18);
    size_t at;
    if (id == 0x03ED) {
        size_t nameField = (1u + data[20] + 1u) / 2 * 2;
        at = 24 + nameField;
    } else if (id == 0x03E9) {
        // A 120-byte print-information record with an empty name comes first.
        at = 158;
    } else {
        return false;
    }
    if (at + 8 + 2 > segment->data_length)
        return false;
    *horizontal = Big16(data + at);
    *vertical = Big16(data + at + 8);
    return *horizontal > 0 && *vertical > 0;
}

// The natural size: a Photoshop resolution, else a JFIF density, else one
// pixel per point. A resolution or density of 0 says nothing.
void SetJpegNaturalSize(const jpeg_decompress_struct& cinfo, CPDFMatrix& matrix)
{
    double width = cinfo.image_width, height = cinfo.image_height;
    double horizontal, vertical;
    if (PhotoshopResolution(cinfo, &horizontal, &vertical)) {
        SetNaturalSize(matrix, width / horizontal * 72, height / vertical * 72);
        return;
    }
    double perInch = cinfo.density_unit == 1 ? 1 : cinfo.density_unit == 2 ? kCentimetresPerInch : 0;
    if (perInch > 0 && cinfo.X_density > 0 && cinfo.Y_density > 0) {
        SetNaturalSize(matrix, width * 72 / (cinfo.X_density * perInch), height * 72 / (cinfo.Y_density * perInch));
        return;
    }
    SetNaturalSize(matrix, width, height);
}

// The colour space (or the stencil mask) from what libjpeg makes of the file.
void SetJpegColor(CPDFImageXObj& image, const jpeg_decompress_struct& cinfo, bool mask)
{
    switch (cinfo.out_color_space) {
    case JCS_GRAYSCALE:
        if (mask && cinfo.data_precision == 1)
            SetImageMask(image);
        else
            SetColorSpaceName(image, "DeviceGray");
        return;
    case JCS_RGB:
        SetColorSpaceName(image, "DeviceRGB");
        return;
    case JCS_CMYK:
        SetColorSpaceName(image, "DeviceCMYK");
        // Adobe's writers store CMYK (and YCCK) inverted and say so with their
        // segment; without Decode [1 0 ...] such an image shows as its negative.
        if (cinfo.jpeg_color_space == JCS_YCCK || cinfo.saw_Adobe_marker)
            SetInvertedDecode(image, 4);
        return;
    default:
        Fail(kJPEG, kInvalidFormat, "invalid type of colorspace: %d", static_cast<int>(cinfo.out_color_space));
    }
}

// The whole file, read from its start in pieces.
std::vector<uint8_t> ReadWholeFile(CFile& file, const char* path)
{
    int64_t size = file.GetSize();
    if (size < 0)
        Fail(kJPEG, kUserError, "cannot get status: %s", PathText(path));
    CheckedDataSize(kJPEG, size, 1, path);
    if (fseek(file.Get(), 0, SEEK_SET) != 0)
        Fail(kJPEG, kInvalidFormat, "cannot read file");
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    for (size_t done = 0; done < bytes.size();) {
        size_t piece = std::min(kReadPiece, bytes.size() - done);
        if (fread(bytes.data() + done, 1, piece, file.Get()) != piece)
            Fail(kJPEG, kInvalidFormat, "cannot read file");
        done += piece;
    }
    return bytes;
}

std::unique_ptr<CPDFImageXObj> ReadJPEG(CPDFDoc* doc, const char* path, CFile& file,
                                        const jpeg_decompress_struct& cinfo, CPDFMatrix& matrix, bool mask)
{
    std::unique_ptr<CPDFImageXObj> image =
        NewImage(doc, cinfo.image_width, cinfo.image_height, cinfo.data_precision);
    SetJpegColor(*image, cinfo, mask);
    SetData(*image, ReadWholeFile(file, path));
    if (!image->Set_Filter(std::make_unique<CPDFName>("DCTDecode")))
        CPDFTyping::ThrowEmpty();
    SetJpegNaturalSize(cinfo, matrix);
    return image;
}

} // namespace

std::unique_ptr<CPDFImageXObj> CPDFJPEGImageXObj::CreateFromJPEG(const char* path, CPDFDoc* doc, long position,
                                                                 CPDFMatrix& matrix, bool mask)
{
    return Run(doc, kJPEG, path, [&] {
        CFile file;
        OpenSingleImage(kJPEG, path, position, file);
        Decompressor decompressor;
        if (!ReadHeader(decompressor, file.Get()))
            Fail(kJPEG, kInvalidFormat, "%s", decompressor.errors.message);
        return ReadJPEG(doc, path, file, decompressor.cinfo, matrix, mask);
    });
}
