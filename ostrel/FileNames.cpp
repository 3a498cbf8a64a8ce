// FileNames: path pieces, the name checks of a merge and the program's folders.
#include "FileNames.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string_view>
#include <vector>

#include "MergeResult.h"

namespace ostrel {
namespace {

// Cuts paths into pieces by plain string search, and builds on those pieces the checks made before
// a merge, the reading of dropped files and the lookup of folders. The piece functions never touch
// the disk, while the checks and folder lookups ask the file system. Folder strings carry a
// trailing '/', so that a file name can be appended directly. The checks return the first failing
// result code, and 0 lets the next check run.
constexpr mode_t kFolderMode = 0700;

// An empty folder becomes "/", the root, so callers that mean the current folder must pass ".".
std::string WithSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

std::string Environment(const char* name)
{
    const char* value = getenv(name);
    return value ? value : "";
}

std::string HomeFolder()
{
    return Environment("HOME");
}

bool IsFolder(const std::string& path)
{
    struct stat status;
    return !path.empty() && stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// realpath allocates its result with malloc when given a null buffer, so it has to be released
// with free, not delete.
struct FreeDeleter
{
    void operator()(char* text) const { free(text); }
};

// Empty when the path cannot be resolved, for instance because the file does not exist yet.
std::string RealPath(const std::string& path)
{
    std::unique_ptr<char, FreeDeleter> resolved(realpath(path.c_str(), nullptr));
    return resolved ? std::string(resolved.get()) : std::string();
}

// The absolute path with symbolic links resolved as far as the file's folder exists.
std::string ResolvePath(const std::string& path)
{
    std::string resolved = RealPath(path);
    if (!resolved.empty())
        return resolved;
    // A file still to be written has no real path, but its folder may have one: with /tmp/link
    // pointing to /data, "/tmp/link/new.pdf" becomes "/data/new.pdf".
    std::string folder = ExtractFilePath(path);
    if (folder.empty())
        folder = ".";
    const std::string realFolder = RealPath(folder);
    if (realFolder.empty())
        return path;
    return WithSlash(realFolder) + ExtractFileName(path);
}

constexpr std::string_view kFileScheme = "file://";
constexpr int kHexBase = 16;

// The path of a "file://host/path" URI with its percent-escapes decoded; any other text
// is taken as a path already.
std::string DecodeFileURI(std::string_view uri)
{
    if (uri.substr(0, kFileScheme.size()) != kFileScheme)
        return std::string(uri);
    uri.remove_prefix(kFileScheme.size());
    // Drops the host, up to the first '/'. Without a '/', find gives npos, and min turns that into
    // the whole length, leaving an empty path.
    uri.remove_prefix(std::min(uri.find('/'), uri.size()));
    std::string path;
    for (size_t i = 0; i < uri.size(); ++i) {
        // Both hex digits must be present, so a stray '%' or a cut-off "%4" stays literal and stoi
        // never meets text it would throw on.
        const bool escape = uri[i] == '%' && i + 2 < uri.size() && isxdigit(static_cast<unsigned char>(uri[i + 1])) &&
                            isxdigit(static_cast<unsigned char>(uri[i + 2]));
        if (!escape) {
            path += uri[i];
            continue;
        }
        // One escape gives one byte, so a multi-byte character is rebuilt from several escapes in
        // turn.
        path += static_cast<char>(std::stoi(std::string(uri.substr(i + 1, 2)), nullptr, kHexBase));
        // Skips the two digits, and the loop skips the '%'. Decoded text is not looked at again:
        // "%2541" gives "%41", not "A".
        i += 2;
    }
    return path;
}

}  // namespace

std::string ExtractFileExt(const std::string& path)
{
    // Searching the name alone keeps a period in a folder from counting: "/a.b/c" has no
    // extension.
    const std::string name = ExtractFileName(path);
    const size_t period = name.rfind('.');
    return period == std::string::npos ? std::string() : name.substr(period);
}

std::string ExtractFilePath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ExtractFileName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string UpperCaseASCII(std::string text)
{
    // Changes only a to z, whatever the locale, so the bytes of UTF-8 names stay intact.
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

bool IsExistingFile(const std::string& path)
{
    struct stat status;
    return !path.empty() && stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool IsSameFile(const std::string& first, const std::string& second)
{
    struct stat firstStatus;
    struct stat secondStatus;
    const bool firstExists = stat(first.c_str(), &firstStatus) == 0;
    const bool secondExists = stat(second.c_str(), &secondStatus) == 0;
    // Comparing device and inode also catches hard links and symbolic links, which differ as text.
    if (firstExists && secondExists)
        return firstStatus.st_dev == secondStatus.st_dev && firstStatus.st_ino == secondStatus.st_ino;
    return ResolvePath(first) == ResolvePath(second);
}

int CheckTemplateName(const std::string& templatePath)
{
    if (UpperCaseASCII(ExtractFileExt(templatePath)) != ".PDF")
        return kResultTemplateNotPDF;
    if (!IsExistingFile(templatePath))
        return kResultTemplateMissing;
    return kResultSuccess;
}

int CheckInsetName(const std::string& insetPath)
{
    if (UpperCaseASCII(ExtractFileExt(insetPath)) != ".CSV")
        return kResultInsetNotCSV;
    if (!IsExistingFile(insetPath))
        return kResultInsetMissing;
    return kResultSuccess;
}

int CheckFileNames(const std::string& templatePath, const std::string& outputPath, const std::string& insetPath)
{
    // A nonzero code is returned at once, so this relies on kResultSuccess being 0.
    if (const int templateChecked = CheckTemplateName(templatePath))
        return templateChecked;
    if (UpperCaseASCII(ExtractFileExt(outputPath)) != ".PDF")
        return kResultOutputNotPDF;
    if (const int insetChecked = CheckInsetName(insetPath))
        return insetChecked;
    // Runs last, when both inputs are known to exist. The output may be missing, and IsSameFile
    // then compares resolved paths.
    if (IsSameFile(outputPath, templatePath) || IsSameFile(outputPath, insetPath))
        return kResultOutputIsInput;
    return kResultSuccess;
}

std::vector<std::string> ParseDroppedPaths(const std::string& text)
{
    std::vector<std::string> paths;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Lines of a URI list end in CR LF; a CR left on would become part of the file name.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() != '#')
            paths.push_back(DecodeFileURI(line));
    }
    return paths;
}

DroppedFileKind GetDroppedFileKind(const std::string& path)
{
    // Keeps the period and three letters, so "list.csv_old" counts as CSV here although
    // CheckInsetName would refuse it.
    const std::string kind = UpperCaseASCII(ExtractFileExt(path)).substr(0, 4);
    if (kind == ".CSV")
        return DroppedFileKind::CSV;
    if (kind == ".PDF")
        return DroppedFileKind::PDF;
    return DroppedFileKind::Other;
}

std::string GetSettingsFolder()
{
    std::string configHome = Environment("XDG_CONFIG_HOME");
    // A relative value is ignored like an empty one, as it would depend on the current folder.
    if (configHome.empty() || configHome.front() != '/')
        configHome = HomeFolder() + "/.config";
    // mkdir makes one level only, so the parent comes first. Its result is not checked, since
    // failing on an existing folder is the usual case.
    mkdir(configHome.c_str(), kFolderMode);
    const std::string folder = WithSlash(configHome) + "Ostrel/";
    mkdir(folder.c_str(), kFolderMode);
    return folder;
}

std::string GetDocumentsFolder()
{
    const std::string documents = Environment("XDG_DOCUMENTS_DIR");
    if (IsFolder(documents))
        return WithSlash(documents);
    const std::string home = HomeFolder();
    if (IsFolder(home + "/Documents"))
        return home + "/Documents/";
    return WithSlash(home.empty() ? "/" : home);
}

std::string GetProgramFolder()
{
    std::vector<char> buffer(PATH_MAX + 1);
    // readlink writes no terminating null, so the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), PATH_MAX);
    if (length <= 0)
        return "./";
    return ExtractFilePath(std::string(buffer.data(), static_cast<size_t>(length)));
}

}  // namespace ostrel
