// CPDFDupObjHintCache: per template file state, the map from the template's
// objects to their copies in one output document.
#pragma once

#include <cstdint>
#include <memory>

#include "base/Cache.h"
#include "base/TempString.h"
#include "object/CPDFDocHost.h"

// One state of one template file: the path as the caller spelled it, the
// size and the modification time (seconds and nanoseconds).
class CPDFDupObjHintCacheKey
{
public:
    CPDFDupObjHintCacheKey() = default;
    // A null path gives the empty path.
    CPDFDupObjHintCacheKey(const char* path, int64_t fileSize, int64_t modSeconds, int64_t modNanoseconds);
    CPDFDupObjHintCacheKey(const CPDFDupObjHintCacheKey&) = default;
    CPDFDupObjHintCacheKey& operator=(const CPDFDupObjHintCacheKey&) = default;
    virtual ~CPDFDupObjHintCacheKey() = default;

    static std::unique_ptr<CPDFDupObjHintCacheKey> CreateFromKey(const CPDFDupObjHintCacheKey& key);
    // The key of the file's present state; false when its status cannot be taken.
    static bool CreateFromFile(const char* path, CPDFDupObjHintCacheKey* key);

    // Paths byte by byte (unsigned), then size, then modification time.
    bool Less(const CPDFDupObjHintCacheKey& other) const;
    bool operator<(const CPDFDupObjHintCacheKey& other) const { return Less(other); }

    const TempString& GetPath() const { return path_; }
    int64_t GetFileSize() const { return fileSize_; }
    int64_t GetModSeconds() const { return modSeconds_; }
    int64_t GetModNanoseconds() const { return modNanoseconds_; }

private:
    TempString path_;
    int64_t fileSize_ = 0;
    int64_t modSeconds_ = 0;
    int64_t modNanoseconds_ = 0;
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
