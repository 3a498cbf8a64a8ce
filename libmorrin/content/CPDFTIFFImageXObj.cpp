// The TIFF importer: libtiff reads one image (directory) of the file and
// decodes its rows; the samples are encoded again with the PDF filter that
// matches the file's compression.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <tiffio.h>

#include "base/FileUtil.h"
#include "base/Limits.h"
#include "content/CPDFImageXObj.h"
#include "content/ImageImport.h"
#include "object/TIFFSilence.h"

using namespace imageimport;

namespace {

const Importer kTIFF = {"CPDFTIFFImageXObj", "CreateFromTIFF"};

constexpr float kDefaultResolution = 72;
constexpr double kCentimetresPerInch = 2.54;
constexpr int kMaxPaletteBits = 8;
// The photometric interpretation between separated (5) and CIE L*a*b* (8) that TIFF leaves unassigned.
constexpr uint16_t kUnassignedPhotometric = 7;

// The open file of one import, closed on every path.
class TIFFFile
{
public:
    explicit TIFFFile(TIFF* tiff) : tiff_(tiff) {}
    ~TIFFFile()
    {
        if (tiff_)
            TIFFClose(tiff_);
    }
    TIFFFile(const TIFFFile&) = delete;
    TIFFFile& operator=(const TIFFFile&) = delete;
    TIFF* Get() const { return tiff_; }

private:
    TIFF* tiff_;
};

// What the import takes of one directory, and the rows it decodes.
struct TIFFImage
{
    uint32_t width = 0;
    uint32_t length = 0;
    uint16_t compression = 0;
    uint16_t planar = 0;
    uint16_t photometric = 0;
    uint16_t bitsPerSample = 1;
    uint16_t samplesPerPixel = 1;
    uint16_t resolutionUnit = RESUNIT_INCH;
    float xResolution = kDefaultResolution;
    float yResolution = kDefaultResolution;
    uint32_t t4Options = 0;
    // Red, green, blue per entry of a palette image.
    std::vector<uint8_t> palette;
    // The rows, samples interleaved, 16-bit samples high-order byte first.
    std::vector<uint8_t> samples;
};

[[noreturn]] void FailMissingField()
{
    Fail(kTIFF, kInvalidFormat, "cannot get field");
}

const char* PhotometricName(uint16_t photometric)
{
    switch (photometric) {
    case PHOTOMETRIC_MASK: return "transparency mask";
    case PHOTOMETRIC_YCBCR: return "YCbCr";
    case PHOTOMETRIC_CIELAB: return "CIE L*a*b*";
    default: return "";
    }
}

// Colour components of a photometric interpretation the import takes.
int ComponentsOf(uint16_t photometric)
{
    return photometric == PHOTOMETRIC_RGB ? 3 : photometric == PHOTOMETRIC_SEPARATED ? 4 : 1;
}

void ReadFields(TIFF* tiff, TIFFImage& image)
{
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &image.width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &image.length) ||
        !TIFFGetField(tiff, TIFFTAG_COMPRESSION, &image.compression) ||
        !TIFFGetField(tiff, TIFFTAG_PLANARCONFIG, &image.planar))
        FailMissingField();
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &image.photometric)) {
        // A fax file may leave it out: white is zero.
        if (image.compression != COMPRESSION_CCITTRLE && image.compression != COMPRESSION_CCITTFAX3 &&
            image.compression != COMPRESSION_CCITTFAX4)
            FailMissingField();
        image.photometric = PHOTOMETRIC_MINISWHITE;
    }
    TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &image.xResolution);
    TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &image.yResolution);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &image.bitsPerSample);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &image.samplesPerPixel);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &image.resolutionUnit);
    if (image.compression == COMPRESSION_CCITTFAX3)
        TIFFGetField(tiff, TIFFTAG_GROUP3OPTIONS, &image.t4Options);
}

// What to save instead of an image with more samples than its colours: the
// extra ones are an alpha channel (or other data) that PDF images do not carry.
const char* SamplesAdvice(const TIFFImage& image)
{
    if (image.samplesPerPixel < ComponentsOf(image.photometric))
        return "";
    if (image.photometric == PHOTOMETRIC_RGB)
        return ": extra samples (an alpha channel) are not taken; save the image as an RGB TIFF without alpha";
    return ": extra samples (an alpha channel) are not taken; save the image without alpha";
}

// Refuses what the import cannot carry into PDF, before any row is read.
void CheckKind(const TIFFImage& image, const char* path)
{
    if (image.compression == COMPRESSION_LZW)
        Fail(kTIFF, kInvalidFormat, "LZW-compressed TIFF is not taken; save the image uncompressed or with "
                                    "Deflate (ZIP) or PackBits compression (CCITT G3/G4 for black and white)");
    uint16_t photometric = image.photometric;
    if (photometric == PHOTOMETRIC_MASK || photometric == PHOTOMETRIC_YCBCR || photometric == PHOTOMETRIC_CIELAB)
        Fail(kTIFF, kInternalError, "unsupported photometric interpretation %d (%s) in %s", photometric,
             PhotometricName(photometric), PathText(path));
    if (photometric > PHOTOMETRIC_CIELAB || photometric == kUnassignedPhotometric)
        Fail(kTIFF, kInvalidFormat, "invalid type of photometric interpretation: %d", photometric);
    if (image.samplesPerPixel != ComponentsOf(photometric))
        Fail(kTIFF, kInternalError, "unsupported image in %s: %d samples per pixel for photometric interpretation %d%s",
             PathText(path), image.samplesPerPixel, photometric, SamplesAdvice(image));
    int bits = image.bitsPerSample;
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16)
        Fail(kTIFF, kInternalError, "unsupported image in %s: %d bits per sample", PathText(path), bits);
    if (photometric == PHOTOMETRIC_PALETTE && bits > kMaxPaletteBits)
        Fail(kTIFF, kInternalError, "unsupported palette image in %s: %d bits per sample", PathText(path), bits);
    if (image.planar == PLANARCONFIG_SEPARATE && image.samplesPerPixel > 1 && bits < 8)
        Fail(kTIFF, kInternalError, "unsupported image in %s: separate planes of %d bits per sample",
             PathText(path), bits);
}

// A 16-bit colour-map value as eight bits. Old writers put 8-bit values in
// the 16-bit fields; a map whose every value is below 256 is taken as such.
std::vector<uint8_t> ReadPalette(TIFF* tiff, int bits)
{
    uint16_t* red = nullptr;
    uint16_t* green = nullptr;
    uint16_t* blue = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
        FailMissingField();
    size_t entries = size_t(1) << bits;
    bool eightBit = true;
    for (size_t i = 0; i < entries; ++i)
        eightBit = eightBit && red[i] < 256 && green[i] < 256 && blue[i] < 256;
    std::vector<uint8_t> rgb;
    rgb.reserve(entries * 3);
    for (size_t i = 0; i < entries; ++i) {
        for (const uint16_t* table : {red, green, blue})
            rgb.push_back(static_cast<uint8_t>(eightBit ? table[i] : (table[i] + 128) / 257));
    }
    return rgb;
}

bool IsLittleEndianHost()
{
    const uint16_t probe = 1;
    return *reinterpret_cast<const uint8_t*>(&probe) == 1;
}

// libtiff gives 16-bit samples in the machine's order; PDF wants the high-order byte first.
void SamplesToBigEndian(std::vector<uint8_t>& samples)
{
    if (!IsLittleEndianHost())
        return;
    for (size_t i = 0; i + 1 < samples.size(); i += 2)
        std::swap(samples[i], samples[i + 1]);
}

void ReadRows(TIFF* tiff, TIFFImage& image, const char* path)
{
    int bytesPerSample = image.bitsPerSample / 8;
    bool separate = image.planar == PLANARCONFIG_SEPARATE && image.samplesPerPixel > 1;
    int64_t scanline = static_cast<int64_t>(TIFFScanlineSize64(tiff));
    int64_t rowBytes = separate ? scanline * image.samplesPerPixel : scanline;
    image.samples.resize(static_cast<size_t>(CheckedDataSize(kTIFF, rowBytes, image.length, path)));
    // One sample's row of a separate plane, spread over the interleaved row.
    std::vector<uint8_t> plane(separate ? static_cast<size_t>(scanline) : 0);
    for (uint32_t row = 0; row < image.length; ++row) {
        uint8_t* out = image.samples.data() + row * rowBytes;
        if (!separate) {
            if (TIFFReadScanline(tiff, out, row, 0) < 0)
                Fail(kTIFF, kInvalidFormat, "cannot read image data");
            continue;
        }
        for (uint16_t sample = 0; sample < image.samplesPerPixel; ++sample) {
            if (TIFFReadScanline(tiff, plane.data(), row, sample) < 0)
                Fail(kTIFF, kInvalidFormat, "cannot read image data");
            for (uint32_t x = 0; x < image.width; ++x)
                memcpy(out + (static_cast<size_t>(x) * image.samplesPerPixel + sample) * bytesPerSample,
                       plane.data() + static_cast<size_t>(x) * bytesPerSample, bytesPerSample);
        }
    }
    if (image.bitsPerSample == 16)
        SamplesToBigEndian(image.samples);
}

// Reads the current directory: fields, checks, palette and rows.
void ReadDirectory(TIFF* tiff, TIFFSilence& silence, TIFFImage& image, const char* path)
{
    ReadFields(tiff, image);
    CheckKind(image, path);
    if (image.photometric == PHOTOMETRIC_PALETTE)
        image.palette = ReadPalette(tiff, image.bitsPerSample);
    // libtiff only warns about damaged data (a fax row of a wrong length,
    // data that ends early): any complaint while the rows are read fails.
    silence.Clear();
    ReadRows(tiff, image, path);
    if (silence.Complained())
        Fail(kTIFF, kInvalidFormat, "cannot read image data");
}

// libtiff fails alike on a file it cannot open and on a header it cannot read: the
// system is asked again which one it was.
[[noreturn]] void FailToOpen(const char* path)
{
    const int file = path ? open(path, O_RDONLY | O_CLOEXEC) : -1;
    if (file < 0) {
        const std::string cause = GetSystemErrorText(errno).GetText();
        Fail(kTIFF, kInvalidFormat, "cannot open file: %s: %s", PathText(path), cause.c_str());
    }
    close(file);
    Fail(kTIFF, kInvalidFormat, "cannot open file: %s: its TIFF header is damaged", PathText(path));
}

// Opens the file, selects the directory of position and reads it. libtiff
// is silenced meanwhile and its handlers are back, the file closed, when
// this returns (before the encoders, which take libtiff's lock themselves).
void ReadTIFF(const char* path, long position, TIFFImage& image)
{
    TIFFSilence silence;
    TIFFFile tiff(TIFFOpen(path, "r"));
    if (!tiff.Get())
        FailToOpen(path);
    // Directories are counted only as far as the one asked for: reading every
    // directory of a long chain costs seconds and tells nothing more.
    long count = 1;
    while (count <= position && count < Limits::kTIFFDirectories && TIFFReadDirectory(tiff.Get()))
        ++count;
    if (!TIFFSetDirectory(tiff.Get(), 0))
        Fail(kTIFF, kInvalidFormat, "cannot set directory");
    if (position < 0 || position > count - 1)
        FailPosition(kTIFF, position, count, count < Limits::kTIFFDirectories);
    if (!TIFFSetDirectory(tiff.Get(), static_cast<tdir_t>(position)))
        Fail(kTIFF, kInvalidFormat, "cannot set directory: %ld", position);
    ReadDirectory(tiff.Get(), silence, image, path);
}

// The colour space (or the stencil mask) and Decode by photometric interpretation.
void SetTIFFColor(CPDFImageXObj& pdfImage, const TIFFImage& image, bool mask)
{
    switch (image.photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
        if (image.bitsPerSample == 1 && mask)
            SetImageMask(pdfImage);
        else
            SetColorSpaceName(pdfImage, "DeviceGray");
        if (image.photometric == PHOTOMETRIC_MINISWHITE)
            SetInvertedDecode(pdfImage, 1);
        return;
    case PHOTOMETRIC_RGB:
        SetColorSpaceName(pdfImage, "DeviceRGB");
        return;
    case PHOTOMETRIC_PALETTE:
        SetPalette(pdfImage, image.palette.data(), static_cast<int>(image.palette.size() / 3));
        return;
    default:
        SetColorSpaceName(pdfImage, "DeviceCMYK");
        return;
    }
}

void Encode(CPDFImageXObj& pdfImage, const TIFFImage& image)
{
    switch (image.compression) {
    case COMPRESSION_JPEG:
        EncodeDCT(pdfImage, 0);
        return;
    case COMPRESSION_CCITTFAX3:
        EncodeCCITTFax(pdfImage, (image.t4Options & GROUP3OPT_2DENCODING) ? 1 : 0);
        return;
    case COMPRESSION_CCITTFAX4:
        EncodeCCITTFax(pdfImage, -1);
        return;
    case COMPRESSION_PACKBITS:
        EncodeRunLength(pdfImage);
        return;
    case COMPRESSION_DEFLATE:
        EncodeFlate(pdfImage);
        return;
    default:
        if (image.bitsPerSample == 1 &&
            (image.photometric == PHOTOMETRIC_MINISWHITE || image.photometric == PHOTOMETRIC_MINISBLACK))
            EncodeCCITTFax(pdfImage, -1);
        else
            EncodeFlate(pdfImage);
    }
}

// Points from the resolution: per inch or per centimetre; a resolution of
// zero or below counts as missing (72).
void SetTIFFNaturalSize(CPDFMatrix& matrix, const TIFFImage& image)
{
    double xResolution = image.xResolution > 0 ? image.xResolution : kDefaultResolution;
    double yResolution = image.yResolution > 0 ? image.yResolution : kDefaultResolution;
    double width = image.width, length = image.length;
    if (image.resolutionUnit == RESUNIT_INCH)
        SetNaturalSize(matrix, width / xResolution * 72, length / yResolution * 72);
    else if (image.resolutionUnit == RESUNIT_CENTIMETER)
        SetNaturalSize(matrix, width * 72 / (xResolution * kCentimetresPerInch),
                       length * 72 / (yResolution * kCentimetresPerInch));
    else
        SetNaturalSize(matrix, width, length);
}

std::unique_ptr<CPDFImageXObj> BuildImage(CPDFDoc* doc, const TIFFImage& image, CPDFMatrix& matrix, bool mask)
{
    std::unique_ptr<CPDFImageXObj> pdfImage = NewImage(doc, image.width, image.length, image.bitsPerSample);
    SetTIFFColor(*pdfImage, image, mask);
    SetData(*pdfImage, image.samples);
    Encode(*pdfImage, image);
    SetTIFFNaturalSize(matrix, image);
    return pdfImage;
}

} // namespace

std::unique_ptr<CPDFImageXObj> CPDFTIFFImageXObj::CreateFromTIFF(const char* path, CPDFDoc* doc, long position,
                                                                 CPDFMatrix& matrix, bool mask)
{
    return Run(doc, kTIFF, path, [&] {
        CheckFound(kTIFF, path);
        TIFFImage image;
        ReadTIFF(path, position, image);
        return BuildImage(doc, image, matrix, mask);
    });
}
