/* Benchmark: N rows through libvesk.so that each draw on a template page: a FONT, a LABEL
 * with the row's text and an IMAGE of one file (embedded once, referenced by every later
 * page); prints the time per row overall and by tenth of the rows, and the peak resident
 * memory.
 * Usage: drawn_rows TEMPLATE IMAGE OUTPUT [ROWS] (ROWS defaults to 1000). */
#include <stdio.h>
#include <stdlib.h>

#include "bench_rows.h"
#include "vesk.h"

static int DrawRow(VeskHandle handle, const char* templatePath, const char* image, int row)
{
    char text[32];
    snprintf(text, sizeof text, "Row %d", row + 1);
    if (!VeskBeginPage(handle, templatePath, 1, 0, 0))
        return 0;
    int ok = VeskBeginFont(handle, "TYPE1", "Helvetica", "F1") && VeskEndFont(handle);
    ok = ok && VeskBeginLabel(handle, "F1", 12, 50, 50, "LEFT", "BASELINE", 0, NULL, NULL, NULL);
    if (ok) {
        VeskLabel(handle, text);
        ok = VeskEndLabel(handle);
    }
    ok = ok && VeskBeginImage(handle, image, 300, 40, "80", NULL, 0, 1, 0) && VeskEndImage(handle);
    return VeskEndPage(handle) && ok;
}

int main(int argc, char** argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: %s TEMPLATE IMAGE OUTPUT [ROWS]\n", argv[0]);
        return 2;
    }
    int rows = argc > 4 ? atoi(argv[4]) : 1000;
    if (rows < 10)
        rows = 10;
    struct RowClock clock;
    StartRows(&clock, rows);
    VeskHandle handle = VeskCreate(NULL, NULL);
    int ok = VeskBeginVesk(handle, argv[3], NULL, 0, 0);
    for (int row = 0; ok && row < rows; ++row) {
        ok = DrawRow(handle, argv[1], argv[2], row);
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
