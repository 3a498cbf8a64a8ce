/* Drives libvesk.so from six threads at once, one handle each: every thread copies a form page 300
 * times, fills its field and draws a label, an image and a barcode on each page; every output is
 * whole and holds its own thread's values only, judged by qpdf and pdftotext. */
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vesk.h"
#include "vesk_c_support.h"

enum { kThreads = 6, kPages = 300 };

struct Job
{
    int number;
    char output[1024];
    char error[VESK_ERROR_SIZE];
    int ok;
};

/* Read by every thread, written before they start. */
static const char* templatePath;
static char imagePath[1024];

static int DrawPage(VeskHandle handle, const struct Job* job, int page)
{
    char value[64];
    char label[64];
    snprintf(value, sizeof value, "T%d-%d", job->number, page);
    snprintf(label, sizeof label, "thread%d page%d", job->number, page);
    return VeskBeginPage(handle, templatePath, 1, 0, 0) && VeskBeginField(handle, "date", value) &&
           VeskEndField(handle) && VeskBeginFont(handle, "TYPE1", "Helvetica", "Lbl") && VeskEndFont(handle) &&
           VeskBeginLabel(handle, "Lbl", 10, 30, 40, NULL, NULL, 0, NULL, NULL, NULL) && VeskLabel(handle, label) &&
           VeskEndLabel(handle) &&
           VeskBeginImage(handle, imagePath, 330, 30, "60", NULL, 0, 1, 0) &&
           VeskEndImage(handle) && VeskBeginBarcode(handle, "CODE128", 180, 20, NULL, NULL, 0) &&
           VeskBarcode(handle, value) && VeskEndBarcode(handle) && VeskEndPage(handle);
}

static void* RunJob(void* argument)
{
    struct Job* job = argument;
    VeskHandle handle = VeskCreate(NULL, NULL);
    job->ok = handle && VeskBeginVesk(handle, job->output, NULL, 0, 0);
    for (int page = 1; job->ok && page <= kPages; ++page)
        job->ok = DrawPage(handle, job, page);
    job->ok = job->ok && VeskEndVesk(handle);
    if (!job->ok && handle)
        VeskGetError(handle, job->error);
    VeskDelete(handle);
    return NULL;
}

/* How many labels of each thread the text of path holds, by thread number; false when the text
 * holds another word of that form. */
static int LabelCounts(const char* path, int counts[kThreads])
{
    static char output[4096];
    memset(counts, 0, sizeof(int) * kThreads);
    if (Run(output, sizeof output, "pdftotext '%s' - 2>/dev/null | grep -o -w 'thread[0-9]*' | sort | uniq -c",
            path) != 0)
        return 0;
    for (char* line = strtok(output, "\n"); line; line = strtok(NULL, "\n")) {
        int count = 0, thread = -1;
        if (sscanf(line, "%d thread%d", &count, &thread) != 2 || thread < 0 || thread >= kThreads)
            return 0;
        counts[thread] = count;
    }
    return 1;
}

int main(int argc, char** argv)
{
    if (!TakeFolders(argc, argv))
        return 2;
    RequireJudges("qpdf", "pdftotext", NULL);
    static char sample[1024];
    snprintf(sample, sizeof sample, "%s/../../ostrel/sample/template.pdf", fixtures);
    templatePath = sample;
    snprintf(imagePath, sizeof imagePath, "%s", FixturePath("images/png-rgb8.png"));

    static struct Job jobs[kThreads];
    pthread_t threads[kThreads];
    for (int i = 0; i < kThreads; ++i) {
        jobs[i].number = i;
        snprintf(jobs[i].output, sizeof jobs[i].output, "%s/thread-%d.pdf", workDir, i);
        remove(jobs[i].output);
        CHECK(pthread_create(&threads[i], NULL, RunJob, &jobs[i]) == 0);
    }
    for (int i = 0; i < kThreads; ++i)
        pthread_join(threads[i], NULL);

    for (int i = 0; i < kThreads; ++i) {
        const struct Job* job = &jobs[i];
        if (!job->ok) {
            fprintf(stderr, "thread %d failed: %s\n", i, job->error);
            ++failures;
            continue;
        }
        CHECK(QpdfCheckClean(job->output));
        CHECK(PageCount(job->output) == kPages);
        int counts[kThreads];
        CHECK(LabelCounts(job->output, counts));
        for (int other = 0; other < kThreads; ++other)
            CHECK(counts[other] == (other == i ? kPages : 0));
    }
    if (failures)
        fprintf(stderr, "%d check(s) failed\n", failures);
    return failures ? 1 : 0;
}
