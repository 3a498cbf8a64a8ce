// Flate coding through zlib in 4096-byte pieces, and the PNG predictors.
#include "CPDFFlateFilter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <zlib.h>

#include "base/Load.h"
#include "base/TempHugeString.h"

namespace {

const char kFlateClass[] = "CPDFFlateFilter";
const char kShortLastRow[] = "ioerror: the predicted data ends inside a row";
constexpr unsigned kZlibBufferSize = 4096;
// Predictor values: 1 (or less) none, 2 TIFF, 10 and above PNG.
constexpr int kNoPredictor = 1;
constexpr int kTiffPredictor = 2;
constexpr int kFirstPngPredictor = 10;
constexpr int kMaxTiffBitsPerComponent = 16;

// Owns a zlib stream so that every way out of an operation ends it.
class ZStream
{
public:
    explicit ZStream(bool inflating) : inflating_(inflating) { memset(&stream, 0, sizeof stream); }
    ~ZStream()
    {
        if (initialised_)
            End();
    }

    bool Init()
    {
        int result = inflating_ ? inflateInit(&stream) : deflateInit(&stream, Z_DEFAULT_COMPRESSION);
        initialised_ = result == Z_OK;
        return initialised_;
    }
    bool End()
    {
        initialised_ = false;
        int result = inflating_ ? inflateEnd(&stream) : deflateEnd(&stream);
        return result == Z_OK;
    }

    z_stream stream;

private:
    bool inflating_;
    bool initialised_ = false;
};

// The deflate state a thread keeps from one encoding to the next: zlib's
// state is some 256 KB, and making it afresh for every small stream (a
// drawn row's content, say) costs far more than compressing the stream.
// Reset before each use, it compresses exactly as a fresh one does.
class KeptDeflater
{
public:
    KeptDeflater() { memset(&stream_, 0, sizeof stream_); }
    KeptDeflater(const KeptDeflater&) = delete;
    KeptDeflater& operator=(const KeptDeflater&) = delete;
    ~KeptDeflater()
    {
        if (made_)
            deflateEnd(&stream_);
    }

    // The state, reset and marked in use; null while it is in use already
    // (an encoding started from inside another one) or when zlib cannot make it.
    z_stream* Take()
    {
        if (inUse_)
            return nullptr;
        if (!made_)
            made_ = deflateInit(&stream_, Z_DEFAULT_COMPRESSION) == Z_OK;
        else if (deflateReset(&stream_) != Z_OK)
            return nullptr;
        if (!made_)
            return nullptr;
        inUse_ = true;
        return &stream_;
    }
    void Give() { inUse_ = false; }

private:
    z_stream stream_;
    bool made_ = false;
    bool inUse_ = false;
};

thread_local KeptDeflater tKeptDeflater;

// A deflate state for one encoding: the thread's kept one, else one of its own.
class Deflater
{
public:
    Deflater() : stream_(tKeptDeflater.Take())
    {
        if (!stream_ && own_.Init())
            stream_ = &own_.stream;
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    ~Deflater()
    {
        if (stream_ && stream_ != &own_.stream)
            tKeptDeflater.Give();
    }

    // Null when no state could be made.
    z_stream* Get() const { return stream_; }

private:
    ZStream own_{false};
    z_stream* stream_;
};

// Calls deflate with flush over the input already set, appending every
// output buffer, until deflate stops returning Z_OK; returns deflate's last
// result, or Z_MEM_ERROR when the output cannot grow.
int DeflateAll(FilterRun& run, z_stream& stream, int flush, TempHugeString& out)
{
    unsigned char buffer[kZlibBufferSize];
    int result;
    do {
        stream.next_out = buffer;
        stream.avail_out = kZlibBufferSize;
        result = deflate(&stream, flush);
        if (!run.Append(out, buffer, static_cast<long>(kZlibBufferSize - stream.avail_out)))
            return Z_MEM_ERROR;
    } while (result == Z_OK);
    return result;
}

bool DeflateEncode(FilterRun& run, const uint8_t* data, long length, TempHugeString& out)
{
    Deflater deflater;
    z_stream* stream = deflater.Get();
    if (!stream)
        return run.Fail(kInternalError, "deflateInit()");
    bool read = run.ReadPieces(data, length, [&](const uint8_t* piece, long n, bool&) {
        stream->next_in = const_cast<uint8_t*>(piece);
        stream->avail_in = static_cast<uInt>(n);
        return DeflateAll(run, *stream, Z_NO_FLUSH, out) != Z_MEM_ERROR;
    });
    if (!read)
        return false;
    if (DeflateAll(run, *stream, Z_FINISH, out) != Z_STREAM_END)
        return run.Fail(kInternalError);
    return true;
}

// The last few small inputs a thread encoded and what zlib made of them. Pages often
// repeat a small stream byte for byte (the content that places an image on every page),
// and zlib gives the same input the same output every time.
class RememberedEncodings
{
public:
    // Inputs up to this size are remembered.
    static constexpr long kMaxInput = 4096;

    // The output of data when it is remembered, else null.
    const std::string* Find(const uint8_t* data, long length) const
    {
        for (const Encoding& encoding : encodings_) {
            if (encoding.valid && encoding.input.size() == static_cast<size_t>(length) &&
                memcmp(encoding.input.data(), data, encoding.input.size()) == 0)
                return &encoding.output;
        }
        return nullptr;
    }
    void Remember(const uint8_t* data, long length, const TempHugeString& output)
    {
        Encoding& encoding = encodings_[next_];
        next_ = (next_ + 1) % kCount;
        encoding.input.assign(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
        encoding.output.assign(output.GetText(), static_cast<size_t>(output.GetLength()));
        encoding.valid = true;
    }

private:
    static constexpr size_t kCount = 4;
    struct Encoding
    {
        std::string input;
        std::string output;
        bool valid = false;
    };
    Encoding encodings_[kCount];
    size_t next_ = 0;
};

thread_local RememberedEncodings tRememberedEncodings;

bool FlateEncode(FilterRun& run, const uint8_t* data, long length, TempHugeString& out)
{
    if (length > RememberedEncodings::kMaxInput)
        return DeflateEncode(run, data, length, out);
    if (const std::string* output = tRememberedEncodings.Find(data, length)) {
        // The cancel and progress steps are taken as encoding takes them.
        return run.ReadPieces(data, length, [](const uint8_t*, long, bool&) { return true; }) &&
               run.Append(out, output->data(), static_cast<long>(output->size()));
    }
    if (!DeflateEncode(run, data, length, out))
        return false;
    tRememberedEncodings.Remember(data, length, out);
    return true;
}

// Inflates the input already set; sets ended at the end of the zlib stream.
bool InflatePiece(FilterRun& run, z_stream& stream, TempHugeString& out, bool& ended)
{
    unsigned char buffer[kZlibBufferSize];
    do {
        stream.next_out = buffer;
        stream.avail_out = kZlibBufferSize;
        int result = inflate(&stream, Z_NO_FLUSH);
        if (!run.Append(out, buffer, static_cast<long>(kZlibBufferSize - stream.avail_out)))
            return false;
        if (result == Z_STREAM_END) {
            ended = true;
            return true;
        }
        // Z_BUF_ERROR: all input taken and all output given; the next piece goes on.
        if (result == Z_BUF_ERROR)
            return true;
        if (result == Z_MEM_ERROR)
            return run.Fail(kInternalError);
        if (result != Z_OK)
            return run.FailFormat(kInvalidFormat, "inflate(): %s", stream.msg ? stream.msg : "invalid data");
    } while (stream.avail_in > 0 || stream.avail_out == 0);
    return true;
}

bool FlateDecode(FilterRun& run, const uint8_t* data, long length, TempHugeString& out)
{
    ZStream zs(true);
    if (!zs.Init())
        return run.Fail(kInternalError, "inflateInit()");
    bool ended = false;
    bool read = run.ReadPieces(data, length, [&](const uint8_t* piece, long n, bool& finished) {
        zs.stream.next_in = const_cast<uint8_t*>(piece);
        zs.stream.avail_in = static_cast<uInt>(n);
        if (!InflatePiece(run, zs.stream, out, ended))
            return false;
        finished = ended;
        return true;
    });
    if (!read)
        return false;
    if (!ended)
        return run.Fail(kInvalidFormat, "inflate(): unexpected end of data");
    if (!zs.End())
        return run.Fail(kInternalError, "inflateEnd()");
    return true;
}

// ---------------------------------------------------------------------------
// PNG predictors

struct RowLayout
{
    long bytesPerPixel = 0;
    long rowLength = 0;
};

// The row layout of params; false, with "invaliddata" recorded, for values
// below 1 or a row whose bit count does not fit in 32 bits.
bool GetRowLayout(FilterRun& run, const FlateParams& params, RowLayout& layout)
{
    for (int value : {params.colors, params.bitsPerComponent, params.columns}) {
        if (value < 1)
            return run.FailFormat(kInvalidFormat, "invaliddata: %ld: Colors, BitsPerComponent and Columns are 1 or more",
                                  static_cast<long>(value));
    }
    int64_t pixelBits = static_cast<int64_t>(params.bitsPerComponent) * params.colors;
    int64_t rowBits = pixelBits * params.columns;
    if (rowBits > std::numeric_limits<int32_t>::max())
        return run.FailFormat(kInvalidFormat, "invaliddata: %ld: a row of that many Columns holds more than 2^31 bits",
                              static_cast<long>(params.columns));
    layout.bytesPerPixel = static_cast<long>((pixelBits + 7) / 8);
    layout.rowLength = static_cast<long>((rowBits + 7) / 8);
    return true;
}

int Paeth(int left, int up, int upperLeft)
{
    int p = left + up - upperLeft;
    int pa = std::abs(p - left);
    int pb = std::abs(p - up);
    int pc = std::abs(p - upperLeft);
    if (pa <= pb && pa <= pc)
        return left;
    if (pb <= pc)
        return up;
    return upperLeft;
}

// Undoes the function named by tag on row in place; previous is the row above.
bool UnpredictRow(FilterRun& run, int tag, uint8_t* row, const uint8_t* previous, const RowLayout& layout)
{
    if (tag > 4)
        return run.FailFormat(kInvalidFormat, "invaliddata: %ld: a row's tag names no PNG predictor",
                              static_cast<long>(tag));
    long bpp = layout.bytesPerPixel;
    for (long i = 0; i < layout.rowLength && tag != 0; ++i) {
        int left = i >= bpp ? row[i - bpp] : 0;
        int up = previous[i];
        int upperLeft = i >= bpp ? previous[i - bpp] : 0;
        int predicted = 0;
        switch (tag) {
        case 1: predicted = left; break;
        case 2: predicted = up; break;
        case 3: predicted = (left + up) / 2; break;
        case 4: predicted = Paeth(left, up, upperLeft); break;
        }
        row[i] = static_cast<uint8_t>(row[i] + predicted);
    }
    return true;
}

// The count bits at bit position bit of row, the first bit the most significant.
uint32_t GetSample(const uint8_t* row, int64_t bit, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i, ++bit)
        value = (value << 1) | ((row[bit >> 3] >> (7 - (bit & 7))) & 1u);
    return value;
}

void PutSample(uint8_t* row, int64_t bit, int count, uint32_t value)
{
    for (int i = count - 1; i >= 0; --i, ++bit) {
        uint8_t mask = static_cast<uint8_t>(0x80u >> (bit & 7));
        if ((value >> i) & 1u)
            row[bit >> 3] |= mask;
        else
            row[bit >> 3] &= static_cast<uint8_t>(~mask);
    }
}

// Undoes TIFF horizontal differencing (predictor 2): within each row every
// sample after the first pixel's adds the same component of the pixel
// before it, modulo 2 to the bits per component (1 to 16). Rows have no tag;
// the padding bits that end a row stay as they are.
bool TiffPredictorDecode(FilterRun& run, const uint8_t* data, long length, const FlateParams& params,
                         TempHugeString& out)
{
    if (params.bitsPerComponent > kMaxTiffBitsPerComponent)
        return run.FailFormat(kInvalidFormat, "invaliddata: %ld: TIFF prediction takes at most %d bits per component",
                              static_cast<long>(params.bitsPerComponent), kMaxTiffBitsPerComponent);
    RowLayout layout;
    if (!GetRowLayout(run, params, layout))
        return false;
    if (length % layout.rowLength != 0)
        return run.Fail(kInvalidFormat, kShortLastRow);
    int bits = params.bitsPerComponent;
    uint32_t mask = (1u << bits) - 1;
    int64_t samples = static_cast<int64_t>(params.colors) * params.columns;
    std::unique_ptr<uint8_t[]> row(new uint8_t[static_cast<size_t>(layout.rowLength)]);
    for (long done = 0; done < length; done += layout.rowLength) {
        memcpy(row.get(), data + done, static_cast<size_t>(layout.rowLength));
        for (int64_t sample = params.colors; sample < samples; ++sample) {
            int64_t bit = sample * bits;
            uint32_t left = GetSample(row.get(), bit - static_cast<int64_t>(params.colors) * bits, bits);
            PutSample(row.get(), bit, bits, (GetSample(row.get(), bit, bits) + left) & mask);
        }
        if (!run.Append(out, row.get(), layout.rowLength))
            return false;
    }
    return true;
}

bool PredictorDecode(FilterRun& run, const uint8_t* data, long length, const FlateParams& params,
                     TempHugeString& out)
{
    if (params.predictor <= kNoPredictor)
        return run.Append(out, data, length);
    if (params.predictor == kTiffPredictor)
        return TiffPredictorDecode(run, data, length, params, out);
    // 3 to 9 name no prediction: the data cannot be handed out as decoded.
    if (params.predictor < kFirstPngPredictor)
        return run.FailFormat(kInvalidFormat, "invaliddata: %ld: the Predictor names no prediction",
                              static_cast<long>(params.predictor));
    RowLayout layout;
    if (!GetRowLayout(run, params, layout))
        return false;
    StrLoad load;
    if (!load.Open(data, length))
        return run.Fail(kInternalError, "StrLoad::Open()");
    // The rows are allocated only when the data holds at least one, so that
    // parameters from a file cannot ask for more memory than the data gives.
    if (layout.rowLength >= length)
        return run.Fail(kInvalidFormat, "ioerror: the predicted data ends before its first whole row");
    std::unique_ptr<uint8_t[]> previous(new uint8_t[static_cast<size_t>(layout.rowLength)]());
    std::unique_ptr<uint8_t[]> row(new uint8_t[static_cast<size_t>(layout.rowLength)]);
    for (int tag; (tag = load.Get()) >= 0;) {
        if (load.Read(row.get(), layout.rowLength) != layout.rowLength)
            return run.Fail(kInvalidFormat, kShortLastRow);
        if (!UnpredictRow(run, tag, row.get(), previous.get(), layout))
            return false;
        if (!run.Append(out, row.get(), layout.rowLength))
            return false;
        row.swap(previous);
    }
    return true;
}

// The bound of the inflated data when the predicted data is bounded by
// maxOutput: PNG rows carry a tag byte each on top.
int64_t InflatedBound(int64_t maxOutput, const FlateParams& params)
{
    if (maxOutput <= 0 || params.predictor < kFirstPngPredictor)
        return maxOutput;
    // Parameters the predictor refuses give a bound as wide as for one-byte rows.
    int64_t rowLength = 1;
    if (params.bitsPerComponent > 0 && params.colors > 0 && params.columns > 0) {
        int64_t pixelBits = static_cast<int64_t>(params.bitsPerComponent) * params.colors;
        int64_t rowBits = pixelBits > INT64_MAX / params.columns ? INT64_MAX - 7 : pixelBits * params.columns;
        rowLength = std::min<int64_t>((rowBits + 7) / 8, maxOutput);
    }
    int64_t rows = (maxOutput + rowLength - 1) / rowLength;
    return maxOutput > INT64_MAX - rows ? INT64_MAX : maxOutput + rows;
}

} // namespace

bool CPDFFlateFilter::Encode(const uint8_t* data, long length, TempHugeString& out, const FilterFrame& frame)
{
    FilterRun run(frame, kFlateClass, "Encode");
    return run.Run(length, out, [&] { return FlateEncode(run, data, length, out); });
}

bool CPDFFlateFilter::Decode(const uint8_t* data, long length, const FlateParams* params, TempHugeString& out,
                             const FilterFrame& frame)
{
    if (!params || params->predictor <= kNoPredictor) {
        FilterRun run(frame, kFlateClass, "Decode");
        return run.Run(length, out, [&] { return FlateDecode(run, data, length, out); });
    }
    out.Clear();
    TempHugeString inflated;
    inflated.SetThreshold(out.GetThreshold());
    FilterFrame inflating = frame;
    inflating.maxOutput = InflatedBound(frame.maxOutput, *params);
    FilterRun run(inflating, kFlateClass, "Decode");
    if (!run.Run(length, inflated, [&] { return FlateDecode(run, data, length, inflated); }))
        return false;
    return DecodePredictor(reinterpret_cast<const uint8_t*>(inflated.GetText()), inflated.GetLength(), *params, out,
                           frame);
}

bool CPDFFlateFilter::DecodePredictor(const uint8_t* data, long length, const FlateParams& params,
                                      TempHugeString& out, const FilterFrame& frame)
{
    FilterRun run(frame, kFlateClass, "DecodeParms");
    return run.Run(length, out, [&] { return PredictorDecode(run, data, length, params, out); });
}
