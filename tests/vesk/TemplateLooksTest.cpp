// Merged copies look in viewers as their templates do: optional content hidden by default
// stays hidden, and check boxes that a viewer draws anew show their marks; judged by
// rendering with poppler and MuPDF, on either merge path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../TestSupport.h"
#include "base/Log.h"
#include "vesk/CMyPDFDriver.h"

namespace {

// FIELD titles and values given on one page, and the template it copies.
struct Row
{
    std::string fixture;
    std::vector<std::pair<std::string, std::string>> fills;
};

std::string LooksOutputPath(const std::string& name)
{
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder ? folder : "/tmp") + "/vesk-template-looks-" + name;
}

using testsupport::Quoted;

// Merges one page per row into output; output's path.
std::string Merge(const std::string& name, const std::vector<Row>& rows)
{
    const std::string output = LooksOutputPath(name);
    CPDFLog log;
    std::unique_ptr<CMyPDFDriver> driver = CMyPDFDriver::Create(&log, nullptr);
    EXPECT_TRUE(driver && driver->BeginVesk(output.c_str(), nullptr, false, false));
    for (const Row& row : rows) {
        EXPECT_TRUE(driver->BeginPage(testsupport::Fixture(row.fixture).c_str(), 1, 0, 0))
            << driver->GetLastError().GetText();
        for (const auto& [title, value] : row.fills) {
            EXPECT_TRUE(driver->BeginField(title.c_str(), value.c_str())) << title;
            EXPECT_TRUE(driver->EndField());
        }
        EXPECT_TRUE(driver->EndPage()) << driver->GetLastError().GetText();
    }
    EXPECT_TRUE(driver->EndVesk()) << driver->GetLastError().GetText();
    return output;
}

// The pixels of page (from 1) of pdf drawn by poppler ("pdftoppm") or MuPDF ("mutool")
// at 36 dots per inch, as the tool writes them; empty when drawing failed.
std::string Drawn(const std::string& tool, const std::string& pdf, int page)
{
    // Named after the file and page drawn: the tests of this program may run at once.
    const std::string number = std::to_string(page);
    const std::string image =
        LooksOutputPath("drawn-" + tool + "-" + pdf.substr(pdf.rfind('/') + 1) + "-" + number);
    const std::string command =
        tool == "mutool" ? "mutool draw -q -r 36 -o " + Quoted(image + ".pnm") + " " + Quoted(pdf) + " " + number
                         : "pdftoppm -q -r 36 -singlefile -f " + number + " -l " + number + " " + Quoted(pdf) + " " +
                               Quoted(image);
    int status = -1;
    testsupport::RunCommand(command + " 2>/dev/null", &status);
    const std::string drawn = testsupport::ReadFile(image + (tool == "mutool" ? ".pnm" : ".ppm"));
    std::remove((image + ".pnm").c_str());
    std::remove((image + ".ppm").c_str());
    return status == 0 ? drawn : std::string();
}

// A grey page drawn by poppler or MuPDF at 144 dots per inch.
struct GreyPage
{
    int width = 0;
    int height = 0;
    std::string pixels;

    // The pixels darker than mid-grey inside the box given in points from the lower left.
    int Dark(const float box[4]) const
    {
        int dark = 0;
        for (int y = static_cast<int>(box[1] * 2); y < static_cast<int>(box[3] * 2); ++y) {
            for (int x = static_cast<int>(box[0] * 2); x < static_cast<int>(box[2] * 2); ++x) {
                const size_t at = static_cast<size_t>(height - 1 - y) * width + x;
                if (x >= 0 && x < width && y >= 0 && y < height && static_cast<unsigned char>(pixels[at]) < 128)
                    ++dark;
            }
        }
        return dark;
    }
};

// Draws page of pdf with poppler ("pdftoppm") or MuPDF ("mutool"); the tool's warnings go to said.
GreyPage DrawGrey(const std::string& pdf, int page, std::string* said, const std::string& tool = "pdftoppm")
{
    // Named after the file drawn: the tests of this program may run at once.
    const std::string image = LooksOutputPath("grey-" + tool + "-" + pdf.substr(pdf.rfind('/') + 1));
    const std::string number = std::to_string(page);
    const std::string command =
        tool == "mutool"
            ? "mutool draw -q -r 144 -c gray -o " + Quoted(image + ".pgm") + " " + Quoted(pdf) + " " + number
            : "pdftoppm -gray -r 144 -singlefile -f " + number + " -l " + number + " " + Quoted(pdf) + " " +
                  Quoted(image);
    *said += testsupport::RunCommand(command + " 2>&1");
    const std::string data = testsupport::ReadFile(image + ".pgm");
    std::remove((image + ".pgm").c_str());
    GreyPage grey;
    int maxValue = 0;
    int consumed = 0;
    if (std::sscanf(data.c_str(), "P5 %d %d %d%n", &grey.width, &grey.height, &maxValue, &consumed) == 3)
        grey.pixels = data.substr(static_cast<size_t>(consumed) + 1);
    return grey;
}

// What qpdf finds of the widgets of pdf through its form: "page name value state" lines.
std::string WidgetStates(const std::string& pdf)
{
    return testsupport::RunCommand("/usr/bin/python3 " +
                                   Quoted(std::string(VESK_TEST_TOOLS_SOURCE) + "/widgetstates.py") + " " +
                                   Quoted(pdf));
}

}  // namespace

TEST(TemplateLooks, HiddenOptionalContentStaysHidden)
{
    // Two templates in turn, each twice: their groups are listed once, with their states.
    const char* templates[] = {"optional-content-hidden.pdf", "optional-content-second.pdf"};
    std::vector<Row> rows;
    for (int copy = 0; copy < 4; ++copy)
        rows.push_back({templates[copy % 2], {}});
    const std::string output = Merge("optional-content.pdf", rows);
    if (!testsupport::HasTool("qpdf") || !testsupport::HasTool("pdftoppm") || !testsupport::HasTool("mutool"))
        GTEST_SKIP() << "qpdf, pdftoppm or mutool is missing";
    int status = -1;
    const std::string check = testsupport::RunCommand("qpdf --check " + Quoted(output) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << check;
    // Unused is named by nothing the copies hold; Extra is off as the second template's
    // base state leaves it.
    EXPECT_EQ(testsupport::RunCommand("/usr/bin/python3 " + Quoted(std::string(VESK_TEST_TOOLS_SOURCE) + "/ocjudge.py") +
                                      " " + Quoted(output)),
              "groups: Hidden Shown Extra Visible\n"
              "ON: Shown Visible\n"
              "OFF: Hidden Extra\n"
              "Locked: Hidden\n"
              "Order: Hidden [(Group) Shown] Extra Visible\n");
    for (const char* tool : {"pdftoppm", "mutool"}) {
        for (int page = 1; page <= 4; ++page) {
            const std::string drawn = Drawn(tool, testsupport::Fixture(templates[(page - 1) % 2]), 1);
            ASSERT_FALSE(drawn.empty()) << tool;
            EXPECT_TRUE(Drawn(tool, output, page) == drawn) << tool << ", page " << page << " differs from its template";
        }
    }
}

TEST(TemplateLooks, CheckBoxesShowTheirMarksWhenDrawnAnew)
{
    // Each form's check boxes, checked on page 1 and left off on page 2; their boxes in points.
    struct Case
    {
        const char* fixture;
        std::vector<std::pair<std::string, std::string>> fills;
        std::vector<std::vector<float>> boxes;
        // A font the DA of a box names, which the form's DR must hold.
        const char* daFont;
    };
    const Case cases[] = {
        // The DA names a font only the widget's own DR holds; the other DA names none.
        {"form-widget-dr-checkboxes.pdf", {{"gdpr", "Yes"}, {"news", "Yes"}}, {{20, 150, 60, 190}, {20, 50, 60, 90}},
         "/F2"},
        // An office suite's export: every widget has a DR of its own without ZaDb.
        {"real/lo-form.pdf", {{"agree", "Yes"}}, {{29.149f, 466.954f, 37.201f, 475.002f}}, "/F4"},
    };
    if (!testsupport::HasTool("pdftoppm") || !testsupport::HasTool("qpdf"))
        GTEST_SKIP() << "pdftoppm or qpdf is missing";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::string output = Merge("checkboxes.pdf", {{c.fixture, c.fills}, {c.fixture, {}}});
        std::string said;
        const GreyPage checked = DrawGrey(output, 1, &said);
        const GreyPage off = DrawGrey(output, 2, &said);
        EXPECT_EQ(said.find("Unknown font tag"), std::string::npos) << said;
        for (const std::vector<float>& box : c.boxes)
            EXPECT_GT(checked.Dark(box.data()), off.Dark(box.data()) + 4) << "box at " << box[0] << " " << box[1];
        // The form's DR holds what a new form's does and the DA's font.
        const std::string form = testsupport::RunCommand(
            "/usr/bin/python3 " + Quoted(std::string(VESK_TEST_TOOLS_SOURCE) + "/acroform_summary.py") + " --form " +
            Quoted(output));
        for (const char* font : {"/Helv", "/ZaDb", c.daFont})
            EXPECT_NE(form.find(std::string(" ") + font), std::string::npos) << form;
        EXPECT_NE(form.find("ZaDb /ZapfDingbats"), std::string::npos) << form;
    }
}

TEST(TemplateLooks, EveryCopyShowsTheStatesItsValuesName)
{
    // A widget of a filled copy: its field's name, the value and state qpdf reads, and
    // whether a viewer draws its box ticked (a box in points; none for a text field).
    struct Widget
    {
        const char* line;
        std::vector<float> box;
        bool ticked = false;
    };
    struct Case
    {
        const char* fixture;
        std::vector<std::pair<std::string, std::string>> fills;
        std::vector<Widget> widgets;
    };
    const Case cases[] = {
        // Looks that are objects of their own, shared by the copies (and by two boxes).
        {"checkbox-shared-looks.pdf",
         {{"agree", "On"}, {"notify", "On"}, {"choice", "b"}},
         {{"agree /On /On", {20, 200, 40, 220}, true},
          {"choice /b /Off", {20, 150, 40, 170}},
          {"choice /b /b", {60, 150, 80, 170}, true},
          {"notify /On /On", {100, 200, 120, 220}, true},
          {"twin /Off /Off", {60, 200, 80, 220}}}},
        // pdf-lib's form with its looks moved into objects of their own.
        {"form-pdflib-buttons.pdf",
         {{"agree", "Yes"}, {"notify", "Yes"}, {"choice", "b"}, {"size", "a"}, {"name", "text"}},
         {{"agree /Yes /Yes", {20, 220, 40, 240}, true},
          {"choice /1 /1", {60, 170, 80, 190}, true},
          {"choice /1 /Off", {20, 170, 40, 190}},
          {"name u:text -", {}},
          {"notify /Yes /Yes", {60, 220, 80, 240}, true},
          {"size /0 /0", {20, 120, 40, 140}, true},
          {"size /0 /Off", {60, 120, 80, 140}}}},
        // Widgets that only their field's Kids name (size's repeat the field's type).
        {"checkbox-kids-no-parent.pdf",
         {{"agree", "On"}, {"choice", "b"}, {"name", "text"}, {"size", "l"}},
         {{"agree /On /On", {20, 200, 40, 220}, true},
          {"choice /b /Off", {20, 150, 40, 170}},
          {"choice /b /b", {60, 150, 80, 170}, true},
          {"name u:text -", {}},
          {"size /l /Off", {20, 120, 40, 140}},
          {"size /l /l", {60, 120, 80, 140}, true}}},
    };
    if (!testsupport::HasTool("qpdf") || !testsupport::HasTool("pdftoppm") || !testsupport::HasTool("mutool"))
        GTEST_SKIP() << "qpdf, pdftoppm or mutool is missing";
    // Six filled copies, the first ones objects and the later ones prepared, then one left as it was.
    const int filled = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        std::vector<Row> rows(filled, Row{c.fixture, c.fills});
        rows.push_back({c.fixture, {}});
        const std::string output = Merge("states.pdf", rows);
        int status = -1;
        const std::string check = testsupport::RunCommand("qpdf --check " + Quoted(output) + " 2>&1", &status);
        EXPECT_EQ(status, 0) << check;
        EXPECT_EQ(check.find("WARNING"), std::string::npos) << check;
        // Every copy reads as the first; the one left unfilled as its template.
        std::vector<std::string> lines;
        for (int page = 1; page <= filled; ++page) {
            for (const Widget& widget : c.widgets)
                lines.push_back(std::to_string(page) + " " + widget.line);
        }
        // The template's lines begin with its page 1.
        std::istringstream unfilled(WidgetStates(testsupport::Fixture(c.fixture)));
        for (std::string line; std::getline(unfilled, line);)
            lines.push_back(std::to_string(filled + 1) + line.substr(1));
        std::sort(lines.begin(), lines.end());
        std::string expected;
        for (const std::string& line : lines)
            expected += line + "\n";
        EXPECT_EQ(WidgetStates(output), expected);
        // Poppler and MuPDF draw each ticked box darker than the copy left unfilled, the others alike.
        for (const char* tool : {"pdftoppm", "mutool"}) {
            std::string said;
            const GreyPage off = DrawGrey(output, filled + 1, &said, tool);
            for (int page = 1; page <= filled; ++page) {
                const GreyPage drawn = DrawGrey(output, page, &said, tool);
                for (const Widget& widget : c.widgets) {
                    if (widget.box.empty())
                        continue;
                    const int more = drawn.Dark(widget.box.data()) - off.Dark(widget.box.data());
                    if (widget.ticked)
                        EXPECT_GT(more, 20) << tool << ", page " << page << ": " << widget.line;
                    else
                        EXPECT_LE(more, 4) << tool << ", page " << page << ": " << widget.line;
                }
            }
        }
    }
}

TEST(TemplateLooks, ButtonsBelowAGroupThatIsAWidgetKeepTheirPlaces)
{
    // Scribus writes a radio group's field node as a widget of its own, listed in the
    // page's Annots with the Rect [0 0 0 0], its buttons as its Kids. Each button of every
    // copy keeps its own Rect, looks (AP) and MK: the buttons stand where the template has
    // them, as poppler and MuPDF draw them, and the group, renamed as any field, takes its
    // value (its own widget, which has no looks, shows Off). The lines are "Rect, states
    // of AP's N, MK" of each widget with a size, then each widget of the form: its page,
    // name, value and state.
    const std::string fixture = "generated/scribus-form.pdf";
    const std::string output = Merge("scribus-group.pdf", {{fixture, {}}, {fixture, {{"size", "large"}}}});
    if (!testsupport::HasTool("qpdf"))
        GTEST_SKIP() << "qpdf is missing";
    const std::string buttons =
        "import json, subprocess, sys\n"
        "data = json.loads(subprocess.run(['qpdf', '--json=2', sys.argv[1]], capture_output=True).stdout)\n"
        "objects = data['qpdf'][1]\n"
        "def get(v):\n"
        "    return objects.get('obj:' + v, {}).get('value') if isinstance(v, str) and v.endswith(' R') else v\n"
        "for page in data['pages']:\n"
        "    for ref in get(get(page['object'])['/Annots']):\n"
        "        w = get(ref)\n"
        "        if w.get('/Rect') != [0, 0, 0, 0] and w.get('/Parent'):\n"
        "            states = sorted(get(get(w.get('/AP', {})).get('/N', {})) or {})\n"
        "            print(page['pageposfrom1'], [round(float(x), 2) for x in w['/Rect']], states, get(w.get('/MK')))\n";
    const std::string script = LooksOutputPath("scribus-buttons.py");
    testsupport::WriteFile(script, buttons);
    const std::string theirs = testsupport::RunCommand(
        "/usr/bin/python3 " + Quoted(script) + " " + Quoted(testsupport::Fixture(fixture)));
    // The template's lines, each once for page 1 and once for page 2.
    std::string expected = theirs;
    std::istringstream lines(theirs);
    for (std::string line; std::getline(lines, line);)
        expected += "2" + line.substr(1) + "\n";
    EXPECT_NE(theirs, "");
    EXPECT_EQ(testsupport::RunCommand("/usr/bin/python3 " + Quoted(script) + " " + Quoted(output)), expected);
    EXPECT_EQ(WidgetStates(output), "1 agree /Off /Off\n1 size /DV -\n1 size /DV /Off\n1 size /DV /Off\n"
                                    "2 agree /Off /Off\n2 size /large /Off\n2 size /large /Off\n2 size /large /large\n");
    for (const char* tool : {"pdftoppm", "mutool"}) {
        SCOPED_TRACE(tool);
        if (!testsupport::HasTool(tool))
            continue;
        const std::string template_ = Drawn(tool, testsupport::Fixture(fixture), 1);
        EXPECT_FALSE(template_.empty());
        EXPECT_TRUE(Drawn(tool, output, 1) == template_) << "the first copy is drawn otherwise than its template";
        EXPECT_FALSE(Drawn(tool, output, 2) == template_) << "the second copy does not show its choice";
    }
}
