// The library context: directory settings, process-wide settings, temporary
// names and the lookups of its font-data caches.
#include "CPDFLib.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/FileUtil.h"
#include "base/OwnedValue.h"
#include "base/TempHugeString.h"
#include "object/CPDFStream.h"

namespace {

// The directory text with one '/' behind it; empty for null or empty.
TempString NormalizedDirectory(const char* directory)
{
    TempString result;
    if (!directory || !*directory)
        return result;
    result.AssignCStr(directory);
    // The last character can be read because an empty text has already returned above. "fonts"
    // becomes "fonts/", and "fonts/" stays as it is.
    if (result.GetText()[result.GetLength() - 1] != '/')
        result.AppendChar('/');
    return result;
}

// A name that may serve as a cache key: not empty, no zero byte inside.
bool IsLookupName(const TempString& name)
{
    return !name.IsEmpty() && !memchr(name.GetText(), 0, static_cast<size_t>(name.GetLength()));
}

// The stricter check, used for CMap and AFM names. The length goes along with the text so that a
// zero byte inside the name is seen instead of ending it.
bool IsPlainName(const TempString& name)
{
    return CPDFLib::IsPlainFileName(name.GetText(), name.GetLength());
}


// Folders of the list that lie inside no other folder of it, in list order,
// each once: fontconfig lists subfolders too, and these are searched with theirs.
std::vector<std::string> OutermostFolders(const TempList<TempString>& folders)
{
    std::vector<std::string> all;
    for (const TempString& folder : folders)
        all.push_back(folder.ToString());
    std::vector<std::string> outermost;
    for (const std::string& folder : all) {
        // A plain text prefix is enough because LoadSystemFontDirs stores each folder with a '/'
        // at its end: "/a/fonts/" encloses "/a/fonts/x/" but not "/a/fonts-x/". Without that '/',
        // the second would be dropped as well and its fonts never searched. The size must be
        // strictly smaller so that a folder listed twice does not enclose itself; the find below
        // removes such repeats.
        auto encloses = [&](const std::string& other) {
            return other.size() < folder.size() && folder.compare(0, other.size(), other) == 0;
        };
        bool inner = std::any_of(all.begin(), all.end(), encloses);
        if (!inner && std::find(outermost.begin(), outermost.end(), folder) == outermost.end())
            outermost.push_back(folder);
    }
    return outermost;
}

} // namespace

// ---- construction and settings

std::unique_ptr<CPDFLib> CPDFLib::Create(const char* tempDir, const char* cmapDir, const char* afmScanDir,
                                         const char* afmDir, const char* fontDir, int32_t streamMemoryLimit)
{
    auto lib = std::make_unique<CPDFLib>();
    if (!lib->Init(tempDir, cmapDir, afmScanDir, afmDir, fontDir, streamMemoryLimit))
        return nullptr;
    return lib;
}

CPDFLib::CPDFLib()
    : hostCMapName_(TempString::CreateFromCStr(kHostCMapName)),
      fontDescCache_(std::make_unique<NameCache<FontDesc>>()),
      encodingCache_(std::make_unique<NameCache<FontEncoding>>()),
      cmapCache_(std::make_unique<NameCache<CMapFile>>()),
      afmCache_(std::make_unique<AFMFile::Cache>()),
      afmAliases_(std::make_unique<AFMFile::Aliases>()),
      ttfCache_(std::make_unique<TTFInfo::Cache>()),
      fontFileIndex_(std::make_unique<TTFInfo::FileIndex>()),
      ttfAliases_(std::make_unique<TTFInfo::Aliases>())
{
    // The caches store bare pointers, and Keep gives up its own hold on a value once it is
    // inserted, so these callbacks are what frees the values. The two alias tables get none: they
    // map a name to another name.
    fontDescCache_->SetDestroyCallback(DeleteValue<FontDesc>);
    encodingCache_->SetDestroyCallback(DeleteValue<FontEncoding>);
    cmapCache_->SetDestroyCallback(DeleteValue<CMapFile>);
    afmCache_->SetDestroyCallback(DeleteOwnedValue<AFMFile>);
    ttfCache_->SetDestroyCallback(DeleteOwnedValue<TTFInfo>);
    fontFileIndex_->SetDestroyCallback(DeleteOwnedValue<TTFInfo::FileInfo>);
}

// The dictionaries go first, in member order, while the lock that the CMaps
// hold is still alive.
CPDFLib::~CPDFLib()
{
    fontDescCache_.reset();
    encodingCache_.reset();
    cmapCache_.reset();
    afmCache_.reset();
    afmAliases_.reset();
    ttfCache_.reset();
    fontFileIndex_.reset();
    ttfAliases_.reset();
    lock_.reset();
}

bool CPDFLib::Init(const char* tempDir, const char* cmapDir, const char* afmScanDir, const char* afmDir,
                   const char* fontDir, int32_t streamMemoryLimit)
{
    // A lock that exists is kept, because CMaps built earlier were given its address.
    if (!lock_)
        lock_ = std::make_unique<Sync>();
    // This comes before the settings, so a failure here returns with the process-wide directories
    // and the stream limit untouched.
    if (!lock_->Create())
        return false;
    SetTempDir(tempDir);
    SetCMapDir(cmapDir);
    SetAFMScanDir(afmScanDir);
    SetAFMDir(afmDir);
    SetFontDir(fontDir);
    // Must follow SetFontDir, which decides whether fontconfig's folders are needed at all.
    if (fontDir_.IsEmpty())
        LoadSystemFontDirs();
    CPDFStream::SetMemoryLimit(streamMemoryLimit);
    return true;
}

void CPDFLib::SetMaxFilterOutput(int64_t limit)
{
    ::SetMaxFilterOutput(limit);
}

// A failed read leaves the list empty: the font directory then means the current directory.
void CPDFLib::LoadSystemFontDirs()
{
    systemFontDirs_.RemoveAll();
    TempList<TempString> folders;
    if (!GetFontsFolders(&folders))
        return;
    for (const TempString& folder : folders) {
        // Gives each folder the '/' at its end that the prefix test in OutermostFolders relies on.
        TempString normalized = NormalizedDirectory(folder.GetText());
        if (!normalized.IsEmpty())
            systemFontDirs_.Push_Back(normalized);
    }
}

// Sets two things: this context's own directory, which GetTempFileName uses, and the process-wide
// one of TempHugeString. With two contexts the one set last decides the second, while each keeps
// its own first.
void CPDFLib::SetTempDir(const char* directory)
{
    tempDir_ = NormalizedDirectory(directory);
    TempHugeString::SetTempDir(tempDir_.GetText(), kTempPrefix);
}

void CPDFLib::SetCMapDir(const char* directory)
{
    cmapDir_ = NormalizedDirectory(directory);
    CMapFile::SetDirectory(cmapDir_.GetText());
}

// Kept in this context only. ScanAFMDir reads it at the first AFM lookup that gets past the name
// check, so a change after that does not bring another scan.
void CPDFLib::SetAFMScanDir(const char* directory)
{
    afmScanDir_ = NormalizedDirectory(directory);
}

void CPDFLib::SetAFMDir(const char* directory)
{
    afmDir_ = NormalizedDirectory(directory);
    AFMFile::SetDirectory(afmDir_.GetText());
}

// Read when the first font search builds the index; a later change does not rebuild it.
void CPDFLib::SetFontDir(const char* directory)
{
    fontDir_ = NormalizedDirectory(directory);
}

// The directory CMapFile works with now, which is another context's if that one called SetCMapDir
// later.
TempString CPDFLib::GetProcessCMapDir()
{
    return TempString::CreateFromCStr(CMapFile::GetDirectory().c_str());
}

TempString CPDFLib::GetProcessAFMDir()
{
    return TempString::CreateFromCStr(AFMFile::GetDirectory().c_str());
}

bool CPDFLib::GetTempFileName(TempString* out)
{
    return out && MakeTempFileName(tempDir_.GetText(), kTempPrefix, out);
}

bool CPDFLib::IsPlainFileName(const char* name, long length)
{
    if (!name || length <= 0)
        return false;
    // Built with the length, so that a zero byte inside the name stays in the text and is found
    // below.
    std::string text(name, static_cast<size_t>(length));
    if (text == ".")
        return false;
    // The count 3 is needed: without it the set would end at its own zero byte and hold only the
    // two slashes. ".." is refused anywhere, so "a.b" passes while "../a" and also "a..b" fail.
    return text.find_first_of(std::string("/\\\0", 3)) == std::string::npos && text.find("..") == std::string::npos;
}

// ---- the lookups

template <class T>
T* CPDFLib::Keep(NameCache<T>& cache, const TempString& key, std::unique_ptr<T> object)
{
    // An entry made meanwhile wins: callers may already hold it.
    auto found = cache.Find(key);
    // The caller must hold lock_, since the search and the insertion have to be one step. When an
    // entry is found, the new object is freed on return.
    if (!found.IsEnd())
        return found.GetValue();
    // The cache owns its values (it deletes them when it is destroyed).
    cache.Insert(key, object.get());
    // Released only after Insert has returned, so if Insert throws, the object is still freed
    // here.
    return object.release();
}

// Looks under the lock, builds without it and takes it again to store, so a slow build does not
// hold up other lookups. Two threads may therefore build the same name at once; Keep then gives
// both the first one stored. A failed build is not remembered, so the same name is tried again at
// the next call.
template <class T, class Builder>
T* CPDFLib::FindOrBuild(NameCache<T>& cache, const TempString& name, Builder build)
{
    {
        Locker locker(lock_.get());
        auto found = cache.Find(name);
        if (!found.IsEnd())
            return found.GetValue();
    }
    std::unique_ptr<T> built = build();
    if (!built)
        return nullptr;
    Locker locker(lock_.get());
    return Keep(cache, name, std::move(built));
}

FontDesc* CPDFLib::GetFontDesc(const char* name)
{
    return name ? GetFontDesc(TempString::CreateFromCStr(name)) : nullptr;
}

FontDesc* CPDFLib::GetFontDesc(const TempString& name)
{
    // The builder gets the name as a C string. A name such as "A", zero byte, "B" would be built
    // as "A" but stored under all three bytes, so it is refused.
    if (!IsLookupName(name))
        return nullptr;
    return FailSoft(
        [&] { return FindOrBuild(*fontDescCache_, name, [&] { return BuildFontDesc(name.GetText()); }); });
}

FontEncoding* CPDFLib::GetFontEncoding(const char* name)
{
    return name ? GetFontEncoding(TempString::CreateFromCStr(name)) : nullptr;
}

FontEncoding* CPDFLib::GetFontEncoding(const TempString& name)
{
    if (!IsLookupName(name))
        return nullptr;
    return FailSoft(
        [&] { return FindOrBuild(*encodingCache_, name, [&] { return BuildFontEncoding(name.GetText()); }); });
}

CMapFile* CPDFLib::GetCMapFile(const char* name)
{
    return name ? GetCMapFile(TempString::CreateFromCStr(name)) : nullptr;
}

CMapFile* CPDFLib::GetCMapFile(const TempString& name)
{
    if (!IsPlainName(name))
        return nullptr;
    return FailSoft(
        [&] { return FindOrBuild(*cmapCache_, name, [&] { return BuildCMapFile(name.GetText()); }); });
}

AFMFile* CPDFLib::GetAFMFile(const char* name)
{
    return name ? GetAFMFile(TempString::CreateFromCStr(name)) : nullptr;
}

AFMFile* CPDFLib::GetAFMFile(const TempString& name)
{
    if (!IsPlainName(name))
        return nullptr;
    return FailSoft([&] { return FindOrBuildAFM(name); });
}

// Keyed by the AFM's own FontName; the requested name becomes an alias of it.
AFMFile* CPDFLib::FindOrBuildAFM(const TempString& name)
{
    {
        Locker locker(lock_.get());
        // Once per context, even when it finds nothing, so that names from a
        // file cannot make the directory be read again and again.
        if (!afmScanned_) {
            // Set before the scan, so that a scan that throws is not repeated either. The lock
            // stays held meanwhile, and other lookups wait until the tables are filled.
            afmScanned_ = true;
            ScanAFMDir();
        }
        AFMFile* found = nullptr;
        if (AFMFile::FindByName(afmCache_.get(), afmAliases_.get(), name.GetText(), &found))
            return found;
    }
    std::unique_ptr<AFMFile> built = BuildAFMFile(name.GetText());
    if (!built)
        return nullptr;
    Locker locker(lock_.get());
    // Must be taken before the object is moved into Keep on the next line. An AFM without a
    // FontName is stored under the requested name.
    TempString fontName = built->fontName.IsEmpty() ? name : built->fontName;
    AFMFile* kept = Keep(*afmCache_, fontName, std::move(built));
    // If "A" was asked for and the file calls itself "B", the cache holds "B" and the alias leads
    // from "A" to "B", so the next request for "A" needs no build. This holds too when Keep
    // returned an older "B".
    afmAliases_->Insert(name, fontName);
    return kept;
}

TTFInfo* CPDFLib::GetTTFInfo(const char* name)
{
    return name ? GetTTFInfo(TempString::CreateFromCStr(name)) : nullptr;
}

TTFInfo* CPDFLib::GetTTFInfo(const TempString& name)
{
    if (!IsLookupName(name))
        return nullptr;
    return FailSoft([&] { return FindOrBuildTTF(OldTTFInfo::NormalizeFontName(name.GetText())); });
}

// Keyed by the font's PostScript name; the normalised requested name becomes an alias of it.
TTFInfo* CPDFLib::FindOrBuildTTF(const TempString& key)
{
    // Normalising can leave nothing of a name that passed the check in GetTTFInfo.
    if (key.IsEmpty())
        return nullptr;
    {
        Locker locker(lock_.get());
        TTFInfo* found = nullptr;
        if (TTFInfo::FindByName(ttfCache_.get(), ttfAliases_.get(), key.GetText(), &found))
            return found;
    }
    // The lock must be free here: BuildTTFInfo calls ScanFontDir, which takes it itself.
    std::unique_ptr<TTFInfo> built = BuildTTFInfo(key.GetText());
    if (!built)
        return nullptr;
    Locker locker(lock_.get());
    TempString postScriptName = built->postScriptName.IsEmpty() ? key : built->postScriptName;
    TTFInfo* kept = Keep(*ttfCache_, postScriptName, std::move(built));
    ttfAliases_->Insert(key, postScriptName);
    return kept;
}

TTFInfo::FileInfo* CPDFLib::ScanFontDir(const char* name)
{
    if (!name)
        return nullptr;
    Locker locker(lock_.get());
    // Once per context, even when no font is found.
    if (!fontDirScanned_) {
        fontDirScanned_ = true;
        IndexFontFolders();
    }
    // The entry stays the property of the index, so the caller must not free it.
    auto found = fontFileIndex_->Find(TempString::CreateFromCStr(name));
    return found.IsEnd() ? nullptr : found.GetValue();
}

// The font directory alone, without subfolders; without one, fontconfig's
// folders with theirs; with neither, the current directory.
void CPDFLib::IndexFontFolders()
{
    static const char* const kPatterns[] = {"*.ttf", "*.ttc", "*.otf", "*.tte"};
    std::vector<std::string> folders;
    bool recurse = false;
    if (fontDir_.IsEmpty() && !systemFontDirs_.IsEmpty()) {
        folders = OutermostFolders(systemFontDirs_);
        recurse = true;
    } else {
        folders.push_back(fontDir_.ToString());
    }
    // The lambda captures nothing; the context reaches it through the pointer argument, given as
    // "this" in the call below.
    SearchFilesProc report = [](const char* path, void* lib) {
        static_cast<CPDFLib*>(lib)->IndexFontFile(path);
        return true;
    };
    for (const std::string& folder : folders) {
        for (const char* pattern : kPatterns) {
            // Fresh for each search, so a search that was stopped does not end the ones after it.
            bool stop = false;
            SearchFiles(nullptr, report, folder.c_str(), pattern, recurse, this, &stop);
        }
    }
}

// ---- builders of the font data

std::unique_ptr<FontDesc> CPDFLib::BuildFontDesc(const char* name)
{
    auto desc = std::make_unique<FontDesc>();
    // The move is needed: choosing between a named unique_ptr and nullptr would otherwise require
    // a copy, which unique_ptr does not allow.
    return desc->DefineByName(name) ? std::move(desc) : nullptr;
}

std::unique_ptr<FontEncoding> CPDFLib::BuildFontEncoding(const char* name)
{
    auto encoding = std::make_unique<FontEncoding>();
    return encoding->DefineByName(name) ? std::move(encoding) : nullptr;
}

// Each attempt fills a fresh object, so a file that failed halfway leaves nothing behind.
std::unique_ptr<CMapFile> CPDFLib::BuildCMapFile(const char* name)
{
    auto cmap = std::make_unique<CMapFile>(lock_.get());
    if (cmap->LoadByName(name, nullptr))
        return cmap;
    cmap = std::make_unique<CMapFile>(lock_.get());
    return cmap->DefineByName(name, nullptr) ? std::move(cmap) : nullptr;
}

std::unique_ptr<AFMFile> CPDFLib::BuildAFMFile(const char* name)
{
    auto afm = std::make_unique<AFMFile>();
    if (afm->LoadByName(name))
        return afm;
    afm = std::make_unique<AFMFile>();
    return afm->DefineByName(name) ? std::move(afm) : nullptr;
}

std::unique_ptr<TTFInfo> CPDFLib::BuildTTFInfo(const char* key)
{
    TTFInfo::FileInfo* file = ScanFontDir(key);
    auto info = std::make_unique<TTFInfo>();
    // With no indexed file, or one that cannot be used, the built-in data for the key is tried, in
    // a new object.
    if (file && info->DefineByFile(file))
        return info;
    info = std::make_unique<TTFInfo>();
    return info->DefineBuiltIn(key) ? std::move(info) : nullptr;
}

// Changes both AFM tables, so the caller must hold lock_, as FindOrBuildAFM does.
void CPDFLib::ScanAFMDir()
{
    AFMFile::ScanDirectory(afmCache_.get(), afmAliases_.get(), afmScanDir_.GetText());
}

// Reached from IndexFontFolders, while ScanFontDir holds the lock that guards the index.
void CPDFLib::IndexFontFile(const char* path)
{
    TTFInfo::ScanFontFile(path, fontFileIndex_.get());
}
