// pagecopy: the page copier. Copies page PAGE (1-based, default 1) of
// TEMPLATE COUNT times (default 1) into a new OUTPUT, opening the template
// anew for every copy and releasing each copy's annotations and page as the
// merge does; prints the error and exits non-zero on failure. Stopped by
// SIGINT, SIGTERM or SIGHUP, it removes its unfinished output before it ends.
#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>

#include "ReaderCheck.h"
#include "document/CPDFDupObjHintCache.h"
#include "document/CPDFPage.h"
#include "pdfdoc/CPDFDoc.h"
#include "pdfdoc/CPDFLib.h"

namespace {

// The unfinished output, for the signal handler: written before the flag is set.
char unfinishedOutput[4096];
volatile sig_atomic_t haveUnfinishedOutput = 0;

// Removes the unfinished output and ends as the signal would have ended the
// program; async-signal-safe.
void StopOnSignal(int signalNumber)
{
    if (haveUnfinishedOutput)
        unlink(unfinishedOutput);
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

void InstallStopHandlers()
{
    struct sigaction action = {};
    action.sa_handler = StopOnSignal;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signalNumber, &action, nullptr);
}

// Names the output that a signal is to remove; an empty path names none.
void SetUnfinishedOutput(const TempString& path)
{
    haveUnfinishedOutput = 0;
    size_t length = static_cast<size_t>(path.GetLength());
    if (length == 0 || length >= sizeof unfinishedOutput)
        return;
    memcpy(unfinishedOutput, path.GetText(), length);
    unfinishedOutput[length] = 0;
    haveUnfinishedOutput = 1;
}

bool ParseCount(const char* text, long& value)
{
    const char* end = text + strlen(text);
    auto [last, error] = std::from_chars(text, end, value);
    return error == std::errc() && last == end && value >= 1;
}

// Empty on success, else the error text.
std::string Copy(const char* templatePath, const char* outputPath, long count, long page)
{
    // The output's context: the fonts of a new form come from its metrics.
    std::unique_ptr<CPDFLib> lib = CPDFLib::Create(nullptr, nullptr, nullptr, nullptr, nullptr, -1);
    if (!lib)
        return "no library context";
    CPDFDoc output;
    if (!output.Create(lib.get(), 1, 7))
        return readercheck::Describe(output.GetError());
    // A stop signal waits until the handler knows the file that Save makes.
    sigset_t stops;
    sigset_t earlier;
    sigemptyset(&stops);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&stops, signalNumber);
    sigprocmask(SIG_BLOCK, &stops, &earlier);
    const bool saved = output.Save(outputPath);
    if (saved)
        SetUnfinishedOutput(output.GetOutputPath());
    sigprocmask(SIG_SETMASK, &earlier, nullptr);
    if (!saved)
        return readercheck::Describe(output.GetError());
    CPDFDupObjHintCache hints;
    for (long i = 0; i < count; ++i) {
        CPDFDoc source;
        if (!source.Open("", nullptr, templatePath))
            return readercheck::Describe(source.GetError());
        source.SetDupMap(hints.GetMapForFile(templatePath));
        if (!output.MergePage(&source, static_cast<int32_t>(page - 1)))
            return readercheck::Describe(output.GetError());
        source.SetDupMap(nullptr);
        source.Close();
        // As the end of a page does: the annotations first, then the page.
        CPDFPage* copy = output.GetPage(static_cast<int32_t>(i));
        if (!copy || !copy->ReleaseAnnots() || !output.ReleasePage(static_cast<int32_t>(i)))
            return readercheck::Describe(output.GetError());
    }
    bool finished = output.Flush();
    SetUnfinishedOutput(TempString());
    if (!finished)
        return readercheck::Describe(output.GetError());
    return "";
}

} // namespace

int main(int argc, char** argv)
{
    long count = 1;
    long page = 1;
    if (argc < 3 || argc > 5 || (argc > 3 && !ParseCount(argv[3], count)) ||
        (argc > 4 && !ParseCount(argv[4], page)) || page > INT32_MAX) {
        fprintf(stderr, "usage: pagecopy TEMPLATE OUTPUT [COUNT [PAGE]]\n");
        return 2;
    }
    InstallStopHandlers();
    std::string message;
    try {
        message = Copy(argv[1], argv[2], count, page);
    } catch (const std::bad_alloc&) {
        message = "out of memory";
    } catch (const std::exception& error) {
        message = std::string("unexpected failure: ") + error.what();
    }
    if (message.empty())
        return 0;
    fprintf(stderr, "pagecopy: %s\n", message.c_str());
    return 1;
}
