// CCITT fax coding: the image goes through a temporary TIFF file that libtiff
// codes, with its process-wide message handlers silenced (TIFFSilence).
#include "CPDFCCITTFaxFilter.h"

#include <cerrno>
#include <cstring>
#include <tiffio.h>
#include <unistd.h>

#include "base/FileUtil.h"
#include "base/TempHugeString.h"
#include "base/TempString.h"
#include "object/TIFFSilence.h"

namespace {

const char kCCITTClass[] = "CPDFCCITTFaxFilter";

// The width is widened before 7 is added, so a width near the int maximum cannot overflow. A
// partly used last byte counts in full: 1728 pixels take 216 bytes, 1729 take 217.
int64_t RowBytes(const CCITTImage& image)
{
    return (static_cast<int64_t>(image.width) + 7) / 8;
}

// The temporary TIFF file of one operation. It keeps libtiff silenced for its
// whole life and, on every way out, closes the file, puts libtiff's handlers
// back and removes the file.
class TempTIFF
{
public:
    explicit TempTIFF(FilterRun& run) : run_(run) {}
    ~TempTIFF()
    {
        // The handle is closed before its file is unlinked. An empty path means that no file was
        // made, so nothing is removed.
        Close();
        if (!path_.IsEmpty())
            unlink(path_.GetText());
    }
    TempTIFF(const TempTIFF&) = delete;
    TempTIFF& operator=(const TempTIFF&) = delete;

    // Makes the file's name and creates the file with the fields of a
    // single-strip fax image.
    bool Create(const char* tempDirectory, const CCITTImage& image)
    {
        const char* directory = tempDirectory ? tempDirectory : "";
        if (!MakeTempFileName(directory, "mr", &path_)) {
            // errno is saved first because the calls that follow may change it. Clearing the path
            // then keeps the destructor from unlinking a file this object did not create.
            int errorNumber = errno;
            path_.Clear();
            return run_.FailFormat(kSystemError, "cannot make a temporary file in %s: %s",
                                   GetTempDirectory(directory).c_str(), GetSystemErrorText(errorNumber).GetText());
        }
        tiff_ = TIFFOpen(path_.GetText(), "w");
        if (!tiff_)
            return run_.Fail(kInternalError, "TIFFOpen()");
        if (!SetFields(image))
            return run_.Fail(kInternalError, "cannot set field");
        return true;
    }

    // Writes the file out and opens it again for reading.
    bool Reopen()
    {
        // TIFFClose returns nothing, so the flush is what tells whether the data reached the file.
        // Its result is kept until the handle is closed, which happens on failure too.
        bool flushed = TIFFFlush(tiff_) != 0;
        Close();
        if (!flushed)
            return run_.Fail(kInternalError, "cannot write image data");
        tiff_ = TIFFOpen(path_.GetText(), "r");
        if (!tiff_)
            return run_.Fail(kInvalidFormat, "TIFFOpen()");
        return true;
    }

    void Close()
    {
        // Clearing the pointer makes a second call harmless: Reopen closes the write handle, and
        // the destructor calls this again, also when the second open failed.
        if (tiff_)
            TIFFClose(tiff_);
        tiff_ = nullptr;
    }

    // Reopen replaces the handle, so a pointer obtained before it must not be used afterwards.
    TIFF* Get() const { return tiff_; }
    TIFFSilence& Silence() { return silence_; }

private:
    bool SetFields(const CCITTImage& image)
    {
        uint32_t width = static_cast<uint32_t>(image.width);
        uint32_t height = static_cast<uint32_t>(image.height);
        bool group4 = image.k < 0;
        // RowsPerStrip equals the height, so the whole image is strip 0, the one strip both
        // directions read and write. Compression must be set before the Group 3 or Group 4 options
        // below, since libtiff knows those fields only once their codec is chosen. TIFFSetField is
        // variadic, hence the exact uint32_t arguments.
        bool set = TIFFSetField(tiff_, TIFFTAG_IMAGEWIDTH, width) && TIFFSetField(tiff_, TIFFTAG_IMAGELENGTH, height)
                   && TIFFSetField(tiff_, TIFFTAG_BITSPERSAMPLE, 1)
                   && TIFFSetField(tiff_, TIFFTAG_COMPRESSION, group4 ? COMPRESSION_CCITTFAX4 : COMPRESSION_CCITTFAX3)
                   && TIFFSetField(tiff_, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE)
                   && TIFFSetField(tiff_, TIFFTAG_SAMPLESPERPIXEL, 1)
                   && TIFFSetField(tiff_, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG)
                   && TIFFSetField(tiff_, TIFFTAG_ROWSPERSTRIP, height);
        if (!set)
            return false;
        if (group4)
            return TIFFSetField(tiff_, TIFFTAG_GROUP4OPTIONS, uint32_t(0));
        return TIFFSetField(tiff_, TIFFTAG_GROUP3OPTIONS, uint32_t(image.k == 1 ? GROUP3OPT_2DENCODING : 0));
    }

    // Declared first, so it is built before the other members and destroyed after them: the
    // TIFFClose in the destructor still runs with libtiff silenced.
    TIFFSilence silence_;
    FilterRun& run_;
    TempString path_;
    TIFF* tiff_ = nullptr;
};

// The checks both directions share; false with the failure recorded.
bool CheckImage(FilterRun& run, const CCITTImage& image)
{
    if (image.bitsPerComponent != 1)
        return run.FailFormat(kInvalidFormat, "invalid BitsPerComponent: %d", image.bitsPerComponent);
    // The sizes are tested for being positive before they are multiplied. The product is formed in
    // 64 bits, where the largest int width and height give about 2^59 and fit.
    if (image.width < 1 || image.height < 1 || RowBytes(image) * image.height > run.GetLimit())
        return run.FailFormat(kInvalidFormat, "invalid image size: %d x %d", image.width, image.height);
    return true;
}

// Reports low + (high - low) * share, truncated toward zero.
bool StepTo(FilterRun& run, double share)
{
    if (!run.CheckCancel())
        return false;
    const FilterRange& range = run.GetRange();
    // The difference is taken in 64 bits, and the cast truncates the scaled part before low is
    // added: a range of 10 to 21 with share 0.75 gives 11 * 0.75 = 8.25, so 18 is reported.
    run.ReportValue(range.low + static_cast<int64_t>((static_cast<int64_t>(range.high) - range.low) * share));
    return true;
}

bool FaxEncode(FilterRun& run, const uint8_t* data, long length, const CCITTImage& image,
               const char* tempDirectory, TempHugeString& out)
{
    if (!data)
        return run.Fail(kInternalError);
    if (!CheckImage(run, image))
        return false;
    if (image.k < -1 || image.k > 1)
        return run.Fail(kInternalError);
    int64_t size = RowBytes(image) * image.height;
    // Data beyond the last row is ignored; only missing bytes fail. An image of 20 x 10 needs 3 *
    // 10 = 30 bytes.
    if (size > length)
        return run.Fail(kInvalidFormat, "cannot read image data");
    TempTIFF tiff(run);
    if (!tiff.Create(tempDirectory, image) || !StepTo(run, 0.75))
        return false;
    // The fax coder only reads the rows it is given.
    if (TIFFWriteEncodedStrip(tiff.Get(), 0, const_cast<uint8_t*>(data), size) < 0)
        return run.Fail(kInternalError, "cannot write image data");
    if (!tiff.Reopen())
        return false;
    // libtiff hands back a pointer to its own array, which lives as long as the open handle and is
    // not freed here. Entry 0 is the coded length of the single strip.
    uint64_t* byteCounts = nullptr;
    if (!TIFFGetField(tiff.Get(), TIFFTAG_STRIPBYTECOUNTS, &byteCounts) || !byteCounts)
        return run.Fail(kInternalError, "cannot get field");
    int64_t coded = static_cast<int64_t>(byteCounts[0]);
    if (!StepTo(run, 1.0) || !run.Resize(out, static_cast<long>(coded)))
        return false;
    // The raw read skips decoding, so out receives the fax bytes alone, without the TIFF structure
    // around them.
    if (TIFFReadRawStrip(tiff.Get(), 0, out.GetBuffer(), coded) != coded)
        return run.Fail(kInternalError, "cannot read image data");
    return true;
}

bool FaxDecode(FilterRun& run, const uint8_t* data, long length, CCITTImage image, const char* tempDirectory,
               TempHugeString& out)
{
    if (!data || length < 0)
        return run.Fail(kInternalError);
    if (!CheckImage(run, image))
        return false;
    // SetFields selects two-dimensional coding only for a K of exactly 1; without this step a K of
    // 4 would be read as one-dimensional.
    image.k = image.k < 0 ? -1 : (image.k > 0 ? 1 : 0);
    TempTIFF tiff(run);
    if (!tiff.Create(tempDirectory, image) || !StepTo(run, 0.25))
        return false;
    if (TIFFWriteRawStrip(tiff.Get(), 0, const_cast<uint8_t*>(data), length) < 0)
        return run.Fail(kInternalError, "cannot write image data");
    if (!tiff.Reopen())
        return false;
    tmsize_t size = TIFFStripSize(tiff.Get());
    if (!StepTo(run, 1.0) || !run.Resize(out, static_cast<long>(size)))
        return false;
    // libtiff writes only the pixels of each row; the padding bits stay zero.
    memset(out.GetBuffer(), 0, static_cast<size_t>(size));
    // Cleared just before decoding, so that the answer below concerns this read and not the
    // earlier writing and opening.
    tiff.Silence().Clear();
    tmsize_t decoded = TIFFReadEncodedStrip(tiff.Get(), 0, out.GetBuffer(), size);
    // libtiff only warns about rows of a wrong length or data that ends early.
    bool complained = tiff.Silence().Complained();
    // A full byte count is not enough: a message during the read also fails the call, as a format
    // error. A wrong count without a message is an internal error.
    if (decoded != size || complained)
        return run.Fail(complained ? kInvalidFormat : kInternalError, "cannot read image data");
    return true;
}

} // namespace

bool CPDFCCITTFaxFilter::Encode(const uint8_t* data, long length, const CCITTImage& image,
                                const char* tempDirectory, TempHugeString& out, const FilterFrame& frame)
{
    FilterRun run(frame, kCCITTClass, "Encode");
    // The lambda borrows run and the arguments by reference, so it must not be kept beyond this
    // call.
    return run.Run(length, out, [&] { return FaxEncode(run, data, length, image, tempDirectory, out); });
}

bool CPDFCCITTFaxFilter::Decode(const uint8_t* data, long length, const CCITTImage& image,
                                const char* tempDirectory, TempHugeString& out, const FilterFrame& frame)
{
    FilterRun run(frame, kCCITTClass, "Decode");
    return run.Run(length, out, [&] { return FaxDecode(run, data, length, image, tempDirectory, out); });
}
