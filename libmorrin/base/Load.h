// Load: buffered input streams over a file window (FileLoad) or a memory block (StrLoad).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "TempString.h"

class Load
{
public:
    using Manipulator = Load& (*)(Load&);

    static constexpr int kKindFile = 0;
    static constexpr int kKindStr = 2;
    static constexpr int kBufferSize = 4096;

    Load(const Load&) = delete;
    Load& operator=(const Load&) = delete;
    virtual ~Load() = 0;

    // Typed extractors take the next token; without one the target keeps its
    // value and the count stays 0. buffer must hold 256 bytes.
    virtual Load& ExtractString(char* buffer);
    // Skips white space and comments first; at the end of the data c becomes 0xFF.
    virtual Load& ExtractChar(char& c);
    virtual Load& ExtractFloat(float& f);
    virtual Load& ExtractULong(unsigned long& value);
    virtual Load& ExtractLong(long& value);
    virtual Load& ExtractUShort(unsigned short& value);
    virtual Load& ExtractShort(short& value);
    virtual Load& ExtractUInt(unsigned int& value);
    virtual Load& ExtractInt(int& value);
    // Only "true" and "false" change b; the count stays 0 either way.
    virtual Load& ExtractBool(bool& b);
    virtual Load& Apply(Manipulator manipulator);
    virtual void Close();

    // Reads one line (CR, LF or CR LF ends it) into buffer, at most size - 1
    // bytes plus a zero byte; returns the number of bytes stored.
    virtual long GetLine(char* buffer, long size, bool dropLineEnd, bool skipLeadingLineEnd);
    // Gives back n bytes; -1 when the stream cannot move there.
    virtual int Back(long n);
    // Logical position of the first occurrence of the n-byte pattern (n at most
    // 4096) at or after the current position, -1 when none. The stream is left
    // after the last byte read, not at the match.
    virtual int64_t Find(const void* pattern, long n);
    // Like Read, but the part the buffer does not hold comes straight from the source.
    virtual int64_t ReadRaw(void* dest, int64_t n) = 0;
    // Copies n bytes (fewer only at the end of the data); returns the count copied.
    virtual int64_t Read(void* dest, int64_t n);
    virtual int GetCount() const { return count_; }
    virtual bool IsBufferEmpty() const { return readPosition_ >= fillLength_; }
    // Replaces the buffer's contents with the next bytes of the source.
    virtual void Fill() = 0;
    // Positions count from the start of the window or block.
    virtual int64_t Tell() = 0;
    // 0 on success, -1 on failure. The bytes from position on are read anew,
    // except those the buffer holds still as the source gave them.
    virtual int Seek(int64_t position) = 0;
    virtual int64_t GetSize() = 0;
    virtual bool IsOpen() const = 0;
    virtual bool IsEOF() = 0;
    virtual bool HasError() const = 0;
    virtual const char* GetErrorText() = 0;
    virtual void ClearError() = 0;

    // The next byte as 0..255, consumed; -1 at the end of the data.
    int Get();
    // The next byte without consuming it; -1 at the end of the data.
    int Peek();
    // Consumes one byte and peeks at the one after it; -1 when either is missing.
    int SkipAndPeek();

    int GetKind() const { return kind_; }
    const char* GetName() const { return name_; }

    Load& operator>>(char* buffer) { return ExtractString(buffer); }
    Load& operator>>(char& c) { return ExtractChar(c); }
    Load& operator>>(float& f) { return ExtractFloat(f); }
    Load& operator>>(unsigned long& value) { return ExtractULong(value); }
    Load& operator>>(long& value) { return ExtractLong(value); }
    Load& operator>>(unsigned short& value) { return ExtractUShort(value); }
    Load& operator>>(short& value) { return ExtractShort(value); }
    Load& operator>>(unsigned int& value) { return ExtractUInt(value); }
    Load& operator>>(int& value) { return ExtractInt(value); }
    Load& operator>>(bool& b) { return ExtractBool(b); }
    Load& operator>>(Manipulator manipulator) { return Apply(manipulator); }

protected:
    Load(int kind, const char* name);

    void AllocateBuffer();
    // Copies up to n unread bytes of the buffer without refilling it.
    int64_t TakeBuffered(void* dest, int64_t n);
    void EmptyBuffer() { readPosition_ = 0; fillLength_ = 0; }
    int64_t BufferedCount() const { return fillLength_ - readPosition_; }

    int kind_;
    const char* name_;
    int bufferSize_ = 0;
    int readPosition_ = 0;
    int fillLength_ = 0;
    std::unique_ptr<unsigned char[]> buffer_;
    int count_ = 0;

private:
    // The next token, or null; sets the count to its length.
    const char* TakeToken(char* token);
};

class FileLoad : public Load
{
public:
    FileLoad();
    ~FileLoad() override;

    // start -1: the whole file; length 0: up to the end of the file.
    bool Open(const char* path, int64_t start, int64_t length);
    void Close() override;

    int64_t ReadRaw(void* dest, int64_t n) override;
    void Fill() override;
    int64_t Tell() override;
    int Seek(int64_t position) override;
    int64_t GetSize() override;
    bool IsOpen() const override { return file_ != nullptr; }
    // Also true at the end of the window.
    bool IsEOF() override;
    bool HasError() const override { return errorNumber_ != 0; }
    const char* GetErrorText() override;
    void ClearError() override;

    const TempString& GetPath() const { return path_; }
    int64_t GetWindowStart() const { return windowStart_; }

private:
    void RecordError();
    // Bytes of the window behind the file position; -1 for no limit.
    int64_t WindowLeft() const;
    int64_t ReadFromFile(void* dest, int64_t n);

    TempString path_;
    FILE* file_ = nullptr;
    int64_t windowStart_ = -1;
    int64_t windowLength_ = 0;
    // The file's own position, kept here so that no read needs to ask for it.
    int64_t filePosition_ = 0;
    // Where in the file the buffer's bytes were read.
    int64_t bufferFilePosition_ = 0;
    int errorNumber_ = 0;
    std::string message_;
};

class StrLoad : public Load
{
public:
    StrLoad();
    ~StrLoad() override;

    // Reads block without owning it: it must stay alive and unchanged until Close.
    bool Open(const void* block, int64_t length);
    // Reads block and releases it at Close.
    bool OpenOwned(std::unique_ptr<unsigned char[]> block, int64_t length);
    void Close() override;

    int64_t ReadRaw(void* dest, int64_t n) override;
    void Fill() override;
    int64_t Tell() override;
    int Seek(int64_t position) override;
    int64_t GetSize() override;
    bool IsOpen() const override { return block_ != nullptr; }
    bool IsEOF() override;
    bool HasError() const override { return false; }
    const char* GetErrorText() override { return ""; }
    void ClearError() override {}

private:
    const unsigned char* block_ = nullptr;
    std::unique_ptr<unsigned char[]> ownedBlock_;
    int64_t blockPosition_ = -1;
    int64_t blockLength_ = 0;
};
