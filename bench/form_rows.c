/* Benchmark: N rows of a form template through libvesk.so, the way the merge
 * program makes them (a template page, three FIELD elements, End PAGE);
 * prints the time per row overall and by tenth of the rows, and the peak
 * resident memory.
 * Usage: form_rows TEMPLATE OUTPUT [ROWS] (ROWS defaults to 1000). */
#include <stdio.h>
#include <stdlib.h>

#include "bench_rows.h"
#include "vesk.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s TEMPLATE OUTPUT [ROWS]\n", argv[0]);
        return 2;
    }
    int rows = argc > 3 ? atoi(argv[3]) : 1000;
    if (rows < 10)
        rows = 10;
    struct RowClock clock;
    StartRows(&clock, rows);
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
    ReportRows(&clock);
    return 0;
}
