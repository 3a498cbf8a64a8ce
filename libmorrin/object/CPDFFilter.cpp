// The filter frame's helpers: cancel, progress, failures and output growth.
#include "CPDFFilter.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdarg>
#include <string>

#include "base/TempHugeString.h"

namespace {
std::atomic<int64_t> maxFilterOutput{kDefaultMaxFilterOutput};
}

void SetMaxFilterOutput(int64_t limit)
{
    maxFilterOutput = limit > 0 ? limit : kDefaultMaxFilterOutput;
}

int64_t GetMaxFilterOutput()
{
    return maxFilterOutput;
}

FilterRun::FilterRun(const FilterFrame& frame, const char* className, const char* methodName)
    : frame_(frame), limit_(GetMaxFilterOutput()), className_(className), methodName_(methodName)
{
    if (frame.maxOutput > 0 && frame.maxOutput < limit_)
        limit_ = frame.maxOutput;
}

bool FilterRun::FailLimit()
{
    return FailFormat(kInvalidFormat, "limitcheck: the output would exceed %lld bytes",
                      static_cast<long long>(limit_));
}

bool FilterRun::CheckCancel()
{
    if (!frame_.cancel)
        return true;
    // Preset, so that a callback that forgets the flag lets the work go on.
    int32_t cancel = 0;
    frame_.cancel(&cancel, frame_.range.user);
    if (cancel == 0)
        return true;
    return Fail(kUserError, "canceled by user");
}

void FilterRun::ReportProgress(int64_t done, int64_t total)
{
    if (!frame_.progress || total <= 0)
        return;
    int64_t low = frame_.range.low;
    int64_t high = frame_.range.high;
    ReportValue(low + (high - low) * done / total);
}

void FilterRun::ReportValue(int64_t value)
{
    if (!frame_.progress || value == lastReported_)
        return;
    lastReported_ = value;
    frame_.progress(static_cast<int32_t>(value), frame_.range.user);
}

bool FilterRun::Step(int64_t done, int64_t total)
{
    if (!CheckCancel())
        return false;
    ReportProgress(done, total);
    return true;
}

bool FilterRun::Fail(int code, const char* message)
{
    if (!frame_.error)
        return false;
    try {
        frame_.error->Set(className_, methodName_, code, message ? message : "");
    } catch (...) {
        // Out of memory while recording: the code alone still tells the caller.
        frame_.error->code = code;
    }
    return false;
}

bool FilterRun::FailFormat(int code, const char* format, ...)
{
    std::string message;
    try {
        va_list args;
        va_start(args, format);
        message = FormatToString(format, args);
        va_end(args);
    } catch (...) {
        message.clear();
    }
    return Fail(code, message.c_str());
}

bool FilterRun::Append(TempHugeString& out, const void* bytes, long n)
{
    if (n <= 0)
        return true;
    if (out.GetLength() > limit_ - n)
        return FailLimit();
    long before = out.GetLength();
    // Room doubles, up to the limit: grown a step at a time, hundreds of megabytes
    // of output would remap its temporary file once per step.
    const int64_t needed = int64_t(before) + n + 1;
    if (needed > out.GetCapacity()) {
        const int64_t cap = limit_ < INT64_MAX ? limit_ + 1 : INT64_MAX;
        const int64_t doubled = out.GetCapacity() < INT64_MAX / 2 ? int64_t(2) * out.GetCapacity() : INT64_MAX;
        const int64_t room = std::max(needed, std::min(doubled, cap));
        if (room > LONG_MAX || !out.Reserve(static_cast<long>(room)))
            return FailGrowth(out);
    }
    out.Append(static_cast<const char*>(bytes), n);
    if (out.GetLength() != before + n)
        return FailGrowth(out);
    return true;
}

bool FilterRun::FailGrowth(const TempHugeString& out)
{
    // Output too large for memory moves into a mapped temporary file; when
    // that cannot be made, say where and why.
    if (!out.GetErrorText().empty())
        return Fail(kSystemError, out.GetErrorText().c_str());
    return Fail(kInternalError, "TempHugeString::Append()");
}

bool FilterRun::Resize(TempHugeString& out, long n)
{
    if (n > limit_)
        return FailLimit();
    if (n < 0)
        return Fail(kInternalError, "TempHugeString::Reserve()");
    if (!out.Reserve(n + 1))
        return FailGrowth(out);
    out.SetLength(n);
    out.GetBuffer()[n] = 0;
    return true;
}

FilterOutput::FilterOutput(FilterRun& run, TempHugeString& out, size_t bufferSize)
    : run_(run), out_(out), buffer_(bufferSize)
{
}

bool FilterOutput::Flush()
{
    if (!failed_ && used_ > 0 && !run_.Append(out_, buffer_.data(), static_cast<long>(used_)))
        failed_ = true;
    used_ = 0;
    return !failed_;
}
