// DCT coding through libjpeg: error manager, memory source and destination,
// and the scan-line loops.
#include "CPDFDCTFilter.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <type_traits>

// jpeglib.h first: jerror.h depends on the configuration it brings.
#include <jpeglib.h>
#include <jerror.h>

#include "base/Limits.h"
#include "base/Load.h"
#include "base/TempHugeString.h"

// Compresses rows of samples to JPEG and expands JPEG back to rows, with both ends in memory.
// Encode and Decode check their arguments, fill a job that holds libjpeg's state, the error
// manager and one fixed buffer, and pass it to RunEncode or RunDecode. Libjpeg then calls back
// into the destination or source procedures, which move data between that buffer and the output or
// the load. Fatal errors jump back to the setjmp in the Run function, while short or corrupt input
// only sets flags that DecodeJob::CheckData turns into failures. The job lives in the caller of
// the function that is jumped to, so its destructor still frees libjpeg's memory after an error.
static_assert(std::is_same<boolean, int>::value, "the manager procedures return libjpeg's boolean as int");

namespace {

const char kDCTClass[] = "CPDFDCTFilter";
constexpr size_t kJpegBufferSize = 4096;
// Bounds libjpeg's whole-image buffers (progressive data); above it libjpeg
// asks for a backing store, which it does not have, and fails.
constexpr long kMaxJpegMemory = Limits::kJpegMemory;
constexpr int kMaxQuality = 5000;

// libjpeg's error manager with the way back into the filter.
struct ErrorManager
{
    // Must stay the first member: the callbacks get a pointer to pub from libjpeg and cast it back
    // to the whole ErrorManager.
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    // The output could not grow; the failure is already recorded.
    bool storeFailed;
    // A warning said that the data is corrupt; message holds it.
    bool damaged;
};

// Libjpeg requires that error_exit never returns. The text is formatted before the jump, while the
// message code and its parameters are still in cinfo->err; RunEncode or RunDecode then reports it.
// The jump runs no destructors, so no frame between the setjmp and this call may hold an object
// that needs one.
[[noreturn]] void ErrorExit(j_common_ptr cinfo)
{
    ErrorManager* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}

bool IsCorruptDataWarning(int code)
{
    // Warnings outside this list, such as extra bytes before a marker, are counted by EmitMessage
    // but do not make the decode fail.
    switch (code) {
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
        return true;
    default:
        return false;
    }
}

// Trace messages are dropped; warnings only count when they report corrupt
// data, which libjpeg would otherwise decode to made-up samples.
void EmitMessage(j_common_ptr cinfo, int level)
{
    ErrorManager* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    // Libjpeg gives warnings the level -1 and trace messages 0 or more.
    if (level >= 0)
        return;
    ++cinfo->err->num_warnings;
    // The first corrupt-data warning keeps its text; later ones must not overwrite it.
    if (err->damaged || !IsCorruptDataWarning(cinfo->err->msg_code))
        return;
    err->damaged = true;
    (*cinfo->err->format_message)(cinfo, err->message);
}

// jpeg_std_error fills in all the default procedures, format_message among them, so the two
// replacements have to come after it.
void SetUpErrorManager(ErrorManager& err)
{
    memset(&err, 0, sizeof err);
    jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.emit_message = EmitMessage;
}

// Appends from inside libjpeg's reach, where nothing may throw.
bool AppendNoThrow(FilterRun& run, TempHugeString& out, const void* bytes, long n)
{
    try {
        return run.Append(out, bytes, n);
    } catch (...) {
        return run.Fail(kInternalError);
    }
}

// Returns the samples per pixel and sets space to match. Any other family, 3 included, gives 0 and
// leaves space as it was.
int ColorComponents(int colorFamily, J_COLOR_SPACE& space)
{
    switch (colorFamily) {
    case 1: space = JCS_GRAYSCALE; return 1;
    case 2: space = JCS_RGB; return 3;
    case 4: space = JCS_CMYK; return 4;
    default: return 0;
    }
}

} // namespace

struct CPDFDCTFilter::DestinationManager
{
    // First member for the same reason as in ErrorManager: cinfo->dest is cast back to the whole
    // structure.
    jpeg_destination_mgr pub;
    FilterRun* run;
    TempHugeString* out;
    JOCTET buffer[kJpegBufferSize];
};

struct CPDFDCTFilter::SourceManager
{
    jpeg_source_mgr pub;
    StrLoad* load;
    JOCTET buffer[kJpegBufferSize];
    // The data ran out and an end-of-image marker was made up.
    bool endReached;
};

struct CPDFDCTFilter::EncodeJob
{
    EncodeJob(FilterRun& run, TempHugeString& out) : run(run), out(out)
    {
        // The zeroed structure lets the destructor run even when jpeg_create_compress was never
        // reached or failed early, since jpeg_destroy_compress skips a null memory manager. err is
        // set after the clearing, and creation keeps it.
        memset(&cinfo, 0, sizeof cinfo);
        memset(&destination, 0, sizeof destination);
        SetUpErrorManager(err);
        cinfo.err = &err.pub;
    }
    ~EncodeJob() { jpeg_destroy_compress(&cinfo); }

    jpeg_compress_struct cinfo;
    ErrorManager err;
    DestinationManager destination;
    FilterRun& run;
    TempHugeString& out;
    const uint8_t* data = nullptr;
    J_COLOR_SPACE colorSpace = JCS_UNKNOWN;
    int components = 0;
    JDIMENSION width = 0;
    JDIMENSION height = 0;
    int quality = 0;
};

struct CPDFDCTFilter::DecodeJob
{
    DecodeJob(FilterRun& run, TempHugeString& out) : run(run), out(out)
    {
        memset(&cinfo, 0, sizeof cinfo);
        memset(&source, 0, sizeof source);
        SetUpErrorManager(err);
        cinfo.err = &err.pub;
    }
    ~DecodeJob() { jpeg_destroy_decompress(&cinfo); }

    // False, with the failure recorded, once the data proved short or corrupt.
    bool CheckData()
    {
        // Tested before damaged because running out of data often sets both: the made-up marker
        // inside coded data makes libjpeg warn of a premature end. The missing data is then what
        // gets reported.
        if (source.endReached)
            return run.Fail(kInvalidFormat, "cannot read image data");
        if (err.damaged)
            return run.Fail(kInvalidFormat, err.message);
        return true;
    }

    jpeg_decompress_struct cinfo;
    ErrorManager err;
    SourceManager source;
    StrLoad load;
    FilterRun& run;
    TempHugeString& out;
};

void CPDFDCTFilter::InitDestination(jpeg_compress_struct* cinfo)
{
    DestinationManager* destination = reinterpret_cast<DestinationManager*>(cinfo->dest);
    destination->pub.next_output_byte = destination->buffer;
    destination->pub.free_in_buffer = kJpegBufferSize;
}

// Appends the whole buffer and ignores free_in_buffer, as libjpeg requires here: the counters need
// not be up to date when it calls this.
int CPDFDCTFilter::EmptyOutputBuffer(jpeg_compress_struct* cinfo)
{
    DestinationManager* destination = reinterpret_cast<DestinationManager*>(cinfo->dest);
    if (!AppendNoThrow(*destination->run, *destination->out, destination->buffer, kJpegBufferSize)) {
        ErrorManager* err = reinterpret_cast<ErrorManager*>(cinfo->err);
        err->storeFailed = true;
        // Returning FALSE would ask libjpeg to suspend the output, not to fail, so a failed append
        // leaves by the jump instead.
        longjmp(err->jump, 1);
    }
    InitDestination(cinfo);
    return TRUE;
}

void CPDFDCTFilter::TermDestination(jpeg_compress_struct* cinfo)
{
    DestinationManager* destination = reinterpret_cast<DestinationManager*>(cinfo->dest);
    // Only the used part is left to append: with 1096 bytes free, 4096 - 1096 = 3000 are written.
    long written = static_cast<long>(kJpegBufferSize - destination->pub.free_in_buffer);
    if (!AppendNoThrow(*destination->run, *destination->out, destination->buffer, written)) {
        ErrorManager* err = reinterpret_cast<ErrorManager*>(cinfo->err);
        err->storeFailed = true;
        longjmp(err->jump, 1);
    }
}

int CPDFDCTFilter::FillInputBuffer(jpeg_decompress_struct* cinfo)
{
    SourceManager* source = reinterpret_cast<SourceManager*>(cinfo->src);
    int64_t got = source->load->Read(source->buffer, kJpegBufferSize);
    // A failed read is treated like the end of the data. Each later call supplies the marker
    // again, and endReached is never cleared.
    if (got <= 0) {
        // A made-up end of image lets libjpeg stop cleanly; the filter then fails.
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        got = 2;
        source->endReached = true;
    }
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = static_cast<size_t>(got);
    return TRUE;
}

void CPDFDCTFilter::SkipInputData(jpeg_decompress_struct* cinfo, long count)
{
    if (count <= 0)
        return;
    SourceManager* source = reinterpret_cast<SourceManager*>(cinfo->src);
    // With 100 bytes buffered and a count of 5000, the first refill leaves 4900 to skip and a full
    // second one 804, which the lines below step over. A count equal to what is buffered just
    // empties the buffer, and libjpeg refills it when it next needs a byte.
    while (count > static_cast<long>(source->pub.bytes_in_buffer)) {
        count -= static_cast<long>(source->pub.bytes_in_buffer);
        FillInputBuffer(cinfo);
        // Past the end there is only the made-up marker, which must stay.
        if (source->endReached)
            return;
    }
    source->pub.next_input_byte += count;
    source->pub.bytes_in_buffer -= static_cast<size_t>(count);
}

bool CPDFDCTFilter::RunEncode(EncodeJob* job)
{
    // Set before jpeg_create_compress, which can already fail. After a jump only job is read,
    // which does not change in between; the locals assigned below would not be reliable. A failed
    // append has already recorded its own error, which must not be replaced.
    if (setjmp(job->err.jump))
        return job->err.storeFailed ? false : job->run.Fail(kInvalidFormat, job->err.message);
    jpeg_compress_struct* cinfo = &job->cinfo;
    jpeg_create_compress(cinfo);
    cinfo->dest = &job->destination.pub;
    cinfo->image_width = job->width;
    cinfo->image_height = job->height;
    cinfo->input_components = job->components;
    cinfo->in_color_space = job->colorSpace;
    // Picks the JPEG colour space and the sampling from in_color_space, so that has to be set
    // first. It also resets the marker flags and the quality, so the three settings below must
    // follow it.
    jpeg_set_defaults(cinfo);
    cinfo->write_JFIF_header = FALSE;
    cinfo->write_Adobe_marker = TRUE;
    // The quality is a percentage applied to the standard quantization tables, and TRUE caps
    // entries at 255 for baseline. An entry of 16 becomes 8 at 50 and 255 at 5000; at 0 each entry
    // becomes 1.
    jpeg_set_linear_quality(cinfo, job->quality, TRUE);
    jpeg_start_compress(cinfo, TRUE);
    size_t rowBytes = static_cast<size_t>(job->width) * static_cast<size_t>(job->components);
    for (JDIMENSION line = 0; line < job->height; ++line) {
        // Leaving here skips jpeg_finish_compress, so the bytes still buffered are not appended;
        // the job's destructor frees the rest.
        if (!job->run.Step(static_cast<int64_t>(line) + 1, job->height))
            return false;
        // libjpeg takes rows as writable but only reads them.
        JSAMPROW row = const_cast<JSAMPROW>(job->data + line * rowBytes);
        // The result can be ignored: the destination never suspends, so each call takes its row.
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

bool CPDFDCTFilter::RunDecode(DecodeJob* job)
{
    // No storeFailed test is needed here: rows are appended outside libjpeg's callbacks, and a
    // failure there is returned directly.
    if (setjmp(job->err.jump))
        return job->run.Fail(kInvalidFormat, job->err.message);
    jpeg_decompress_struct* cinfo = &job->cinfo;
    jpeg_create_decompress(cinfo);
    // Has to follow jpeg_create_decompress, which creates the memory manager and gives it a
    // default limit.
    cinfo->mem->max_memory_to_use = kMaxJpegMemory;
    cinfo->src = &job->source.pub;
    jpeg_read_header(cinfo, TRUE);
    jpeg_start_decompress(cinfo);
    if (!job->CheckData())
        return false;
    // The first cast keeps the product in 64 bits: 65000 x 65000 x 4 is 16.9 billion, which 32
    // bits cannot hold. The check comes before any row is decoded into the output, and a product
    // equal to the limit passes.
    uint64_t samples = static_cast<uint64_t>(cinfo->output_width) * cinfo->output_height * cinfo->output_components;
    if (samples > static_cast<uint64_t>(job->run.GetLimit()))
        return job->run.FailFormat(kInvalidFormat, "invalid image size: %u x %u", cinfo->output_width,
                                   cinfo->output_height);
    JDIMENSION rowBytes = cinfo->output_width * static_cast<JDIMENSION>(cinfo->output_components);
    // The row belongs to libjpeg's image pool, so the early returns below need not free it.
    JSAMPARRAY rows = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, rowBytes, 1);
    while (cinfo->output_scanline < cinfo->output_height) {
        if (!job->run.Step(static_cast<int64_t>(cinfo->output_scanline) + 1, cinfo->output_height))
            return false;
        jpeg_read_scanlines(cinfo, rows, 1);
        // Rows made up after the data ran out are never handed on.
        if (!job->CheckData())
            return false;
        if (!AppendNoThrow(job->run, job->out, rows[0], static_cast<long>(rowBytes)))
            return false;
    }
    // Reads on to the end-of-image marker, which can still run out of data; hence the last check.
    jpeg_finish_decompress(cinfo);
    return job->CheckData();
}

namespace {

// The checks before libjpeg is set up, in the order their errors are reported.
bool CheckImage(FilterRun& run, const DCTImage& image, long length, J_COLOR_SPACE& space, int& components)
{
    if (image.bitsPerComponent != 8)
        return run.FailFormat(kInvalidFormat, "invalid BitsPerComponent: %d", image.bitsPerComponent);
    components = ColorComponents(image.colorFamily, space);
    if (components == 0)
        return run.FailFormat(kInvalidFormat, "invalid ColorSpace: %s",
                              image.colorSpaceName ? image.colorSpaceName : "");
    // Never read beyond the data; libjpeg itself refuses sizes of 0 or below.
    if (image.width < 1 || image.height < 1)
        return true;
    int64_t rowBytes = static_cast<int64_t>(image.width) * components;
    // Dividing avoids an overflow, and rowBytes is at least 1 here. For 100 x 100 RGB a row is 300
    // bytes: 29999 bytes give 99 rows and fail, 30000 pass. Surplus data is accepted.
    if (length / rowBytes < image.height)
        return run.Fail(kInvalidFormat, "cannot read image data");
    return true;
}

} // namespace

bool CPDFDCTFilter::Encode(const uint8_t* data, long length, const DCTImage& image, int quality,
                           TempHugeString& out, const FilterFrame& frame)
{
    FilterRun run(frame, kDCTClass, "Encode");
    return run.Run(length, out, [&] {
        if (!data)
            return run.Fail(kInternalError);
        J_COLOR_SPACE space = JCS_UNKNOWN;
        int components = 0;
        if (!CheckImage(run, image, length, space, components))
            return false;
        EncodeJob job(run, out);
        job.data = data;
        job.colorSpace = space;
        job.components = components;
        // Sizes below 1 passed CheckImage and are refused by jpeg_start_compress before a row is
        // read: 0 as an empty image, and -1 because it becomes 4294967295, far above libjpeg's
        // largest dimension.
        job.width = static_cast<JDIMENSION>(image.width);
        job.height = static_cast<JDIMENSION>(image.height);
        job.quality = quality < 0 ? 0 : (quality > kMaxQuality ? kMaxQuality : quality);
        job.destination.pub.init_destination = InitDestination;
        job.destination.pub.empty_output_buffer = EmptyOutputBuffer;
        job.destination.pub.term_destination = TermDestination;
        job.destination.run = &run;
        job.destination.out = &out;
        return RunEncode(&job);
    });
}

bool CPDFDCTFilter::Decode(const uint8_t* data, long length, int bitsPerComponent, TempHugeString& out,
                           const FilterFrame& frame)
{
    FilterRun run(frame, kDCTClass, "Decode");
    return run.Run(length, out, [&] {
        if (bitsPerComponent != 8)
            return run.FailFormat(kInvalidFormat, "invalid BitsPerComponent: %d", bitsPerComponent);
        DecodeJob job(run, out);
        if (!job.load.Open(data, length))
            return run.Fail(kInternalError, "StrLoad::Open()");
        job.source.load = &job.load;
        // Nothing to prepare: the constructor zeroed bytes_in_buffer, so libjpeg's first read
        // calls FillInputBuffer.
        job.source.pub.init_source = [](j_decompress_ptr) {};
        job.source.pub.fill_input_buffer = FillInputBuffer;
        job.source.pub.skip_input_data = SkipInputData;
        // Libjpeg's own recovery from a wrong restart marker. It warns with JWRN_MUST_RESYNC,
        // which counts as corrupt data, so the next CheckData fails even if decoding could go on.
        job.source.pub.resync_to_restart = jpeg_resync_to_restart;
        job.source.pub.term_source = [](j_decompress_ptr) {};
        return RunDecode(&job);
    });
}
