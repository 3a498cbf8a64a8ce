// The keys of the driver's per-document caches.
#include "vesk/ElementCaches.h"

// Orders cache keys field by field, a later field counting only when the earlier ones tie; null
// font texts become empty ones.
FontCacheKey::FontCacheKey(const char* subtype, const char* baseFont)
{
    subtype_.AssignCStr(subtype ? subtype : "");
    baseFont_.AssignCStr(baseFont ? baseFont : "");
}

bool FontCacheKey::operator<(const FontCacheKey& other) const
{
    if (subtype_ != other.subtype_)
        return subtype_ < other.subtype_;
    if (baseFont_ != other.baseFont_)
        return baseFont_ < other.baseFont_;
    return extra_ < other.extra_;
}

bool SourceCacheKey::operator<(const SourceCacheKey& other) const
{
    if (file_.Less(other.file_))
        return true;
    // Files that are less in neither direction count as equal, and only then do index and
    // transparency decide.
    if (other.file_.Less(file_))
        return false;
    if (index_ != other.index_)
        return index_ < other.index_;
    return transparent_ < other.transparent_;
}
