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

bool FontDesc::DefineByName(const char* /*name*/)
{
    return false;
}

bool FontEncoding::DefineByName(const char* /*name*/)
{
    return false;
}

bool AFMFile::ScanDirectory(Cache* cache, Aliases* aliases, const char* directory)
{
    return cache && aliases && directory;
}

bool AFMFile::FindByName(Cache* cache, Aliases* aliases, const char* name, AFMFile** out)
{
    return FindCachedOrAliased(cache, aliases, name, out);
}

bool AFMFile::LoadByName(const char* /*name*/)
{
    return false;
}

bool AFMFile::DefineByName(const char* /*name*/)
{
    return false;
}
