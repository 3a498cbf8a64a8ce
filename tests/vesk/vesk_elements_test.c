/* Drives the drawing and security elements of libvesk.so through vesk.h alone: labels, fonts,
 * placed pages and encryption, judged by pdftotext, pdffonts, pdftoppm, qpdf and pdfinfo. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "vesk.h"
#include "vesk_c_support.h"

/* Host texts (Shift-JIS) and what pdftotext gives for them (UTF-8). */
#define NIHONGO_SJIS "\x93\xfa\x96\x7b\x8c\xea"
#define NIHONGO_UTF8 "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"
#define KANJI_SJIS "\x8a\xbf\x8e\x9a"
#define KANJI_UTF8 "\xe6\xbc\xa2\xe5\xad\x97"

/* ---- reading the judges' answers */

struct Word
{
    float xMin, yMin, xMax, yMax;
    char text[64];
};

/* The words of one page as pdftotext -bbox finds them, in reading order; their count. */
static int PageWords(const char* path, int page, struct Word* words, int capacity)
{
    static char output[1 << 16];
    if (Run(output, sizeof output, "pdftotext -f %d -l %d -bbox '%s' - 2>/dev/null", page, page, path) != 0)
        return 0;
    int count = 0;
    for (const char* at = strstr(output, "<word "); at && count < capacity; at = strstr(at + 1, "<word ")) {
        struct Word* word = &words[count];
        if (sscanf(at, "<word xMin=\"%f\" yMin=\"%f\" xMax=\"%f\" yMax=\"%f\">%63[^<]", &word->xMin, &word->yMin,
                   &word->xMax, &word->yMax, word->text) == 5)
            ++count;
    }
    return count;
}

static const struct Word* FindWord(const struct Word* words, int count, const char* text)
{
    for (int i = 0; i < count; ++i) {
        if (strcmp(words[i].text, text) == 0)
            return &words[i];
    }
    return NULL;
}

static int Near(float actual, float expected)
{
    return fabsf(actual - expected) < 1.0f;
}

struct Pixel
{
    int red, green, blue;
};

/* The colour at (x, y), points from the lower-left corner of the page as shown, of a page rendered at 72 dpi. */
static struct Pixel PixelAt(const char* path, int page, int x, int y)
{
    struct Pixel pixel = {-1, -1, -1};
    char image[1100];
    snprintf(image, sizeof image, "%s-%d", path, page);
    char output[64];
    if (Run(output, sizeof output, "pdftoppm -r 72 -f %d -l %d -singlefile '%s' '%s'", page, page, path, image) != 0)
        return pixel;
    strcat(image, ".ppm");
    FILE* file = fopen(image, "rb");
    int width = 0, height = 0, depth = 0;
    if (file && fscanf(file, "P6 %d %d %d", &width, &height, &depth) == 3 && fgetc(file) != EOF && x >= 0 &&
        x < width && y >= 0 && y < height) {
        fseek(file, ((long)(height - 1 - y) * width + x) * 3, SEEK_CUR);
        pixel.red = fgetc(file);
        pixel.green = fgetc(file);
        pixel.blue = fgetc(file);
    }
    if (file)
        fclose(file);
    return pixel;
}

static int SameColour(struct Pixel actual, struct Pixel expected)
{
    return abs(actual.red - expected.red) <= 8 && abs(actual.green - expected.green) <= 8 &&
           abs(actual.blue - expected.blue) <= 8;
}

static int Occurrences(const char* text, const char* part)
{
    int count = 0;
    for (const char* at = strstr(text, part); at; at = strstr(at + 1, part))
        ++count;
    return count;
}

static void Font(VeskHandle handle, const char* subtype, const char* baseFont, const char* name)
{
    CHECK(VeskBeginFont(handle, subtype, baseFont, name) == 1);
    CHECK(VeskEndFont(handle) == 1);
}

static void Label(VeskHandle handle, const char* font, float size, float x, float y, const char* align,
                  const char* valign, float angle, const char* text)
{
    CHECK(VeskBeginLabel(handle, font, size, x, y, align, valign, angle, NULL, NULL, NULL) == 1);
    VeskLabel(handle, text);
    CHECK(VeskEndLabel(handle) == 1);
}

/* ---- labels */

/* One label per row; the text is drawn at (100, Y) of a page shown 300 by 400 or 400 by 300. */
struct LabelCase
{
    const char* font;
    const char* text;
    const char* align;
    const char* valign;
    float y;
    /* What pdftotext reads, and its left edge as an offset from X in widths of the word. */
    const char* word;
    float widthShare;
};

static const struct LabelCase kLabelCases[] = {
    {"F1", "Left", "LEFT", "BASELINE", 60, "Left", 0},
    {"F1", "Centred", "CENTER", "BASELINE", 90, "Centred", -0.5f},
    {"F1", "Middle", "MIDDLE", NULL, 120, "Middle", -0.5f},
    {"F1", "Righted", "RIGHT", NULL, 150, "Righted", -1},
    {"F1", "Other", "left", NULL, 180, "Other", 0},
    {"J1", NIHONGO_SJIS, "CENTER", "BASELINE", 210, NIHONGO_UTF8, -0.5f},
    {"J2", KANJI_SJIS, "RIGHT", "BASELINE", 240, KANJI_UTF8, -1},
};

static void DrawLabelCases(VeskHandle handle)
{
    Font(handle, "TYPE1", "Helvetica", "F1");
    Font(handle, "TYPE1", "HeiseiMin-W3", "J1");
    Font(handle, "TRUETYPE", "IPAGothic", "J2");
    for (size_t i = 0; i < sizeof kLabelCases / sizeof kLabelCases[0]; ++i) {
        const struct LabelCase* c = &kLabelCases[i];
        Label(handle, c->font, 12, 100, c->y, c->align, c->valign, 0, c->text);
    }
}

/* Labels land at the same place of the page as a viewer shows it, whatever the page's Rotate and box:
 * pages of every rotation with an offset box against blank pages of the size they are shown at. */
static void TestLabelPlacement(void)
{
    const char* output = WorkPath("labels.pdf");
    const char* rotations = FixturePath("vesk-rotations.pdf");
    VeskHandle handle = VeskCreate(NULL, NULL);
    CHECK(VeskBeginVesk(handle, output, NULL, 0, 0) == 1);
    for (int page = 1; page <= 4; ++page) {
        CHECK(VeskBeginPage(handle, rotations, page, 0, 0) == 1);
        DrawLabelCases(handle);
        CHECK(VeskEndPage(handle) == 1);
    }
    const float blankSizes[][2] = {{300, 400}, {400, 300}};
    for (int i = 0; i < 2; ++i) {
        CHECK(VeskBeginPage(handle, NULL, 1, blankSizes[i][0], blankSizes[i][1]) == 1);
        DrawLabelCases(handle);
        CHECK(VeskEndPage(handle) == 1);
    }
    CHECK(VeskEndVesk(handle) == 1);
    CheckText(LastError(handle), "", "labels", __LINE__);
    VeskDelete(handle);
    CHECK(QpdfCheckClean(output));
    struct Word expected[2][32], words[32];
    int expectedCount[2];
    for (int i = 0; i < 2; ++i)
        expectedCount[i] = PageWords(output, 5 + i, expected[i], 32);
    for (int page = 1; page <= 4; ++page) {
        const int shown = page % 2 == 0;
        int count = PageWords(output, page, words, 32);
        for (size_t i = 0; i < sizeof kLabelCases / sizeof kLabelCases[0]; ++i) {
            const struct LabelCase* c = &kLabelCases[i];
            const struct Word* blank = FindWord(expected[shown], expectedCount[shown], c->word);
            const struct Word* word = FindWord(words, count, c->word);
            if (!blank || !word) {
                fprintf(stderr, "page %d: %s not found\n", page, c->word);
                ++failures;
                continue;
            }
            /* The left edge is X moved by the alignment share of the text's width. */
            float width = blank->xMax - blank->xMin;
            if (!Near(blank->xMin, 100 + c->widthShare * width)) {
                fprintf(stderr, "%s: left edge %f, expected %f\n", c->word, blank->xMin, 100 + c->widthShare * width);
                ++failures;
            }
            if (!Near(word->xMin, blank->xMin) || !Near(word->yMin, blank->yMin) || !Near(word->xMax, blank->xMax) ||
                !Near(word->yMax, blank->yMax)) {
                fprintf(stderr, "page %d: %s at %f %f, on a blank page at %f %f\n", page, c->word, word->xMin,
                        word->yMin, blank->xMin, blank->yMin);
                ++failures;
            }
        }
    }
}

/* Vertical alignment moves the baseline by the font's ascent and descent; an angle turns the text about
 * its anchor. HeiseiMin-W3 has Ascent 723 and Descent -241: at size 20, TOP lowers the text by 14.46
 * points, BOTTOM raises it by 4.82, CENTER lowers it by 4.82. */
static void TestLabelAlignment(void)
{
    struct AlignCase
    {
        const char* valign;
        float angle;
        /* Where the word's box lies against the BASELINE one, in points on the page as shown (y down). */
        float dx, dy;
        int upright;
    };
    static const struct AlignCase cases[] = {
        {"BASELINE", 0, 0, 0, 1},
        {"TOP", 0, 0, 14.46f, 1},
        {"BOTTOM", 0, 0, -4.82f, 1},
        {"CENTER", 0, 0, 4.82f, 1},
        {"MIDDLE", 0, 0, 4.82f, 1},
        {"top", 0, 0, 0, 1},
        {"BASELINE", 90, 0, 0, 0},
    };
    const char* output = WorkPath("align.pdf");
    VeskHandle handle = VeskCreate(NULL, NULL);
    CHECK(VeskBeginVesk(handle, output, NULL, 0, 0) == 1);
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        CHECK(VeskBeginPage(handle, NULL, 1, 300, 300) == 1);
        Font(handle, "TYPE1", "HeiseiMin-W3", "J1");
        Label(handle, "J1", 20, 100, 150, "LEFT", cases[i].valign, cases[i].angle, NIHONGO_SJIS);
        CHECK(VeskEndPage(handle) == 1);
    }
    CHECK(VeskEndVesk(handle) == 1);
    VeskDelete(handle);
    struct Word base[4], words[4];
    CHECK(PageWords(output, 1, base, 4) == 1);
    for (size_t i = 1; i < sizeof cases / sizeof cases[0]; ++i) {
        if (PageWords(output, (int)i + 1, words, 4) != 1) {
            fprintf(stderr, "VALIGN %s: no single word\n", cases[i].valign);
            ++failures;
            continue;
        }
        const struct Word* word = &words[0];
        if (!cases[i].upright) {
            /* Turned a quarter to the left: it runs upwards from the anchor, taller than wide. */
            CHECK(word->yMax - word->yMin > word->xMax - word->xMin);
            CHECK(Near(word->yMax, 150));
            continue;
        }
        if (!Near(word->xMin - base[0].xMin, cases[i].dx) || !Near(word->yMin - base[0].yMin, cases[i].dy)) {
            fprintf(stderr, "VALIGN %s: moved by %f %f, expected %f %f\n", cases[i].valign,
                    word->xMin - base[0].xMin, word->yMin - base[0].yMin, cases[i].dx, cases[i].dy);
            ++failures;
        }
    }
}

/* Colours and rendering modes become their operators; texts that are no colour or mode write none. */
static void TestLabelLooks(void)
{
    struct LooksCase
    {
        const char* fill;
        const char* stroke;
        const char* rendering;
        const char* written;
    };
    static const struct LooksCase cases[] = {
        {"#FF0000", NULL, "FILL", "1 0 0 rg /F1 12 Tf 0 Tr (Looks) Tj"},
        {"#80", "#0000ff", "FILLSTROKE", "0.5039 g 0 0 1 RG /F1 12 Tf 2 Tr (Looks) Tj"},
        {"#00FF0000", "#000000FF", "NOFILLSTROKE", "0 1 0 0 k 0 0 0 1 K /F1 12 Tf 3 Tr (Looks) Tj"},
        {"FF0000", "#FFF", "fill", "BT /F1 12 Tf (Looks) Tj"},
        {"#GG0000", "#00", "CLIP", "BT 0 G /F1 12 Tf 7 Tr (Looks) Tj"},
        {NULL, NULL, "STROKE", "BT /F1 12 Tf 1 Tr (Looks) Tj"},
        {NULL, NULL, "FILLCLIP", "BT /F1 12 Tf 4 Tr (Looks) Tj"},
        {NULL, NULL, "STROKECLIP", "BT /F1 12 Tf 5 Tr (Looks) Tj"},
        {NULL, NULL, "FILLSTROKECLIP", "BT /F1 12 Tf 6 Tr (Looks) Tj"},
    };
    const char* output = WorkPath("looks.pdf");
    VeskHandle handle = VeskCreate(NULL, NULL);
    CHECK(VeskBeginVesk(handle, output, NULL, 0, 0) == 1);
    CHECK(VeskBeginPage(handle, NULL, 1, 300, 300) == 1);
    Font(handle, "TYPE1", "Helvetica", "F1");
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        CHECK(VeskBeginLabel(handle, "F1", 12, 10, 20 + 30 * (float)i, NULL, NULL, 0, cases[i].fill, cases[i].stroke,
                             cases[i].rendering) == 1);
        VeskLabel(handle, "Looks");
        CHECK(VeskEndLabel(handle) == 1);
    }
    CHECK(VeskEndPage(handle) == 1);
    CHECK(VeskEndVesk(handle) == 1);
    VeskDelete(handle);
    CHECK(QpdfCheckClean(output));
    const char* text = QdfText(output);
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        if (!strstr(text, cases[i].written)) {
            fprintf(stderr, "label looks %zu: \"%s\" not written\n", i, cases[i].written);
            ++failures;
        }
    }
    /* The red fill is what a viewer draws. */
    struct Pixel red = {255, 0, 0}, seen = {0, 0, 0};
    for (int x = 10; x < 40 && !SameColour(seen, red); ++x)
        seen = PixelAt(output, 1, x, 24);
    CHECK(SameColour(seen, red));
}

/* ---- fonts */

/* A font is made once per document; a NAME that the template's page uses for its own font keeps it. */
static void TestFontCache(void)
{
    const char* output = WorkPath("fonts.pdf");
    VeskHandle handle = VeskCreate(NULL, NULL);
    CHECK(VeskBeginVesk(handle, output, NULL, 0, 0) == 1);
    for (int page = 0; page < 3; ++page) {
        /* The form's page holds Helvetica as /F1: the FONT element's Times-Roman gets another name. */
        CHECK(VeskBeginPage(handle, FixturePath("vesk-form.pdf"), 1, 0, 0) == 1);
        Font(handle, "TYPE1", "Times-Roman", "F1");
        Font(handle, "TYPE1", "Times-Roman", "T2");
        Font(handle, "TRUETYPE", "IPAGothic", "J1");
        Label(handle, "F1", 12, 300, 800, NULL, NULL, 0, "Timely");
        Label(handle, "J1", 12, 300, 780, NULL, NULL, 0, NIHONGO_SJIS);
        CHECK(VeskEndPage(handle) == 1);
    }
    /* A copy that draws nothing shares the template's resources, which the pages before did not change. */
    CHECK(VeskBeginPage(handle, FixturePath("vesk-form.pdf"), 1, 0, 0) == 1);
    CHECK(VeskEndPage(handle) == 1);
    CHECK(VeskEndVesk(handle) == 1);
    CheckText(LastError(handle), "", "fonts", __LINE__);
    /* The next document of the handle makes its fonts anew: none of the first one's objects is named. */
    const char* second = WorkPath("fonts-again.pdf");
    CHECK(VeskBeginVesk(handle, second, NULL, 0, 0) == 1);
    CHECK(VeskBeginPage(handle, NULL, 1, 200, 200) == 1);
    Font(handle, "TYPE1", "Times-Roman", "F1");
    Label(handle, "F1", 12, 20, 100, NULL, NULL, 0, "Again");
    CHECK(VeskEndPage(handle) == 1);
    CHECK(VeskEndVesk(handle) == 1);
    VeskDelete(handle);
    CHECK(QpdfCheckClean(second));
    CHECK(QpdfCheckClean(output));
    static char fonts[8192];
    CHECK(Run(fonts, sizeof fonts, "pdffonts '%s'", output) == 0);
    CHECK(Occurrences(fonts, "\nTimes-Roman ") == 1);
    CHECK(Occurrences(fonts, "\nIPAGothic ") == 1);
    CHECK(Occurrences(fonts, "\nHelvetica ") == 1);
    /* Every page shows the template's own text with its font, and the labels. */
    static char text[8192];
    CHECK(Run(text, sizeof text, "pdftotext '%s' -", output) == 0);
    CHECK(Occurrences(text, "Form fields") == 4);
    CHECK(Occurrences(text, "Timely") == 3);
    CHECK(Occurrences(text, NIHONGO_UTF8) == 3);
    CHECK(Run(fonts, sizeof fonts, "pdffonts -f 4 -l 4 '%s'", output) == 0);
    CHECK(strstr(fonts, "\nHelvetica ") && !strstr(fonts, "\nTimes-Roman ") && !strstr(fonts, "\nIPAGothic "));
    /* The template's text keeps its font (Times-Roman would make it narrower). */
    struct Word original[16], copied[16];
    const struct Word* form = FindWord(original, PageWords(FixturePath("vesk-form.pdf"), 1, original, 16), "Form");
    CHECK(form != NULL);
    for (int page = 1; page <= 4 && form; ++page) {
        const struct Word* copy = FindWord(copied, PageWords(output, page, copied, 16), "Form");
        CHECK(copy && Near(copy->xMax, form->xMax));
    }
}

/* ---- placed pages */

/* The source page is 100 by 50 points, red on its left half and blue on its right half. Each case
 * places it on a blank 200 by 200 page, or on page 1 of vesk-rotations.pdf, whose black 20-point
 * square sits at the lower-left corner of the page as shown. */
struct PlaceCase
{
    const char* name;
    int onTemplate;
    float x, y;
    const char* width;
    const char* height;
    int rotate;
    int transparent;
    const char* layer;
    float alpha;
    /* Points (x, y from the page's lower-left corner) and the colours seen there. */
    struct
    {
        int x, y;
        struct Pixel colour;
    } seen[3];
};

#define RED {255, 0, 0}
#define BLUE {0, 0, 255}
#define WHITE {255, 255, 255}
#define BLACK {0, 0, 0}

static const struct PlaceCase kPlaceCases[] = {
    {"natural size", 0, 20, 20, NULL, NULL, 0, 0, NULL, 0, {{45, 45, RED}, {95, 45, BLUE}, {125, 45, WHITE}}},
    {"half width", 0, 20, 20, "50%", "", 0, 0, NULL, 0, {{30, 30, RED}, {55, 30, BLUE}, {80, 30, WHITE}}},
    {"points", 0, 0, 0, "200", "100", 0, 0, NULL, 0, {{50, 50, RED}, {150, 50, BLUE}, {150, 150, WHITE}}},
    {"quarter turn", 0, 20, 20, NULL, NULL, 90, 0, NULL, 0, {{45, 45, RED}, {45, 95, BLUE}, {80, 45, WHITE}}},
    {"half turn", 0, 20, 20, NULL, NULL, 180, 0, NULL, 0, {{45, 45, BLUE}, {95, 45, RED}, {45, 80, WHITE}}},
    {"three quarters", 0, 20, 20, NULL, NULL, 270, 0, NULL, 0, {{45, 45, BLUE}, {45, 95, RED}, {80, 45, WHITE}}},
    {"transparent", 0, 20, 20, NULL, NULL, 0, 1, NULL, 50, {{45, 45, {255, 127, 127}}, {95, 45, {127, 127, 255}}, {125, 45, WHITE}}},
    {"in front", 1, 0, 0, NULL, NULL, 0, 1, "FG", 50, {{10, 10, {127, 0, 0}}, {30, 10, {255, 127, 127}}, {10, 60, WHITE}}},
    {"behind", 1, 0, 0, NULL, NULL, 0, 1, "BG", 50, {{10, 10, BLACK}, {30, 10, {255, 127, 127}}, {10, 60, WHITE}}},
    {"bg in lower case", 1, 0, 0, NULL, NULL, 0, 1, "bg", 50, {{10, 10, {127, 0, 0}}, {30, 10, {255, 127, 127}}, {10, 60, WHITE}}},
    {"opaque ignores the layer", 1, 0, 0, NULL, NULL, 0, 0, "BG", 50, {{10, 10, RED}, {30, 10, RED}, {75, 10, BLUE}}},
};

static void TestPlacedPages(void)
{
    const char* output = WorkPath("placed.pdf");
    const char* source = FixturePath("vesk-place-source.pdf");
    char sourcePath[1024];
    snprintf(sourcePath, sizeof sourcePath, "%s", source);
    VeskHandle handle = VeskCreate(NULL, NULL);
    CHECK(VeskBeginVesk(handle, output, NULL, 0, 0) == 1);
    const size_t count = sizeof kPlaceCases / sizeof kPlaceCases[0];
    for (size_t i = 0; i < count; ++i) {
        const struct PlaceCase* c = &kPlaceCases[i];
        if (c->onTemplate)
            CHECK(VeskBeginPage(handle, FixturePath("vesk-rotations.pdf"), 1, 0, 0) == 1);
        else
            CHECK(VeskBeginPage(handle, NULL, 1, 200, 200) == 1);
        if (VeskBeginPlace(handle, sourcePath, c->x, c->y, c->width, c->height, c->rotate, 1, c->transparent,
                           c->layer, c->alpha) != 1) {
            fprintf(stderr, "%s: %s\n", c->name, LastError(handle));
            ++failures;
        }
        CHECK(VeskEndPlace(handle) == 1);
        CHECK(VeskEndPage(handle) == 1);
    }
    /* A source page turned by its Rotate is placed upright: page 2 shows its square at the top left. */
    CHECK(VeskBeginPage(handle, NULL, 1, 400, 300) == 1);
    CHECK(VeskBeginPlace(handle, FixturePath("vesk-rotations.pdf"), 0, 0, NULL, NULL, 0, 2, 0, NULL, 0) == 1);
    CHECK(VeskEndPlace(handle) == 1);
    CHECK(VeskEndPage(handle) == 1);
    CHECK(VeskEndVesk(handle) == 1);
    VeskDelete(handle);
    CHECK(QpdfCheckClean(output));
    for (size_t i = 0; i < count; ++i) {
        for (int p = 0; p < 3; ++p) {
            struct Pixel seen = PixelAt(output, (int)i + 1, kPlaceCases[i].seen[p].x, kPlaceCases[i].seen[p].y);
            if (!SameColour(seen, kPlaceCases[i].seen[p].colour)) {
                fprintf(stderr, "%s: at %d %d %d %d %d\n", kPlaceCases[i].name, kPlaceCases[i].seen[p].x,
                        kPlaceCases[i].seen[p].y, seen.red, seen.green, seen.blue);
                ++failures;
            }
        }
    }
    struct Pixel black = BLACK, white = WHITE;
    CHECK(SameColour(PixelAt(output, (int)count + 1, 10, 290), black));
    CHECK(SameColour(PixelAt(output, (int)count + 1, 10, 10), white));
    /* One form per source page and transparency flag; a graphics state per transparent placement. */
    const char* text = QdfText(output);
    CHECK(Occurrences(text, "/Subtype /Form") == 3);
    CHECK(Occurrences(text, "/S /Transparency") == 1);
    CHECK(Occurrences(text, "/CA 0.5") == 4);
}

/* A page without Resources (its content uses none) is copied and placed like any other: page 1 of
 * the output is the template's green page, page 2 places it on a blank page. */
static void TestPageWithoutResources(void)
{
    const char* output = WorkPath("no-resources.pdf");
    const char* source = FixturePath("vesk-no-resources.pdf");
    char sourcePath[1024];
    snprintf(sourcePath, sizeof sourcePath, "%s", source);
    VeskHandle handle = VeskCreate(NULL, NULL);
    CHECK(VeskBeginVesk(handle, output, NULL, 0, 0) == 1);
    CHECK(VeskBeginPage(handle, sourcePath, 1, 0, 0) == 1);
    CHECK(VeskEndPage(handle) == 1);
    CHECK(VeskBeginPage(handle, NULL, 1, 200, 200) == 1);
    if (VeskBeginPlace(handle, sourcePath, 20, 20, NULL, NULL, 0, 1, 0, NULL, 0) != 1) {
        fprintf(stderr, "PLACE of a page without Resources: %s\n", LastError(handle));
        ++failures;
    }
    CHECK(VeskEndPlace(handle) == 1);
    CHECK(VeskEndPage(handle) == 1);
    CHECK(VeskEndVesk(handle) == 1);
    VeskDelete(handle);
    CHECK(QpdfCheckClean(output));
    struct Pixel green = {0, 127, 0}, white = WHITE;
    CHECK(SameColour(PixelAt(output, 1, 50, 25), green));
    CHECK(SameColour(PixelAt(output, 2, 70, 45), green));
    CHECK(SameColour(PixelAt(output, 2, 150, 45), white));
}

/* ---- security */

struct SecurityCase
{
    const char* user;
    const char* owner;
    const char* permissions[4];
    int word;
    /* The password that opens the file as its owner (NULL: nobody knows it). */
    const char* ownerToTry;
    const char* pdfinfo;
};

static const struct SecurityCase kSecurityCases[] = {
    {"", "owner", {NULL}, -4, "owner", "print:yes copy:yes change:yes addNotes:yes"},
    {"user", "owner", {"NOEDIT", "NOCOPY", "NOEDITNOTES", "noprint"}, -60, "owner",
     "print:yes copy:no change:no addNotes:no"},
    {"", "", {"NOPRINT"}, -8, NULL, "print:no copy:yes change:yes addNotes:yes"},
    {NULL, NULL, {NULL}, -4, NULL, "print:yes copy:yes change:yes addNotes:yes"},
};

static void TestSecurity(void)
{
    for (size_t i = 0; i < sizeof kSecurityCases / sizeof kSecurityCases[0]; ++i) {
        const struct SecurityCase* c = &kSecurityCases[i];
        char name[64];
        snprintf(name, sizeof name, "secured-%zu.pdf", i);
        const char* output = WorkPath(name);
        VeskHandle handle = VeskCreate(NULL, NULL);
        CHECK(VeskBeginVesk(handle, output, NULL, 0, 0) == 1);
        CHECK(VeskBeginSecurity(handle, "1", c->user, c->owner) == 1);
        for (int p = 0; p < 4 && c->permissions[p]; ++p) {
            CHECK(VeskBeginPermission(handle, c->permissions[p]) == 1);
            CHECK(VeskEndPermission(handle) == 1);
        }
        CHECK(VeskEndSecurity(handle) == 1);
        CHECK(VeskBeginPage(handle, NULL, 1, 200, 200) == 1);
        Font(handle, "TYPE1", "Helvetica", "F1");
        Label(handle, "F1", 12, 20, 100, NULL, NULL, 0, "Secret");
        CHECK(VeskEndPage(handle) == 1);
        CHECK(VeskEndVesk(handle) == 1);
        CheckText(LastError(handle), "", name, __LINE__);
        VeskDelete(handle);

        const char* user = c->user ? c->user : "";
        static char said[8192];
        char expected[128];
        CHECK(Run(said, sizeof said, "qpdf --show-encryption --password='%s' '%s'", user, output) == 0);
        snprintf(expected, sizeof expected, "R = 2\nP = %d\n", c->word);
        if (!strstr(said, expected)) {
            fprintf(stderr, "%s: expected \"%s\" in:\n%s\n", name, expected, said);
            ++failures;
        }
        /* The user password never opens the file as its owner: an empty OWNERPW gets a random one. */
        CHECK(strstr(said, "Supplied password is user password") != NULL);
        CHECK(strstr(said, "Supplied password is owner password") == NULL);
        CHECK(Run(said, sizeof said, "pdfinfo -upw '%s' '%s'", user, output) == 0);
        CHECK(strstr(said, c->pdfinfo) != NULL);
        CHECK(Run(said, sizeof said, "pdftotext -upw '%s' '%s' -", user, output) == 0);
        CHECK(strstr(said, "Secret") != NULL);
        if (c->user && *c->user)
            CHECK(Run(said, sizeof said, "pdftotext '%s' - 2>&1", output) != 0);
        if (c->ownerToTry) {
            char decrypted[1100];
            snprintf(decrypted, sizeof decrypted, "%s-clear.pdf", output);
            CHECK(Run(said, sizeof said, "qpdf --decrypt --password='%s' '%s' '%s'", c->ownerToTry, output, decrypted) == 0);
            CHECK(QpdfCheckClean(decrypted));
            CHECK(Run(said, sizeof said, "pdftotext '%s' -", decrypted) == 0);
            CHECK(strstr(said, "Secret") != NULL);
        }
    }
}

/* ---- refusals */

/* A refused element inside a blank page: FONT (SUBTYPE, BASEFONT), LABEL (SIZE, X) or PLACE (SRC,
 * WIDTH, HEIGHT, POS, TRANSPARENT, ALPHA), with the message it leaves; the page goes on after it. */
struct RefusalCase
{
    const char* name;
    char element;
    const char* texts[3];
    float numbers[2];
    int pos, transparent;
    const char* message;
};

static int Refuse(VeskHandle handle, const struct RefusalCase* c)
{
    VeskBeginVesk(handle, WorkPath("refused.pdf"), NULL, 0, 0);
    VeskBeginPage(handle, NULL, 1, 200, 200);
    const char* source = c->texts[0] ? c->texts[0] : FixturePath("vesk-place-source.pdf");
    switch (c->element) {
    case 'F':
        return VeskBeginFont(handle, c->texts[0], c->texts[1], "F1");
    case 'L':
        return VeskBeginLabel(handle, "F1", c->numbers[0], c->numbers[1], 10, NULL, NULL, 0, NULL, NULL, NULL);
    default:
        return VeskBeginPlace(handle, source, 0, 0, c->texts[1], c->texts[2], 0, c->pos, c->transparent, NULL,
                              c->numbers[0]);
    }
}

/* SECURITY once the first page is written, and PERMISSION without a VALUE, which opens nothing. */
static void TestSecurityRefusals(void)
{
    VeskHandle handle = VeskCreate(NULL, NULL);
    VeskBeginVesk(handle, WorkPath("refused.pdf"), NULL, 0, 0);
    VeskBeginPage(handle, NULL, 1, 200, 200);
    VeskEndPage(handle);
    CHECK(VeskBeginSecurity(handle, "1", "user", "owner") == 0);
    CheckText(LastError(handle), "cannot set PDF Security after the first PAGE: the output is already being written",
              "SECURITY after a PAGE", __LINE__);
    CHECK(VeskEndVesk(handle) == 1);
    CHECK(VeskBeginVesk(handle, WorkPath("refused.pdf"), NULL, 0, 0) == 1);
    CHECK(VeskBeginSecurity(handle, "1", NULL, NULL) == 1);
    CHECK(VeskBeginPermission(handle, "") == 0);
    CHECK(VeskEndPermission(handle) == 0);
    CheckText(LastError(handle), "invalid Element: SECURITY (PERMISSION)", "PERMISSION without VALUE", __LINE__);
    VeskDelete(handle);
}

static void TestRefusals(void)
{
    static char missingPath[1024], missing[1100], beyond[1200], passwordPath[1024], password[1200];
    static char damagedPath[1024], damaged[1200];
    snprintf(missingPath, sizeof missingPath, "%s", WorkPath("no-such-source.pdf"));
    snprintf(missing, sizeof missing, "file not found: %s", missingPath);
    snprintf(beyond, sizeof beyond, "cannot get PDF Page: 2: page 2 asked for, %s holds 1",
             FixturePath("vesk-place-source.pdf"));
    snprintf(passwordPath, sizeof passwordPath, "%s", FixturePath("encrypted-rc4-user-password.pdf"));
    snprintf(password, sizeof password,
             "cannot open PDF Document: %s: incorrect password; templates with a user password are not supported",
             passwordPath);
    /* A file that ends before its cross-reference and holds no catalog to rebuild its table from:
       the cause follows the file's name. */
    snprintf(damagedPath, sizeof damagedPath, "%s", WorkPath("cut-source.pdf"));
    FILE* cut = fopen(damagedPath, "wb");
    if (cut) {
        fputs("%PDF-1.4\n1 0 obj\n<< /Producer (cut) >>\nendobj\n", cut);
        fclose(cut);
    }
    snprintf(damaged, sizeof damaged, "cannot open PDF Document: %s: startxref not found", damagedPath);
    const struct RefusalCase cases[] = {
        {"SUBTYPE in lower case", 'F', {"type1", "Helvetica"}, {0}, 0, 0,
         "unknown font SUBTYPE: type1 (TYPE1 or TRUETYPE)"},
        {"BASEFONT with folders", 'F', {"TYPE1", "../fonts/Helvetica"}, {0}, 0, 0,
         "invalid BASEFONT: ../fonts/Helvetica (a font name, not a path)"},
        {"BASEFONT with backslashes", 'F', {"TRUETYPE", "C:\\Windows\\Fonts\\msgothic"}, {0}, 0, 0,
         "invalid BASEFONT: C:\\Windows\\Fonts\\msgothic (a font name, not a path)"},
        {"unknown font", 'F', {"TYPE1", "NoSuchFont"}, {0}, 0, 0, "cannot create PDF Type1Font: NoSuchFont: AFM file not found: NoSuchFont"},
        {"SIZE 0", 'L', {NULL}, {0, 10}, 0, 0, "invalid LABEL argument: SIZE=0.000000"},
        {"SIZE above a page", 'L', {NULL}, {14401, 10}, 0, 0, "invalid LABEL argument: SIZE=14401.000000"},
        {"SIZE 1e30", 'L', {NULL}, {1e30f, 10}, 0, 0,
         "invalid LABEL argument: SIZE=1000000015047466219876688855040.000000"},
        {"X not a number", 'L', {NULL}, {10, NAN}, 0, 0, "invalid LABEL argument: X=nan"},
        {"WIDTH not a number", 'P', {NULL, "wide"}, {0}, 1, 0, "invalid PLACE argument: WIDTH=wide: not a number, or a number and %"},
        {"HEIGHT 0%", 'P', {NULL, NULL, "0%"}, {0}, 1, 0, "invalid PLACE argument: HEIGHT=0%"},
        {"ALPHA 150", 'P', {NULL}, {150}, 1, 1, "invalid PLACE argument: ALPHA=150.000000"},
        {"POS 0", 'P', {NULL}, {0}, 0, 0, "cannot get PDF Page: 0"},
        {"POS beyond", 'P', {NULL}, {0}, 2, 0, beyond},
        {"missing source", 'P', {missingPath}, {0}, 1, 0, missing},
        {"source with a user password", 'P', {passwordPath}, {0}, 1, 0, password},
        {"damaged source", 'P', {damagedPath}, {0}, 1, 0, damaged},
        {"WIDTH 1e30", 'P', {NULL, "1e30"}, {0}, 1, 0, "invalid PLACE argument: WIDTH=1e30: 1e+30 points, above 14400"},
        {"HEIGHT a share above a page", 'P', {NULL, NULL, "100000%"}, {0}, 1, 0,
         "invalid PLACE argument: HEIGHT=100000%: 50000 points, above 14400"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        VeskHandle handle = VeskCreate(NULL, NULL);
        if (Refuse(handle, &cases[i]) != 0) {
            fprintf(stderr, "%s: the call succeeded\n", cases[i].name);
            ++failures;
        }
        CheckText(LastError(handle), cases[i].message, cases[i].name, __LINE__);
        /* The element is closed again and the page goes on. */
        CHECK(VeskEndPage(handle) == 1);
        CHECK(VeskEndVesk(handle) == 1);
        VeskDelete(handle);
        /* A refused PLACE leaves no form in the page's resources. */
        if (cases[i].element == 'P' && Occurrences(QdfText(WorkPath("refused.pdf")), "/Fm") != 0) {
            fprintf(stderr, "%s: the refused form stays in the output\n", cases[i].name);
            ++failures;
        }
    }
    /* Refused after the same page was placed once: the page names the first form only. */
    VeskHandle handle = VeskCreate(NULL, NULL);
    const struct RefusalCase placed = {"placed", 'P', {NULL}, {0}, 1, 0, ""};
    CHECK(Refuse(handle, &placed) == 1);
    CHECK(VeskEndPlace(handle) == 1);
    CHECK(VeskBeginPlace(handle, FixturePath("vesk-place-source.pdf"), 0, 0, "wide", NULL, 0, 1, 0, NULL, 0) == 0);
    CHECK(VeskEndPage(handle) == 1);
    CHECK(VeskEndVesk(handle) == 1);
    VeskDelete(handle);
    const char* text = QdfText(WorkPath("refused.pdf"));
    CHECK(Occurrences(text, "/Fm1") > 0);
    CHECK(Occurrences(text, "/Fm2") == 0);
}

int main(int argc, char** argv)
{
    if (!TakeFolders(argc, argv))
        return 2;
    RequireJudges("qpdf", "pdftotext", "pdffonts", "pdftoppm", "pdfinfo", NULL);

    TestLabelPlacement();
    TestLabelAlignment();
    TestLabelLooks();
    TestFontCache();
    TestPlacedPages();
    TestPageWithoutResources();
    TestSecurity();
    TestSecurityRefusals();
    TestRefusals();

    if (failures)
        fprintf(stderr, "%d check(s) failed\n", failures);
    return failures ? 1 : 0;
}
