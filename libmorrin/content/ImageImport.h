// Steps that the four image importers share: the failure frame of an import
// entry, checks of the path, the position and the data size, the open file,
// and building the image's colour, data, encoding and natural size.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "object/CPDFException.h"

class CPDFDoc;
class CPDFImageXObj;
class CPDFIndexedCS;
class CPDFMatrix;
class CPDFStream;

namespace imageimport {

// The class and method that an importer's failures are reported under.
struct Importer
{
    const char* className;
    const char* method;
};

// The path as messages show it: "(null)" for a null path.
const char* PathText(const char* path);

// An error record of the importer whose message is made printf-style.
CPDFException Failure(const char* className, const char* method, int code, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
[[noreturn]] void Fail(const Importer& importer, int code, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Records what was caught inside an import entry in doc, unless doc holds an
// error already: a library error that has a code as it is, anything else
// with code 5 and a message naming path.
void RecordCaught(CPDFDoc* doc, const Importer& importer, const char* path);
// Clears doc's error code (nothing for a null doc).
void ClearError(CPDFDoc* doc);

// The frame of an import entry: doc's error code is cleared first (the
// failure of this call is what the caller reads), then body runs; a failure
// is recorded (RecordCaught) and gives null. Allocation failures pass.
template <class Body>
std::unique_ptr<CPDFImageXObj> Run(CPDFDoc* doc, const Importer& importer, const char* path, Body body)
{
    ClearError(doc);
    try {
        return body();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        RecordCaught(doc, importer, path);
        return nullptr;
    }
}

// The file exists: code 3 "file not found: %s" otherwise.
void CheckFound(const Importer& importer, const char* path);

// A file open for reading with the C runtime, closed on every path.
class CFile
{
public:
    CFile() = default;
    ~CFile() { Close(); }
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens path with mode "rb"; code 1 with the runtime's error text when it cannot.
    void Open(const Importer& importer, const char* path);
    void Close();
    FILE* Get() const { return file_; }
    // The file's size from its status; -1 when it cannot be had.
    int64_t GetSize() const;

private:
    FILE* file_ = nullptr;
};

// The first steps of the formats with only one image: a position other than 0
// fails with code 3, then path must exist and is opened into file.
void OpenSingleImage(const Importer& importer, const char* path, long position, CFile& file);
// Code 3 for an image position (from 0) the file has no image at, saying which image (from 1)
// was asked for and how many the file holds (held; at least that many when not all were
// counted).
[[noreturn]] void FailPosition(const Importer& importer, long position, long held, bool allCounted = true);

// rows x rowBytes, both from the file's header, in 64-bit arithmetic: code 4
// naming path when either is not positive or the product exceeds the limit
// of image data.
int64_t CheckedDataSize(const Importer& importer, int64_t rowBytes, int64_t rows, const char* path);

// A new image of doc with the three sizes; a failure of Create fails.
std::unique_ptr<CPDFImageXObj> NewImage(CPDFDoc* doc, int64_t width, int64_t height, int bitsPerComponent);
// ColorSpace as a name, stored directly.
void SetColorSpaceName(CPDFImageXObj& image, const char* name);
// ColorSpace [/Indexed /DeviceRGB entries-1 lookup] for a palette of entries
// red, green, blue triples (1 to 256); the lookup stream, encoded with
// Flate and ASCII85, becomes an indirect object of the image's document.
void SetPalette(CPDFImageXObj& image, const uint8_t* rgb, int entries);
// ImageMask true, stored directly.
void SetImageMask(CPDFImageXObj& image);
// Decode [1 0] repeated for each of components: the samples' sense inverted.
void SetInvertedDecode(CPDFImageXObj& image, int components);
// The samples as the image's data.
void SetData(CPDFImageXObj& image, const std::vector<uint8_t>& samples);

// The encoders as the importers call them: a failure is thrown on as a copy
// of the encoder's error record.
void EncodeFlate(CPDFStream& stream);
void EncodeCCITTFax(CPDFStream& stream, int k);
void EncodeRunLength(CPDFStream& stream);
void EncodeDCT(CPDFStream& stream, int quality);

// Sets matrix to [width 0 0 height 0 0], the natural size in points (kept in
// single precision).
void SetNaturalSize(CPDFMatrix& matrix, double width, double height);

} // namespace imageimport

// The four import entries, one per format, each defined in the file named for
// its class; each has the arguments and the result of
// CPDFImageXObj::CreateImageXObj (position zero-based, matrix out, mask flag)
// and reports under its own class and method. No objects of these classes exist.
class CPDFBMPImageXObj
{
public:
    static std::unique_ptr<CPDFImageXObj> CreateFromBMP(const char* path, CPDFDoc* doc, long position,
                                                        CPDFMatrix& matrix, bool mask);
};

class CPDFJPEGImageXObj
{
public:
    static std::unique_ptr<CPDFImageXObj> CreateFromJPEG(const char* path, CPDFDoc* doc, long position,
                                                         CPDFMatrix& matrix, bool mask);
};

class CPDFPNGImageXObj
{
public:
    static std::unique_ptr<CPDFImageXObj> CreateFromPNG(const char* path, CPDFDoc* doc, long position,
                                                        CPDFMatrix& matrix, bool mask);
};

class CPDFTIFFImageXObj
{
public:
    static std::unique_ptr<CPDFImageXObj> CreateFromTIFF(const char* path, CPDFDoc* doc, long position,
                                                         CPDFMatrix& matrix, bool mask);
};
