// File, path and system utilities: directory listing, file kinds, stream copy,
// temporary names, file status, path splitting and small helpers.
#include "FileUtil.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <fontconfig/fontconfig.h>
#include <memory>
#include <mutex>
#include <unistd.h>
#include <vector>

#include "Load.h"
#include "Store.h"
#include "base/Limits.h"

namespace {

// Recursion stops below this depth; directory symlinks are never followed, so
// only a very deep real tree reaches it.
const int kMaxSearchDepth = Limits::kFolderSearchDepth;
const int64_t kCopyBufferSize = 4096;

// The settings of one search, shared by all levels of the recursion. stop points to a single flag,
// so a callback that returns false at any depth ends every level.
struct FileSearch
{
    TempList<TempString>* list;
    SearchFilesProc callback;
    const char* pattern;
    bool recurse;
    void* userData;
    bool* stop;
};

enum class EntryKind { kOther, kFile, kDirectory };

// Closes the directory on each early return of SearchDirectory.
struct DirCloser
{
    void operator()(DIR* dir) const { closedir(dir); }
};

struct FcStrListDeleter
{
    void operator()(FcStrList* list) const { FcStrListDone(list); }
};

struct FcConfigDeleter
{
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};

void AssignStd(TempString* out, const std::string& text)
{
    out->Assign(text.data(), static_cast<long>(text.size()));
}

// A symlink to a regular file counts as a file; a symlink to a directory is
// neither, so the search never loops.
EntryKind KindOf(const std::string& path)
{
    struct stat status;
    if (lstat(path.c_str(), &status) != 0)
        return EntryKind::kOther;
    if (S_ISDIR(status.st_mode))
        return EntryKind::kDirectory;
    if (S_ISREG(status.st_mode))
        return EntryKind::kFile;
    // lstat described the link itself; stat now follows it into the same buffer. A dangling link
    // fails here and counts as kOther.
    if (S_ISLNK(status.st_mode) && stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode))
        return EntryKind::kFile;
    return EntryKind::kOther;
}

// False when the path cannot be added to the list.
bool ReportFile(const FileSearch& search, const std::string& path)
{
    // The list takes precedence: when it is given, the callback is not called and the stop flag is
    // not touched.
    if (search.list)
        return search.list->Push_Back(TempString::CreateFromChars(path.data(), static_cast<long>(path.size())));
    if (search.callback && !search.callback(path.c_str(), search.userData))
        *search.stop = true;
    return true;
}

// Reports the matching files of one directory, then enters its subdirectories. False means a
// failure and passes up through all levels, so one unreadable subdirectory fails the whole search;
// a stop asked for by the callback returns true.
bool SearchDirectory(const FileSearch& search, const std::string& directory, int depth)
{
    // "fonts" gives "fonts/a.ttf" and "/" stays as it is. An empty directory opens "." but reports
    // plain "a.ttf", without "./".
    std::string prefix = directory;
    if (!prefix.empty() && prefix.back() != '/')
        prefix += '/';
    if (*search.stop)
        return true;
    std::unique_ptr<DIR, DirCloser> dir(opendir(prefix.empty() ? "." : prefix.c_str()));
    if (!dir)
        return false;
    std::vector<std::string> subdirectories;
    while (!*search.stop) {
        // readdir returns null both at the end and on an error, and only errno tells them apart.
        // It is cleared on every round because KindOf and the callback may have set it.
        errno = 0;
        const dirent* entry = readdir(dir.get());
        if (!entry) {
            if (errno != 0)
                return false;
            break;
        }
        const char* name = entry->d_name;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
            continue;
        std::string path = prefix + name;
        EntryKind kind = KindOf(path);
        // Without FNM_PERIOD a leading dot is matched like any other character, so "*" finds
        // hidden files too, while hidden directories are not entered.
        if (kind == EntryKind::kFile && fnmatch(search.pattern, name, FNM_CASEFOLD) == 0) {
            if (!ReportFile(search, path))
                return false;
        } else if (kind == EntryKind::kDirectory && search.recurse && name[0] != '.')
            subdirectories.push_back(path);
    }
    // Closed before the recursion, so a deep tree does not hold one open descriptor per level.
    dir.reset();
    // The start directory has depth 0. At the limit the files have been reported, the
    // subdirectories are left out, and the result is still success.
    if (depth >= kMaxSearchDepth)
        return true;
    for (const std::string& subdirectory : subdirectories) {
        if (*search.stop)
            break;
        if (!SearchDirectory(search, subdirectory, depth + 1))
            return false;
    }
    return true;
}

// Compares the first bytes of a regular file with signature. The file is
// opened non-blocking so that a FIFO given as a path cannot hang the caller.
bool HasSignature(const char* path, const char* signature, size_t length)
{
    if (!path || !*path)
        return false;
    int file = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (file < 0)
        return false;
    struct stat status;
    bool regular = fstat(file, &status) == 0 && S_ISREG(status.st_mode);
    char head[16];
    // The buffer bounds the comparison to 16 bytes; the longest signature used here has 8.
    length = std::min(length, sizeof head);
    size_t got = 0;
    // read may deliver fewer bytes than asked for or be interrupted by a signal, so it repeats
    // until the head is full. A short file leaves got below length and fails the test.
    while (regular && got < length) {
        ssize_t n = read(file, head + got, length - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    close(file);
    return regular && got == length && memcmp(head, signature, length) == 0;
}

// strerror_r comes in two shapes; glibc gives the GNU one under _GNU_SOURCE.
[[maybe_unused]] const char* StrErrorResult(int result, const char* buffer)
{
    // The overloads pick themselves by the return type of strerror_r: an int means the text is in
    // buffer, a pointer is the text itself and may lie elsewhere. The one not chosen stays unused.
    return result == 0 ? buffer : nullptr;
}

[[maybe_unused]] const char* StrErrorResult(const char* result, const char*)
{
    return result;
}

} // namespace

bool SearchFiles(TempList<TempString>* list, SearchFilesProc callback, const char* directory,
                 const char* pattern, bool recurse, void* userData, bool* stop)
{
    if (!directory)
        return false;
    bool ownStop = false;
    // fnmatch would demand a dot for "*.*" and miss a name such as "README".
    if (!pattern || strcmp(pattern, "*.*") == 0)
        pattern = "*";
    // The caller's flag is not reset here: one that is already true ends the search before a
    // directory is opened, with a true result.
    FileSearch search = {list, callback, pattern, recurse, userData, stop ? stop : &ownStop};
    return SearchDirectory(search, directory, 0);
}

bool ForEachFile(SearchFilesProc callback, const char* directory, const char* pattern, void* userData)
{
    if (!directory || !callback)
        return false;
    bool stop = false;
    // The result is also true when the callback ended the listing early.
    return SearchFiles(nullptr, callback, directory, pattern, false, userData, &stop);
}

bool IsBMPFile(const char* path)
{
    return HasSignature(path, "BM", 2);
}

bool IsJPEGFile(const char* path)
{
    return HasSignature(path, "\xFF\xD8", 2);
}

bool IsPDFFile(const char* path)
{
    return HasSignature(path, "%PDF", 4);
}

bool IsPNGFile(const char* path)
{
    return HasSignature(path, "\x89PNG\r\n\x1A\n", 8);
}

bool IsTIFFFile(const char* path)
{
    // Tests the byte order mark alone, "II" for little-endian or "MM" for big-endian; the file is
    // opened again for the second test.
    return HasSignature(path, "II", 2) || HasSignature(path, "MM", 2);
}

bool IsTTCFile(const char* path)
{
    return HasSignature(path, "ttcf", 4);
}

// A read of nothing ends the copy, successfully unless the source reports an error.
bool CopyStream(Store* store, Load* load, int64_t count)
{
    if (!store || !load)
        return false;
    std::vector<char> buffer(kCopyBufferSize);
    int64_t remaining = count;
    // A count of 10000 is copied as 4096, 4096 and 1808 bytes. With -1 remaining is not consulted;
    // a count of 0 copies nothing and succeeds.
    while (count == -1 || remaining > 0) {
        if (load->HasError() || store->HasError())
            return false;
        int64_t wanted = count == -1 ? kCopyBufferSize : std::min(remaining, kCopyBufferSize);
        int64_t got = load->ReadRaw(buffer.data(), wanted);
        if (got <= 0)
            return !load->HasError();
        // Keeps the write within the buffer should ReadRaw report more than was asked for.
        got = std::min(got, wanted);
        if (store->WriteRaw(buffer.data(), got) != got)
            return false;
        remaining -= got;
    }
    return true;
}

std::string GetTempDirectory(const char* directory)
{
    if (directory && *directory)
        return directory;
    const char* environment = getenv("TMPDIR");
    if (environment && *environment)
        return environment;
    return "/tmp";
}

int OpenTempFile(const char* directory, const char* prefix, TempString* out)
{
    std::string name = GetTempDirectory(directory);
    // GetTempDirectory never returns an empty string, so back() has a character to read.
    if (name.back() != '/')
        name += '/';
    if (prefix)
        name.append(prefix, strnlen(prefix, 3));
    // With prefix "scan" and the folder /tmp the template is "/tmp/scaXXXXXX". mkostemp overwrites
    // the six marks in place, hence the writable, zero-terminated copy, and the length stays that
    // of name.
    name += "XXXXXX";
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back(0);
    int file = mkostemp(buffer.data(), O_CLOEXEC);
    if (file < 0)
        return -1;
    if (out)
        out->Assign(buffer.data(), static_cast<long>(name.size()));
    return file;
}

bool MakeTempFileName(const char* directory, const char* prefix, TempString* out)
{
    if (!out)
        return false;
    int file = OpenTempFile(directory, prefix, out);
    if (file < 0)
        return false;
    // Only the descriptor goes; the empty file stays and keeps the name taken until the caller
    // removes or replaces it.
    close(file);
    return true;
}

// For path "out/report.pdf" and template "tmpXXXXXX" the candidate is "out/tmpXXXXXX.pdf";
// afterwards path may be "out/tmpa1B2c3.pdf" and nameTemplate "tmpa1B2c3". The marks are then used
// up, so the template must be set anew before another call.
bool MakeTempPath(TempString* path, TempString* nameTemplate)
{
    if (!path || !nameTemplate)
        return false;
    std::string original = path->GetText();
    std::string templateText = nameTemplate->GetText();
    static const char kUniqueMark[] = "XXXXXX";
    const size_t markLength = sizeof kUniqueMark - 1;
    if (templateText.size() < markLength || templateText.compare(templateText.size() - markLength, markLength, kUniqueMark) != 0) {
        errno = EINVAL;
        return false;
    }
    size_t slash = original.rfind('/');
    std::string directory = slash == std::string::npos ? "./" : original.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? original : original.substr(slash + 1);
    // Searched in the name only, so the dot of "v1.2/report" does not start an extension.
    size_t dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? "" : name.substr(dot);
    if (extension.size() > INT_MAX)
        return false;
    std::string candidate = directory + templateText + extension;
    std::vector<char> buffer(candidate.begin(), candidate.end());
    buffer.push_back(0);
    // The suffix length tells mkostemps to look for the marks before the extension; it is an int,
    // hence the check against INT_MAX above.
    int file = mkostemps(buffer.data(), static_cast<int>(extension.size()), O_CLOEXEC);
    if (file < 0)
        return false;
    close(file);
    try {
        nameTemplate->Assign(buffer.data() + directory.size(), static_cast<long>(templateText.size()));
        path->Assign(buffer.data(), static_cast<long>(candidate.size()));
    } catch (...) {
        // Nobody would know the file's name: it goes again.
        unlink(buffer.data());
        throw;
    }
    return true;
}

bool StatFile(const char* path, struct stat* status)
{
    if (!path || !*path || !status)
        return false;
    const size_t length = std::strlen(path);
    // stat fails for a regular file written with a trailing slash; without it "a.pdf/" finds
    // a.pdf. Only one slash is removed, so "dir//" becomes "dir/".
    if (length < 2 || path[length - 1] != '/')
        return stat(path, status) == 0;
    std::string name(path, length - 1);
    return stat(name.c_str(), status) == 0;
}

bool FileExists(const char* path)
{
    struct stat status;
    return StatFile(path, &status);
}

int64_t GetFileSize(const char* path)
{
    struct stat status;
    // The order matters: status is filled only when StatFile succeeds.
    if (!StatFile(path, &status) || S_ISDIR(status.st_mode))
        return -1;
    return static_cast<int64_t>(status.st_size);
}

static bool IsShiftJISLeadByte(unsigned char byte)
{
    // 0xA1 to 0xDF are left out because they are single-byte half-width katakana in Shift-JIS.
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xEF) || (byte >= 0xFA && byte <= 0xFC);
}

// Calls found for every single-byte position equal to c, in order, until it
// returns false; a lead byte right before the terminating zero ends the scan.
template <typename Found>
static void ScanMBCS(const char* text, char c, Found found)
{
    // Unlike strchr, a search for the zero byte finds nothing.
    if (!text || c == 0)
        return;
    const char* p = text;
    while (*p) {
        // The trail byte may equal an ASCII character: in 0x83 0x5C the second byte looks like a
        // backslash, so both are stepped over together. Stepping over two when the text ends after
        // the lead byte would pass the terminator.
        if (IsShiftJISLeadByte(static_cast<unsigned char>(*p))) {
            if (!p[1])
                return;
            p += 2;
            continue;
        }
        if (*p == c && !found(p))
            return;
        ++p;
    }
}

const char* FindCharMBCS(const char* text, char c)
{
    const char* result = nullptr;
    ScanMBCS(text, c, [&result](const char* p) {
        result = p;
        return false;
    });
    return result;
}

const char* FindLastCharMBCS(const char* text, char c)
{
    const char* result = nullptr;
    ScanMBCS(text, c, [&result](const char* p) {
        result = p;
        // Going on after each match leaves the last one in result; FindCharMBCS stops at the
        // first.
        return true;
    });
    return result;
}

bool IsBareFileName(const char* name)
{
    if (!name || !*name || strcmp(name, ".") == 0)
        return false;
    // A plain strchr will do for '/', since 0x2F lies below the range of Shift-JIS trail bytes,
    // whereas the backslash lies within it. ".." is refused anywhere, so "a..b" fails too.
    return !strchr(name, '/') && !strstr(name, "..") && !FindCharMBCS(name, '\\');
}

TempString* GetDirectoryPart(const char* path, TempString* out)
{
    if (!path || !out)
        return nullptr;
    // Copied before out is written, so path may point into out's own text. "a/b.pdf" gives "a/",
    // and "b.pdf" gives an empty string.
    std::string text = path;
    size_t slash = text.rfind('/');
    AssignStd(out, slash == std::string::npos ? std::string() : text.substr(0, slash + 1));
    return out;
}

// The three parts joined give the path again: "a/b.tar.gz" splits into "a/", "b.tar" and ".gz". A
// null path empties all three, and each output may be null.
void SplitPath(const char* path, TempString* directory, TempString* base, TempString* extension)
{
    std::string text = path ? path : "";
    size_t slash = text.rfind('/');
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string name = text.substr(nameStart);
    size_t dot = name.rfind('.');
    if (directory)
        AssignStd(directory, text.substr(0, nameStart));
    // Without a dot the count is npos, which takes the whole name.
    if (base)
        AssignStd(base, name.substr(0, dot));
    if (extension)
        AssignStd(extension, dot == std::string::npos ? std::string() : name.substr(dot));
}

TempString GetSystemErrorText(int errorNumber)
{
    // errno is read before the calls below can change it.
    if (errorNumber == 0)
        errorNumber = errno;
    char buffer[256] = {0};
    const char* text = StrErrorResult(strerror_r(errorNumber, buffer, sizeof buffer), buffer);
    std::string message = text ? text : "";
    if (message.empty())
        message = "Unknown error " + std::to_string(errorNumber);
    // Removes "\n" first and then "\r", so a "\r\n" ending goes entirely. The size test keeps a
    // text of one character from becoming empty.
    if (message.size() >= 2 && message.back() == '\n')
        message.pop_back();
    if (message.size() >= 2 && message.back() == '\r')
        message.pop_back();
    TempString result;
    AssignStd(&result, message);
    return result;
}

// Orders the corners in place so that rect[0] <= rect[2] and rect[1] <= rect[3]: {5, 1, 2, 8}
// becomes {2, 1, 5, 8}.
void NormalizeRect(float rect[4])
{
    if (!rect)
        return;
    if (rect[2] < rect[0])
        std::swap(rect[0], rect[2]);
    if (rect[3] < rect[1])
        std::swap(rect[1], rect[3]);
}

bool IsASCIIText(const char* text)
{
    if (!text)
        return false;
    for (const char* p = text; *p; ++p) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the comparison
        // without the cast. An empty text counts as ASCII, null does not.
        if (static_cast<unsigned char>(*p) >= 0x80)
            return false;
    }
    return true;
}

uint8_t* ReverseBytes(uint8_t* bytes, int n)
{
    if (bytes && n > 1)
        std::reverse(bytes, bytes + n);
    return bytes;
}

const char* SkipBlanks(const char* text)
{
    if (!text)
        return nullptr;
    // Line ends are not blanks here, so the scan stops at them. Text of blanks alone gives null,
    // just as null does, which leaves callers one test for "nothing left".
    while (*text == '\t' || *text == '\f' || *text == ' ')
        ++text;
    return *text ? text : nullptr;
}

bool InitFontconfig()
{
    // Handles made on several threads at once would otherwise each build the default
    // configuration, and the lock fontconfig makes on first use, and race to install them.
    static std::once_flag once;
    // Written only inside call_once, which makes the value visible to every thread that returns
    // from it. A failed load is remembered and not tried again.
    static bool loaded = false;
    std::call_once(once, [] {
        loaded = FcInit() == FcTrue;
        // Takes a reference to the current configuration to see that there is one; the deleter
        // drops it at the end of the lambda.
        std::unique_ptr<FcConfig, FcConfigDeleter> config(FcConfigReference(nullptr));
        loaded = loaded && config;
    });
    return loaded;
}

bool GetFontsFolders(TempList<TempString>* out)
{
    if (!out || !InitFontconfig())
        return false;
    // A reference of our own keeps the configuration alive should another
    // thread replace the current one meanwhile.
    std::unique_ptr<FcConfig, FcConfigDeleter> config(FcConfigReference(nullptr));
    if (!config)
        return false;
    // Declared after config and therefore released before it.
    std::unique_ptr<FcStrList, FcStrListDeleter> directories(FcConfigGetFontDirs(config.get()));
    if (!directories)
        return false;
    bool found = false;
    while (const FcChar8* directory = FcStrListNext(directories.get())) {
        // Folders are added after whatever out already holds. An empty font directory list gives
        // false, the same as a failure.
        out->Push_Back(TempString::CreateFromCStr(reinterpret_cast<const char*>(directory)));
        found = true;
    }
    return found;
}
