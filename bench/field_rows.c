/* Benchmark: N rows of page 1 of a form template through libvesk.so, each filling the
 * fields named on the command line; prints the time per row overall and by tenth of the
 * rows, rows and bytes a second and the peak resident memory. A FIELD alone takes the
 * row's text ("Row 1", "Row 2", ...), FIELD=VALUE the same VALUE on every row (a
 * button's state, a choice's option). Names and values are Shift-JIS bytes.
 * Usage: field_rows TEMPLATE OUTPUT ROWS LOG [FIELD[=VALUE]...] (LOG "-": no call log). */
#include <stdio.h>
#include <string.h>

#include "bench_rows.h"

struct Form
{
    const char* templatePath;
    int fieldCount;
    char** fields;
};

static int FillRow(VeskHandle handle, int row, void* context)
{
    const struct Form* form = context;
    char rowText[32];
    snprintf(rowText, sizeof rowText, "Row %d", row + 1);
    if (!VeskBeginPage(handle, form->templatePath, 1, 0, 0))
        return 0;
    for (int i = 0; i < form->fieldCount; ++i) {
        char name[1024];
        const char* field = form->fields[i];
        const char* equals = strchr(field, '=');
        const size_t length = equals ? (size_t)(equals - field) : strlen(field);
        if (length >= sizeof name)
            return 0;
        memcpy(name, field, length);
        name[length] = '\0';
        VeskBeginField(handle, name, equals ? equals + 1 : rowText);
        VeskEndField(handle);
    }
    return VeskEndPage(handle);
}

int main(int argc, char** argv)
{
    if (argc < 5) {
        fprintf(stderr, "usage: %s TEMPLATE OUTPUT ROWS LOG [FIELD[=VALUE]...]\n", argv[0]);
        return 2;
    }
    struct Form form = {argv[1], argc - 5, argv + 5};
    return RunRowsLogged(argv[2], argv[3], FillRow, &form, strcmp(argv[4], "-") == 0 ? NULL : argv[4]);
}
