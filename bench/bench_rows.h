/* What the row benchmarks of libvesk.so share: the merge loop, the clock, the time per
 * row by tenth of the rows and the closing report with the peak resident memory. */
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>

#include "vesk.h"

static inline double Seconds(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

struct RowClock
{
    int rows;
    double start;
    double tenthStart;
    double tenths[10];
};

static inline void StartRows(struct RowClock* clock, int rows)
{
    clock->rows = rows;
    clock->start = Seconds();
    clock->tenthStart = clock->start;
    for (int tenth = 0; tenth < 10; ++tenth)
        clock->tenths[tenth] = 0;
}

/* Call after each row (counted from 0). */
static inline void RowDone(struct RowClock* clock, int row)
{
    const int tenthRows = clock->rows / 10;
    if ((row + 1) % tenthRows != 0 || (row + 1) / tenthRows > 10)
        return;
    double now = Seconds();
    clock->tenths[(row + 1) / tenthRows - 1] = (now - clock->tenthStart) * 1e6 / tenthRows;
    clock->tenthStart = now;
}

/* The report of the rows written to output: the time per row, rows and bytes a second,
 * the peak memory, the time per row by tenth of the rows. */
static inline void ReportRows(const struct RowClock* clock, const char* output)
{
    double elapsed = Seconds() - clock->start;
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    struct stat written;
    const double bytes = stat(output, &written) == 0 ? (double)written.st_size : 0;
    printf("%d rows: %.1f us per row (%.0f rows a second), %.0f bytes, %.2f MB a second, peak %ld KiB\n"
           "  us per row by tenth:",
           clock->rows, elapsed * 1e6 / clock->rows, clock->rows / elapsed, bytes, bytes / elapsed / 1e6,
           usage.ru_maxrss);
    for (int tenth = 0; tenth < 10; ++tenth)
        printf(" %.0f", clock->tenths[tenth]);
    printf("\n");
}

/* One row: its page and what it holds, row counted from 0; false on failure. */
typedef int (*RowMaker)(VeskHandle handle, int row, void* context);

/* Makes rows rows (at least 10) into output with makeRow, timed, with the call log
 * logPath (NULL: none); prints the report, or the error. The exit status of the
 * benchmark. */
static inline int RunRowsLogged(const char* output, const char* rowsText, RowMaker makeRow, void* context,
                                const char* logPath)
{
    int rows = rowsText ? atoi(rowsText) : 1000;
    if (rows < 10)
        rows = 10;
    struct RowClock clock;
    StartRows(&clock, rows);
    VeskHandle handle = VeskCreate(logPath, NULL);
    int ok = VeskBeginVesk(handle, output, NULL, 0, 0);
    for (int row = 0; ok && row < rows; ++row) {
        ok = makeRow(handle, row, context);
        RowDone(&clock, row);
    }
    ok = ok && VeskEndVesk(handle);
    char error[VESK_ERROR_SIZE];
    VeskGetError(handle, error);
    VeskDelete(handle);
    if (!ok) {
        fprintf(stderr, "failed: %s\n", error);
        return 1;
    }
    ReportRows(&clock, output);
    return 0;
}

static inline int RunRows(const char* output, const char* rowsText, RowMaker makeRow, void* context)
{
    return RunRowsLogged(output, rowsText, makeRow, context, NULL);
}
