// Stand-in builders of the font-data classes (none recognises a name yet) and
// the name lookups over the library context's dictionaries.
#include "FontFileStandIns.h"

namespace {

// The value under key in cache, else under the name the alias of key gives.
template <class T>
bool FindCachedOrAliased(TempDict<TempString, T*>* cache, TempDict<TempString, TempString>* aliases,
                         const char* key, T** out)
{
    if (!cache || !aliases || !key)
        return false;
    TempString name = TempString::CreateFromCStr(key);
    auto found = cache->Find(name);
    if (found.IsEnd()) {
        auto alias = aliases->Find(name);
        if (alias.IsEnd())
            return false;
        found = cache->Find(alias.GetValue());
        if (found.IsEnd())
            return false;
    }
    if (out)
        *out = found.GetValue();
    return true;
}

} // namespace

bool CMapFile::LoadByName(const char* /*name*/, Exception* /*err*/)
{
    return false;
}

bool CMapFile::DefineByName(const char* /*name*/, Exception* /*err*/)
{
    return false;
}

bool TTFInfo::ScanFontFile(const char* /*path*/, FileIndex* /*index*/)
{
    return true;
}

bool TTFInfo::FindByName(Cache* cache, Aliases* aliases, const char* key, TTFInfo** out)
{
    return FindCachedOrAliased(cache, aliases, key, out);
}

bool TTFInfo::DefineByFile(const FileInfo* /*file*/)
{
    return false;
}

bool TTFInfo::DefineBuiltIn(const char* /*key*/)
{
    return false;
}

TempString OldTTFInfo::NormalizeFontName(const char* name)
{
    TempString key;
    if (!name)
        return key;
    for (const char* c = name; *c && *c != ','; ++c) {
        if (*c != ' ')
            key.AppendChar(*c);
    }
    return key;
}
