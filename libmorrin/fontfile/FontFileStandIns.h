// Stand-ins for the font-data classes that the library context caches: each
// builder answers "not recognised" until the font-file readers replace this file.
#pragma once

#include <cstdint>

#include "base/TempDict.h"
#include "base/TempString.h"

class Exception;
class Sync;

// Descriptor values of the built-in Japanese fonts.
class FontDesc
{
public:
    FontDesc() = default;
    virtual ~FontDesc() = default;

    // Stand-in: no built-in descriptor is known yet.
    bool DefineByName(const char* name);
};

// Code-to-glyph-name maps of a base encoding.
class FontEncoding
{
public:
    FontEncoding() = default;
    virtual ~FontEncoding() = default;

    // Stand-in: no base encoding is known yet.
    bool DefineByName(const char* name);
};

// Adobe font metrics of one font.
class AFMFile
{
public:
    using Cache = TempDict<TempString, AFMFile*>;
    using Aliases = TempDict<TempString, TempString>;

    AFMFile() = default;
    virtual ~AFMFile() = default;

    // Stand-in: indexes nothing, reads no file; false when an argument is null.
    static bool ScanDirectory(Cache* cache, Aliases* aliases, const char* directory);
    // The metrics under the font name, else under the font name an alias gives.
    static bool FindByName(Cache* cache, Aliases* aliases, const char* name, AFMFile** out);

    // Stand-in: no AFM file is read yet.
    bool LoadByName(const char* name);
    // Stand-in: no built-in metrics are known yet.
    bool DefineByName(const char* name);

    TempString fontName;
    TempString fullName;
};
