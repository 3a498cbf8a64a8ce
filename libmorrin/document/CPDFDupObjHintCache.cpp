// The duplicate-object hint cache: keys of template file states and their maps.
#include "document/CPDFDupObjHintCache.h"

#include <cstring>
#include <sys/stat.h>

#include "base/FileUtil.h"

CPDFDupObjHintCacheKey::CPDFDupObjHintCacheKey(const char* path, int64_t fileSize, int64_t modSeconds,
                                               int64_t modNanoseconds)
    : fileSize_(fileSize), modSeconds_(modSeconds), modNanoseconds_(modNanoseconds)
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
    if (!path || !*path || !key || !StatFile(path, &status))
        return false;
    // Set in place: a key kept for the next call reuses its path's buffer.
    key->path_.AssignCStr(path);
    key->fileSize_ = static_cast<int64_t>(status.st_size);
    key->modSeconds_ = static_cast<int64_t>(status.st_mtim.tv_sec);
    key->modNanoseconds_ = static_cast<int64_t>(status.st_mtim.tv_nsec);
    return true;
}

bool CPDFDupObjHintCacheKey::Less(const CPDFDupObjHintCacheKey& other) const
{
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
    if (modSeconds_ != other.modSeconds_)
        return modSeconds_ < other.modSeconds_;
    return modNanoseconds_ < other.modNanoseconds_;
}

CPDFDupObjHintCache::CPDFDupObjHintCache()
{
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
    if (Find(key, &map) && map)
        return map;
    auto created = std::make_unique<CPDFObjRefMap>();
    Insert(key, created.get());
    return created.release();
}

CPDFObjRefMap* CPDFDupObjHintCache::GetMapForFile(const char* path)
{
    CPDFDupObjHintCacheKey key;
    if (!CPDFDupObjHintCacheKey::CreateFromFile(path, &key))
        return nullptr;
    return GetMap(key);
}
