// CPDFDupObjHintCache: per template file state, the map from the template's
// objects to their copies in one output document.
#pragma once

#include <cstdint>
#include <memory>

#include "base/Cache.h"
#include "base/TempString.h"
#include "object/CPDFDocHost.h"

// One state of one template file: the path as the caller spelled it, the
// size and the modification time (seconds and nanoseconds), and the file that
// the path named: its device and inode and its change time. A file replaced by
// one of the same size that keeps the modification time (cp -p, rsync -t) is
// another file or was changed after the state was taken: a state of its own.
class CPDFDupObjHintCacheKey
{
public:
    // The file the path names, and when its inode last changed.
    struct FileIdentity
    {
        int64_t device;
        int64_t inode;
        int64_t changeSeconds;
        int64_t changeNanoseconds;
    };

    CPDFDupObjHintCacheKey() = default;
    // A null path gives the empty path.
    CPDFDupObjHintCacheKey(const char* path, int64_t fileSize, int64_t modSeconds, int64_t modNanoseconds,
                           const FileIdentity& identity = FileIdentity{});
    CPDFDupObjHintCacheKey(const CPDFDupObjHintCacheKey&) = default;
    CPDFDupObjHintCacheKey& operator=(const CPDFDupObjHintCacheKey&) = default;
    virtual ~CPDFDupObjHintCacheKey() = default;

    static std::unique_ptr<CPDFDupObjHintCacheKey> CreateFromKey(const CPDFDupObjHintCacheKey& key);
    // The key of the file's present state; false when its status cannot be taken.
    static bool CreateFromFile(const char* path, CPDFDupObjHintCacheKey* key);

    // Paths byte by byte (unsigned), then size, then modification time, then the
    // device, inode and change time.
    bool Less(const CPDFDupObjHintCacheKey& other) const;
    bool operator<(const CPDFDupObjHintCacheKey& other) const { return Less(other); }

    const TempString& GetPath() const { return path_; }
    int64_t GetFileSize() const { return fileSize_; }
    int64_t GetModSeconds() const { return modSeconds_; }
    int64_t GetModNanoseconds() const { return modNanoseconds_; }
    const FileIdentity& GetIdentity() const { return identity_; }

private:
    TempString path_;
    int64_t fileSize_ = 0;
    int64_t modSeconds_ = 0;
    int64_t modNanoseconds_ = 0;
    FileIdentity identity_{};
};

// Owns one CPDFObjRefMap per template file state; RemoveAll (and the
// destructor) deletes them. Lives as long as one output document: clear it
// when that document ends, for its references mean nothing in another.
class CPDFDupObjHintCache : public Cache<CPDFDupObjHintCacheKey, CPDFObjRefMap*>
{
public:
    CPDFDupObjHintCache();
    ~CPDFDupObjHintCache() override;

    // The map of key's file state, created empty on first use.
    CPDFObjRefMap* GetMap(const CPDFDupObjHintCacheKey& key);
    // The map of the file's present state; null when its status cannot be
    // taken (the template then copies everything anew).
    CPDFObjRefMap* GetMapForFile(const char* path);

private:
    static void DeleteMap(CPDFObjRefMap** map);
};
