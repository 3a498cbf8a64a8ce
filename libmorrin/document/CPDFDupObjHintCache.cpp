// The duplicate-object hint cache: keys of template file states and their maps.
#include "document/CPDFDupObjHintCache.h"

#include <cstring>
#include <tuple>
#include <sys/stat.h>

#include "base/FileUtil.h"

// Identifies a template file by its path and status, and keeps one object map for each such state.
// GetMapForFile takes the file's status through CreateFromFile and passes the key to GetMap, which
// finds the map or adds an empty one; Less orders the keys. The cache owns the maps, so callers
// must not delete them or use them after RemoveAll.
CPDFDupObjHintCacheKey::CPDFDupObjHintCacheKey(const char* path, int64_t fileSize, int64_t modSeconds,
                                               int64_t modNanoseconds, const FileIdentity& identity)
    : fileSize_(fileSize), modSeconds_(modSeconds), modNanoseconds_(modNanoseconds), identity_(identity)
{
    path_.AssignCStr(path ? path : "");
}

std::unique_ptr<CPDFDupObjHintCacheKey> CPDFDupObjHintCacheKey::CreateFromKey(const CPDFDupObjHintCacheKey& key)
{
    return std::make_unique<CPDFDupObjHintCacheKey>(key);
}

bool CPDFDupObjHintCacheKey::CreateFromFile(const char* path, CPDFDupObjHintCacheKey* key)
{
    struct stat status;
    // These tests come before the first write, so a failed call leaves key as it was.
    if (!path || !*path || !key || !StatFile(path, &status))
        return false;
    // Set in place: a key kept for the next call reuses its path's buffer.
    key->path_.AssignCStr(path);
    key->fileSize_ = static_cast<int64_t>(status.st_size);
    key->modSeconds_ = static_cast<int64_t>(status.st_mtim.tv_sec);
    key->modNanoseconds_ = static_cast<int64_t>(status.st_mtim.tv_nsec);
    key->identity_.device = static_cast<int64_t>(status.st_dev);
    key->identity_.inode = static_cast<int64_t>(status.st_ino);
    key->identity_.changeSeconds = static_cast<int64_t>(status.st_ctim.tv_sec);
    key->identity_.changeNanoseconds = static_cast<int64_t>(status.st_ctim.tv_nsec);
    return true;
}

bool CPDFDupObjHintCacheKey::Less(const CPDFDupObjHintCacheKey& other) const
{
    // The shared length is compared first and a tie goes to the shorter path: "a.pdf" and "a.pdfx"
    // agree over 5 bytes, so "a.pdf" sorts first.
    long length = path_.GetLength();
    long otherLength = other.path_.GetLength();
    long common = length < otherLength ? length : otherLength;
    int order = std::memcmp(path_.GetText(), other.path_.GetText(), static_cast<size_t>(common));
    if (order != 0)
        return order < 0;
    if (length != otherLength)
        return length < otherLength;
    if (fileSize_ != other.fileSize_)
        return fileSize_ < other.fileSize_;
    // std::tie holds references into the key, so the tuples serve only while both keys live, as
    // they do here. Every field that tells two states apart must be in this chain, or their maps
    // would be shared.
    const auto state = [](const CPDFDupObjHintCacheKey& key) {
        const FileIdentity& file = key.identity_;
        return std::tie(key.modSeconds_, key.modNanoseconds_, file.device, file.inode, file.changeSeconds,
                        file.changeNanoseconds);
    };
    return state(*this) < state(other);
}

CPDFDupObjHintCache::CPDFDupObjHintCache()
{
    // The dictionary holds bare pointers; this callback is what frees the maps behind them.
    GetDict().SetDestroyCallback(DeleteMap);
}

CPDFDupObjHintCache::~CPDFDupObjHintCache()
{
    RemoveAll();
}

void CPDFDupObjHintCache::DeleteMap(CPDFObjRefMap** map)
{
    delete *map;
    *map = nullptr;
}

CPDFObjRefMap* CPDFDupObjHintCache::GetMap(const CPDFDupObjHintCacheKey& key)
{
    CPDFObjRefMap* map = nullptr;
    // An entry holding a null map counts as not found.
    if (Find(key, &map) && map)
        return map;
    // The unique_ptr owns the map during Insert, so an exception there does not leak it; release
    // then leaves ownership with the cache.
    auto created = std::make_unique<CPDFObjRefMap>();
    Insert(key, created.get());
    return created.release();
}

CPDFObjRefMap* CPDFDupObjHintCache::GetMapForFile(const char* path)
{
    // The status is taken anew on each call, so a template changed between two calls gets a fresh
    // map.
    CPDFDupObjHintCacheKey key;
    if (!CPDFDupObjHintCacheKey::CreateFromFile(path, &key))
        return nullptr;
    return GetMap(key);
}
