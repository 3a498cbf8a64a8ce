// The library context: directory settings, process-wide values, temporary
// names, the name checks and the lookup discipline of its font-data caches.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "base/FileUtil.h"
#include "base/Log.h"
#include "base/TempHugeString.h"
#include "pdfdoc/CPDFDriver.h"
#include "pdfdoc/CPDFLib.h"
#include "object/CPDFException.h"
#include "object/CPDFStream.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// A fresh folder under the test's temporary directory, removed afterwards.
class ScratchDir
{
public:
    explicit ScratchDir(const std::string& name)
        : path_(fs::temp_directory_path() / ("libctx-" + name + "-" + std::to_string(getpid())))
    {
        // A run that broke off may have left a folder of the same name; its files would upset
        // tests that list or count what they find.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ScratchDir() { fs::remove_all(path_); }

    std::string Path() const { return path_.string(); }
    // The temporary stream is closed at the end of the statement, so the one-byte file is complete
    // when the call returns.
    void AddFile(const std::string& name) const { std::ofstream(path_ / name) << "x"; }

private:
    fs::path path_;
};

// Puts the process-wide values back to what a context without settings leaves.
class ProcessValuesGuard
{
public:
    // Works in the destructor, so the values are put back even when an assertion leaves the test
    // early. Declare the guard first in a test: it is then destroyed last, after the contexts made
    // there.
    ~ProcessValuesGuard()
    {
        CPDFLib plain;
        plain.SetTempDir(nullptr);
        plain.SetCMapDir(nullptr);
        plain.SetAFMDir(nullptr);
        CPDFStream::SetMemoryLimit(-1);
    }
};

// True when another thread can take the context's lock right now.
bool LockIsFree(const CPDFLib& lib)
{
    bool free = false;
    // The attempt needs a thread of its own. The calling thread may hold the lock, and trying
    // again from there is undefined for a plain mutex and succeeds for a recursive one.
    std::thread other([&] {
        free = lib.GetLock()->GetMutex()->try_lock();
        if (free)
            lib.GetLock()->GetMutex()->unlock();
    });
    // Joining before the result is read makes the other thread's write visible and avoids a data
    // race.
    other.join();
    return free;
}

// A context whose builders recognise the names of `known`, record every
// build and scan, and check what the test asks meanwhile.
class ScriptedLib : public CPDFLib
{
public:
    // The default folder does not exist, so a scan finds nothing unless the test names a folder.
    // Null selects the system's font folders instead.
    explicit ScriptedLib(const char* fontDir = "/nonexistent-font-dir")
    {
        EXPECT_TRUE(Init(nullptr, nullptr, nullptr, nullptr, fontDir, -1));
    }

    int Builds(const std::string& kind) const
    {
        // Entries have the form "kind:name", and rfind at position 0 tests for the prefix, so
        // "afm:Helv" counts for "afm".
        return static_cast<int>(std::count_if(builds.begin(), builds.end(),
                                              [&](const std::string& b) { return b.rfind(kind + ":", 0) == 0; }));
    }

    // Names for which a build succeeds; for others the builders return null, as for a font that
    // does not exist.
    std::set<std::string> known;
    // Requested name (or key) -> the AFM's FontName or the font's PostScript name.
    std::map<std::string, std::string> ownNames;
    // FontName -> FullName of the AFM files the scan of the AFM scan directory finds.
    std::map<std::string, std::string> scannedAFMs;
    // Build attempts in order, failed ones included, so a test can tell a cached answer from a
    // repeated build.
    std::vector<std::string> builds;
    std::vector<std::string> indexed;
    std::vector<std::string> indexedPaths;
    int afmScans = 0;
    // Makes a build fail by exception, after it has been recorded and after duringBuild has run.
    bool throwOnBuild = false;
    // Called in the middle of a build or a scan, which lets a test look at the state of the lock
    // at that moment.
    std::function<void()> duringBuild;
    std::function<void()> duringScan;

protected:
    std::unique_ptr<FontDesc> BuildFontDesc(const char* name) override
    {
        return Build("desc", name, std::make_unique<FontDesc>());
    }
    std::unique_ptr<FontEncoding> BuildFontEncoding(const char* name) override
    {
        return Build("encoding", name, std::make_unique<FontEncoding>());
    }
    std::unique_ptr<CMapFile> BuildCMapFile(const char* name) override
    {
        return Build("cmap", name, std::make_unique<CMapFile>(GetLock()));
    }
    std::unique_ptr<AFMFile> BuildAFMFile(const char* name) override
    {
        // The file carries its own FontName, which may differ from the requested name; that
        // difference is what the alias tests depend on.
        auto afm = std::make_unique<AFMFile>();
        afm->fontName = TempString::CreateFromCStr(OwnName(name).c_str());
        return Build("afm", name, std::move(afm));
    }
    std::unique_ptr<TTFInfo> BuildTTFInfo(const char* key) override
    {
        auto info = std::make_unique<TTFInfo>();
        info->postScriptName = TempString::CreateFromCStr(OwnName(key).c_str());
        return Build("ttf", key, std::move(info));
    }
    void ScanAFMDir() override
    {
        ++afmScans;
        if (duringScan)
            duringScan();
        for (const auto& [fontName, fullName] : scannedAFMs) {
            auto afm = std::make_unique<AFMFile>();
            afm->fontName = TempString::CreateFromCStr(fontName.c_str());
            // The key is copied first. Written as one call, release() might be evaluated before
            // fontName is read, and afm would then be null. After the insert the cache owns the
            // object.
            TempString key = afm->fontName;
            GetAFMCache().Insert(key, afm.release());
            // The alias leads from FullName to FontName, so a lookup by full name takes two steps:
            // first the alias, then the cache.
            GetAFMAliases().Insert(TempString::CreateFromCStr(fullName.c_str()),
                                   TempString::CreateFromCStr(fontName.c_str()));
        }
    }
    void IndexFontFile(const char* path) override
    {
        if (duringScan)
            duringScan();
        fs::path file(path);
        indexed.push_back(file.filename().string());
        indexedPaths.push_back(path);
        // The index key is the file name without its extension, so "a.ttf" is found as "a". The
        // index receives the new FileInfo as a plain pointer.
        GetFontFileIndex().Insert(TempString::CreateFromCStr(file.stem().c_str()), new TTFInfo::FileInfo(path, -1));
    }

private:
    std::string OwnName(const char* name) const
    {
        // A name without an entry stands for itself, so tests need to list the differing names
        // alone.
        auto found = ownNames.find(name);
        return found == ownNames.end() ? name : found->second;
    }

    template <class T>
    std::unique_ptr<T> Build(const char* kind, const char* name, std::unique_ptr<T> made)
    {
        // Recorded before anything can throw or fail, so each attempt counts.
        builds.push_back(std::string(kind) + ":" + name);
        if (duringBuild)
            duringBuild();
        if (throwOnBuild)
            throw CPDFException("FontData", "Build", kInvalidFormat, "broken font data");
        // For an unknown name the prepared object is dropped and freed here, and the caller gets
        // null.
        return known.count(name) ? std::move(made) : nullptr;
    }
};

// One kind of lookup, for tables over all five.
struct LookupKind
{
    const char* kind;
    // Returns void* so that objects of five different types can be compared by address in one
    // loop.
    std::function<void*(CPDFLib&, const char*)> get;
};

const LookupKind kLookups[] = {
    {"desc", [](CPDFLib& lib, const char* name) -> void* { return lib.GetFontDesc(name); }},
    {"encoding", [](CPDFLib& lib, const char* name) -> void* { return lib.GetFontEncoding(name); }},
    {"cmap", [](CPDFLib& lib, const char* name) -> void* { return lib.GetCMapFile(name); }},
    {"afm", [](CPDFLib& lib, const char* name) -> void* { return lib.GetAFMFile(name); }},
    {"ttf", [](CPDFLib& lib, const char* name) -> void* { return lib.GetTTFInfo(name); }},
};

} // namespace

// ---- settings

TEST(CPDFLib, CreateMakesTheLockAndFixesTheHostCMapName)
{
    ProcessValuesGuard guard;
    std::unique_ptr<CPDFLib> lib = CPDFLib::Create(nullptr, nullptr, nullptr, nullptr, nullptr, -1);
    ASSERT_TRUE(lib);
    ASSERT_TRUE(lib->GetLock());
    EXPECT_TRUE(lib->GetLock()->IsCreated());
    EXPECT_STREQ(lib->GetHostCMapName().GetText(), "90ms-RKSJ");
}

TEST(CPDFLib, EveryDirectorySettingEndsInOneSlashOrIsEmpty)
{
    ProcessValuesGuard guard;
    struct Case
    {
        const char* given;
        std::string stored;
    };
    // A path of 301 characters must come back whole with its slash, 302 in all, and not cut to a
    // fixed length.
    const std::string longDir = "/" + std::string(300, 'd');
    // A backslash does not count as a closing separator, so "C:\tmp\" still gets a slash. Empty
    // and null stay empty: a lone slash would turn "not set" into the root folder.
    const Case cases[] = {
        {"/tmp", "/tmp/"},
        {"/tmp/", "/tmp/"},
        {"relative/sub", "relative/sub/"},
        {"/tmp/\xE6\x97\xA5\xE6\x9C\xAC", "/tmp/\xE6\x97\xA5\xE6\x9C\xAC/"},
        {"C:\\tmp\\", "C:\\tmp\\/"},
        {"", ""},
        {nullptr, ""},
        {longDir.c_str(), longDir + "/"},
    };
    using Setter = void (CPDFLib::*)(const char*);
    using Getter = const TempString& (CPDFLib::*)() const;
    // Setter and getter are paired as member pointers, so each case runs through all five settings
    // and a failure names the index of the pair.
    const std::pair<Setter, Getter> settings[] = {
        {&CPDFLib::SetTempDir, &CPDFLib::GetTempDir},       {&CPDFLib::SetCMapDir, &CPDFLib::GetCMapDir},
        {&CPDFLib::SetAFMScanDir, &CPDFLib::GetAFMScanDir}, {&CPDFLib::SetAFMDir, &CPDFLib::GetAFMDir},
        {&CPDFLib::SetFontDir, &CPDFLib::GetFontDir},
    };
    for (const Case& c : cases) {
        for (size_t i = 0; i < std::size(settings); ++i) {
            // A value is set beforehand, so the empty and null cases prove that a setting is
            // cleared and not merely left alone.
            CPDFLib lib;
            (lib.*settings[i].first)("/previous");
            (lib.*settings[i].first)(c.given);
            EXPECT_EQ((lib.*settings[i].second)().ToString(), c.stored)
                << "setting " << i << " given " << (c.given ? c.given : "(null)");
        }
    }
}

TEST(CPDFLib, InitSetsTheProcessWideValuesOfTheContextInitialisedLast)
{
    ProcessValuesGuard guard;
    std::unique_ptr<CPDFLib> first = CPDFLib::Create("/first", "/first/cmap", nullptr, "/first/afm", "/f", 100000);
    ASSERT_TRUE(first);
    std::unique_ptr<CPDFLib> last = CPDFLib::Create("/last", "/last/cmap/", "/scan", "/last/afm", "/f", 0);
    ASSERT_TRUE(last);
    // The process-wide values must outlive the context that set them, and they do not go back to
    // those of the first context, which is still alive.
    last.reset();

    std::string directory, prefix;
    TempHugeString::GetTempDir(&directory, &prefix);
    EXPECT_EQ(directory, "/last/");
    EXPECT_EQ(prefix, "mr");
    EXPECT_EQ(CPDFLib::GetProcessCMapDir().ToString(), "/last/cmap/");
    EXPECT_EQ(CPDFLib::GetProcessAFMDir().ToString(), "/last/afm/");
    EXPECT_EQ(CPDFStream::GetMemoryLimit(), 0);
    // The scan and font directories are the context's own.
    EXPECT_EQ(first->GetAFMScanDir().ToString(), "");
    EXPECT_EQ(first->GetFontDir().ToString(), "/f/");

    // Init with null or empty settings also counts as setting them: the values of the previous
    // context are cleared, and the memory limit goes from 0 to -1.
    std::unique_ptr<CPDFLib> plain = CPDFLib::Create(nullptr, "", nullptr, nullptr, "/f", -1);
    ASSERT_TRUE(plain);
    TempHugeString::GetTempDir(&directory, &prefix);
    EXPECT_EQ(directory, "");
    EXPECT_EQ(CPDFLib::GetProcessCMapDir().ToString(), "");
    EXPECT_EQ(CPDFLib::GetProcessAFMDir().ToString(), "");
    EXPECT_EQ(CPDFStream::GetMemoryLimit(), -1);
}

TEST(CPDFLib, FontDirectoryFallsBackToFontconfigFolders)
{
    ProcessValuesGuard guard;
    std::unique_ptr<CPDFLib> given = CPDFLib::Create(nullptr, nullptr, nullptr, nullptr, "/fonts", -1);
    ASSERT_TRUE(given);
    EXPECT_EQ(given->GetFontDir().ToString(), "/fonts/");
    // A given font folder replaces the system's folders; the two sources are not mixed.
    EXPECT_TRUE(given->GetSystemFontDirs().IsEmpty());

    std::unique_ptr<CPDFLib> system = CPDFLib::Create(nullptr, nullptr, nullptr, nullptr, nullptr, -1);
    ASSERT_TRUE(system);
    EXPECT_TRUE(system->GetFontDir().IsEmpty());
    TempList<TempString> folders;
    GetFontsFolders(&folders);
    std::vector<std::string> expected, listed;
    // The expected list gets its closing slashes here under the same rule as the settings, and the
    // order must agree as well, since the lists are compared as a whole.
    for (const TempString& folder : folders)
        expected.push_back(folder.ToString() + (folder.ToString().back() == '/' ? "" : "/"));
    for (const TempString& folder : system->GetSystemFontDirs())
        listed.push_back(folder.ToString());
    EXPECT_EQ(listed, expected);
}

// ---- temporary names

TEST(CPDFLib, TempNamesAreNewFilesWithPrefixMrInTheTempDir)
{
    ProcessValuesGuard guard;
    ScratchDir dir("tempnames");
    std::unique_ptr<CPDFLib> lib = CPDFLib::Create(dir.Path().c_str(), nullptr, nullptr, nullptr, "/f", -1);
    ASSERT_TRUE(lib);
    TempString first, second;
    ASSERT_TRUE(lib->GetTempFileName(&first));
    ASSERT_TRUE(lib->GetTempFileName(&second));
    EXPECT_NE(first.ToString(), second.ToString());
    // The call creates the file and does not just invent a name. An empty file holds the place, so
    // the second call cannot be given the same name.
    for (const TempString* name : {&first, &second}) {
        fs::path path(name->ToString());
        EXPECT_EQ(path.parent_path(), fs::path(dir.Path()));
        EXPECT_EQ(path.filename().string().rfind("mr", 0), 0u) << path;
        EXPECT_TRUE(fs::is_regular_file(path));
        EXPECT_EQ(fs::file_size(path), 0u);
    }
}

TEST(CPDFLib, TempNamesWithoutTempDirGoToTheSystemTempDir)
{
    ProcessValuesGuard guard;
    std::unique_ptr<CPDFLib> lib = CPDFLib::Create(nullptr, nullptr, nullptr, nullptr, "/f", -1);
    ASSERT_TRUE(lib);
    TempString name;
    ASSERT_TRUE(lib->GetTempFileName(&name));
    fs::path path(name.ToString());
    // Both sides are resolved first, because the system's temporary folder may be a symbolic link
    // and the two spellings would then differ.
    EXPECT_EQ(fs::canonical(path.parent_path()), fs::canonical(GetTempDirectory(nullptr)));
    EXPECT_EQ(path.filename().string().rfind("mr", 0), 0u);
    // This file lies outside any ScratchDir, so the test has to remove it itself.
    fs::remove(path);
}

TEST(CPDFLib, TempNameInAMissingFolderFails)
{
    ProcessValuesGuard guard;
    std::unique_ptr<CPDFLib> lib = CPDFLib::Create("/nonexistent-libctx-dir", nullptr, nullptr, nullptr, "/f", -1);
    ASSERT_TRUE(lib);
    TempString name;
    // The folder is not created on demand and no other folder is used in its place. A null result
    // pointer is refused as well.
    EXPECT_FALSE(lib->GetTempFileName(&name));
    EXPECT_FALSE(lib->GetTempFileName(nullptr));
}

// ---- names and lookups

TEST(CPDFLib, PlainFileNamesHoldNoSeparatorDotDotOrZeroByte)
{
    struct Case
    {
        std::string name;
        bool plain;
    };
    // Two dots in a row are refused anywhere, even in "a..b", while a single dot inside a name is
    // fine. The length is passed separately, so a zero byte inside or at the end is seen and not
    // taken for the end of the name.
    const Case cases[] = {
        {"90ms-RKSJ-H", true}, {"Helvetica", true},     {"a.b", true},       {"UniJIS-UCS2-H", true},
        {"", false},           {".", false},            {"..", false},       {"...", false},
        {"../cmap", false},    {"a..b", false},         {"a/b", false},      {"/etc/passwd", false},
        {"a\\b", false},       {"..\\x", false},        {"a\0b"s, false},    {"name\0"s, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPDFLib::IsPlainFileName(c.name.data(), static_cast<long>(c.name.size())), c.plain) << c.name;
    EXPECT_FALSE(CPDFLib::IsPlainFileName(nullptr, 3));
}

TEST(CPDFLib, PathLikeCMapAndAFMNamesAreRefusedBeforeAnyBuild)
{
    ScriptedLib lib;
    // The builder would accept these names. A null result therefore comes from the name check and
    // not from a failed build.
    lib.known = {"../x", "a/b", "a\\b", "..", "x"};
    for (const char* name : {"../x", "a/b", "a\\b", "..", ""}) {
        EXPECT_EQ(lib.GetCMapFile(name), nullptr) << name;
        EXPECT_EQ(lib.GetAFMFile(name), nullptr) << name;
    }
    // The seven characters are x, a zero byte and "/../y". Read as a C string this would be the
    // harmless "x", which is known, so a check that stops at the zero byte would let it through.
    TempString withZero = TempString::CreateFromChars("x\0/../y", 7);
    EXPECT_EQ(lib.GetCMapFile(withZero), nullptr);
    EXPECT_EQ(lib.GetAFMFile(withZero), nullptr);
    EXPECT_EQ(lib.GetFontEncoding(withZero), nullptr);
    EXPECT_EQ(lib.GetCMapFile(nullptr), nullptr);
    // Being refused is not enough; neither a build nor a scan may have been started for such a
    // name.
    EXPECT_TRUE(lib.builds.empty());
    EXPECT_EQ(lib.afmScans, 0);

    // The same name without the zero byte is an ordinary name.
    EXPECT_NE(lib.GetCMapFile("x"), nullptr);
    EXPECT_NE(lib.GetFontEncoding(TempString::CreateFromCStr("x")), nullptr);
}

TEST(CPDFLib, EachLookupBuildsANameOnceAndSharesIt)
{
    for (const LookupKind& lookup : kLookups) {
        // Each kind of lookup gets a context of its own, so the caches and counters start empty.
        ScriptedLib lib;
        lib.known = {"Known", "Other"};
        void* first = lookup.get(lib, "Known");
        ASSERT_NE(first, nullptr) << lookup.kind;
        EXPECT_EQ(lookup.get(lib, "Known"), first) << lookup.kind;
        void* other = lookup.get(lib, "Other");
        EXPECT_NE(other, nullptr);
        EXPECT_NE(other, first);
        // Three calls but two builds: the second request for "Known" is answered from the cache.
        EXPECT_EQ(lib.Builds(lookup.kind), 2) << lookup.kind;
    }
}

TEST(CPDFLib, AFailedBuildCachesNothing)
{
    for (const LookupKind& lookup : kLookups) {
        ScriptedLib lib;
        EXPECT_EQ(lookup.get(lib, "Unknown"), nullptr) << lookup.kind;
        EXPECT_EQ(lookup.get(lib, "Unknown"), nullptr) << lookup.kind;
        // A miss is not remembered, so asking twice means building twice. A font that turns up
        // later can then still be found.
        EXPECT_EQ(lib.Builds(lookup.kind), 2) << lookup.kind;

        // A build that throws yields null as well; the name is built again later.
        lib.known = {"Flaky"};
        // The exception must not reach the caller, and it must leave no half-made entry behind
        // that would block the next attempt.
        lib.throwOnBuild = true;
        EXPECT_EQ(lookup.get(lib, "Flaky"), nullptr) << lookup.kind;
        lib.throwOnBuild = false;
        EXPECT_NE(lookup.get(lib, "Flaky"), nullptr) << lookup.kind;
        // Four attempts in all: two for "Unknown", one for "Flaky" that threw and one that
        // succeeded.
        EXPECT_EQ(lib.Builds(lookup.kind), 4) << lookup.kind;
    }
}

TEST(CPDFLib, BuildsRunOutsideTheLockAndScansUnderIt)
{
    ScratchDir fonts("lockfonts");
    // One font file is enough to make a folder scan call IndexFontFile and so duringScan.
    fonts.AddFile("a.ttf");
    for (const LookupKind& lookup : kLookups) {
        ScriptedLib lib(fonts.Path().c_str());
        lib.known = {"Known"};
        int builds = 0, scans = 0;
        // A build can take long, so other threads must be able to use the lock meanwhile. A scan
        // fills the shared indexes and has to keep it.
        lib.duringBuild = [&] {
            ++builds;
            EXPECT_TRUE(LockIsFree(lib)) << lookup.kind;
        };
        lib.duringScan = [&] {
            ++scans;
            EXPECT_FALSE(LockIsFree(lib)) << lookup.kind;
        };
        EXPECT_NE(lookup.get(lib, "Known"), nullptr);
        EXPECT_EQ(builds, 1);
        EXPECT_TRUE(LockIsFree(lib));
    }
    // A lookup need not scan the font folder, so the rule for scans might go untested in the loop.
    // This direct call makes sure that a scan takes place.
    ScriptedLib lib(fonts.Path().c_str());
    bool scanned = false;
    lib.duringScan = [&] {
        scanned = true;
        EXPECT_FALSE(LockIsFree(lib));
    };
    lib.ScanFontDir("a");
    EXPECT_TRUE(scanned);
}

TEST(CPDFLib, AFMDataIsKeyedByFontNameWithTheRequestAsAlias)
{
    ScriptedLib lib;
    lib.known = {"Helv"};
    lib.ownNames = {{"Helv", "Helvetica"}};
    lib.scannedAFMs = {{"Scanned-Font", "Scanned Font Regular"}};

    // The request "Helv" yields a file whose FontName is "Helvetica". It is cached under the
    // FontName and "Helv" becomes an alias, so the two lookups that follow need no further build.
    AFMFile* helvetica = lib.GetAFMFile("Helv");
    ASSERT_NE(helvetica, nullptr);
    EXPECT_STREQ(helvetica->fontName.GetText(), "Helvetica");
    EXPECT_EQ(lib.GetAFMFile("Helvetica"), helvetica);
    EXPECT_EQ(lib.GetAFMFile("Helv"), helvetica);
    EXPECT_EQ(lib.Builds("afm"), 1);

    // What the scan entered is found by FontName and by FullName, without a build.
    AFMFile* scanned = lib.GetAFMFile("Scanned-Font");
    ASSERT_NE(scanned, nullptr);
    EXPECT_EQ(lib.GetAFMFile("Scanned Font Regular"), scanned);
    EXPECT_EQ(lib.Builds("afm"), 1);

    EXPECT_EQ(lib.GetAFMFile("Missing"), nullptr);
    EXPECT_EQ(lib.GetAFMFile("Missing"), nullptr);
    // Two failed lookups and those before them share a single scan; a miss does not start another
    // one.
    EXPECT_EQ(lib.afmScans, 1);
}

TEST(CPDFLib, TrueTypeRequestsAreNormalisedAndAliasedToThePostScriptName)
{
    ScriptedLib lib;
    lib.known = {"MSGothic"};
    lib.ownNames = {{"MSGothic", "MS-Gothic"}};

    // The name is cut at the comma and its blanks are removed, so "MS Gothic,Bold" is built as
    // "MSGothic". The hyphenated PostScript name then works as a key too.
    TTFInfo* gothic = lib.GetTTFInfo("MS Gothic,Bold");
    ASSERT_NE(gothic, nullptr);
    EXPECT_EQ(lib.builds, std::vector<std::string>{"ttf:MSGothic"});
    EXPECT_EQ(lib.GetTTFInfo("MSGothic"), gothic);
    EXPECT_EQ(lib.GetTTFInfo("MS-Gothic"), gothic);
    EXPECT_EQ(lib.GetTTFInfo("M S Gothic,Italic"), gothic);
    EXPECT_EQ(lib.Builds("ttf"), 1);
    // Nothing is left before the comma, and an empty name is refused before the builder is called.
    EXPECT_EQ(lib.GetTTFInfo(",Bold"), nullptr);
    EXPECT_EQ(lib.Builds("ttf"), 1);
}

TEST(CPDFLib, AnObjectHandedOutStaysWhenAnotherNameBuildsTheSameFont)
{
    ScriptedLib lib;
    lib.known = {"Gothic", "GothicAlias", "Helv", "Helvetica-Alias"};
    lib.ownNames = {{"Gothic", "PS-Gothic"}, {"GothicAlias", "PS-Gothic"},
                    {"Helv", "Helvetica"}, {"Helvetica-Alias", "Helvetica"}};
    TTFInfo* gothic = lib.GetTTFInfo("Gothic");
    ASSERT_NE(gothic, nullptr);
    // The alias is built as well, but its PostScript name is already in the cache. The new object
    // must give way: replacing the old one would leave the pointer returned earlier dangling.
    EXPECT_EQ(lib.GetTTFInfo("GothicAlias"), gothic);
    EXPECT_STREQ(gothic->postScriptName.GetText(), "PS-Gothic");
    AFMFile* helvetica = lib.GetAFMFile("Helv");
    ASSERT_NE(helvetica, nullptr);
    EXPECT_EQ(lib.GetAFMFile("Helvetica-Alias"), helvetica);
    EXPECT_STREQ(helvetica->fontName.GetText(), "Helvetica");
}

TEST(CPDFLib, FontDirScanIndexesRegularFontFilesOnceInPatternOrder)
{
    ScratchDir fonts("fontdir");
    // Created out of order and with mixed case, so the expected order ttf, ttc, otf, tte cannot
    // come from the order of creation. The file "ttf" has no extension and must not match.
    for (const char* name : {"d.tte", "c.otf", "b.TTC", "a.ttf", "notes.txt", "ttf"})
        fonts.AddFile(name);
    fs::create_directory(fs::path(fonts.Path()) / "sub");
    fonts.AddFile("sub/deep.ttf");
    // A folder link and a pipe both carry the right extension without being regular files. Opening
    // the pipe for reading could block for ever, so the type has to be checked first.
    fs::create_directory_symlink(fs::path(fonts.Path()) / "sub", fs::path(fonts.Path()) / "linked.ttf");
    ASSERT_EQ(mkfifo((fonts.Path() + "/pipe.ttf").c_str(), 0600), 0);

    ScriptedLib lib(fonts.Path().c_str());
    TTFInfo::FileInfo* found = lib.ScanFontDir("a");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->path.ToString(), fonts.Path() + "/a.ttf");
    // Neither the text file, the extensionless file, the link nor the pipe is listed, and the
    // subfolder is not entered.
    EXPECT_EQ(lib.indexed, (std::vector<std::string>{"a.ttf", "b.TTC", "c.otf", "d.tte"}));
    EXPECT_EQ(lib.ScanFontDir("deep"), nullptr);
    EXPECT_EQ(lib.ScanFontDir("pipe"), nullptr);
    // Later requests are answered from the index with the same entry; the count of four below
    // shows that no file was indexed again.
    EXPECT_EQ(lib.ScanFontDir("c"), lib.ScanFontDir("c"));
    EXPECT_EQ(lib.indexed.size(), 4u);
    EXPECT_EQ(lib.ScanFontDir(nullptr), nullptr);
}

TEST(CPDFLib, WithoutAFontDirEveryFontFileOfTheFontconfigFoldersIsIndexedOnce)
{
    ProcessValuesGuard guard;
    ScriptedLib lib(nullptr);
    // A machine without fonts says nothing about the scan, so the test is skipped and does not
    // fail.
    if (lib.GetSystemFontDirs().IsEmpty())
        GTEST_SKIP() << "fontconfig lists no font folder";
    lib.ScanFontDir("any");
    // Sorting a copy brings equal paths next to each other, which is what adjacent_find needs to
    // detect a duplicate. Duplicates could arise when one listed folder lies inside another.
    std::vector<std::string> paths = lib.indexedPaths;
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(std::adjacent_find(paths.begin(), paths.end()), paths.end()) << "a font file was indexed twice";
    // Each path must begin with one of the listed folders. Those end in a slash, so a folder whose
    // name merely starts the same does not match.
    for (const std::string& path : paths) {
        bool inFolder = false;
        for (const TempString& folder : lib.GetSystemFontDirs())
            inFolder = inFolder || path.rfind(folder.ToString(), 0) == 0;
        EXPECT_TRUE(inFolder) << path;
    }
}

// ---- driver

namespace {

class TestDriver : public CPDFDriver
{
public:
    using CPDFDriver::CPDFDriver;
};

} // namespace

TEST(CPDFDriver, InitializeOwnsANewContextUntilTerminate)
{
    ProcessValuesGuard guard;
    CPDFLog log;
    TestDriver driver(&log);
    EXPECT_EQ(driver.GetLog(), &log);
    // Constructing the driver makes no context; there is none until Initialize succeeds.
    EXPECT_EQ(driver.GetLib(), nullptr);
    ASSERT_TRUE(driver.Initialize("/drv", nullptr, nullptr, nullptr, nullptr, -1));
    ASSERT_NE(driver.GetLib(), nullptr);
    EXPECT_EQ(driver.GetLib()->GetTempDir().ToString(), "/drv/");
    EXPECT_TRUE(driver.Terminate());
    EXPECT_EQ(driver.GetLib(), nullptr);
    // A second Terminate finds no context and still reports success, so callers need not keep
    // track of whether they have ended the driver already.
    EXPECT_TRUE(driver.Terminate());

    // A context still held when the driver goes is freed with it (LeakSanitizer checks).
    ASSERT_TRUE(driver.Initialize(nullptr, nullptr, nullptr, nullptr, "/f", -1));
}
