/* Benchmark: N rows through libvesk.so that each draw on a template page: a FONT, a LABEL
 * with the row's text and an IMAGE of one file (embedded once, referenced by every later
 * page), and with BARCODE "text" or "bars" a CODE128 barcode of the row's number with or
 * without its text; prints the time per row overall and by tenth of the rows, and the peak
 * resident memory.
 * Usage: drawn_rows TEMPLATE IMAGE OUTPUT [ROWS [BARCODE]] (ROWS defaults to 1000). */
#include <stdio.h>
#include <string.h>

#include "bench_rows.h"

struct Sources
{
    const char* templatePath;
    const char* image;
    const char* barcode; /* NULL, "text" or "bars" */
};

static int DrawBarcode(VeskHandle handle, int row, int withText)
{
    char data[32];
    snprintf(data, sizeof data, "R%08d", row + 1);
    if (!VeskBeginBarcode(handle, "CODE128", 300, 700, NULL, NULL, 0))
        return 0;
    int ok = VeskBeginBrcdParam(handle, 1, withText, 0, 0) && VeskEndBrcdParam(handle);
    VeskBarcode(handle, data);
    return VeskEndBarcode(handle) && ok;
}

static int DrawRow(VeskHandle handle, int row, void* context)
{
    const struct Sources* sources = context;
    char text[32];
    snprintf(text, sizeof text, "Row %d", row + 1);
    if (!VeskBeginPage(handle, sources->templatePath, 1, 0, 0))
        return 0;
    int ok = VeskBeginFont(handle, "TYPE1", "Helvetica", "F1") && VeskEndFont(handle);
    ok = ok && VeskBeginLabel(handle, "F1", 12, 50, 50, "LEFT", "BASELINE", 0, NULL, NULL, NULL);
    if (ok) {
        VeskLabel(handle, text);
        ok = VeskEndLabel(handle);
    }
    ok = ok && VeskBeginImage(handle, sources->image, 300, 40, "80", NULL, 0, 1, 0) && VeskEndImage(handle);
    if (sources->barcode)
        ok = ok && DrawBarcode(handle, row, strcmp(sources->barcode, "text") == 0);
    return VeskEndPage(handle) && ok;
}

int main(int argc, char** argv)
{
    const char* barcode = argc > 5 ? argv[5] : NULL;
    if (argc < 4 || (barcode && strcmp(barcode, "text") != 0 && strcmp(barcode, "bars") != 0)) {
        fprintf(stderr, "usage: %s TEMPLATE IMAGE OUTPUT [ROWS [text|bars]]\n", argv[0]);
        return 2;
    }
    struct Sources sources = {argv[1], argv[2], barcode};
    return RunRows(argv[3], argc > 4 ? argv[4] : NULL, DrawRow, &sources);
}
