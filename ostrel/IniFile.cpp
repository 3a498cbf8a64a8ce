// IniFile: a small reader and writer of initialisation files.
#include "IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "FileNames.h"

namespace ostrel {
namespace {

constexpr size_t kReadChunk = 4096;
// ReplaceFile gives this mode to each file it writes, so a file that was readable by others
// becomes readable and writable by its owner alone.
constexpr mode_t kFileMode = 0600;

// The result is a view into text, so the string behind it must outlive it. A carriage return is
// dropped only at the end, which lets lines of CR LF files compare like those of LF files.
std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

bool EqualsNoCase(std::string_view first, std::string_view second)
{
    return UpperCaseASCII(std::string(first)) == UpperCaseASCII(std::string(second));
}

// The section name of a "[name]" line; false for any other line.
bool SectionName(std::string_view line, std::string_view* name)
{
    line = TrimBlanks(line);
    // The size test comes first because front and back may not be called on an empty view. "[]"
    // passes and gives an empty name.
    if (line.size() < 2 || line.front() != '[' || line.back() != ']')
        return false;
    *name = TrimBlanks(line.substr(1, line.size() - 2));
    return true;
}

// The key and value of a "key=value" line; false for any other line.
bool KeyValue(std::string_view line, std::string_view* key, std::string_view* value)
{
    // Only the first equals sign splits the line: "A=b=c" gives the key "A" and the value "b=c".
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return false;
    *key = TrimBlanks(line.substr(0, equals));
    *value = TrimBlanks(line.substr(equals + 1));
    return true;
}

bool LoadLines(const std::string& path, std::vector<std::string>* lines)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::string data;
    char buffer[kReadChunk];
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof buffer)) != 0) {
        // An interrupted read counts as zero bytes and is tried again. The limit is tested before
        // the append, so data never grows beyond kMaxFileBytes.
        if ((got < 0 && errno != EINTR) || data.size() + static_cast<size_t>(got > 0 ? got : 0) > IniFile::kMaxFileBytes) {
            close(fd);
            return false;
        }
        if (got > 0)
            data.append(buffer, static_cast<size_t>(got));
    }
    close(fd);
    size_t start = 0;
    // A line feed at the very end adds no empty line, while blank lines inside are kept:
    // "a\n\nb\n" gives "a", "" and "b". Carriage returns stay in the lines, so Write puts them
    // back for lines it does not change.
    while (start < data.size()) {
        size_t end = data.find('\n', start);
        if (end == std::string::npos)
            end = data.size();
        lines->push_back(data.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

bool WriteAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        // write may take only part of the data, so the loop goes on from the first byte not yet
        // written.
        const ssize_t put = write(fd, data.data() + done, data.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

// Writes data to a new file beside path and renames it over path.
bool ReplaceFile(const std::string& path, const std::string& data)
{
    // The temporary file lies in the same directory because rename can't move a file across file
    // systems. mkstemp replaces the six X in place, so the string then holds the real name.
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return false;
    fchmod(fd, kFileMode);
    const bool written = WriteAll(fd, data);
    // Closed even after a failed write, so the descriptor is not leaked. The result counts because
    // some file systems report a write error only here.
    const bool closed = close(fd) == 0;
    if (!written || !closed || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

// Each line gets a line feed, so a file whose last line had none gains one.
std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string data;
    for (const std::string& line : lines)
        data += line + "\n";
    return data;
}

}  // namespace

std::string IniFile::Read(const std::string& path, const std::string& section, const std::string& key,
                          const std::string& defaultValue)
{
    std::vector<std::string> lines;
    if (!LoadLines(path, &lines))
        return defaultValue;
    // Keys before the first section header are never matched. Sections that repeat the name are
    // searched too, and the first matching key decides.
    bool inSection = false;
    for (const std::string& line : lines) {
        std::string_view name;
        std::string_view lineKey;
        std::string_view value;
        if (SectionName(line, &name))
            inSection = EqualsNoCase(name, section);
        else if (inSection && KeyValue(line, &lineKey, &value) && EqualsNoCase(lineKey, key))
            return value.size() <= kMaxValueBytes ? std::string(value) : defaultValue;
    }
    return defaultValue;
}

bool IniFile::Write(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& value)
{
    // A line end would split the entry into several lines, and an equals sign in the key would
    // move the place where KeyValue splits it.
    if (value.find_first_of("\r\n") != std::string::npos || key.find_first_of("=\r\n") != std::string::npos)
        return false;
    std::vector<std::string> lines;
    struct stat status;
    // A file that exists but can't be loaded stops the write here; going on with no lines would
    // replace its whole content with the one entry.
    if (stat(path.c_str(), &status) == 0 && !LoadLines(path, &lines))
        return false;
    const std::string entry = key + "=" + value;
    bool inSection = false;
    bool sectionFound = false;
    size_t insertAt = 0;  // after the last non-blank line of the section
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view name;
        std::string_view lineKey;
        std::string_view lineValue;
        if (SectionName(lines[i], &name)) {
            // Only the first section of that name is edited; later ones of the same name are
            // copied unchanged.
            inSection = !sectionFound && EqualsNoCase(name, section);
            if (inSection) {
                sectionFound = true;
                insertAt = i + 1;
            }
            continue;
        }
        if (!inSection)
            continue;
        if (KeyValue(lines[i], &lineKey, &lineValue) && EqualsNoCase(lineKey, key)) {
            lines[i] = entry;
            return ReplaceFile(path, JoinLines(lines));
        }
        // With "[A]", "x=1", "", "[B]" and section A, insertAt goes from 1 to 2 and stays there at
        // the blank line, so the new entry lands right below "x=1".
        if (!TrimBlanks(lines[i]).empty())
            insertAt = i + 1;
    }
    if (sectionFound) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
    } else {
        lines.push_back("[" + section + "]");
        lines.push_back(entry);
    }
    return ReplaceFile(path, JoinLines(lines));
}

}  // namespace ostrel
