// The merge program's entry: the usage text, a merge from the command line, or the window.
#include <FL/Fl.H>
#include <FL/x.H>

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "FileDialogs.h"
#include "FileNames.h"
#include "MergeRun.h"
#include "SingleInstance.h"
#include "TOstrelMainForm.h"

namespace {

constexpr size_t kMergeArguments = 3;
const char* const kUsageSwitches[] = {"/?", "/H", "-H", "--HELP"};
// FLTK's Xft font names begin with their style: ' ' plain, 'B' bold.
const char* const kWindowFont = " IPAPGothic";
const char* const kWindowBoldFont = "BIPAPGothic";
constexpr int kWindowFontSize = 15;

bool IsUsageSwitch(const std::string& argument)
{
    const std::string upper = ostrel::UpperCaseASCII(argument);
    for (const char* usageSwitch : kUsageSwitches) {
        if (upper == usageSwitch)
            return true;
    }
    return false;
}

// One merge without a display: the exit status is the result code, its text goes to
// the standard error stream, after the warnings of the title row.
int RunCommandLine(const std::vector<std::string>& arguments)
{
    const auto reportTitles = [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
    const ostrel::MergeResult result = ostrel::Merge(arguments[0], arguments[2], arguments[1], nullptr, reportTitles);
    if (result.code != ostrel::kResultSuccess)
        std::fprintf(stderr, "%s\n", result.Text().c_str());
    return result.code;
}

// FLTK ends the program through Fl::fatal when it cannot open the display: say so with its
// cause, and how the program runs without a window.
void NoWindow(const char* format, ...)
{
    char cause[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(cause, sizeof cause, format, arguments);
    va_end(arguments);
    std::fprintf(stderr, "%s: %s\n%s", ostrel::ResultCodeText(ostrel::kResultNoWindow), cause,
                 ostrel::UsageText().c_str());
    std::exit(ostrel::kResultNoWindow);
}

int RunWindow()
{
    ostrel::SingleInstance instance;
    if (!instance.Acquire())
        return 0;
    const auto earlierFatal = Fl::fatal;
    Fl::fatal = NoWindow;
    fl_open_display();
    Fl::fatal = earlierFatal;
    // The viewer of the user's guide is reaped by the window, which tells a failed one:
    // its exit status must not be dropped by a SIGCHLD ignored from the start.
    std::signal(SIGCHLD, SIG_DFL);
    Fl::set_font(FL_HELVETICA, kWindowFont);
    Fl::set_font(FL_HELVETICA_BOLD, kWindowBoldFont);
    FL_NORMAL_SIZE = kWindowFontSize;
    ostrel::TOstrelMainForm form(ostrel::MakeFileDialogs());
    form.Show();
    Fl::run();
    return 0;
}

int RunProgram(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && IsUsageSwitch(arguments[0])) {
        std::fputs(ostrel::UsageText().c_str(), stdout);
        return 0;
    }
    if (arguments.size() == kMergeArguments)
        return RunCommandLine(arguments);
    return RunWindow();
}

}  // namespace

// A merge catches its own lack of memory; this catches it anywhere else, so the program
// never ends by an uncaught exception.
int main(int argc, char** argv)
{
    // A file-size limit (ulimit -f) then fails the write that meets it, with its text,
    // instead of killing the program in the middle of the output.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        return RunProgram(argc, argv);
    } catch (const std::bad_alloc&) {
        const ostrel::MergeResult result = ostrel::OutOfMemoryResult();
        std::fprintf(stderr, "%s\n", result.Text().c_str());
        return result.code;
    }
}
