// FindIndexed: the lookup shared by the font indexes, by name or by an alias.
#pragma once

#include "base/TempDict.h"
#include "base/TempString.h"

// The value under key in cache, else under the name that key's alias gives;
// false when neither holds one (or an argument is null).
template <class T>
bool FindIndexed(TempDict<TempString, T*>* cache, TempDict<TempString, TempString>* aliases, const char* key,
                 T** out)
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
