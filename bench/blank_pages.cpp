// Benchmark: a document of N blank pages, each released to the output as
// soon as it is made, then finished; prints the time per page and the peak
// resident memory for each N.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/FileUtil.h"
#include "pdfdoc/CPDFDoc.h"

namespace {

using Clock = std::chrono::steady_clock;

double Microseconds(Clock::duration elapsed)
{
    return std::chrono::duration<double, std::micro>(elapsed).count();
}

long PeakResidentKiB()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

bool Fail(const CPDFDoc& doc, const char* step)
{
    const CPDFException& error = doc.GetError();
    fprintf(stderr, "%s failed: %s::%s: %s\n", step, error.className.GetText(), error.methodName.GetText(),
            error.message.GetText());
    return false;
}

// Writes the document of pages pages to path; the time per page of each
// tenth of the pages goes to tenths.
bool WriteBlankPages(long pages, const std::string& path, std::vector<double>& tenths, double& finishing)
{
    CPDFDoc doc;
    if (!doc.Create(nullptr, 1, 7))
        return Fail(doc, "Create");
    if (!doc.Save(path.c_str()))
        return Fail(doc, "Save");
    const long block = pages >= 10 ? pages / 10 : 1;
    Clock::time_point blockStart = Clock::now();
    for (long page = 0; page < pages; ++page) {
        if (!doc.CreatePage())
            return Fail(doc, "CreatePage");
        if (!doc.ReleasePage(static_cast<int32_t>(page)))
            return Fail(doc, "ReleasePage");
        if ((page + 1) % block == 0 || page + 1 == pages) {
            Clock::time_point now = Clock::now();
            long done = (page + 1) % block == 0 ? block : (page + 1) % block;
            tenths.push_back(Microseconds(now - blockStart) / static_cast<double>(done));
            blockStart = now;
        }
    }
    Clock::time_point flushStart = Clock::now();
    if (!doc.Flush())
        return Fail(doc, "Flush");
    finishing = Microseconds(Clock::now() - flushStart) / 1000.0;
    return true;
}

// Runs one size in a process of its own, so that its peak memory is its own.
int RunOne(long pages, const std::string& folder, bool keep)
{
    const std::string path = folder + "/blank_pages-" + std::to_string(pages) + ".pdf";
    std::vector<double> tenths;
    double finishing = 0;
    Clock::time_point start = Clock::now();
    if (!WriteBlankPages(pages, path, tenths, finishing))
        return 1;
    double total = Microseconds(Clock::now() - start);
    long long size = GetFileSize(path.c_str());
    printf("N = %ld: %.2f us per page overall, finish %.1f ms, peak resident %ld KiB, file %lld bytes\n", pages,
           total / static_cast<double>(pages), finishing, PeakResidentKiB(), size);
    printf("  us per page by tenth:");
    for (double value : tenths)
        printf(" %.2f", value);
    printf("\n");
    if (keep)
        printf("  kept %s\n", path.c_str());
    else
        remove(path.c_str());
    fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<long> sizes;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--keep")
            keep = true;
        else if (atol(argv[i]) > 0)
            sizes.push_back(atol(argv[i]));
        else {
            fprintf(stderr, "usage: %s [--keep] [pages ...]   (default: 1000 100000)\n", argv[0]);
            return 2;
        }
    }
    if (sizes.empty())
        sizes = {1000, 100000};
    const std::string folder = GetTempDirectory(nullptr);
    for (long pages : sizes) {
        pid_t child = fork();
        if (child < 0)
            return RunOne(pages, folder, keep);
        if (child == 0)
            _exit(RunOne(pages, folder, keep));
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return 1;
    }
    return 0;
}
