/* Benchmark: N rows of a form template through libvesk.so, the way the merge
 * program makes them (a template page, three FIELD elements, End PAGE);
 * prints the time per row overall and by tenth of the rows, and the peak
 * resident memory. The fields filled are a text field, a check box and a combo
 * box of bench/form-template.pdf; another template fills only those of its
 * fields with these names.
 * Usage: form_rows TEMPLATE OUTPUT [ROWS] (ROWS defaults to 1000). */
#include <stdio.h>

#include "bench_rows.h"

static int FillRow(VeskHandle handle, int row, void* context)
{
    char value[32];
    snprintf(value, sizeof value, "Row %d", row + 1);
    int ok = VeskBeginPage(handle, context, 1, 0, 0);
    VeskBeginField(handle, "text0", value);
    VeskEndField(handle);
    VeskBeginField(handle, "check0", row % 2 ? "Off" : "Yes");
    VeskEndField(handle);
    VeskBeginField(handle, "combo0", "a");
    VeskEndField(handle);
    return ok && VeskEndPage(handle);
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s TEMPLATE OUTPUT [ROWS]\n", argv[0]);
        return 2;
    }
    return RunRows(argv[2], argc > 3 ? argv[3] : NULL, FillRow, argv[1]);
}
