// FileMap: a read-write shared memory mapping of a (temporary) file.
#pragma once

#include <cstdint>
#include <string>

class Exception;

class FileMap
{
public:
    FileMap();
    FileMap(const FileMap&) = delete;
    FileMap& operator=(const FileMap&) = delete;
    virtual ~FileMap();

    // Maps a new temporary file of size bytes made in directory (empty: $TMPDIR,
    // else /tmp) with prefix. The file is unlinked at once, so it vanishes when
    // the map closes or the process dies. On failure error (when given)
    // receives the record and the result is false.
    bool Create(const char* directory, const char* prefix, int64_t size, bool zeroFill, Exception* error);
    // Creates (or truncates) path and maps size bytes of it; throws Exception
    // ("FileMap", "DoMap") on failure, after closing what it opened. A map made
    // temporary by Create unlinks path as soon as it is open.
    void DoMap(int64_t size, const char* path, bool zeroFill);
    // Maps the same file again at size bytes; the bytes survive, the view may
    // move. False (and the map closed) on failure; error (when given) receives the record.
    bool Resize(int64_t size, Exception* error = nullptr);
    void Close();

    void* GetView() const { return view_; }
    int64_t GetSize() const { return size_; }
    const char* GetPath() const { return path_.c_str(); }
    bool IsTemporary() const { return temporary_; }
    bool IsMapped() const { return view_ != nullptr; }

private:
    void MapOpenFile(int64_t size, bool zeroFill);
    void ThrowAndClose(const char* method, int code, int errorNumber);

    bool temporary_ = false;
    std::string path_;
    int64_t size_ = 0;
    int file_ = -1;
    void* view_ = nullptr;
};
