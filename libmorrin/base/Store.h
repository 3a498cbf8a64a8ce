// Store: buffered output streams to a file (FileStore) or memory (StrStore), and FormatReal.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "Limits.h"
#include "TempString.h"

class TempHugeString;

// value with format (null: "%#.4f"; "%#.Nf" takes N decimals, any other
// format 4) without trailing zeros and a trailing point: 1.5 gives "1.5", 2 "2".
std::string FormatReal(double value, const char* format = nullptr);
// The same into buffer; returns buffer, null for a null buffer.
TempString* FormatReal(TempString* buffer, const char* format, double value);
// The shortest text in plain decimal notation (no exponent) that reads back
// to value; empty when value is not finite or the text would be longer than
// a token may be.
std::string FormatShortestReal(double value);
// The room FormatShortestReal needs in a buffer: a token less its terminating zero.
constexpr int kShortestRealSize = Limits::kTokenSize - 1;
// The same into text, which has room for kShortestRealSize bytes; returns the
// end of what it wrote (text itself for the empty result).
char* FormatShortestReal(double value, char* text);

class Store
{
public:
    using Manipulator = Store& (*)(Store&);

    static constexpr int kKindBase = -1;
    static constexpr int kKindFile = 0;
    static constexpr int kKindStr = 2;
    static constexpr int kBufferSize = 4096;
    // The buffer of a store that writes a whole document: few, large writes.
    static constexpr int kLargeBufferSize = 1 << 20;

    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    virtual ~Store() = 0;

    // A null text writes nothing.
    virtual Store& InsertString(const char* text);
    virtual Store& InsertChar(char c);
    // FormatReal with the store's real-number format.
    virtual Store& InsertFloat(float value);
    virtual Store& InsertULong(unsigned long value);
    virtual Store& InsertLong(long value);
    virtual Store& InsertUShort(unsigned short value);
    virtual Store& InsertShort(short value);
    virtual Store& InsertUInt(unsigned int value);
    virtual Store& InsertInt(int value);
    virtual Store& InsertBool(bool b);
    virtual Store& Apply(Manipulator manipulator);
    // Flushes and releases the buffer.
    virtual void Close();
    // Results of any length are written whole; returns the count Write took.
    virtual int64_t Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual int64_t VPrintf(const char* format, va_list args);
    // Flushes the buffer, then passes the bytes straight to the target.
    virtual int64_t WriteRaw(const void* data, int64_t n) = 0;
    // Buffered write; stops at the first flush after which the store has an
    // error. Returns the count taken. Inline for the common case: bytes that fit
    // into the buffer, which a store has only while it is open.
    int64_t Write(const void* data, int64_t n)
    {
        if (n > 0 && n <= bufferSize_ - bufferedCount_ && data) {
            memcpy(buffer_.get() + bufferedCount_, data, static_cast<size_t>(n));
            bufferedCount_ += static_cast<int>(n);
            return n;
        }
        return WriteFlushing(data, n);
    }
    // Room for up to n bytes at the end of the buffer, flushed first when they do
    // not fit: the caller writes its bytes there and hands their end to Commit, so
    // short tokens are formatted in place. Null when the store is closed, n is more
    // than the buffer holds or the flush met an error; the caller then writes through
    // Write, which reports it.
    char* Reserve(int64_t n)
    {
        if (n <= bufferSize_ - bufferedCount_ && buffer_)
            return buffer_.get() + bufferedCount_;
        return ReserveFlushing(n);
    }
    // Takes the bytes written from the last Reserve's result up to end.
    void Commit(const char* end) { bufferedCount_ = static_cast<int>(end - buffer_.get()); }
    virtual void Flush() = 0;
    // Position of the next byte written, buffered bytes included.
    virtual int64_t Tell() = 0;
    // Flushes, then moves; 0 on success, -1 on failure.
    virtual int Seek(int64_t position) = 0;
    // Flushes, then gives the target's size.
    virtual int64_t GetSize() = 0;
    virtual bool IsOpen() const = 0;
    virtual bool HasError() const = 0;
    virtual const char* GetErrorText() = 0;
    virtual void ClearError() = 0;

    int GetKind() const { return kind_; }
    const char* GetName() const { return name_; }
    const TempString& GetRealFormat() const { return realFormat_; }
    void SetRealFormat(const char* format) { realFormat_.AssignCStr(format); }

    Store& operator<<(const char* text) { return InsertString(text); }
    Store& operator<<(char c) { return InsertChar(c); }
    Store& operator<<(float value) { return InsertFloat(value); }
    Store& operator<<(unsigned long value) { return InsertULong(value); }
    Store& operator<<(long value) { return InsertLong(value); }
    Store& operator<<(unsigned short value) { return InsertUShort(value); }
    Store& operator<<(short value) { return InsertShort(value); }
    Store& operator<<(unsigned int value) { return InsertUInt(value); }
    Store& operator<<(int value) { return InsertInt(value); }
    Store& operator<<(bool b) { return InsertBool(b); }
    Store& operator<<(Manipulator manipulator) { return Apply(manipulator); }

protected:
    Store(int kind, const char* name);

    // The buffer is allocated once the target is open and released when it closes.
    void AllocateBuffer(int size);
    void ReleaseBuffer();

    TempString realFormat_;
    int kind_;
    const char* name_;
    int bufferSize_ = 0;
    int bufferedCount_ = 0;
    std::unique_ptr<char[]> buffer_;

private:
    // Write when the bytes do not fit: fills the buffer, flushes and goes on.
    int64_t WriteFlushing(const void* data, int64_t n);
    // Reserve when the bytes do not fit: flushes, then gives the empty buffer.
    char* ReserveFlushing(int64_t n);
};

class FileStore : public Store
{
public:
    FileStore();
    ~FileStore() override;

    // Opens path with the C runtime mode (for example "wb", "a") and moves to
    // its end. bufferSize: the store's buffer (not positive: 4096); 0 also
    // switches off the C runtime's buffering, so every flush reaches the file.
    bool Open(const char* path, const char* mode, int bufferSize);
    // As Open with mode "wb", on the open handle of a file, which the store owns from
    // then on (also when this fails); path only names it.
    bool OpenHandle(int handle, const char* path, int bufferSize);
    // A duplicate of the standard error handle, unbuffered.
    bool OpenStdErr();
    void Close() override;

    int64_t WriteRaw(const void* data, int64_t n) override;
    void Flush() override;
    int64_t Tell() override;
    int Seek(int64_t position) override;
    int64_t GetSize() override;
    bool IsOpen() const override { return file_ != nullptr; }
    bool HasError() const override { return errorNumber_ != 0; }
    const char* GetErrorText() override;
    void ClearError() override;

    const TempString& GetPath() const { return path_; }
    // Has the system start writing what the store flushed to the disk every few
    // megabytes, in the background: a large file is then mostly on the disk when the
    // caller syncs it.
    void SetWriteBehind(bool on) { writeBehind_ = on; }

private:
    // The setup shared by Open and OpenHandle, once file_ is open.
    bool Begin(const char* path, const char* mode, int bufferSize);
    void RecordError();
    void CloseFile();
    // Counts bytes that reached the file at the position kept.
    void Advance(size_t written);
    // Asks the system to write behind once enough was flushed since it last did.
    void WriteBehind();

    TempString path_;
    FILE* file_ = nullptr;
    // The file position behind the buffered bytes, kept so that Tell asks
    // the system nothing; -1 when unknown (appending, standard error): then
    // Tell asks the system.
    int64_t filePosition_ = -1;
    bool appending_ = false;
    bool writeBehind_ = false;
    // The end of what the system was last asked to write behind.
    int64_t writtenBehind_ = 0;
    int errorNumber_ = 0;
    std::string message_;
};

// A store over a TempHugeString that behaves like a file: it overwrites after
// a seek and extends at its end. When the text cannot grow (the move into a
// mapped temporary file failed) the text is lost: HasError reports it and the
// write that met it returns a short count.
class StrStore : public Store
{
public:
    StrStore();
    ~StrStore() override;

    bool Open();
    void Close() override;

    int64_t WriteRaw(const void* data, int64_t n) override;
    void Flush() override;
    int64_t Tell() override;
    int Seek(int64_t position) override;
    int64_t GetSize() override;
    bool IsOpen() const override { return text_ != nullptr; }
    bool HasError() const override { return !message_.empty(); }
    const char* GetErrorText() override { return message_.c_str(); }
    void ClearError() override { message_.clear(); }

    // Flushes and gives the bytes (GetSize of them), owned by the store; null when closed.
    virtual const char* GetBuffer();

private:
    // Puts n bytes at the write position, cutting the text there when they
    // reach past its end; false when the text could not grow.
    bool Put(const char* data, int64_t n);

    std::unique_ptr<TempHugeString> text_;
    int64_t writePosition_ = -1;
    std::string message_;
};
