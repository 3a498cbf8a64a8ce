// Helpers of the merge program's tests: a scratch folder, small file helpers, the program
// run from the command line and the judges of its output (qpdf, xrefcheck, pdftk).
#pragma once

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace ostreltest {

// Shift-JIS bytes: ソ 83 5C and 表 95 5C end in the backslash byte.
inline const std::string kSo = "\x83\x5C";
inline const std::string kHyo = "\x95\x5C";
inline const std::string kBOM = "\xEF\xBB\xBF";

// A new empty folder under $TMPDIR, removed with its contents at the end of the scope.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        const char* tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && tmp[0] ? tmp : "/tmp") + "/ostrel-test-XXXXXX";
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~ScratchFolder()
    {
        if (!path_.empty())
            testsupport::RunCommand("rm -rf '" + path_ + "'");
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline void WriteFile(const std::string& path, const std::string& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream data;
    data << in.rdbuf();
    return data.str();
}

inline std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct RunResult
{
    int status = -1;
    std::string errors;
};

// Runs the program without a display, with its own runtime and settings folders (and,
// in the sanitizer build, without the leak checker's statistics on standard error).
// shellSetup runs in the shell first (a limit to set, a signal to ignore).
inline RunResult RunOstrel(const ScratchFolder& folder, const std::vector<std::string>& arguments,
                           const std::string& shellSetup = "")
{
    std::string command = shellSetup + "LSAN_OPTIONS=\"${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0\" env -u DISPLAY XDG_RUNTIME_DIR=" + Quote(folder.Path()) +
                          " XDG_CONFIG_HOME=" + Quote(folder / "config") + " " + Quote(OSTREL_PROGRAM);
    for (const std::string& argument : arguments)
        command += " " + Quote(argument);
    command += " 2>" + Quote(folder / "stderr.txt");
    RunResult run;
    testsupport::RunCommand(command, &run.status);
    run.errors = ReadFile(folder / "stderr.txt");
    return run;
}

inline int PageCount(const std::string& pdf)
{
    int status = -1;
    const std::string pages = testsupport::RunCommand("qpdf --show-npages " + Quote(pdf) + " 2>/dev/null", &status);
    return status == 0 ? std::stoi(pages) : -1;
}

inline bool IsSoundPDF(const std::string& pdf)
{
    int status = -1;
    testsupport::RunCommand("qpdf --check " + Quote(pdf) + " >/dev/null 2>&1 && " +
                            Quote(std::string(VESK_TEST_TOOLS) + "/xrefcheck") + " " + Quote(pdf) + " >/dev/null", &status);
    return status == 0;
}

// "page<TAB>name<TAB>value" per field of the output, names without their page suffixes.
// deep: the output holds fields below more levels than qpdf walks (see field-values.py).
inline std::vector<std::string> FieldValues(const std::string& pdf, bool deep = false)
{
    const std::string lines = testsupport::RunCommand("/usr/bin/python3 " + Quote(OSTREL_FIELD_VALUES) + " " +
                                                      Quote(pdf) + (deep ? " --deep" : ""));
    std::vector<std::string> values;
    size_t start = 0;
    for (size_t end = lines.find('\n'); end != std::string::npos; start = end + 1, end = lines.find('\n', start))
        values.push_back(lines.substr(start, end - start));
    return values;
}

// The same lines read with pdftk (values without a leading "/"). The page is the suffix
// of the last part of the field's name.
inline std::vector<std::string> PdftkFieldValues(const std::string& pdf)
{
    const std::string dump = testsupport::RunCommand("pdftk " + Quote(pdf) + " dump_data_fields_utf8 2>/dev/null");
    std::vector<std::string> lines;
    std::string name;
    std::string value;
    auto flush = [&] {
        const size_t dash = name.rfind('-');
        if (!name.empty() && dash != std::string::npos) {
            std::string plain;
            size_t start = 0;
            for (size_t dot = name.find('.'); ; dot = name.find('.', start)) {
                std::string part = name.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
                const size_t partDash = part.rfind('-');
                plain += (plain.empty() ? "" : ".") + (partDash == std::string::npos ? part : part.substr(0, partDash));
                if (dot == std::string::npos)
                    break;
                start = dot + 1;
            }
            lines.push_back(name.substr(dash + 1) + "\t" + plain + "\t" + value);
        }
        name.clear();
        value.clear();
    };
    size_t start = 0;
    for (size_t end = dump.find('\n'); end != std::string::npos; start = end + 1, end = dump.find('\n', start)) {
        const std::string line = dump.substr(start, end - start);
        if (line == "---")
            flush();
        else if (line.rfind("FieldName: ", 0) == 0)
            name = line.substr(11);
        else if (line.rfind("FieldValue: ", 0) == 0)
            value = line.substr(12);
    }
    flush();
    return lines;
}

// The names in folder, without "." and "..".
inline std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline bool HasLine(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace ostreltest
