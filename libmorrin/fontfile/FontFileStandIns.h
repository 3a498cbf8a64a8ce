// Stand-ins for the font-data classes that the library context caches: each
// builder answers "not recognised" until the font-file readers replace this file.
#pragma once

#include <cstdint>

#include "base/TempDict.h"
#include "base/TempString.h"
#include "fontfile/AFMFile.h"
#include "fontfile/FontDesc.h"
#include "fontfile/FontEncoding.h"

class Exception;
class Sync;

// A CMap; its range caches are guarded by the lock it is built with.
class CMapFile
{
public:
    explicit CMapFile(Sync* lock) : lock_(lock) {}
    virtual ~CMapFile() = default;

    Sync* GetLock() const { return lock_; }

    // Stand-in: no CMap file is read yet.
    bool LoadByName(const char* name, Exception* err);
    // Stand-in: no built-in CMap is known yet.
    bool DefineByName(const char* name, Exception* err);

private:
    Sync* lock_;
};

// What the library knows of one TrueType or OpenType font.
class TTFInfo
{
public:
    // A font file and the member index in a collection (-1 for a plain file).
    class FileInfo
    {
    public:
        FileInfo(const char* path, int32_t index) : path(TempString::CreateFromCStr(path)), collectionIndex(index) {}
        virtual ~FileInfo() = default;

        TempString path;
        int32_t collectionIndex;
    };

    using Cache = TempDict<TempString, TTFInfo*>;
    using Aliases = TempDict<TempString, TempString>;
    using FileIndex = TempDict<TempString, FileInfo*>;

    TTFInfo() = default;
    virtual ~TTFInfo() = default;

    // Stand-in: enters nothing into the index. Always true, as a directory
    // listing callback must be.
    static bool ScanFontFile(const char* path, FileIndex* index);
    // The information under the key, else under the PostScript name an alias gives.
    static bool FindByName(Cache* cache, Aliases* aliases, const char* key, TTFInfo** out);

    // Stand-in: no font file is read yet.
    bool DefineByFile(const FileInfo* file);
    // Stand-in: no built-in font is known yet.
    bool DefineBuiltIn(const char* key);

    FileInfo file{"", -1};
    TempString postScriptName;
};

class OldTTFInfo
{
public:
    // The lookup key of a font name: the text before the first comma with
    // every blank (0x20) removed. Complete, not a stand-in.
    static TempString NormalizeFontName(const char* name);
};
