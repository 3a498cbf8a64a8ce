// Log, error lines and the last-error keeper of the drivers.
#include "Log.h"

#include "Store.h"

// Writes leveled lines to one attached FileStore and formats error texts for callers. OpenFile or
// OpenStdErr attaches the store, the print methods meet in VPrintf, which filters by level and
// flushes each finished line, and Close detaches the store. While none is attached, messages are
// dropped silently. The error helpers format a message once, hand the plain text to the caller and
// send a wrapped copy to the log.
Log::Log(int threshold) : threshold_(threshold) {}

Log::~Log()
{
    // Named with its class, since virtual dispatch in a destructor no longer reaches a derived
    // override.
    Log::Close();
}

bool Log::OpenFile(const char* path)
{
    auto store = std::make_unique<FileStore>();
    // The new store is opened before the old one is closed, so a failed open leaves the log
    // attached as it was.
    if (!store->Open(path, "a", 0))
        return false;
    Close();
    store_ = std::move(store);
    return true;
}

bool Log::OpenStdErr()
{
    auto store = std::make_unique<FileStore>();
    if (!store->OpenStdErr())
        return false;
    Close();
    store_ = std::move(store);
    return true;
}

void Log::Close()
{
    if (!store_)
        return;
    store_->Close();
    store_.reset();
}

#define LOG_FORWARD(method, level)              \
    void Log::method(const char* format, ...)   \
    {                                           \
        va_list args;                           \
        va_start(args, format);                 \
        VPrintf(level, format, args);           \
        va_end(args);                           \
    }
LOG_FORWARD(Debug, kDebug)
LOG_FORWARD(Info, kInfo)
LOG_FORWARD(Warn, kWarn)
LOG_FORWARD(Error, kError)
LOG_FORWARD(Fatal, kFatal)
#undef LOG_FORWARD

void Log::Printf(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    VPrintf(level, format, args);
    va_end(args);
}

void Log::VPrintf(int level, const char* format, va_list args)
{
    // With a threshold of kWarn (30000), an Info message (20000) returns here before any
    // formatting.
    if (!format || !IsEnabled(level) || !store_)
        return;
    // The store is empty here (every line is flushed), so a line up to the
    // store's buffer size reaches the file in one write and never interleaves
    // with another log appending to the same file.
    WritePrefix(level, format, args);
    // The store reads a copy, because a va_list cannot be read twice and WriteSuffix still needs
    // args.
    va_list copy;
    va_copy(copy, args);
    store_->VPrintf(format, copy);
    va_end(copy);
    WriteSuffix(level, format, args);
    store_->InsertChar('\n');
    store_->Flush();
}

void Log::WriteException(Log* log, const ErrorRecord& record)
{
    if (!log || record.code == 0)
        return;
    log->Error("Module: %s", record.className.GetText());
    log->Error("Method: %s", record.methodName.GetText());
    log->Error("Type  : %s", ErrorTypeName(record.code));
    // The message with the place and the innermost cause, as the caller is told it.
    log->Error("Factor: %s", record.Describe().c_str());
}

void LogErrorV(Log* log, TempString* out, const char* format, va_list args)
{
    if (!format) {
        if (out)
            out->Clear();
        return;
    }
    std::string message = FormatToString(format, args);
    if (out)
        out->Assign(message.data(), static_cast<long>(message.size()));
    if (log) {
        TempString line;
        line.Assign(message.data(), static_cast<long>(message.size()));
        // The message is an argument, not the format, so percent signs in it are printed as they
        // stand.
        log->Error("%s", WrapErrorText(line).GetText());
    }
}

void LogError(Log* log, TempString* out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogErrorV(log, out, format, args);
    va_end(args);
}

TempString& WrapErrorText(TempString& text)
{
    TempString wrapped = TempString::CreateFromCStr("%%[ error: ");
    wrapped.Append(text.GetText(), text.GetLength());
    wrapped.Append(" ]%%", -1);
    text = wrapped;
    return text;
}

void ErrorHandler::SetError(Log* log, const char* format, ...)
{
    // Returning here keeps the previous error text, which LogErrorV would clear for a null format.
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    LogErrorV(log, &lastError_, format, args);
    va_end(args);
}
