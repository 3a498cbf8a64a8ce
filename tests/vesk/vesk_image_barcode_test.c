/* Drives the IMAGE, BARCODE and BRCDPARAM elements of libvesk.so through vesk.h alone: images
 * embedded once per document and placed, barcodes of every symbology decoded by zbarimg, and
 * refused calls that leave the page as it was; judged by qpdf, pdfimages, pdftoppm and zbarimg. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "vesk.h"
#include "vesk_c_support.h"

static int Occurrences(const char* text, const char* part)
{
    int count = 0;
    for (const char* at = strstr(text, part); at; at = strstr(at + 1, part))
        ++count;
    return count;
}

/* The number of lines of the file in qpdf's normalised form that hold part (image data
 * may hold NUL bytes, so the text is searched by grep). */
static int QdfLines(const char* path, const char* part)
{
    char output[64];
    if (Run(output, sizeof output, "qpdf --qdf --object-streams=disable '%s' - 2>/dev/null | grep -a -c -F -e '%s'",
            path, part) > 1)
        return -1;
    return atoi(output);
}

/* The number of image rows pdfimages lists and of distinct image objects among them. */
static void ImageObjects(const char* path, int* rows, int* objects)
{
    static char output[1 << 16];
    *rows = 0;
    *objects = 0;
    if (Run(output, sizeof output, "pdfimages -list '%s' 2>/dev/null | tail -n +3", path) != 0)
        return;
    int seen[256];
    for (char* line = strtok(output, "\n"); line; line = strtok(NULL, "\n")) {
        int page, num, width, height, object;
        char type[32];
        if (sscanf(line, "%d %d %31s %d %d %*s %*s %*s %*s %*s %d", &page, &num, type, &width, &height, &object) != 6)
            continue;
        int known = 0;
        for (int i = 0; i < *objects; ++i)
            known = known || seen[i] == object;
        if (!known && *objects < 256)
            seen[(*objects)++] = object;
        ++*rows;
    }
}

static int Image(VeskHandle handle, const char* src, float x, float y, const char* width, const char* height,
                 int rotate, int pos, int transparent)
{
    int began = VeskBeginImage(handle, src, x, y, width, height, rotate, pos, transparent);
    if (began == 1)
        CHECK(VeskEndImage(handle) == 1);
    return began;
}

/* ---- images */

/* Each format drawn; one image object per file state, index and transparency flag, whatever
 * the number of pages and placements that use it. */
static void TestImageCache(void)
{
    const char* output = WorkPath("images.pdf");
    const char* rewritten = WorkPath("rewritten.png");
    char copy[2048];
    snprintf(copy, sizeof copy, "cp '%s' '%s'", FixturePath("images/png-100x50-72dpi.png"), rewritten);
    CHECK(system(copy) == 0);
    const char* formats[] = {"images/bmp-80x40-0dpi.bmp", "images/jpeg-baseline.jpg", "images/png-rgb8.png",
                             "images/tiff-rgb-deflate.tif"};
    VeskHandle handle = VeskCreate(NULL, NULL);
    CHECK(VeskBeginVesk(handle, output, NULL, 0, 0) == 1);
    for (int page = 0; page < 3; ++page) {
        CHECK(VeskBeginPage(handle, NULL, 1, 300, 300) == 1);
        for (int i = 0; i < 4; ++i)
            CHECK(Image(handle, FixturePath(formats[i]), 10 + 70 * i, 10, "60", "40", 0, 1, 0) == 1);
        CHECK(Image(handle, rewritten, 10, 200, NULL, NULL, 0, 1, 0) == 1);
        CHECK(VeskEndPage(handle) == 1);
    }
    /* The same file twice on a page: two names for one object; transparent: another object. */
    CHECK(VeskBeginPage(handle, NULL, 1, 300, 300) == 1);
    CHECK(Image(handle, FixturePath(formats[0]), 10, 10, NULL, NULL, 0, 1, 0) == 1);
    CHECK(Image(handle, FixturePath(formats[0]), 100, 10, NULL, NULL, 0, 1, 0) == 1);
    CHECK(Image(handle, FixturePath("images/tiff-bw-none.tif"), 10, 100, NULL, NULL, 0, 1, 0) == 1);
    CHECK(Image(handle, FixturePath("images/tiff-bw-none.tif"), 100, 100, NULL, NULL, 0, 1, 1) == 1);
    CHECK(VeskEndPage(handle) == 1);
    /* A file rewritten between two pages is imported again. */
    snprintf(copy, sizeof copy, "cp '%s' '%s'", FixturePath("images/png-rgb8.png"), rewritten);
    CHECK(system(copy) == 0);
    CHECK(VeskBeginPage(handle, NULL, 1, 300, 300) == 1);
    CHECK(Image(handle, rewritten, 10, 200, NULL, NULL, 0, 1, 0) == 1);
    CHECK(VeskEndPage(handle) == 1);
    CHECK(VeskEndVesk(handle) == 1);
    VeskDelete(handle);
    CHECK(QpdfCheckClean(output));
    int rows = 0, objects = 0;
    ImageObjects(output, &rows, &objects);
    /* 15 + 4 + 1 placements; 5 files, the bilevel TIFF twice, the rewritten file again. */
    CHECK(rows == 20);
    CHECK(objects == 8);
    CHECK(QdfLines(output, "/Im1 Do") == 5);
    CHECK(QdfLines(output, "/Im2 Do") == 4);
    CHECK(QdfLines(output, "/Im5 Do") == 3);
    CHECK(QdfLines(output, "/ImageMask true") == 1);
}

/* The image matrix of WIDTH, HEIGHT and ROTATE for an 80 by 40 point image at (10, 20). */
struct ImageMatrixCase
{
    const char* width;
    const char* height;
    int rotate;
    const char* cm;
};
static const struct ImageMatrixCase kImageMatrixCases[] = {
    {NULL, NULL, 0, "q 80 0 0 40 10 20 cm /Im1 Do Q"},
    {"50%", "", 0, "q 40 0 0 40 10 20 cm /Im1 Do Q"},
    {"200", NULL, 0, "q 200 0 0 40 10 20 cm /Im1 Do Q"},
    {"", "200%", 0, "q 80 0 0 80 10 20 cm /Im1 Do Q"},
    /* Turned, the image covers (10, 20) to (50, 100), (90, 60) and (50, 100). */
    {NULL, NULL, 90, "q 0 80 -40 0 50 20 cm /Im1 Do Q"},
    {NULL, NULL, 180, "q -80 0 0 -40 90 60 cm /Im1 Do Q"},
    {NULL, NULL, 270, "q 0 -80 40 0 10 100 cm /Im1 Do Q"},
};

static void TestImagePlacement(void)
{
    const size_t count = sizeof kImageMatrixCases / sizeof kImageMatrixCases[0];
    for (size_t i = 0; i < count; ++i) {
        const struct ImageMatrixCase* c = &kImageMatrixCases[i];
        char name[64];
        snprintf(name, sizeof name, "image-matrix-%zu.pdf", i);
        const char* output = WorkPath(name);
        VeskHandle handle = VeskCreate(NULL, NULL);
        CHECK(VeskBeginVesk(handle, output, NULL, 0, 0) == 1);
        CHECK(VeskBeginPage(handle, NULL, 1, 300, 300) == 1);
        CHECK(Image(handle, FixturePath("images/bmp-80x40-0dpi.bmp"), 10, 20, c->width, c->height, c->rotate, 1,
                    0) == 1);
        CHECK(VeskEndPage(handle) == 1);
        CHECK(VeskEndVesk(handle) == 1);
        VeskDelete(handle);
        CHECK(QpdfCheckClean(output));
        if (QdfLines(output, c->cm) != 1) {
            fprintf(stderr, "image matrix %zu: \"%s\" not in the content\n", i, c->cm);
            ++failures;
        }
    }
}

/* The pages of a multi-page TIFF by POS; POS 2 of a JPEG and files that cannot be imported
 * are refused and add nothing to the page. */
static void TestImagePositionsAndRefusals(void)
{
    const char* output = WorkPath("image-positions.pdf");
    VeskHandle handle = VeskCreate(NULL, NULL);
    CHECK(VeskBeginVesk(handle, output, NULL, 0, 0) == 1);
    CHECK(VeskBeginPage(handle, NULL, 1, 300, 300) == 1);
    CHECK(Image(handle, FixturePath("images/tiff-g4-3pages.tif"), 10, 10, NULL, NULL, 0, 2, 0) == 1);
    char expected[2048];
    const char* jpeg = FixturePath("images/jpeg-baseline.jpg");
    snprintf(expected, sizeof expected,
             "cannot create PDF ImageXObject: %s: Page position is out of range: 1: image 2 asked for, the file holds 1",
             jpeg);
    CHECK(Image(handle, jpeg, 10, 10, NULL, NULL, 0, 2, 0) == 0);
    CheckText(LastError(handle), expected, "POS 2 of a JPEG", __LINE__);
    const char* tiff = FixturePath("images/tiff-g4-3pages.tif");
    snprintf(expected, sizeof expected,
             "cannot create PDF ImageXObject: %s: Page position is out of range: 8: image 9 asked for, the file holds 3",
             tiff);
    CHECK(Image(handle, tiff, 10, 10, NULL, NULL, 0, 9, 0) == 0);
    CheckText(LastError(handle), expected, "POS 9 of a three-page TIFF", __LINE__);
    const char* rgba = FixturePath("images/bad-png-rgba.png");
    snprintf(expected, sizeof expected,
             "cannot create PDF ImageXObject: %s: invalid type of colorspace: 6: PNG transparency (an alpha channel) is "
             "not taken",
             rgba);
    CHECK(Image(handle, rgba, 10, 10, NULL, NULL, 0, 1, 0) == 0);
    CheckText(LastError(handle), expected, "a PNG with an alpha channel", __LINE__);
    const char* cut = FixturePath("images/bad-png-cut.png");
    snprintf(expected, sizeof expected, "cannot create PDF ImageXObject: %s: Read Error", cut);
    CHECK(Image(handle, cut, 10, 10, NULL, NULL, 0, 1, 0) == 0);
    CheckText(LastError(handle), expected, "a cut PNG", __LINE__);
    const char* missing = WorkPath("no-such-image.png");
    snprintf(expected, sizeof expected, "file not found: %s", missing);
    CHECK(Image(handle, missing, 10, 10, NULL, NULL, 0, 1, 0) == 0);
    CheckText(LastError(handle), expected, "a missing file", __LINE__);
    CHECK(Image(handle, FixturePath("images/png-rgb8.png"), 10, 10, "abc", NULL, 0, 1, 0) == 0);
    CheckText(LastError(handle), "invalid IMAGE argument: WIDTH=abc: not a number, or a number and %", "a WIDTH without a number", __LINE__);
    CHECK(Image(handle, FixturePath("images/png-rgb8.png"), 10, 10, NULL, "0%", 0, 1, 0) == 0);
    CheckText(LastError(handle), "invalid IMAGE argument: HEIGHT=0%", "a HEIGHT of nothing", __LINE__);
    /* No size larger than the largest page a viewer shows. */
    CHECK(Image(handle, FixturePath("images/png-rgb8.png"), 10, 10, "1e30", NULL, 0, 1, 0) == 0);
    CheckText(LastError(handle), "invalid IMAGE argument: WIDTH=1e30: 1e+30 points, above 14400", "a WIDTH of 1e30",
              __LINE__);
    CHECK(Image(handle, FixturePath("images/png-rgb8.png"), 10, 10, NULL, "inf", 0, 1, 0) == 0);
    CheckText(LastError(handle), "invalid IMAGE argument: HEIGHT=inf", "a HEIGHT not finite", __LINE__);
    CHECK(Image(handle, FixturePath("images/jpeg-1200x600-72dpi.jpg"), 10, 10, "1201%", NULL, 0, 1, 0) == 0);
    CheckText(LastError(handle), "invalid IMAGE argument: WIDTH=1201%: 14412 points, above 14400",
              "a share of the natural size above a page", __LINE__);
    CHECK(Image(handle, "", 10, 10, NULL, NULL, 0, 1, 0) == 0);
    CHECK(VeskEndPage(handle) == 1);
    CHECK(VeskEndVesk(handle) == 1);
    VeskDelete(handle);
    CHECK(QpdfCheckClean(output));
    int rows = 0, objects = 0;
    ImageObjects(output, &rows, &objects);
    CHECK(rows == 1 && objects == 1);
    CHECK(QdfLines(output, " Do") == 1);
    CHECK(QdfLines(output, "/Im2") == 0);
}

/* ---- barcodes */

struct BarcodeCase
{
    const char* type;
    const char* data;
    int checkDigit;
    const char* zbarOptions;
    const char* decoded;
};
static const struct BarcodeCase kBarcodeCases[] = {
    {"JAN", "4901234567894", 1, "", "EAN-13:4901234567894"},
    {"JAN", "978030640615", 1, "", "EAN-13:9780306406157"},
    {"JAN", "49012347", 2, "", "EAN-8:49012347"},
    /* A leading letter is shown before the symbol and not encoded. */
    {"JAN", "Q4901234567894", 1, "", "EAN-13:4901234567894"},
    {"UPC", "036000291452", 1, "-Supca.enable", "UPC-A:036000291452"},
    {"ITF", "1234567", 1, "-Si25.enable -Si25.min-length=1", "I2/5:12345670"},
    {"NW7", "123", 0, "-Scodabar.min-length=1", "Codabar:A123A"},
    {"CODE39", "ABC", 1, "", "CODE-39:ABCX"},
    {"CODE128", "VESK-128", 2, "", "CODE-128:VESK-128"},
};

/* What zbarimg reads on page of path rendered at 600 dpi in gray, "TYPE:data" per line. */
static const char* Decode(const char* path, int page, const char* options)
{
    static char said[4096];
    char prefix[1100];
    snprintf(prefix, sizeof prefix, "%s-%d", path, page);
    said[0] = 0;
    if (Run(said, sizeof said, "pdftoppm -r 600 -gray -png -f %d -l %d -singlefile '%s' '%s' 2>&1", page, page,
            path, prefix) != 0)
        return "pdftoppm failed";
    Run(said, sizeof said, "zbarimg -q %s '%s.png' 2>/dev/null", options, prefix);
    size_t length = strlen(said);
    while (length > 0 && said[length - 1] == '\n')
        said[--length] = 0;
    return said;
}

static int Barcode(VeskHandle handle, const char* type, float x, float y, const char* width, int rotate,
                   int checkDigit, int dispChar, int transparent, const char* data)
{
    if (VeskBeginBarcode(handle, type, x, y, width, NULL, rotate) != 1)
        return 0;
    if (checkDigit >= 0) {
        CHECK(VeskBeginBrcdParam(handle, checkDigit, dispChar, 0, transparent) == 1);
        CHECK(VeskEndBrcdParam(handle) == 1);
    }
    VeskBarcode(handle, data);
    return VeskEndBarcode(handle);
}

/* Each symbology on a page of its own, decoded back to its data. */
static void TestBarcodeSymbologies(void)
{
    const char* output = WorkPath("barcodes.pdf");
    const size_t count = sizeof kBarcodeCases / sizeof kBarcodeCases[0];
    VeskHandle handle = VeskCreate(NULL, NULL);
    CHECK(VeskBeginVesk(handle, output, NULL, 0, 0) == 1);
    for (size_t i = 0; i < count; ++i) {
        CHECK(VeskBeginPage(handle, NULL, 1, 300, 200) == 1);
        const struct BarcodeCase* c = &kBarcodeCases[i];
        if (Barcode(handle, c->type, 40, 60, NULL, 0, c->checkDigit, 2, 0, c->data) != 1) {
            fprintf(stderr, "%s %s: %s\n", c->type, c->data, LastError(handle));
            ++failures;
        }
        CHECK(VeskEndPage(handle) == 1);
    }
    /* A postal customer barcode and a turned, doubled CODE128 are drawn as well. */
    CHECK(VeskBeginPage(handle, NULL, 1, 300, 200) == 1);
    CHECK(Barcode(handle, "Postal", 20, 20, NULL, 0, -1, 0, 0, "1234567-8-9") == 1);
    CHECK(Barcode(handle, "CODE128", 250, 40, "200%", 90, -1, 0, 0, "TURNED") == 1);
    CHECK(VeskEndPage(handle) == 1);
    CHECK(VeskEndVesk(handle) == 1);
    VeskDelete(handle);
    CHECK(QpdfCheckClean(output));
    /* One graphics state object for the document, named on every page; one OCR-B font. */
    const char* text = QdfText(output);
    CHECK(Occurrences(text, "/SA false") == 1);
    CHECK(Occurrences(text, "/BaseFont /OCRB") == 1);
    CHECK(Occurrences(text, "/Widths") == 1);
    CHECK(strstr(text, "(Q) Tj") != NULL);
    for (size_t i = 0; i < count; ++i) {
        const char* said = Decode(output, (int)i + 1, kBarcodeCases[i].zbarOptions);
        if (strcmp(said, kBarcodeCases[i].decoded) != 0) {
            fprintf(stderr, "%s %s: zbarimg read \"%s\"\n", kBarcodeCases[i].type, kBarcodeCases[i].data, said);
            ++failures;
        }
    }
    CheckText(Decode(output, (int)count + 1, ""), "CODE-128:TURNED", "a turned CODE128", __LINE__);
}

/* BRCDPARAM: check digit off, text off (no font needed), transparent (no white background). */
static void TestBarcodeParameters(void)
{
    const char* output = WorkPath("barcode-params.pdf");
    VeskHandle handle = VeskCreate(NULL, NULL);
    CHECK(VeskBeginVesk(handle, output, NULL, 0, 0) == 1);
    CHECK(VeskBeginPage(handle, NULL, 1, 300, 200) == 1);
    CHECK(Barcode(handle, "CODE39", 40, 60, NULL, 0, 0, 0, 0, "ABC") == 1);
    CHECK(VeskEndPage(handle) == 1);
    CHECK(VeskBeginPage(handle, NULL, 1, 300, 200) == 1);
    CHECK(Barcode(handle, "CODE39", 40, 60, NULL, 0, 1, 1, 1, "ABC") == 1);
    /* Data sent before BRCDPARAM is dropped. */
    CHECK(VeskBeginBarcode(handle, "CODE128", 40, 120, NULL, NULL, 0) == 1);
    VeskBarcode(handle, "LOST");
    CHECK(VeskBeginBrcdParam(handle, 2, 0, 0, 0) == 1);
    CHECK(VeskEndBrcdParam(handle) == 1);
    VeskBarcode(handle, "KEPT");
    CHECK(VeskEndBarcode(handle) == 1);
    CHECK(VeskEndPage(handle) == 1);
    CHECK(VeskEndVesk(handle) == 1);
    VeskDelete(handle);
    CHECK(QpdfCheckClean(output));
    const char* text = QdfText(output);
    /* Page 1 has no text and so no font; page 2 shows "ABC" and its check character in OCR-B. */
    CHECK(Occurrences(text, "/BaseFont /OCRB") == 1);
    CHECK(strstr(text, "(X) Tj") != NULL);
    CheckText(Decode(output, 1, ""), "CODE-39:ABC", "check digit off", __LINE__);
    const char* said = Decode(output, 2, "");
    CHECK(strstr(said, "CODE-39:ABCX") != NULL);
    CHECK(strstr(said, "CODE-128:KEPT") != NULL);
}

/* Data a symbology cannot encode is refused with the engine's text and draws nothing: the
 * page keeps its content and resources. */
static void TestBarcodeRefusals(void)
{
    const char* output = WorkPath("barcode-refused.pdf");
    VeskHandle handle = VeskCreate(NULL, NULL);
    CHECK(VeskBeginVesk(handle, output, NULL, 0, 0) == 1);
    CHECK(VeskBeginPage(handle, NULL, 1, 300, 200) == 1);
    CHECK(Barcode(handle, "JAN", 40, 60, NULL, 0, -1, 0, 0, "12A45") == 0);
    CheckText(LastError(handle), "Invalid Data", "JAN with a letter inside", __LINE__);
    CHECK(Barcode(handle, "JAN", 40, 60, NULL, 0, 1, 1, 0, "4901234567890") == 0);
    CheckText(LastError(handle), "Incorrect Check Digit", "JAN with a wrong check digit", __LINE__);
    CHECK(Barcode(handle, "CODE39", 40, 60, NULL, 0, -1, 0, 0, "abc") == 0);
    CheckText(LastError(handle), "Invalid Data", "CODE39 in small letters", __LINE__);
    CHECK(VeskBeginBarcode(handle, "CODE39", 40, 60, "abc%", NULL, 0) == 0);
    CheckText(LastError(handle), "invalid BARCODE argument: WIDTH=abc%: not a number, or a number and %",
              "a WIDTH scale without a number", __LINE__);
    CHECK(VeskBeginBarcode(handle, "CODE39", 40, 60, NULL, "1e30%", 0) == 0);
    CheckText(LastError(handle), "invalid BARCODE argument: HEIGHT=1e30%", "a HEIGHT scale of 1e30", __LINE__);
    /* A scale that passes alone but makes this symbol wider than a page. */
    CHECK(Barcode(handle, "CODE39", 40, 60, "50000%", 0, -1, 0, 0, "ABC") == 0);
    CHECK(strncmp(LastError(handle), "invalid BARCODE argument: WIDTH=50000%: ", 40) == 0);
    /* A TYPE that names no symbology is refused at Begin with the names that are taken. */
    const char* const unknownTypes[] = {"Code128", "code39", "POSTAL", "QR", "JAN "};
    for (size_t i = 0; i < sizeof unknownTypes / sizeof unknownTypes[0]; ++i) {
        char expected[256];
        snprintf(expected, sizeof expected,
                 "Unknown Symbol Type: %s (JAN, Postal, UPC, ITF, NW7, CODE39 or CODE128)", unknownTypes[i]);
        CHECK(VeskBeginBarcode(handle, unknownTypes[i], 40, 60, NULL, NULL, 0) == 0);
        CheckText(LastError(handle), expected, "a TYPE of no symbology", __LINE__);
        CHECK(VeskEndBarcode(handle) == 0);
    }
    /* BARCODE closed while BRCDPARAM is open: refused, the barcode dropped. */
    CHECK(VeskBeginBarcode(handle, "CODE39", 40, 60, NULL, NULL, 0) == 1);
    CHECK(VeskBeginBrcdParam(handle, 2, 2, 0, 0) == 1);
    VeskBarcode(handle, "ABC");
    CHECK(VeskEndBarcode(handle) == 0);
    CHECK(VeskEndBrcdParam(handle) == 1);
    CHECK(VeskEndBarcode(handle) == 1);
    CHECK(VeskEndPage(handle) == 1);
    CHECK(VeskEndVesk(handle) == 1);
    VeskDelete(handle);
    CHECK(QpdfCheckClean(output));
    const char* text = QdfText(output);
    CHECK(strstr(text, "/OCRB") == NULL);
    CHECK(strstr(text, "/ExtGState") == NULL);
    CHECK(strstr(text, " cm") == NULL);
}

/* A Postal barcode fills 20 places, a letter taking two: what goes beyond them is not encoded,
 * a letter that does not fit whole is left out with the rest, and the call log names what was
 * left out; data that fits gets no such line. */
static void TestPostalBeyondItsPlaces(void)
{
    const struct
    {
        const char* data;
        const char* leftOut; /* NULL: all encoded */
    } cases[] = {
        {"1000013123456789012Z", "Z"},
        {"123456712-34-5678901234", "234"},
        {"1234567ABCDEFG", "G"},
        {"123456712345678901A", NULL},
    };
    const char* logPath = WorkPath("postal.log");
    remove(logPath);
    VeskHandle handle = VeskCreate(logPath, NULL);
    CHECK(VeskBeginVesk(handle, WorkPath("postal.pdf"), NULL, 0, 0) == 1);
    CHECK(VeskBeginPage(handle, NULL, 1, 300, 200) == 1);
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        CHECK(Barcode(handle, "Postal", 20, 20 + 30 * (float)i, NULL, 0, -1, 0, 0, cases[i].data) == 1);
    CHECK(VeskEndPage(handle) == 1);
    CHECK(VeskEndVesk(handle) == 1);
    VeskDelete(handle);
    static char text[16384];
    CHECK(ReadSmallFile(logPath, text, sizeof text));
    int told = 0;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        if (!cases[i].leftOut)
            continue;
        char line[256];
        snprintf(line, sizeof line, "not encoded, past the 20 places of the Postal barcode: %s\n", cases[i].leftOut);
        if (!strstr(text, line)) {
            fprintf(stderr, "Postal %s: the call log does not say \"%s\"\n", cases[i].data, line);
            ++failures;
        }
        ++told;
    }
    CHECK(Occurrences(text, "not encoded") == told);
}

/* Two documents on one handle: the second makes its own image, graphics state and font
 * objects (nothing refers to the first document's). */
static void TestDocumentsOnOneHandle(void)
{
    VeskHandle handle = VeskCreate(NULL, NULL);
    for (int document = 0; document < 2; ++document) {
        const char* output = WorkPath(document ? "second-document.pdf" : "first-document.pdf");
        CHECK(VeskBeginVesk(handle, output, NULL, 0, 0) == 1);
        /* The first document puts more objects before them than the second one has. */
        for (int page = 0; page < (document ? 1 : 3); ++page) {
            CHECK(VeskBeginPage(handle, NULL, 1, 300, 200) == 1);
            CHECK(Barcode(handle, "CODE39", 40, 60, NULL, 0, -1, 0, 0, "DOC") == 1);
            CHECK(Image(handle, FixturePath("images/png-rgb8.png"), 200, 60, NULL, NULL, 0, 1, 0) == 1);
            CHECK(VeskEndPage(handle) == 1);
        }
        CHECK(VeskEndVesk(handle) == 1);
        CHECK(QpdfCheckClean(output));
        int rows = 0, objects = 0;
        ImageObjects(output, &rows, &objects);
        CHECK(rows == (document ? 1 : 3) && objects == 1);
        CHECK(QdfLines(output, "/SA false") == 1);
        CHECK(QdfLines(output, "/BaseFont /OCRB") == 1);
        CheckText(Decode(output, 1, ""), "CODE-39:DOC", "a barcode of a document", __LINE__);
    }
    VeskDelete(handle);
}

int main(int argc, char** argv)
{
    if (!TakeFolders(argc, argv))
        return 2;
    RequireJudges("qpdf", "pdfimages", "pdftoppm", "zbarimg", NULL);

    TestImageCache();
    TestImagePlacement();
    TestImagePositionsAndRefusals();
    TestBarcodeSymbologies();
    TestBarcodeParameters();
    TestBarcodeRefusals();
    TestPostalBeyondItsPlaces();
    TestDocumentsOnOneHandle();

    if (failures)
        fprintf(stderr, "%d check(s) failed\n", failures);
    return failures ? 1 : 0;
}
