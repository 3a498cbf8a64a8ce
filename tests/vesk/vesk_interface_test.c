/* Drives libvesk.so through vesk.h alone, as a C program would: handles, documents of blank and
 * template pages, field filling, nesting errors and the call log; outputs are judged by qpdf. */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <dirent.h>
#include <math.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "vesk.h"
#include "vesk_c_support.h"

/* The number of entries of a folder besides "." and ".."; -1 when it cannot be read. */
static int FolderEntries(const char* path)
{
    /* The result -1 keeps a folder that cannot be read apart from an empty one, so a check for 0
       entries also fails when the folder is missing. */
    DIR* folder = opendir(path);
    if (!folder)
        return -1;
    int count = 0;
    for (struct dirent* entry = readdir(folder); entry; entry = readdir(folder)) {
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
            ++count;
    }
    closedir(folder);
    return count;
}

/* 1 when this process holds a file without a name in the folder path open (as /proc shows
 * one: "PATH/#INODE (deleted)"), else 0. */
static int HoldsUnnamedFileIn(const char* path)
{
    DIR* handles = opendir("/proc/self/fd");
    if (!handles)
        return 0;
    /* The kernel reports open files by absolute path with symbolic links resolved. The folder has
       to be given in that same spelling; a relative path would not match, and the result would be
       0 although the file is open. */
    char prefix[2048];
    snprintf(prefix, sizeof prefix, "%s/#", path);
    int found = 0;
    for (struct dirent* entry = readdir(handles); entry && !found; entry = readdir(handles)) {
        char link[300];
        char target[2048];
        snprintf(link, sizeof link, "/proc/self/fd/%s", entry->d_name);
        /* readlink writes no terminating NUL, so one byte of target is kept free for it and set
           below. Entries that are no links, such as "." and "..", give -1 and are skipped. */
        const ssize_t length = readlink(link, target, sizeof target - 1);
        if (length <= 0)
            continue;
        target[length] = 0;
        /* Only the folder and the "#" are compared, because the inode number after them is not
           known beforehand. A match ends the loop through its condition, so closedir is still
           reached. */
        found = strncmp(target, prefix, strlen(prefix)) == 0;
    }
    closedir(handles);
    return found;
}

/* Makes path an empty folder (removing the files an earlier run left). */
static void MakeEmptyFolder(const char* path)
{
    /* The result is ignored because the folder may stand from an earlier run. If it could not be
       made at all, opendir fails next and the caller sees it in its own entry count. */
    mkdir(path, 0700);
    DIR* folder = opendir(path);
    if (!folder)
        return;
    char file[2048];
    for (struct dirent* entry = readdir(folder); entry; entry = readdir(folder)) {
        snprintf(file, sizeof file, "%s/%s", path, entry->d_name);
        /* unlink takes away files only. A subfolder would stay and be counted by FolderEntries, so
           tests must put nothing but plain files in these folders. */
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
            unlink(file);
    }
    closedir(folder);
}

/* ---- handles */

static void TestHandles(void)
{
    /* VeskGetError is given no size, so each buffer handed to it must hold VESK_ERROR_SIZE bytes. */
    char buffer[VESK_ERROR_SIZE];
    CHECK(VeskInitialize() == 1);
    /* A repeated initialisation has to succeed like the first one. */
    CHECK(VeskInitialize() == 1);
    VeskHandle handle = VeskCreate(NULL, NULL);
    CHECK(handle != NULL);
    /* The buffer is filled with 'x' first, so an empty string after the call proves that
       VeskGetError wrote the terminator itself and did not leave the buffer alone. */
    memset(buffer, 'x', sizeof buffer);
    CHECK(VeskGetError(handle, buffer) == 1);
    CHECK(buffer[0] == 0);
    /* A NULL buffer is accepted as long as the handle is real, while a NULL handle is refused.
       VeskDelete differs: it takes NULL and reports success. */
    CHECK(VeskGetError(handle, NULL) == 1);
    CHECK(VeskGetError(NULL, buffer) == 0);
    CHECK(VeskDelete(handle) == 1);
    CHECK(VeskDelete(NULL) == 1);

    /* A log in a folder that does not exist: the handle works without a log. */
    handle = VeskCreate(WorkPath("no-such-folder/vesk.log"), WorkPath("no-such-temp"));
    CHECK(handle != NULL);
    CHECK(VeskBeginVesk(handle, WorkPath("nolog.pdf"), NULL, 0, 0) == 1);
    CHECK(VeskEndVesk(handle) == 1);
    /* Failing to open the log must not create the folder as a side effect. The temporary folder
       given above does not exist either, and the document is still finished. */
    CHECK(!FileExists(WorkPath("no-such-folder")));
    VeskDelete(handle);
}

/* ---- documents */

static void TestBlankPages(void)
{
    const char* empty = WorkPath("empty.pdf");
    const char* blank = WorkPath("blank.pdf");
    VeskHandle handle = VeskCreate(NULL, NULL);

    /* No page at all: a complete file with an empty page tree. VERSION 2.0 falls back to 1.7. */
    CHECK(VeskBeginVesk(handle, empty, "2.0", 1, 1) == 1);
    CHECK(VeskEndVesk(handle) == 1);
    CHECK(FileExists(empty));

    CHECK(VeskBeginVesk(handle, blank, "1.4", 0, 0) == 1);
    CHECK(VeskBeginPage(handle, NULL, 1, 595, 842) == 1);
    CHECK(VeskEndPage(handle) == 1);
    CHECK(VeskBeginPage(handle, "", 1, 200, 100) == 1);
    CHECK(VeskEndPage(handle) == 1);
    CHECK(VeskEndVesk(handle) == 1);
    /* The error text is read before VeskDelete because it belongs to the handle. After nothing but
       successful calls it has to be empty. */
    CheckText(LastError(handle), "", "last error", __LINE__);
    VeskDelete(handle);
    CHECK(QpdfCheckClean(empty));
    CHECK(PageCount(empty) == 0);
    CHECK(QpdfCheckClean(blank));
    CHECK(PageCount(blank) == 2);
    const char* qdf = QdfText(blank);
    /* strstr returns qdf itself only when the header stands at the very first byte, so this checks
       both the version and its place. */
    CHECK(strstr(qdf, "%PDF-1.4") == qdf);
    /* qpdf's QDF form puts each array element on a line of its own, indented, hence the line
       breaks in the expected text. The two boxes are the sizes given to the two Begin PAGE calls,
       which shows that the empty SRC of the second makes a blank page as NULL does. */
    CHECK(strstr(qdf, "/MediaBox [\n    0\n    0\n    595\n    842\n  ]") != NULL);
    CHECK(strstr(qdf, "/MediaBox [\n    0\n    0\n    200\n    100\n  ]") != NULL);
}

/* The interactive form of a file as qpdf reports it. */
static char* AcroFormJson(const char* path)
{
    /* The buffer is shared by all calls, so a returned text holds until the next call. When qpdf
       fails the text is empty: checks that look for a string then fail, but a check that a string
       is absent would pass, so it needs one of the others beside it. */
    static char output[1 << 20];
    if (Run(output, sizeof output, "qpdf --json --json-key=acroform '%s' 2>/dev/null", path) != 0)
        output[0] = 0;
    return output;
}

/* Counts matches that overlap as well, since the search goes on one byte after the last hit: "aa"
   is found twice in "aaa". The part must not be empty, because an empty one also matches at the
   terminator and the next search would start beyond the text. */
static int Occurrences(const char* text, const char* part)
{
    int count = 0;
    for (const char* at = strstr(text, part); at; at = strstr(at + 1, part))
        ++count;
    return count;
}

/* The output of many rows of one template, filled the way the merge program fills them. */
static void TestTemplateRows(void)
{
    const char* output = WorkPath("rows.pdf");
    const char* form = FixturePath("vesk-form.pdf");
    enum { kRows = 20 };
    VeskHandle handle = VeskCreate(NULL, NULL);
    CHECK(VeskBeginVesk(handle, output, NULL, 0, 0) == 1);
    for (int row = 1; row <= kRows; ++row) {
        char value[64];
        /* The value ends in one backslash, byte 5C. It comes back from the file as the yen sign,
           which the checks below expect as its UTF-8 bytes C2 A5. */
        snprintf(value, sizeof value, "Row %d\\", row);
        CHECK(VeskBeginPage(handle, form, 1, 0, 0) == 1);
        CHECK(VeskBeginField(handle, "Name", value) == 1);
        CHECK(VeskEndField(handle) == 1);
        /* A title the template does not have is no error: both calls give 1 and the last error
           stays empty. A result of 1 from Begin FIELD therefore does not prove that a field was
           filled. */
        CHECK(VeskBeginField(handle, "No such field", "ignored") == 1);
        CHECK(VeskEndField(handle) == 1);
        /* Only the last row sets the button and choice fields. The 19 rows before it show that
           values not set stay as in the template, which is why the checks below expect kRows - 1
           times "Red" and one "Green". */
        if (row == kRows) {
            CHECK(VeskBeginField(handle, "Agree", "Yes") == 1);
            CHECK(VeskEndField(handle) == 1);
            CHECK(VeskBeginField(handle, "Choice", "B") == 1);
            CHECK(VeskEndField(handle) == 1);
            CHECK(VeskBeginField(handle, "Color", "Green") == 1);
            CHECK(VeskEndField(handle) == 1);
        }
        CHECK(VeskEndPage(handle) == 1);
    }
    CHECK(VeskEndVesk(handle) == 1);
    CheckText(LastError(handle), "", "last error", __LINE__);
    VeskDelete(handle);
    CHECK(QpdfCheckClean(output));
    CHECK(PageCount(output) == kRows);
    /* The copies share what the template gives every page: the output stays far below 20 templates. */
    struct stat templateStatus, outputStatus;
    CHECK(stat(form, &templateStatus) == 0 && stat(output, &outputStatus) == 0);
    /* The limit is half of what 20 separate copies would take. With a template of 100 KB, for
       example, the output must stay below 1000 KB. */
    CHECK(outputStatus.st_size < templateStatus.st_size * kRows / 2);
    const char* json = AcroFormJson(output);
    CHECK(strstr(json, "\"needappearances\": true") != NULL);
    /* Every page's fields carry the page number; the text value has the yen sign for the backslash. */
    CHECK(Occurrences(json, "\"fullname\": \"Name-") == kRows);
    CHECK(Occurrences(json, "\"fullname\": \"Choice-20\"") == 2);
    /* No field may keep its plain name: fields of the same full name on several pages would count
       as one field and share one value. */
    CHECK(strstr(json, "\"fullname\": \"Name\"") == NULL);
    CHECK(strstr(json, "\"value\": \"u:Row 1\xc2\xa5\"") != NULL);
    CHECK(strstr(json, "\"value\": \"u:Row 20\xc2\xa5\"") != NULL);
    /* Rows without a value keep the template's; the last row's button and choice values. */
    CHECK(Occurrences(json, "\"value\": \"u:Red\"") == kRows - 1);
    CHECK(strstr(json, "\"value\": \"u:Green\"") != NULL);
    CHECK(Occurrences(json, "\"value\": \"/Yes\"") == 1);
    /* "Choice-20" is listed twice, and each entry reports the value of the whole group, so /B
       appears twice. Its appearance state appears once, because just one of the two buttons is
       shown as chosen. */
    CHECK(Occurrences(json, "\"value\": \"/B\"") == 2);
    CHECK(Occurrences(json, "\"appearancestate\": \"/B\"") == 1);
}

/* ---- fields of several templates */

/* Merges one page of each template in turn into output, each page's fields own,
 * inherited and parted filled. */
static void MergeTextFields(const char* output, const char* const* templates, int count)
{
    VeskHandle handle = VeskCreate(NULL, NULL);
    CHECK(VeskBeginVesk(handle, output, NULL, 0, 0) == 1);
    for (int page = 0; page < count; ++page) {
        CHECK(VeskBeginPage(handle, FixturePath(templates[page]), 1, 0, 0) == 1);
        /* Both form-font templates are filled by these three names.
           TestTemplatesKeepTheirFormFonts expects the same names in its list of fonts, so a change
           here has to be made there too. */
        const char* names[] = {"own", "inherited", "parted"};
        for (int i = 0; i < 3; ++i) {
            /* M and i are equally wide in Courier but not in Helvetica, so text drawn with the
               other template's font lands on different pixels and the comparison of the drawings
               notices it. */
            CHECK(VeskBeginField(handle, names[i], "Wide MMM iii 123") == 1);
            CHECK(VeskEndField(handle) == 1);
        }
        CHECK(VeskEndPage(handle) == 1);
    }
    CHECK(VeskEndVesk(handle) == 1);
    CheckText(LastError(handle), "", "last error", __LINE__);
    VeskDelete(handle);
    CHECK(QpdfCheckClean(output));
}

/* Page page of pdf drawn by poppler ("pdftoppm") or MuPDF ("mutool") into image. */
static int Draw(const char* tool, const char* pdf, int page, const char* image)
{
    char said[4096];
    /* mutool is told its output file, while pdftoppm without a file root writes the picture to
       standard output, which is redirected into image. Both draw at 72 dpi, one pixel to a point,
       and the result is 0 on success. */
    if (strcmp(tool, "mutool") == 0)
        return Run(said, sizeof said, "mutool draw -q -r 72 -o '%s' '%s' %d 2>&1", image, pdf, page);
    return Run(said, sizeof said, "pdftoppm -r 72 -f %d -l %d '%s' > '%s' 2>/dev/null", page, page, pdf, image);
}

/* Two templates whose forms name different fonts F1: the fields of each draw with their own
 * template's font, the second template's pages as they do when it is merged alone. */
static void TestTemplatesKeepTheirFormFonts(void)
{
    /* WorkPath's buffers are reused: the paths are kept apart. */
    char mixed[1024], alone[1024], reference[1024], drawn[1024];
    snprintf(mixed, sizeof mixed, "%s", WorkPath("form-fonts-mixed.pdf"));
    snprintf(alone, sizeof alone, "%s", WorkPath("form-fonts-alone.pdf"));
    snprintf(reference, sizeof reference, "%s", WorkPath("form-fonts-alone.pnm"));
    snprintf(drawn, sizeof drawn, "%s", WorkPath("form-fonts-mixed.pnm"));
    /* The later copies of the second template are prepared ones. */
    const char* const both[] = {"form-font-helvetica.pdf", "form-font-courier.pdf", "form-font-courier.pdf",
                                "form-font-courier.pdf", "form-font-helvetica.pdf"};
    const char* const courier[] = {"form-font-courier.pdf", "form-font-courier.pdf", "form-font-courier.pdf"};
    /* The three Courier pages are pages 2 to 4 of the mixed file, with Helvetica pages before and
       after them, so a font carried over from the first template would show on them. */
    MergeTextFields(mixed, both, 5);
    MergeTextFields(alone, courier, 3);
    static char fonts[8192];
    /* awk keeps the page, the field name and the base font of each line, which is the form the
       expected text is built in below. */
    CHECK(Run(fonts, sizeof fonts, "/usr/bin/python3 '%s/dafonts.py' '%s' | awk '{print $1, $2, $4}'",
              VESK_TEST_TOOLS_SOURCE, mixed) == 0);
    char expected[4096] = "";
    for (int page = 1; page <= 5; ++page) {
        /* The expected font is taken from the template's file name, so a further template here
           needs "courier" in its name or Helvetica as its font. */
        const char* base = strstr(both[page - 1], "courier") ? "/Courier" : "/Helvetica";
        /* This is the order in which the fields are listed, not the order in which MergeTextFields
           fills them. */
        const char* names[] = {"inherited", "own", "parted"};
        for (int i = 0; i < 3; ++i) {
            char line[128];
            /* Page 2, for example, gives the lines "2 inherited /Courier", "2 own /Courier" and "2
               parted /Courier". The 15 lines hold at most 127 bytes each, so strcat stays within
               the 4096 bytes of expected. */
            snprintf(line, sizeof line, "%d %s %s\n", page, names[i], base);
            strcat(expected, line);
        }
    }
    CheckText(fonts, expected, "the fonts of the fields' DA", __LINE__);
    /* What a user sees of each Courier page is the page of the template merged alone. */
    const char* tools[] = {"pdftoppm", "mutool"};
    for (int t = 0; t < 2; ++t) {
        /* The reference is drawn anew for each tool, as the two renderers do not give the same
           pixels. A page is only compared with a drawing by the same tool. */
        CHECK(Draw(tools[t], alone, 1, reference) == 0);
        for (int page = 2; page <= 4; ++page) {
            char said[256];
            CHECK(Draw(tools[t], mixed, page, drawn) == 0);
            /* cmp gives 0 only when the two pictures are equal byte for byte, so one differing
               pixel is a failure. */
            if (Run(said, sizeof said, "cmp -s '%s' '%s'", reference, drawn) != 0) {
                fprintf(stderr, "%s draws page %d of %s unlike the template merged alone\n", tools[t], page, mixed);
                ++failures;
            }
        }
    }
}

/* ---- failures */

struct FailureCase
{
    const char* name;
    /* Brings a fresh handle into the state needed and returns the result of its last call, which
       has to be 0. The results of the calls before it are not checked; if one failed unexpectedly,
       the message would usually differ. */
    int (*run)(VeskHandle handle);
    /* The whole last error text, compared exactly and not as a part. */
    const char* message;
};

static int EndVeskWithoutBegin(VeskHandle handle)
{
    return VeskEndVesk(handle);
}

static int SecondVesk(VeskHandle handle)
{
    VeskBeginVesk(handle, WorkPath("second.pdf"), NULL, 0, 0);
    return VeskBeginVesk(handle, WorkPath("second.pdf"), NULL, 0, 0);
}

/* In the nesting messages the element that is open comes first and the one the call needs stands
   in brackets. Here VESK is open and FIELD needs PAGE, hence "VESK (PAGE)". */
static int FieldOutsidePage(VeskHandle handle)
{
    VeskBeginVesk(handle, WorkPath("field-outside.pdf"), NULL, 0, 0);
    return VeskBeginField(handle, "Name", "x");
}

static int PageWithoutVesk(VeskHandle handle)
{
    return VeskBeginPage(handle, NULL, 1, 100, 100);
}

/* For an End call the brackets hold the element it is meant to close: VESK is the innermost open
   one, the call closes PAGE. */
static int EndPageForVesk(VeskHandle handle)
{
    VeskBeginVesk(handle, WorkPath("end-page.pdf"), NULL, 0, 0);
    return VeskEndPage(handle);
}

static int SecondPageInPage(VeskHandle handle)
{
    VeskBeginVesk(handle, WorkPath("page-in-page.pdf"), NULL, 0, 0);
    VeskBeginPage(handle, NULL, 1, 100, 100);
    return VeskBeginPage(handle, NULL, 1, 100, 100);
}

static int EndPageWithFieldOpen(VeskHandle handle)
{
    VeskBeginVesk(handle, WorkPath("field-open.pdf"), NULL, 0, 0);
    VeskBeginPage(handle, NULL, 1, 100, 100);
    /* A blank page has no field of this name, yet Begin FIELD opens the element, and End PAGE is
       refused until it is closed. */
    VeskBeginField(handle, "Name", "x");
    return VeskEndPage(handle);
}

static int MissingTemplate(VeskHandle handle)
{
    VeskBeginVesk(handle, WorkPath("missing.pdf"), NULL, 0, 0);
    return VeskBeginPage(handle, WorkPath("no-such-template.pdf"), 1, 0, 0);
}

static int NotAPdf(VeskHandle handle)
{
    /* The file has to exist, as a missing one would give "file not found" and not "invalid
       format". It starts with the bytes of a JPEG, so it has no PDF header. */
    const char* path = WorkPath("picture.jpg");
    FILE* file = fopen(path, "wb");
    if (file) {
        fputs("\xFF\xD8\xFF\xE0 not a PDF", file);
        fclose(file);
    }
    VeskBeginVesk(handle, WorkPath("not-a-pdf.pdf"), NULL, 0, 0);
    return VeskBeginPage(handle, path, 1, 0, 0);
}

static int PagePositionZero(VeskHandle handle)
{
    /* Positions count from 1. Position 0 is refused with the same text as one past the last page,
       so both cases share one expected message. */
    VeskBeginVesk(handle, WorkPath("position.pdf"), NULL, 0, 0);
    return VeskBeginPage(handle, FixturePath("vesk-form.pdf"), 0, 0, 0);
}

static int PagePositionBeyond(VeskHandle handle)
{
    VeskBeginVesk(handle, WorkPath("position.pdf"), NULL, 0, 0);
    return VeskBeginPage(handle, FixturePath("vesk-form.pdf"), 2, 0, 0);
}

static int TemplateWithUserPassword(VeskHandle handle)
{
    VeskBeginVesk(handle, WorkPath("password.pdf"), NULL, 0, 0);
    return VeskBeginPage(handle, FixturePath("encrypted-rc4-user-password.pdf"), 1, 0, 0);
}

static int UnwritableOutput(VeskHandle handle)
{
    /* Begin VESK does not report the bad folder; the error comes with the first Begin PAGE, which
       is the call that opens the output. The call under test is therefore Begin PAGE. */
    VeskBeginVesk(handle, WorkPath("no-such-folder/out.pdf"), NULL, 0, 0);
    return VeskBeginPage(handle, NULL, 1, 100, 100);
}

static int LabelWithoutFont(VeskHandle handle)
{
    VeskBeginVesk(handle, WorkPath("label.pdf"), NULL, 0, 0);
    VeskBeginPage(handle, NULL, 1, 100, 100);
    /* Naming a font that was never defined is not judged here. The missing font is reported by End
       LABEL, whose result is the one returned. */
    VeskBeginLabel(handle, "F1", 10, 0, 0, NULL, NULL, 0, NULL, NULL, NULL);
    return VeskEndLabel(handle);
}

static void TestFailures(void)
{
    /* These messages contain paths known only at run time, so they are composed before the table
       that points to them. Each path is copied at once, as WorkPath reuses its buffers. */
    static char missing[1200], notPdf[1200], unwritable[1200], position[1200], password[1200];
    snprintf(missing, sizeof missing, "file not found: %s", WorkPath("no-such-template.pdf"));
    snprintf(notPdf, sizeof notPdf, "invalid format: %s", WorkPath("picture.jpg"));
    snprintf(unwritable, sizeof unwritable, "cannot save PDF Document: %s: No such file or directory",
             WorkPath("no-such-folder/out.pdf"));
    snprintf(position, sizeof position, "cannot merge PDF Document: %s: Source page position is out of range.",
             FixturePath("vesk-form.pdf"));
    snprintf(password, sizeof password,
             "cannot open PDF Document: %s: incorrect password; templates with a user password are not supported",
             FixturePath("encrypted-rc4-user-password.pdf"));
    const struct FailureCase cases[] = {
        {"End VESK without Begin", EndVeskWithoutBegin, "Element not found: VESK"},
        {"second VESK", SecondVesk, "Root Element already exist"},
        {"FIELD outside PAGE", FieldOutsidePage, "invalid Parent Element: VESK (PAGE)"},
        {"PAGE without VESK", PageWithoutVesk, "Parent Element not found: VESK"},
        {"End PAGE for VESK", EndPageForVesk, "invalid Element: VESK (PAGE)"},
        {"PAGE inside PAGE", SecondPageInPage, "invalid Parent Element: PAGE (VESK)"},
        {"End PAGE with FIELD open", EndPageWithFieldOpen, "invalid Element: FIELD (PAGE)"},
        {"missing template", MissingTemplate, missing},
        {"template not a PDF", NotAPdf, notPdf},
        {"page position 0", PagePositionZero, position},
        {"page position beyond", PagePositionBeyond, position},
        {"template with a user password", TemplateWithUserPassword, password},
        {"unwritable output", UnwritableOutput, unwritable},
        {"LABEL without its font", LabelWithoutFont, "font not found: F1"},
    };
    /* Each case gets a handle of its own, because most of them leave elements open and an error
       set, which would change the outcome of the next one. */
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        VeskHandle handle = VeskCreate(NULL, NULL);
        if (cases[i].run(handle) != 0) {
            fprintf(stderr, "%s: the call succeeded\n", cases[i].name);
            ++failures;
        }
        CheckText(LastError(handle), cases[i].message, cases[i].name, __LINE__);
        VeskDelete(handle);
    }
}

/* A Begin call given NULL for an argument it needs fails with a text of its own, not the
 * error before it. */
static int BeginWithNull(VeskHandle handle, int which)
{
    static const uint16_t wide[] = {'x', 0};
    /* The numbers are the indexes of the messages in TestMissingArguments, with the default
       standing for the last one, 12. A new call needs its case and its message at the same place
       in both lists. */
    switch (which) {
    case 0: return VeskBeginField(handle, NULL, "x");
    case 1: return VeskBeginField(handle, "Name", NULL);
    case 2: return VeskBeginFieldW(handle, "Name", NULL);
    case 3: return VeskBeginFieldW(handle, NULL, wide);
    case 4: return VeskBeginFont(handle, "TYPE1", NULL, "F1");
    case 5: return VeskBeginLabel(handle, NULL, 10, 0, 0, NULL, NULL, 0, NULL, NULL, NULL);
    case 6: return VeskBeginImage(handle, NULL, 0, 0, NULL, NULL, 0, 1, 0);
    case 7: return VeskBeginPlace(handle, NULL, 0, 0, NULL, NULL, 0, 1, 0, NULL, 1);
    case 8: return VeskBeginBarcode(handle, NULL, 0, 0, NULL, NULL, 0);
    case 9: return VeskBeginNameTree(handle, NULL);
    case 10: return VeskBeginJSTreeItem(handle, NULL, "x.js");
    case 11: return VeskBeginAAAction(handle, "O", NULL, "x.js");
    default: return VeskBeginPermission(handle, NULL);
    }
}

static void TestMissingArguments(void)
{
    static const char* const messages[] = {
        "invalid FIELD argument: TITLE=(null)", "invalid FIELD argument: VALUE=(null)",
        "invalid FIELD argument: VALUE=(null)", "invalid FIELD argument: TITLE=(null)",
        "invalid FONT argument: BASEFONT=(null)", "invalid LABEL argument: FONT=(null)",
        "invalid IMAGE argument: SRC=(null)", "invalid PLACE argument: SRC=(null)",
        "invalid BARCODE argument: TYPE=(null)", "invalid NAMETREE argument: TYPE=(null)",
        "invalid JSTREEITEM argument: NAME=(null)", "invalid AAACTION argument: SUBTYPE=(null)",
        "invalid PERMISSION argument: VALUE=(null)",
    };
    for (int which = 0; which < (int)(sizeof messages / sizeof messages[0]); ++which) {
        VeskHandle handle = VeskCreate(NULL, NULL);
        VeskBeginVesk(handle, WorkPath("missing-argument.pdf"), NULL, 0, 0);
        /* This page fails on purpose and leaves "file not found" as the last error, so an old text
           that was not replaced would be noticed. It also leaves no PAGE open: the expected
           messages show that a NULL argument is reported ahead of a wrong parent element. */
        VeskBeginPage(handle, WorkPath("no-such-template.pdf"), 1, 0, 0);
        CHECK(BeginWithNull(handle, which) == 0);
        CheckText(LastError(handle), messages[which], "a Begin call given NULL", __LINE__);
        VeskDelete(handle);
    }
}

/* A host text with bytes that Shift-JIS does not read fails its call with the bytes and where
 * they stand, where they were once dropped with success; texts that read whole, also the
 * second codes of a character (髙 as FB FC, 﨑 as ED 95), fill their field. */
static int BeginWithText(VeskHandle handle, const char* call, const char* text)
{
    static const uint16_t wide[] = {'x', 0};
    /* The name of the call chooses the function and also labels the messages. A name that matches
       none of the three ends in the font call, so a misspelt one in the table would test BASEFONT. */
    if (strcmp(call, "FIELD TITLE") == 0)
        return VeskBeginField(handle, text, "x");
    if (strcmp(call, "FIELD VALUE") == 0)
        return VeskBeginField(handle, "Name", text);
    if (strcmp(call, "FIELDW TITLE") == 0)
        return VeskBeginFieldW(handle, text, wide);
    return VeskBeginFont(handle, "TRUETYPE", text, "F1");
}

static void TestHostTextThatShiftJISDoesNotRead(void)
{
    const struct
    {
        const char* call;
        /* Positions in the messages count bytes from 1, so "ab" followed by FF is reported at byte
           3. A pair that forms no character is named with both bytes (85 40), a lead byte at the
           end of the text alone (83 at byte 5 after "Taro"). */
        const char* text;
        const char* message; /* NULL: the call succeeds */
    } cases[] = {
        {"FIELD VALUE", "\xf0\x40\xff\xfe", "invalid FIELD argument: VALUE: no Shift-JIS character at byte 1: F0 40"},
        {"FIELD VALUE", "ab\xff", "invalid FIELD argument: VALUE: no Shift-JIS character at byte 3: FF"},
        {"FIELD VALUE", "x\x85\x40", "invalid FIELD argument: VALUE: no Shift-JIS character at byte 2: 85 40"},
        {"FIELD VALUE", "Taro\x83", "invalid FIELD argument: VALUE: no Shift-JIS character at byte 5: 83"},
        {"FIELD VALUE", "a\x1b(B", "invalid FIELD argument: VALUE: no Shift-JIS character at byte 2: 1B"},
        {"FIELD TITLE", "\x83\x5c\xfe", "invalid FIELD argument: TITLE: no Shift-JIS character at byte 3: FE"},
        {"FIELDW TITLE", "\xff", "invalid FIELD argument: TITLE: no Shift-JIS character at byte 1: FF"},
        {"FONT BASEFONT", "IPA\xffGothic", "invalid FONT argument: BASEFONT: no Shift-JIS character at byte 4: FF"},
        {"FIELD VALUE", "\xfb\xfc\xed\x95 \x83\x5c\xb1", NULL},
        {"FIELD TITLE", "\x95\x5c\x91\xe8", NULL},
    };
    /* The two texts that pass contain 5C as the second byte of a character (83 5C and 95 5C). It
       must be read together with the byte before it; taken alone it would be a backslash, and the
       lead byte would be reported. */
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        VeskHandle handle = VeskCreate(NULL, NULL);
        CHECK(VeskBeginVesk(handle, WorkPath("host-text.pdf"), NULL, 0, 0) == 1);
        CHECK(VeskBeginPage(handle, FixturePath("vesk-form.pdf"), 1, 0, 0) == 1);
        const int begun = BeginWithText(handle, cases[i].call, cases[i].text);
        if (begun != (cases[i].message ? 0 : 1)) {
            fprintf(stderr, "%s case %zu: the call returned %d: %s\n", cases[i].call, i, begun, LastError(handle));
            ++failures;
        }
        /* A call that succeeds has to leave the last error empty, so the missing message is
           compared as an empty text. */
        CheckText(LastError(handle), cases[i].message ? cases[i].message : "", cases[i].call, __LINE__);
        VeskDelete(handle);
    }
}

/* The sizes at the ends of the range make pages of that size. */
static void TestLargestAndSmallestPages(void)
{
    const char* output = WorkPath("extreme-pages.pdf");
    VeskHandle handle = VeskCreate(NULL, NULL);
    CHECK(VeskBeginVesk(handle, output, NULL, 0, 0) == 1);
    /* Both limits are taken in one page: 3 points wide and 14400 high.
       TestFailedPagesKeepTheGoodOnes has the values just outside them, 2.5 and 14401. */
    CHECK(VeskBeginPage(handle, NULL, 1, 3, 14400) == 1);
    CHECK(VeskEndPage(handle) == 1);
    CHECK(VeskEndVesk(handle) == 1);
    VeskDelete(handle);
    CHECK(QpdfCheckClean(output));
    char boxes[64];
    /* tr turns line ends into spaces and squeezes runs of them, so the box spread over several
       lines becomes "/MediaBox [ 0 0 3 14400 ]". The whole file is then a single line, and since
       grep counts lines the result is 1 or 0, not the number of boxes. */
    Run(boxes, sizeof boxes,
        "qpdf --qdf --object-streams=disable '%s' - | tr -s ' \\n' '  ' | grep -a -c -F '/MediaBox [ 0 0 3 14400 ]'",
        output);
    CHECK(atoi(boxes) == 1);
}

/* A second Begin VESK while one is open is refused and drops the open document: its output is
 * never written, and the handle begins the next one. */
static void TestSecondVeskDropsTheFirst(void)
{
    const char* first = WorkPath("dropped-by-second.pdf");
    const char* next = WorkPath("after-dropped.pdf");
    /* A file left by an earlier run would make the checks for its absence fail. */
    remove(first);
    VeskHandle handle = VeskCreate(NULL, NULL);
    CHECK(VeskBeginVesk(handle, first, NULL, 0, 0) == 1);
    CHECK(VeskBeginPage(handle, NULL, 1, 200, 200) == 1);
    CHECK(VeskEndPage(handle) == 1);
    CHECK(VeskBeginVesk(handle, WorkPath("never.pdf"), NULL, 0, 0) == 0);
    CheckText(LastError(handle), "Root Element already exist", "a second VESK", __LINE__);
    /* The refused call closes the VESK element along with its document, so End VESK finds nothing
       to close. This differs from a failed End VESK, after which the elements stay open. */
    CHECK(VeskEndVesk(handle) == 0);
    CheckText(LastError(handle), "Element not found: VESK", "End VESK after the second VESK", __LINE__);
    CHECK(!FileExists(first));
    CHECK(!FileExists(WorkPath("never.pdf")));
    CHECK(VeskBeginVesk(handle, next, NULL, 0, 0) == 1);
    CHECK(VeskBeginPage(handle, NULL, 1, 200, 200) == 1);
    CHECK(VeskEndPage(handle) == 1);
    CHECK(VeskEndVesk(handle) == 1);
    VeskDelete(handle);
    CHECK(QpdfCheckClean(next) && PageCount(next) == 1);
    /* Looked at a second time, because finishing the next document on the same handle must not
       bring out the one that was dropped. */
    CHECK(!FileExists(first));
}

/* A page that fails costs the document nothing: the good pages after it, and End VESK, succeed. */
static void TestFailedPagesKeepTheGoodOnes(void)
{
    static char missing[1200];
    snprintf(missing, sizeof missing, "file not found: %s", WorkPath("no-such-template.pdf"));
    const struct
    {
        /* NULL and "" both ask for a blank page, for which WIDTH and HEIGHT are needed. The last
           case names a template that does not exist. */
        const char* src;
        /* The message prints the size with six decimals. 1e9 is exact as a float, so it appears as
           1000000000.000000. Where both sides are too large, the text names WIDTH, which is judged
           first. */
        float width;
        float height;
        const char* message;
    } bad[] = {
        {NULL, NAN, 100, "invalid PAGE argument: WIDTH=nan"},
        {NULL, 100, INFINITY, "invalid PAGE argument: HEIGHT=inf"},
        {"", 0, 100, "invalid PAGE argument: WIDTH=0.000000"},
        {NULL, 100, -842, "invalid PAGE argument: HEIGHT=-842.000000"},
        /* Viewers show pages of 3 to 14400 points each way. */
        {NULL, 1e9f, 1e9f, "invalid PAGE argument: WIDTH=1000000000.000000"},
        {NULL, 2.5f, 100, "invalid PAGE argument: WIDTH=2.500000"},
        {NULL, 100, 14401, "invalid PAGE argument: HEIGHT=14401.000000"},
        {WorkPath("no-such-template.pdf"), 100, 100, missing},
    };
    const char* output = WorkPath("failed-pages.pdf");
    for (size_t i = 0; i < sizeof bad / sizeof bad[0]; ++i) {
        VeskHandle handle = VeskCreate(NULL, NULL);
        CHECK(VeskBeginVesk(handle, output, NULL, 0, 0) == 1);
        CHECK(VeskBeginPage(handle, NULL, 1, 595, 842) == 1);
        CHECK(VeskEndPage(handle) == 1);
        CHECK(VeskBeginPage(handle, bad[i].src, 1, bad[i].width, bad[i].height) == 0);
        CheckText(LastError(handle), bad[i].message, "a page that cannot be made", __LINE__);
        /* The failed Begin PAGE opened no element, so a matching End PAGE is refused. A caller
           must not close a page whose Begin failed. */
        CHECK(VeskEndPage(handle) == 0);
        CHECK(VeskBeginPage(handle, NULL, 1, 200, 100) == 1);
        CHECK(VeskEndPage(handle) == 1);
        CHECK(VeskEndVesk(handle) == 1);
        VeskDelete(handle);
        CHECK(QpdfCheckClean(output));
        /* The two pages are the one made before the failure and the one after it; the failed page
           leaves no empty page between them. */
        CHECK(PageCount(output) == 2);
    }
}

/* After an End VESK that failed with an element open, and that element closed since, End VESK
 * fails naming the failure that dropped the document. */
static void CheckDroppedDocumentText(VeskHandle handle, const char* output, const char* failure, int line)
{
    char expected[1300];
    snprintf(expected, sizeof expected,
             "cannot flush PDF Document: %s: the document was dropped when VeskEndVesk failed: %s", output, failure);
    /* The caller's line is passed on, so a failure points to the test that called and not to this
       helper. */
    CheckText(LastError(handle), expected, "End VESK after one that dropped the document", line);
}

/* End VESK with a FIELD open fails and drops the document; the End VESK that follows, once FIELD
 * and PAGE are closed, says why it has no document to finish. */
static void TestEndVeskAfterADroppedDocument(void)
{
    const char* output = WorkPath("field-open.pdf");
    remove(output);
    VeskHandle handle = VeskCreate(NULL, NULL);
    CHECK(VeskBeginVesk(handle, output, NULL, 0, 0) == 1);
    CHECK(VeskBeginPage(handle, FixturePath("vesk-form.pdf"), 1, 0, 0) == 1);
    CHECK(VeskBeginField(handle, "name", "Taro") == 1);
    CHECK(VeskEndVesk(handle) == 0);
    CheckText(LastError(handle), "invalid Element: FIELD (VESK)", "End VESK with FIELD open", __LINE__);
    /* The failed End VESK left FIELD and PAGE open although their document is gone. They have to
       be closed from the inside out before End VESK or a new Begin VESK can get past the nesting
       check. */
    CHECK(VeskEndField(handle) == 1);
    VeskEndPage(handle);
    CHECK(VeskEndVesk(handle) == 0);
    CheckDroppedDocumentText(handle, output, "invalid Element: FIELD (VESK)", __LINE__);
    CHECK(!FileExists(output));
    /* The next document knows nothing of it. */
    CHECK(VeskBeginVesk(handle, output, NULL, 0, 0) == 1);
    /* A document without any page is finished and written too, so the file must exist now, where
       the dropped document left none. */
    CHECK(VeskEndVesk(handle) == 1);
    CHECK(FileExists(output));
    VeskDelete(handle);
}

/* What failing calls leave behind. The output is written as a file without a name in its folder and
 * named at the end, so each case has a folder of its own whose files are counted. */
static void TestFailureState(void)
{
    const char* folder = WorkPath("state");
    MakeEmptyFolder(folder);
    char output[1100];
    snprintf(output, sizeof output, "%s/state.pdf", folder);
    VeskHandle handle = VeskCreate(NULL, NULL);
    CHECK(VeskBeginVesk(handle, output, NULL, 0, 0) == 1);
    /* Begin VESK adds no file to the folder; nothing is named there until End VESK succeeds. */
    CHECK(FolderEntries(folder) == 0);
    /* The first PAGE opens the output before it looks at its template. */
    CHECK(VeskBeginPage(handle, WorkPath("no-such-template.pdf"), 1, 0, 0) == 0);
    CHECK(FolderEntries(folder) == 0);
    /* The entry count alone cannot show that the output is open, because a file without a name is
       not listed. The page failed, but the document keeps its output open for the pages that
       follow. */
    CHECK(HoldsUnnamedFileIn(folder));
    /* End VESK with a PAGE open fails and leaves no output file and no document. */
    CHECK(VeskBeginPage(handle, NULL, 1, 100, 100) == 1);
    CHECK(VeskEndVesk(handle) == 0);
    CheckText(LastError(handle), "invalid Element: PAGE (VESK)", "End VESK with PAGE open", __LINE__);
    CHECK(FolderEntries(folder) == 0);
    /* Dropping the document also closes its file. Having no name, the file vanishes with its last
       handle and needs no removal. */
    CHECK(!HoldsUnnamedFileIn(folder));
    /* The elements stay open, the document is gone; a new Begin VESK needs them closed, and empties the error. */
    CHECK(VeskEndPage(handle) == 1);
    CHECK(VeskEndVesk(handle) == 0);
    CheckDroppedDocumentText(handle, output, "invalid Element: PAGE (VESK)", __LINE__);
    CHECK(!FileExists(output));
    CHECK(VeskBeginVesk(handle, output, NULL, 0, 0) == 1);
    CheckText(LastError(handle), "", "last error after Begin VESK", __LINE__);
    CHECK(VeskEndVesk(handle) == 1);
    CHECK(FileExists(output));
    VeskDelete(handle);

    /* A handle deleted with its document open leaves no file behind. */
    const char* droppedFolder = WorkPath("dropped");
    MakeEmptyFolder(droppedFolder);
    char dropped[1100];
    snprintf(dropped, sizeof dropped, "%s/dropped.pdf", droppedFolder);
    handle = VeskCreate(NULL, NULL);
    CHECK(VeskBeginVesk(handle, dropped, NULL, 0, 0) == 1);
    CHECK(VeskBeginPage(handle, NULL, 1, 100, 100) == 1);
    CHECK(FolderEntries(droppedFolder) == 0);
    CHECK(HoldsUnnamedFileIn(droppedFolder));
    /* The page is still open here as well: deleting a handle succeeds whatever is open on it. */
    CHECK(VeskDelete(handle) == 1);
    CHECK(FolderEntries(droppedFolder) == 0);
    CHECK(!HoldsUnnamedFileIn(droppedFolder));

    /* A message longer than the buffer is cut to 4095 bytes and a NUL. */
    static char longPath[5001];
    /* The path is filled up to 5000 characters. With the 16 of "file not found: " the message has
       5016, well above the 4095 that fit. */
    size_t prefix = (size_t)snprintf(longPath, sizeof longPath, "%s/", workDir);
    memset(longPath + prefix, 'a', sizeof longPath - 1 - prefix);
    longPath[sizeof longPath - 1] = 0;
    handle = VeskCreate(NULL, NULL);
    CHECK(VeskBeginVesk(handle, WorkPath("long.pdf"), NULL, 0, 0) == 1);
    CHECK(VeskBeginPage(handle, longPath, 1, 0, 0) == 0);
    char buffer[VESK_ERROR_SIZE + 16];
    /* With 'x' in every byte, strlen shows where the terminator was put: a length of
       VESK_ERROR_SIZE - 1 means it stands in the last byte the call may use. */
    memset(buffer, 'x', sizeof buffer);
    CHECK(VeskGetError(handle, buffer) == 1);
    CHECK(strlen(buffer) == VESK_ERROR_SIZE - 1);
    CHECK(strncmp(buffer, "file not found: ", 16) == 0);
    CHECK(VeskBeginVesk(handle, WorkPath("long.pdf"), NULL, 0, 0) == 0);
    /* The second Begin VESK above was refused and dropped the document, so there is no PAGE left
       to close. */
    CHECK(VeskEndPage(handle) == 0);
    VeskDelete(handle);
}

/* ---- the call log */

static void MakeCalls(VeskHandle handle, const char* output)
{
    /* The log is written in Shift-JIS: 3042 becomes the bytes 82 A0. The pair D83D DE00 is one
       character that Shift-JIS does not have, and the log leaves it out, so the line ends in "!"
       directly after 82 A0. */
    static const uint16_t wide[] = {'W', 0x3042, 0xD83D, 0xDE00, '!', 0};
    char longValue[301];
    /* A value of 300 characters is not cut but replaced as a whole: the log has "VALUE=..." for
       it. */
    memset(longValue, 'v', 300);
    longValue[300] = 0;
    VeskBeginVesk(handle, output, NULL, 0, 1);
    /* The log shows the owner password as asterisks only. The empty user password is shown empty. */
    VeskBeginSecurity(handle, "1", "", "secret");
    VeskEndSecurity(handle);
    /* The position 3 is logged as given and causes no error, as a blank page has no source page to
       look for. */
    VeskBeginPage(handle, NULL, 3, 100.5f, 200);
    VeskBeginField(handle, "Long", longValue);
    VeskEndField(handle);
    VeskBeginFieldW(handle, "Wide", wide);
    VeskBeginFAttr(handle, "#FF0000", "DASHED", NULL, "TRANSPARENT", "BLACK", "CENTER");
    /* A label sent inside FATTR leaves no line in the log, so the expected list goes from the
       attributes straight to "End FATTR". */
    VeskLabel(handle, "dropped");
    VeskEndFAttr(handle);
    VeskEndField(handle);
    /* The arguments are logged before they are judged: NULL appears as an empty TITLE, and the
       error line follows. No FIELD is opened, so no End FIELD is called for it. */
    VeskBeginField(handle, NULL, "no title");
    VeskBeginImpose(handle, "i.pdf", 1, 2, 3, 4, 90, 2, "C", 0.5f, 0.25f, 1, 2, NULL);
    VeskEndImpose(handle);
    VeskBeginQRCode(handle, 1, 2, "10", NULL, 0, "data");
    VeskEndQRCode(handle);
    VeskBeginQrcdParam(handle, "1", "M", NULL, "4", "2", 1);
    VeskEndQrcdParam(handle);
    VeskBeginContents(handle);
    VeskGSave(handle);
    VeskGenGState(handle, "1", "0", "[]", "0", "2", "10");
    VeskColor(handle, "RED", NULL);
    VeskBeginPath(handle);
    VeskMoveTo(handle, 1, 2);
    VeskLineTo(handle, 3, 4);
    VeskRect(handle, 1, 2, 3, 4);
    VeskClosePath(handle);
    VeskFill(handle);
    VeskStroke(handle);
    VeskEndPath(handle);
    VeskGRestore(handle);
    VeskEndContents(handle);
    /* The "%s" in the name has to reach the log unchanged, both in the argument line and in the
       error, which it would not if the text were used as a format. The failed Begin opens no
       IMAGE, so End PAGE can follow directly. */
    VeskBeginImage(handle, "a%s.png", 1, 2, "10", "20", 90, 1, 1);
    VeskEndPage(handle);
    VeskEndVesk(handle);
}

static void TestCallLog(void)
{
    char longLine[400];
    snprintf(longLine, sizeof longLine, "\tTITLE=Long VALUE=...");
    const char* logPath = WorkPath("calls.log");
    const char* output = WorkPath("logged.pdf");
    char pdfLine[1200];
    snprintf(pdfLine, sizeof pdfLine, "\tPDF=%s VERSION= EMBEDAP=FALSE EMBEDFIELD=TRUE", output);
    /* One entry for each line of the log, in the order of MakeCalls; a call added there needs its
       lines here. The two neighbouring texts under "Begin IMPOSE" have no comma between them and
       form one entry. These are plain texts and not formats, so the log itself has the doubled
       percent signs. */
    const char* expected[] = {
        "Begin VESK",
        pdfLine,
        "Begin SECURITY",
        "\tVERSION=1 USERPW= OWNERPW=********",
        "End SECURITY",
        "Begin PAGE",
        "\tSRC= POS=3 WIDTH=100.500000 HEIGHT=200.000000",
        "Begin FIELD",
        longLine,
        "End FIELD",
        "Begin FIELD",
        "\tTITLE=Wide VALUE=W\x82\xa0!",
        "Begin FATTR",
        "\tBORDERCOLOR=#FF0000 BORDERTYPE=DASHED BORDERWIDTH= BACKGROUND=TRANSPARENT TEXTCOLOR=BLACK QUADDING=CENTER",
        "End FATTR",
        "End FIELD",
        "Begin FIELD",
        "\tTITLE= VALUE=no title",
        "%%[ error: invalid FIELD argument: TITLE=(null) ]%%",
        "Begin IMPOSE",
        "\tSRC=i.pdf X=1.000000 Y=2.000000 WIDTH=3.000000 HEIGHT=4.000000 ROTATE=90 POS=2 ALIGN=C "
        "OFFSET=0.500000 VOFFSET=0.250000 SCALE=1.000000 VSCALE=2.000000 BLEED=",
        "End IMPOSE",
        "Begin QRCODE",
        "\tX=1.000000 Y=2.000000 WIDTH=10 HEIGHT= ROTATE=0 DATAPATh=data",
        "End QRCODE",
        "Begin QRCDPARAM",
        "\tVERSION=1 ERRORCORRECT=M ENCODING= QUIETZONE=4 CELLSIZE=2 TRANSPARENT=TRUE",
        "End QRCDPARAM",
        "Begin CONTENTS",
        "GSAVE",
        "GENGSTATE",
        "\tFLATNESS=1 LINECAP=0 DASH=[] LINEJOIN=0 LINEWIDTH=2 MITERLIMIT=10",
        "COLOR",
        "\tFILL=RED STROKE=",
        "Begin PATH",
        "MOVETO",
        "\tX=1.000000 Y=2.000000",
        "LINETO",
        "\tX=3.000000 Y=4.000000",
        "RECT",
        "\tX=1.000000 Y=2.000000 WIDTH=3.000000 HEIGHT=4.000000",
        "CLOSEPATH",
        "FILL",
        "STROKE",
        "End PATH",
        "GRESTORE",
        "End CONTENTS",
        "Begin IMAGE",
        "\tSRC=a%s.png X=1.000000 Y=2.000000 WIDTH=10 HEIGHT=20 ROTATE=90 POS=1 TRANSPARENT=TRUE",
        "%%[ error: file not found: a%s.png ]%%",
        "End PAGE",
        "End VESK",
    };
    /* Starts without a log, so the lines counted below come from this run alone. */
    remove(logPath);
    VeskHandle handle = VeskCreate(logPath, NULL);
    MakeCalls(handle, output);
    VeskDelete(handle);

    FILE* log = fopen(logPath, "rb");
    CHECK(log != NULL);
    if (!log)
        return;
    char line[2048];
    size_t count = sizeof expected / sizeof expected[0];
    size_t index = 0;
    while (fgets(line, sizeof line, log)) {
        line[strcspn(line, "\n")] = 0;
        /* Lines beyond the expected ones are counted but not compared. The count after the loop
           then reports a log that is too long as well as one that is too short. */
        if (index < count)
            CheckText(line, expected[index], "call log line", (int)index + 1);
        ++index;
    }
    fclose(log);
    if (index != count) {
        fprintf(stderr, "call log: %zu lines, expected %zu\n", index, count);
        ++failures;
    }

    /* Without a log path the same calls write nothing anywhere. */
    handle = VeskCreate(NULL, NULL);
    MakeCalls(handle, WorkPath("unlogged.pdf"));
    VeskDelete(handle);
}

/* A failing record-carrying call adds the error record's four lines; a plain failure does not. */
static void TestErrorRecordLines(void)
{
    const char* logPath = WorkPath("records.log");
    remove(logPath);
    VeskHandle handle = VeskCreate(logPath, NULL);
    VeskBeginVesk(handle, WorkPath("records.pdf"), NULL, 0, 0);
    /* The template has one page, so position 7 fails with an error that carries a record. The
       later call for a missing file gives the plain failure to compare with. */
    VeskBeginPage(handle, FixturePath("vesk-form.pdf"), 7, 0, 0);
    VeskEndPage(handle);
    VeskBeginPage(handle, WorkPath("100%s.pdf"), 1, 0, 0);
    VeskDelete(handle);
    char text[8192];
    CHECK(ReadSmallFile(logPath, text, sizeof text));
    CHECK(strstr(text, "%%[ error: cannot merge PDF Document: ") != NULL);
    CHECK(strstr(text, "\nModule: ") != NULL);
    CHECK(strstr(text, "\nMethod: ") != NULL);
    CHECK(strstr(text, "\nType  : ") != NULL);
    CHECK(strstr(text, "\nFactor: ") != NULL);
    /* A message is written as it is, also a percent sign in it; no record lines follow it. */
    char line[1200];
    /* Each "%%%%" in this format gives two percent signs, so the line starts with "%%[" as in the
       log. */
    snprintf(line, sizeof line, "%%%%[ error: file not found: %s ]%%%%\n", WorkPath("100%s.pdf"));
    const char* found = strstr(text, line);
    CHECK(found != NULL);
    /* The error line must be the very end of the log, which rules out record lines after it. This
       works only while the failing Begin PAGE is the last logged call before VeskDelete, so no
       further calls may be put between them. */
    CHECK(found && found[strlen(line)] == 0);
}

/* The empty log path writes the call log to the standard error stream. */
static void TestLogToStandardError(void)
{
    const char* capture = WorkPath("stderr.log");
    /* Flushed first, so text still waiting in the buffer goes to the real stream and not into the
       capture. */
    fflush(stderr);
    int saved = dup(2);
    FILE* file = fopen(capture, "wb");
    CHECK(file != NULL && saved >= 0);
    if (!file || saved < 0)
        return;
    /* From here until descriptor 2 is restored, whatever this program prints to standard error
       lands in the capture. No CHECK may stand in between: its message would be lost to the user
       and would spoil the compared text. */
    dup2(fileno(file), 2);
    VeskHandle handle = VeskCreate("", NULL);
    /* The missing output path is not reported by Begin VESK. End VESK fails on it, so the error
       comes after the "End VESK" line, followed by the four record lines. */
    VeskBeginVesk(handle, NULL, NULL, 0, 0);
    VeskEndVesk(handle);
    VeskDelete(handle);
    dup2(saved, 2);
    close(saved);
    fclose(file);
    char text[512];
    file = fopen(capture, "rb");
    /* One byte is kept for the terminator. A capture that cannot be opened gives an empty text,
       which the comparison reports. */
    size_t length = file ? fread(text, 1, sizeof text - 1, file) : 0;
    text[length] = 0;
    if (file)
        fclose(file);
    CheckText(text,
              "Begin VESK\n\tPDF= VERSION= EMBEDAP=FALSE EMBEDFIELD=FALSE\nEnd VESK\n"
              "%%[ error: cannot save PDF Document: : No output path was given. ]%%\n"
              "Module: CPDFDoc\nMethod: Save\nType  : User Error\nFactor: No output path was given.\n",
              "standard error", __LINE__);
}

int main(int argc, char** argv)
{
    /* Wrong arguments give exit status 2, to be told apart from 1 for failed checks. */
    if (!TakeFolders(argc, argv))
        return 2;
    RequireJudges("qpdf", NULL);

    TestHandles();
    TestBlankPages();
    TestTemplateRows();
    TestFailures();
    TestMissingArguments();
    TestHostTextThatShiftJISDoesNotRead();
    TestFailedPagesKeepTheGoodOnes();
    TestLargestAndSmallestPages();
    TestSecondVeskDropsTheFirst();
    TestFailureState();
    TestEndVeskAfterADroppedDocument();
    TestCallLog();
    TestErrorRecordLines();
    TestLogToStandardError();
    /* These two tools serve the last test only, so they are asked for after the tests that need
       just qpdf have run. */
    RequireJudges("pdftoppm", "mutool", NULL);
    TestTemplatesKeepTheirFormFonts();

    if (failures)
        fprintf(stderr, "%d check(s) failed\n", failures);
    /* A failed check only adds to the count and the tests go on, so one run reports all failures
       it meets before the status is given here. */
    return failures ? 1 : 0;
}
