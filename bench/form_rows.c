/* Benchmark: N rows of a form template through libvesk.so, the way the merge
 * program makes them (a template page, three FIELD elements, End PAGE);
 * prints the time per row overall and by tenth of the rows, and the peak
 * resident memory.
 * Usage: form_rows TEMPLATE OUTPUT [ROWS] (ROWS defaults to 1000). */
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

#include "vesk.h"

static double Seconds(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s TEMPLATE OUTPUT [ROWS]\n", argv[0]);
        return 2;
    }
    int rows = argc > 3 ? atoi(argv[3]) : 1000;
    if (rows < 10)
        rows = 10;
    double tenths[10];
    double start = Seconds();
    double tenthStart = start;
    VeskHandle handle = VeskCreate(NULL, NULL);
    int ok = VeskBeginVesk(handle, argv[2], NULL, 0, 0);
    for (int row = 0; ok && row < rows; ++row) {
        char value[32];
        snprintf(value, sizeof value, "Row %d", row + 1);
        ok = VeskBeginPage(handle, argv[1], 1, 0, 0);
        VeskBeginField(handle, "Name", value);
        VeskEndField(handle);
        VeskBeginField(handle, "Agree", "Yes");
        VeskEndField(handle);
        VeskBeginField(handle, "Color", "Green");
        VeskEndField(handle);
        ok = ok && VeskEndPage(handle);
        if ((row + 1) % (rows / 10) == 0 && (row + 1) / (rows / 10) <= 10) {
            double now = Seconds();
            tenths[(row + 1) / (rows / 10) - 1] = (now - tenthStart) * 1e6 / (rows / 10);
            tenthStart = now;
        }
    }
    ok = ok && VeskEndVesk(handle);
    char error[VESK_ERROR_SIZE];
    VeskGetError(handle, error);
    VeskDelete(handle);
    if (!ok) {
        fprintf(stderr, "failed: %s\n", error);
        return 1;
    }
    double elapsed = Seconds() - start;
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    printf("%d rows: %.1f us per row, peak %ld KiB\n  us per row by tenth:", rows, elapsed * 1e6 / rows,
           usage.ru_maxrss);
    for (int tenth = 0; tenth < 10; ++tenth)
        printf(" %.0f", tenths[tenth]);
    printf("\n");
    return 0;
}
