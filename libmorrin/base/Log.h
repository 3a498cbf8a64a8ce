// Log: the leveled log over an output store; error lines and the dump of error records.
#pragma once

#include <cstdarg>
#include <memory>

#include "Exception.h"

class Store;

class Log
{
public:
    enum Level {
        kDebug = 10000,
        kInfo = 20000,
        kWarn = 30000,
        kError = 40000,
        kFatal = 50000,
    };

    explicit Log(int threshold = kInfo);
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;
    virtual ~Log();

    // Attaches a store that appends to path, unbuffered.
    bool OpenFile(const char* path);
    // Attaches a store on a duplicate of the standard error stream.
    bool OpenStdErr();
    virtual void Close();

    virtual bool IsEnabled(int level) const { return level >= threshold_; }
    int GetThreshold() const { return threshold_; }
    void SetThreshold(int threshold) { threshold_ = threshold; }
    bool IsOpen() const { return store_ != nullptr; }

    void Debug(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Info(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Warn(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Fatal(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Printf(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    virtual void DebugV(const char* format, va_list args) { VPrintf(kDebug, format, args); }
    virtual void InfoV(const char* format, va_list args) { VPrintf(kInfo, format, args); }
    virtual void WarnV(const char* format, va_list args) { VPrintf(kWarn, format, args); }
    virtual void ErrorV(const char* format, va_list args) { VPrintf(kError, format, args); }
    virtual void FatalV(const char* format, va_list args) { VPrintf(kFatal, format, args); }
    // Writes one line and flushes it at once.
    virtual void VPrintf(int level, const char* format, va_list args);

    // Writes an error record as its four lines "Module", "Method", "Type  " and
    // "Factor" (the message with its place and innermost cause, as Describe gives
    // it) at the error level; nothing for a record with code 0.
    static void WriteException(Log* log, const ErrorRecord& record);

protected:
    // Hooks around every written message, before its newline; they write nothing here.
    virtual void WritePrefix(int /*level*/, const char* /*format*/, va_list /*args*/) {}
    virtual void WriteSuffix(int /*level*/, const char* /*format*/, va_list /*args*/) {}
    Store* GetStore() const { return store_.get(); }

private:
    int threshold_;
    std::unique_ptr<Store> store_;
};

// The log class of each handle of the element interface.
class CPDFLog : public Log
{
public:
    using Log::Log;
};

// Formats a message, copies it to out when given and writes it to log as an
// error line. A null format empties out and does nothing else.
void LogErrorV(Log* log, TempString* out, const char* format, va_list args);
void LogError(Log* log, TempString* out, const char* format, ...) __attribute__((format(printf, 3, 4)));
// "%%[ error: " + text + " ]%%", in place.
TempString& WrapErrorText(TempString& text);

// Base of the drivers: keeps the last error text and writes it to the log.
class ErrorHandler
{
public:
    virtual ~ErrorHandler() = default;

    void SetError(Log* log, const char* format, ...) __attribute__((format(printf, 3, 4)));
    const TempString& GetLastError() const { return lastError_; }
    void ClearLastError() { lastError_.Clear(); }

private:
    TempString lastError_;
};
