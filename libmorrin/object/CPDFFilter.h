// The frame every stream filter runs in (error record, progress range and
// callbacks) and the helpers the filters share to honour it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/Limits.h"
#include "base/Load.h"
#include "base/TempHugeString.h"
#include "object/CPDFException.h"

// Filters read their input in pieces of this size.
constexpr long kFilterPieceSize = 4096;
// The most bytes one filter operation writes, unless the library-wide limit
// is set otherwise: a few bytes of compressed input may describe gigabytes
// (a zlib bomb, a huge empty JPEG or fax image), which would otherwise fill
// memory and disk. Image filters check the size an image announces against
// the same limit before decoding it.
constexpr int64_t kDefaultMaxFilterOutput = Limits::kFilterOutput;

// The library-wide limit, process-wide like the streams' memory limit (the
// library context initialised last decides it). A limit of 0 or below
// restores kDefaultMaxFilterOutput.
void SetMaxFilterOutput(int64_t limit);
int64_t GetMaxFilterOutput();

// Progress values run from low to high; user goes back to both callbacks.
struct FilterRange
{
    int32_t low = 0;
    int32_t high = 0;
    int32_t user = 0;
};

using FilterProgressProc = void (*)(int32_t progress, int32_t user);
// The callback sets *cancel: non-zero stops the operation with "canceled by user".
using FilterCancelProc = void (*)(int32_t* cancel, int32_t user);

// What a caller hands a filter operation; every part is optional.
struct FilterFrame
{
    CPDFException* error = nullptr;
    FilterProgressProc progress = nullptr;
    FilterCancelProc cancel = nullptr;
    FilterRange range;
    // A caller that knows how much output it needs bounds the operation
    // tighter than the library-wide limit; 0 (or a larger value) leaves that limit.
    int64_t maxOutput = 0;
};

// One filter operation's use of its frame: it names failures after the
// filter's class and method, asks the cancel callback and reports progress.
class FilterRun
{
public:
    FilterRun(const FilterFrame& frame, const char* className, const char* methodName);

    // Asks the cancel callback; false, with code 3 recorded, when it cancels.
    bool CheckCancel();
    // Reports low + (high - low) * done / total.
    void ReportProgress(int64_t done, int64_t total);
    // Reports value; a value equal to the last one reported is not repeated.
    void ReportValue(int64_t value);
    // The step before each piece of work: CheckCancel, then ReportProgress.
    bool Step(int64_t done, int64_t total);

    // Records a failure in the caller's error record, when one is given, and
    // returns false. Never throws.
    bool Fail(int code, const char* message = "");
    bool FailFormat(int code, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // Runs body and turns anything it throws into code 5 with an empty message.
    template <typename Body>
    bool Guard(Body body)
    {
        try {
            return body();
        } catch (...) {
            return Fail(kInternalError);
        }
    }

    // The shape of every filter operation: out is emptied, empty data
    // succeeds at once, body does the work, anything thrown becomes code 5,
    // and a failure leaves out empty again.
    template <typename Body>
    bool Run(long length, TempHugeString& out, Body body)
    {
        out.Clear();
        if (length == 0)
            return true;
        if (Guard(body))
            return true;
        out.Clear();
        return false;
    }

    // Reads data through a StrLoad in pieces of kFilterPieceSize bytes; before
    // each piece it takes the cancel and progress step, then calls
    // work(piece, n, finished). work returns false to fail, or sets finished
    // to stop reading.
    template <typename Work>
    bool ReadPieces(const uint8_t* data, long length, Work work);

    // Appends n bytes to out; false, with code 5 recorded, when out cannot grow.
    bool Append(TempHugeString& out, const void* bytes, long n);
    // Makes out hold exactly n bytes (contents undefined but for the
    // terminating zero); false, with code 5 recorded, when it cannot.
    bool Resize(TempHugeString& out, long n);

    const FilterRange& GetRange() const { return frame_.range; }
    // The most bytes this operation may write: the tighter of the frame's
    // bound and the library-wide limit.
    int64_t GetLimit() const { return limit_; }
    // Records code 4 "limitcheck: ..." naming the limit and returns false.
    bool FailLimit();
    // Records why out could not grow (code 2 with the temporary folder and
    // the system's text when a mapped file failed) and returns false.
    bool FailGrowth(const TempHugeString& out);

private:
    const FilterFrame& frame_;
    int64_t limit_;
    const char* className_;
    const char* methodName_;
    int64_t lastReported_ = -1;
};

// A working output buffer: bytes put into it move to the result whenever it
// fills and at Flush. A failed move is remembered and reported by Flush.
class FilterOutput
{
public:
    FilterOutput(FilterRun& run, TempHugeString& out, size_t bufferSize);

    void Put(uint8_t byte)
    {
        if (used_ == buffer_.size())
            Flush();
        buffer_[used_++] = byte;
    }
    // Moves the buffered bytes to the result; false once any move failed.
    bool Flush();

private:
    FilterRun& run_;
    TempHugeString& out_;
    std::vector<uint8_t> buffer_;
    size_t used_ = 0;
    bool failed_ = false;
};

template <typename Work>
bool FilterRun::ReadPieces(const uint8_t* data, long length, Work work)
{
    StrLoad load;
    if (!load.Open(data, length))
        return Fail(kInternalError, "StrLoad::Open()");
    uint8_t piece[kFilterPieceSize];
    int64_t taken = 0;
    for (;;) {
        int64_t got = load.Read(piece, kFilterPieceSize);
        if (got <= 0)
            return true;
        taken += got;
        if (!Step(taken, length))
            return false;
        bool finished = false;
        if (!work(piece, static_cast<long>(got), finished))
            return false;
        if (finished)
            return true;
    }
}
