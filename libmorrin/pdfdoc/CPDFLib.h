// CPDFLib: the library context of one handle: its lock, directory settings,
// caches of font data, temporary names and the process-wide settings.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/Sync.h"
#include "base/TempDict.h"
#include "base/TempList.h"
#include "base/TempString.h"
#include "font/CPDFFontHost.h"
#include "fontfile/AFMFile.h"
#include "fontfile/CMapFile.h"
#include "fontfile/FontDesc.h"
#include "fontfile/FontEncoding.h"
#include "fontfile/OldTTFInfo.h"
#include "fontfile/TTFInfo.h"

class CPDFDoc;
class Exception;

// Every document and every font resource that borrowed the context's font
// data must be gone before the context is destroyed.
class CPDFLib : public CPDFFontHost
{
public:
    // Name prefix of the context's temporary files.
    static constexpr const char* kTempPrefix = "mr";

    // A context initialised with the arguments; null when Init fails. The five
    // directories may be null; streamMemoryLimit below 0 keeps the streams' default.
    static std::unique_ptr<CPDFLib> Create(const char* tempDir, const char* cmapDir, const char* afmScanDir,
                                           const char* afmDir, const char* fontDir, int32_t streamMemoryLimit);

    CPDFLib();
    CPDFLib(const CPDFLib&) = delete;
    CPDFLib& operator=(const CPDFLib&) = delete;
    virtual ~CPDFLib();

    // Creates the lock, stores the directories and sets the process-wide
    // values. Without a font directory, fontconfig's font folders are used.
    // False when the lock cannot be created.
    bool Init(const char* tempDir, const char* cmapDir, const char* afmScanDir, const char* afmDir,
              const char* fontDir, int32_t streamMemoryLimit);

    // Each setter stores the text with one '/' appended unless it ends with
    // one; null or empty clears the setting. SetTempDir, SetCMapDir and
    // SetAFMDir copy the result into the process-wide values.
    void SetTempDir(const char* directory);
    void SetCMapDir(const char* directory);
    void SetAFMScanDir(const char* directory);
    void SetAFMDir(const char* directory);
    void SetFontDir(const char* directory);

    const TempString& GetTempDir() const { return tempDir_; }
    const TempString& GetCMapDir() const { return cmapDir_; }
    const TempString& GetAFMScanDir() const { return afmScanDir_; }
    const TempString& GetAFMDir() const { return afmDir_; }
    const TempString& GetFontDir() const { return fontDir_; }
    // fontconfig's font folders, searched (with their subfolders) when the font directory is empty.
    const TempList<TempString>& GetSystemFontDirs() const { return systemFontDirs_; }
    const TempString& GetHostCMapName() const override { return hostCMapName_; }
    // Guards the caches and the range caches of every CMap the context builds.
    Sync* GetLock() const override { return lock_.get(); }

    // Process-wide CMap and AFM directories of the context initialised last
    // (its temporary directory: TempHugeString::GetTempDir; its stream memory
    // limit: CPDFStream::GetMemoryLimit).
    // The library-wide bound on the bytes one filter operation writes
    // (process-wide; 0 or below restores the default of 256 MiB).
    static void SetMaxFilterOutput(int64_t limit);
    static TempString GetProcessCMapDir();
    static TempString GetProcessAFMDir();

    // A new document of PDF major.minor (-1 -1: 1.7). On failure null, and
    // the document's error record copied to errorOut when given.
    std::unique_ptr<CPDFDoc> CreateDoc(int major, int minor, Exception* errorOut);
    // The document of the file at path, opened with the empty password; failure as CreateDoc.
    std::unique_ptr<CPDFDoc> OpenDoc(const char* path, Exception* errorOut);
    // Closes and frees the document.
    void CloseDoc(std::unique_ptr<CPDFDoc> doc);

    // Creates a new empty file named "mr" + a unique part in the temporary
    // directory (the system's when unset) and writes its path to out.
    bool GetTempFileName(TempString* out) override;

    // The cached font data of a name, built on first use; null when it cannot
    // be built (nothing is then cached). Never throw, but for memory
    // exhaustion. Owned by the context. A name with a zero byte is refused;
    // CMap and AFM names must be plain file names (IsPlainFileName).
    FontDesc* GetFontDesc(const char* name) override;
    FontDesc* GetFontDesc(const TempString& name) override;
    FontEncoding* GetFontEncoding(const char* name) override;
    FontEncoding* GetFontEncoding(const TempString& name) override;
    CMapFile* GetCMapFile(const char* name) override;
    CMapFile* GetCMapFile(const TempString& name) override;
    AFMFile* GetAFMFile(const char* name) override;
    AFMFile* GetAFMFile(const TempString& name) override;
    TTFInfo* GetTTFInfo(const char* name) override;
    TTFInfo* GetTTFInfo(const TempString& name) override;

    // The installed font file of a normalised name; null when none. The font
    // folders are indexed on the first call, under the lock.
    TTFInfo::FileInfo* ScanFontDir(const char* name);

    // True when name can stand inside a path as one file name: not empty, not
    // ".", and without '/', '\', ".." or a zero byte.
    static bool IsPlainFileName(const char* name, long length);

protected:
    // Builders run outside the lock; null when the name is not recognised.
    virtual std::unique_ptr<FontDesc> BuildFontDesc(const char* name);
    virtual std::unique_ptr<FontEncoding> BuildFontEncoding(const char* name);
    virtual std::unique_ptr<CMapFile> BuildCMapFile(const char* name);
    virtual std::unique_ptr<AFMFile> BuildAFMFile(const char* name);
    virtual std::unique_ptr<TTFInfo> BuildTTFInfo(const char* key);
    // Runs under the lock: indexes the AFM scan directory into the AFM dictionaries.
    virtual void ScanAFMDir();
    // Runs under the lock for each font file found: enters its fonts into the font-file index.
    virtual void IndexFontFile(const char* path);

    AFMFile::Cache& GetAFMCache() { return *afmCache_; }
    AFMFile::Aliases& GetAFMAliases() { return *afmAliases_; }
    TTFInfo::FileIndex& GetFontFileIndex() { return *fontFileIndex_; }

private:
    template <class T>
    using NameCache = TempDict<TempString, T*>;

    // The lookup discipline: find under the lock, build outside it, enter under it.
    template <class T, class Builder>
    T* FindOrBuild(NameCache<T>& cache, const TempString& name, Builder build);
    // Enters object under key unless an entry came first; returns the entry kept.
    template <class T>
    static T* Keep(NameCache<T>& cache, const TempString& key, std::unique_ptr<T> object);

    AFMFile* FindOrBuildAFM(const TempString& name);
    TTFInfo* FindOrBuildTTF(const TempString& key);
    void IndexFontFolders();
    void LoadSystemFontDirs();

    std::unique_ptr<Sync> lock_;
    TempString hostCMapName_;
    TempString tempDir_;
    TempString cmapDir_;
    TempString afmScanDir_;
    TempString afmDir_;
    TempString fontDir_;
    TempList<TempString> systemFontDirs_;
    bool afmScanned_ = false;
    bool fontDirScanned_ = false;

    std::unique_ptr<NameCache<FontDesc>> fontDescCache_;
    std::unique_ptr<NameCache<FontEncoding>> encodingCache_;
    std::unique_ptr<NameCache<CMapFile>> cmapCache_;
    std::unique_ptr<AFMFile::Cache> afmCache_;
    std::unique_ptr<AFMFile::Aliases> afmAliases_;
    std::unique_ptr<TTFInfo::Cache> ttfCache_;
    std::unique_ptr<TTFInfo::FileIndex> fontFileIndex_;
    std::unique_ptr<TTFInfo::Aliases> ttfAliases_;
};
