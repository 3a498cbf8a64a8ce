// Steps that the four image importers share.
#include "ImageImport.h"

#include <cstdarg>
#include <sys/stat.h>

#include "base/FileUtil.h"
#include "base/Limits.h"
#include "content/CPDFColorSpace.h"
#include "content/CPDFImageXObj.h"
#include "content/CPDFMatrix.h"
#include "object/CPDFDocHost.h"
#include "object/CPDFName.h"
#include "object/CPDFObject.h"

namespace imageimport {

namespace {

// A message longer than this is cut; paths in messages stay far below it.
constexpr size_t kMessageSize = 4096;

// Formats for both Failure and Fail, since a variadic function cannot hand its arguments to
// another one directly. vsnprintf bounds and terminates the text. It also uses up arguments, so
// the caller may only end the list afterwards.
CPDFException FailureV(const char* className, const char* method, int code, const char* format, va_list arguments)
{
    char message[kMessageSize];
    vsnprintf(message, sizeof message, format, arguments);
    return CPDFException(className, method, code, message);
}

// A store that cannot fail but for want of memory: the image was just made.
void Store(bool stored)
{
    if (!stored)
        CPDFTyping::ThrowEmpty();
}

// Runs an encoder with an error record; its failure is thrown on.
template <class Encoder>
void RunEncoder(Encoder encoder)
{
    CPDFException error;
    if (!encoder(&error))
        throw error;
}

} // namespace

const char* PathText(const char* path)
{
    return path ? path : "(null)";
}

// Returns the record and does not throw, so that RecordCaught can build one while it is still
// handling another exception.
CPDFException Failure(const char* className, const char* method, int code, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    CPDFException failure = FailureV(className, method, code, format, arguments);
    va_end(arguments);
    return failure;
}

void Fail(const Importer& importer, int code, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // The record is built first and thrown last, because va_end has to run before the exception
    // leaves the function.
    CPDFException failure = FailureV(importer.className, importer.method, code, format, arguments);
    va_end(arguments);
    throw failure;
}

void RecordCaught(CPDFDoc* doc, const Importer& importer, const char* path)
{
    if (!doc)
        return;
    try {
        // Throws the exception in flight again to learn its type. This works only while a handler
        // is active, as in the catch block of Run; called elsewhere, it would end the program.
        throw;
    } catch (const ErrorRecord& error) {
        // A record with code 0 carries no error to report, so it drops out of the try block and is
        // replaced by the general message below, as an exception of another type is.
        if (error.code != 0) {
            HostOf(doc)->RecordError(error);
            return;
        }
    } catch (...) {
    }
    HostOf(doc)->RecordError(
        Failure(importer.className, importer.method, kInternalError, "cannot import the image of %s", PathText(path)));
}

void ClearError(CPDFDoc* doc)
{
    if (doc)
        HostOf(doc)->ClearErrorCode();
}

void CheckFound(const Importer& importer, const char* path)
{
    struct stat status;
    // The null and empty tests come first, so StatFile gets only a path with text in it.
    if (!path || !*path || !StatFile(path, &status))
        Fail(importer, kUserError, "file not found: %s", PathText(path));
}

// ---- the open file

void CFile::Open(const Importer& importer, const char* path)
{
    // An object that is opened again gives up its earlier file here; otherwise that handle would
    // be lost.
    Close();
    file_ = fopen(path, "rb");
    // Nothing runs between the failed fopen and this constructor, so the runtime's error number is
    // still the one fopen set.
    if (!file_)
        throw CPDFException(importer.className, importer.method, kRuntimeLibraryError);
}

void CFile::Close()
{
    if (file_)
        fclose(file_);
    // With the pointer reset, a second Close does nothing, so the destructor may follow an
    // explicit Close.
    file_ = nullptr;
}

int64_t CFile::GetSize() const
{
    struct stat status;
    // Asks the open handle, not the path, so the answer belongs to the file being read even if the
    // path now names another. The read position does not move.
    if (!file_ || fstat(fileno(file_), &status) != 0)
        return -1;
    return static_cast<int64_t>(status.st_size);
}

void FailPosition(const Importer& importer, long position, long held, bool allCounted)
{
    // A negative position gets its own text, since the number held would explain nothing: -1 reads
    // as image 0 asked for.
    if (position < 0)
        Fail(importer, kUserError, "Page position is out of range: %ld: image %ld asked for, images count from 1",
             position, position + 1);
    // Position 3 in a file where two images were counted before stopping reads "image 4 asked for,
    // the file holds at least 2".
    Fail(importer, kUserError, "Page position is out of range: %ld: image %ld asked for, the file holds %s%ld", position,
         position + 1, allCounted ? "" : "at least ", held);
}

void OpenSingleImage(const Importer& importer, const char* path, long position, CFile& file)
{
    // The position is judged before the path, so a wrong position is what gets reported even when
    // the file is missing too.
    if (position != 0)
        FailPosition(importer, position, 1);
    CheckFound(importer, path);
    file.Open(importer, path);
}

int64_t CheckedDataSize(const Importer& importer, int64_t rowBytes, int64_t rows, const char* path)
{
    // Must precede the division below, which rows of 0 would break.
    if (rowBytes <= 0 || rows <= 0)
        Fail(importer, kInvalidFormat, "invalid image size in %s", PathText(path));
    // Dividing the limit avoids a product that could overflow. Were the limit 1000, 3 rows would
    // allow 333 bytes each (999 in all), and 334 would fail.
    if (rowBytes > Limits::kImageData / rows)
        Fail(importer, kInvalidFormat, "image too large: %lld rows of %lld bytes in %s",
             static_cast<long long>(rows), static_cast<long long>(rowBytes), PathText(path));
    return rowBytes * rows;
}

// ---- building the image

std::unique_ptr<CPDFImageXObj> NewImage(CPDFDoc* doc, int64_t width, int64_t height, int bitsPerComponent)
{
    auto image = std::make_unique<CPDFImageXObj>();
    // Both sizes are held to the range of int before the casts, which could otherwise turn a huge
    // width into a small or negative one.
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX ||
        !image->Create(doc, static_cast<int>(width), static_cast<int>(height), bitsPerComponent))
        CPDFTyping::ThrowEmpty();
    return image;
}

void SetColorSpaceName(CPDFImageXObj& image, const char* name)
{
    Store(image.Set_ColorSpace(std::make_unique<CPDFName>(name)));
}

void SetPalette(CPDFImageXObj& image, const uint8_t* rgb, int entries)
{
    // The image must already have its owner, as NewImage gives it, because the lookup stream and
    // the colour space are made for the same document.
    CPDFDoc* doc = image.GetOwner();
    auto lookup = std::make_unique<CPDFStream>();
    Store(lookup->SetDoc(doc) && lookup->SetData(rgb, static_cast<long>(entries) * 3));
    // Flate runs on the raw triples and ASCII85 on its result, so the stored data ends up as text.
    // The other order would leave binary data.
    EncodeFlate(*lookup);
    RunEncoder([&](CPDFException* error) { return lookup->EncodeASCII85(false, error); });
    auto space = std::make_unique<CPDFIndexedCS>();
    // Indexed takes the highest index, not the count: 256 entries give 768 bytes of lookup and the
    // value 255.
    Store(space->Create(doc, CPDFName("DeviceRGB"), entries - 1, std::move(lookup)));
    Store(image.Set_ColorSpace(std::move(space), false));
}

void SetImageMask(CPDFImageXObj& image)
{
    Store(image.Set_ImageMask(std::make_unique<CPDFBool>(true)));
}

void SetInvertedDecode(CPDFImageXObj& image, int components)
{
    auto decode = std::make_unique<CPDFArray>();
    // Each component needs its own pair, so three components give [1 0 1 0 1 0].
    for (int i = 0; i < components; ++i)
        Store(decode->PushObj(nullptr, std::make_unique<CPDFInt>(1)) &&
              decode->PushObj(nullptr, std::make_unique<CPDFInt>(0)));
    Store(image.Set_Decode(std::move(decode)));
}

void SetData(CPDFImageXObj& image, const std::vector<uint8_t>& samples)
{
    Store(image.SetData(samples.data(), static_cast<long>(samples.size())));
}

void EncodeFlate(CPDFStream& stream)
{
    RunEncoder([&](CPDFException* error) { return stream.EncodeFlate(false, error); });
}

void EncodeCCITTFax(CPDFStream& stream, int k)
{
    RunEncoder([&](CPDFException* error) { return stream.EncodeCCITTFax(k, false, error); });
}

void EncodeRunLength(CPDFStream& stream)
{
    RunEncoder([&](CPDFException* error) { return stream.EncodeRunLength(false, error); });
}

void EncodeDCT(CPDFStream& stream, int quality)
{
    RunEncoder([&](CPDFException* error) { return stream.EncodeDCT(quality, false, error); });
}

void SetNaturalSize(CPDFMatrix& matrix, double width, double height)
{
    // Scale works on what the matrix holds, so the caller's old values are cleared first. A size
    // of 200 by 100 then gives [200 0 0 100 0 0].
    matrix.SetIdentity();
    matrix.Scale(static_cast<float>(width), static_cast<float>(height));
}

} // namespace imageimport
