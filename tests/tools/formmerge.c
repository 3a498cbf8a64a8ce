/* formmerge: merges pages of templates into one output through the C interface, as a program
 * that fills forms does: each "-p TEMPLATE [PAGE]" begins a page (page 1 of TEMPLATE when no PAGE
 * follows), and each "-f TITLE VALUE" after it fills the field TITLE of that page. TITLE and VALUE
 * are Shift-JIS bytes. Prints the library's error text and exits 1 on failure.
 * Usage: formmerge OUTPUT (-p TEMPLATE [PAGE] (-f TITLE VALUE)...)... */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vesk.h>

static int IsPageNumber(const char* text)
{
    if (!*text)
        return 0;
    for (; *text; ++text)
        if (*text < '0' || *text > '9')
            return 0;
    return 1;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: formmerge OUTPUT (-p TEMPLATE [PAGE] (-f TITLE VALUE)...)...\n");
        return 2;
    }
    VeskHandle vesk = VeskCreate(NULL, NULL);
    if (!vesk)
        return 1;
    int ok = VeskBeginVesk(vesk, argv[1], NULL, 0, 0);
    int pageOpen = 0;
    for (int i = 2; ok && i < argc; ++i) {
        if (strcmp(argv[i], "-p") == 0 && i + 1 < argc) {
            if (pageOpen)
                ok = VeskEndPage(vesk);
            const char* source = argv[++i];
            int page = 1;
            if (i + 1 < argc && IsPageNumber(argv[i + 1]))
                page = atoi(argv[++i]);
            ok = ok && VeskBeginPage(vesk, source, page, 0, 0);
            pageOpen = ok;
        } else if (strcmp(argv[i], "-f") == 0 && i + 2 < argc && pageOpen) {
            ok = VeskBeginField(vesk, argv[i + 1], argv[i + 2]) && VeskEndField(vesk);
            i += 2;
        } else {
            fprintf(stderr, "formmerge: unexpected argument %s\n", argv[i]);
            VeskDelete(vesk);
            return 2;
        }
    }
    if (ok && pageOpen)
        ok = VeskEndPage(vesk);
    ok = ok && VeskEndVesk(vesk);
    if (!ok) {
        char error[VESK_ERROR_SIZE];
        VeskGetError(vesk, error);
        fprintf(stderr, "formmerge: %s\n", error);
    }
    VeskDelete(vesk);
    return ok ? 0 : 1;
}
