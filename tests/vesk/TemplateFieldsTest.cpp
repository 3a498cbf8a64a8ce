// Merged copies of form templates keep what their fields are in the file: names in
// the file's own encoding, the looks the template's form gives them, the fonts their
// values are drawn with; judged on the finished file, on either merge path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "../TestSupport.h"
#include "../object/ObjectTestUtil.h"
#include "base/Log.h"
#include "document/CPDFCatalog.h"
#include "document/CPDFPage.h"
#include "document/CPDFResDict.h"
#include "file/CPDFFileStruct.h"
#include "interactive/CPDFAcroForm.h"
#include "object/CPDFArray.h"
#include "object/CPDFDict.h"
#include "object/CPDFString.h"
#include "pdfdoc/CPDFDoc.h"
#include "pdfdoc/CPDFLib.h"
#include "vesk/CMyPDFDriver.h"

namespace {

// FIELD titles (host text) and values, given on every page.
using Fills = std::vector<std::pair<std::string, std::string>>;

std::string FieldsOutputPath(const std::string& name)
{
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder ? folder : "/tmp") + "/vesk-template-fields-" + name;
}

// Merges page 1 of each template at paths, in turn, each filled with fills, into output;
// qpdf checks it, and warns of nothing unless warnings.
void MergeTemplates(const std::vector<std::string>& paths, const std::string& output, const Fills& fills,
                    bool warnings = false)
{
    CPDFLog log;
    std::unique_ptr<CMyPDFDriver> driver = CMyPDFDriver::Create(&log, nullptr);
    EXPECT_TRUE(driver && driver->BeginVesk(output.c_str(), nullptr, false, false));
    for (size_t page = 0; driver && page < paths.size(); ++page) {
        EXPECT_TRUE(driver->BeginPage(paths[page].c_str(), 1, 0, 0))
            << driver->GetLastError().GetText();
        for (const auto& [title, value] : fills) {
            EXPECT_TRUE(driver->BeginField(title.c_str(), value.c_str())) << title;
            EXPECT_TRUE(driver->EndField());
        }
        EXPECT_TRUE(driver->EndPage()) << driver->GetLastError().GetText();
    }
    EXPECT_TRUE(driver && driver->EndVesk()) << driver->GetLastError().GetText();
    if (testsupport::HasTool("qpdf")) {
        int status = -1;
        const std::string said = testsupport::RunCommand("qpdf --check '" + output + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << said;
        EXPECT_TRUE(warnings || said.find("WARNING") == std::string::npos) << said;
    }
}

// Merges pages copies of page 1 of the template at path, each filled with fills, into
// output, as MergeTemplates.
void MergeInto(const std::string& path, const std::string& output, int pages, const Fills& fills, bool warnings = false)
{
    MergeTemplates(std::vector<std::string>(static_cast<size_t>(pages), path), output, fills, warnings);
}

// Merges pages copies of page 1 of the fixture, each filled with fills; the output's path.
std::string Merge(const std::string& fixture, int pages, const Fills& fills)
{
    const std::string output = FieldsOutputPath(fixture);
    MergeInto(testsupport::Fixture(fixture), output, pages, fills);
    return output;
}

// What qpdf reads of the file at path: for each object that python's expression keep
// (of the object's value v, a dictionary) keeps, the value of show, one line each.
std::string QpdfObjects(const std::string& path, const std::string& keep, const std::string& show)
{
    return testsupport::RunCommand(
        "qpdf --json '" + path +
        "' | /usr/bin/python3 -c 'import json, sys\n"
        "for k, o in json.load(sys.stdin)[\"qpdf\"][1].items():\n"
        "    v = o.get(\"value\")\n"
        "    if isinstance(v, dict) and (" + keep + "): print(" + show + ")'");
}

// A finished file read back: entries of the widgets of its pages and of its form's DR.
class Finished
{
public:
    explicit Finished(const std::string& path)
    {
        Exception error;
        lib_ = CPDFLib::Create(nullptr, nullptr, nullptr, nullptr, nullptr, -1);
        doc_ = lib_->OpenDoc(path.c_str(), &error);
        if (!doc_)
            ADD_FAILURE() << path << ": " << testsupport::ErrorText(error);
    }
    ~Finished()
    {
        if (doc_)
            lib_->CloseDoc(std::move(doc_));
    }
    int Pages() const { return doc_ ? doc_->GetPageCount() : 0; }

    // The entry key of annotation index of page page (from 0) as written; "-" when absent.
    std::string Widget(int page, int index, const char* key)
    {
        CPDFPage* copy = doc_ ? doc_->GetPage(page) : nullptr;
        CPDFArray* annots = copy ? copy->Get_Annots() : nullptr;
        auto* annot = annots ? dynamic_cast<CPDFDict*>(annots->GetObj(doc_.get(), index)) : nullptr;
        if (!annot)
            return "?";
        CPDFObject* value = annot->GetObj(doc_.get(), key);
        return value ? objtest::Write(*value) : "-";
    }
    // The bytes of the T of annotation index of page page (from 0); "?" without one.
    std::string Name(int page, int index)
    {
        CPDFPage* copy = doc_ ? doc_->GetPage(page) : nullptr;
        CPDFArray* annots = copy ? copy->Get_Annots() : nullptr;
        auto* annot = annots ? dynamic_cast<CPDFDict*>(annots->GetObj(doc_.get(), index)) : nullptr;
        auto* name = annot ? dynamic_cast<CPDFString*>(annot->GetObj(doc_.get(), "T")) : nullptr;
        return name ? name->ToString() : "?";
    }
    // The value of the field of annotation index of page page (from 0), held by the
    // annotation or, when it has no name of its own, by its Parent; "-" when it has none.
    std::string FieldValue(int page, int index)
    {
        CPDFPage* copy = doc_ ? doc_->GetPage(page) : nullptr;
        CPDFArray* annots = copy ? copy->Get_Annots() : nullptr;
        auto* annot = annots ? dynamic_cast<CPDFDict*>(annots->GetObj(doc_.get(), index)) : nullptr;
        if (annot && !annot->HasKey("T"))
            annot = dynamic_cast<CPDFDict*>(annot->GetObj(doc_.get(), "Parent"));
        CPDFObject* value = annot ? annot->GetObj(doc_.get(), "V") : nullptr;
        return value ? objtest::Write(*value) : "-";
    }
    // The count of the form's top-level fields.
    int TopFields()
    {
        auto* catalog = doc_ ? dynamic_cast<CPDFCatalog*>(doc_->GetTrailer()->Get_Root()) : nullptr;
        CPDFAcroForm* form = catalog ? catalog->Get_AcroForm() : nullptr;
        return form && form->Get_Fields() ? form->Get_Fields()->GetCount() : -1;
    }
    // The entry key of the font named name in the form's DR; "-" when DR has no such font.
    std::string DefaultFont(const char* name, const char* key)
    {
        auto* catalog = doc_ ? dynamic_cast<CPDFCatalog*>(doc_->GetTrailer()->Get_Root()) : nullptr;
        CPDFAcroForm* form = catalog ? catalog->Get_AcroForm() : nullptr;
        CPDFResDict* resources = form ? form->Get_DR() : nullptr;
        auto* fonts = resources ? dynamic_cast<CPDFDict*>(resources->GetObj(doc_.get(), "Font")) : nullptr;
        auto* font = fonts ? dynamic_cast<CPDFDict*>(fonts->GetObj(doc_.get(), name)) : nullptr;
        CPDFObject* value = font ? font->GetObj(doc_.get(), key) : nullptr;
        return value ? objtest::Write(*value) : "-";
    }

private:
    std::unique_ptr<CPDFLib> lib_;
    std::unique_ptr<CPDFDoc> doc_;
};

constexpr int kPages = 4;

// An ASCII value as a merge writes it: UTF-16BE in hexadecimal behind FE FF.
std::string TextValue(const std::string& ascii)
{
    std::string written = "<FEFF";
    for (char c : ascii) {
        char unit[5];
        std::snprintf(unit, sizeof unit, "00%02X", static_cast<unsigned char>(c));
        written += unit;
    }
    return written + ">";
}

// The lines of copies pages, "{n}" in each standing for the page's number, each behind
// that number and a space when numbered, with a line end; sorted and joined.
std::string PageLines(const std::vector<std::string>& lines, int copies, bool numbered)
{
    std::vector<std::string> expected;
    for (int page = 1; page <= copies; ++page) {
        for (std::string line : lines) {
            for (size_t at; (at = line.find("{n}")) != std::string::npos;)
                line.replace(at, 3, std::to_string(page));
            expected.push_back((numbered ? std::to_string(page) + " " : std::string()) + line + "\n");
        }
    }
    std::sort(expected.begin(), expected.end());
    std::string joined;
    for (const std::string& line : expected)
        joined += line;
    return joined;
}

}  // namespace

TEST(TemplateFields, KeepTheLooksTheTemplateFormGivesThem)
{
    Finished file(Merge("form-default-looks.pdf", kPages, {{"title", "Heading"}, {"plain", "text"}}));
    ASSERT_EQ(file.Pages(), kPages);
    struct Case
    {
        int widget;
        const char* da;
        const char* q;
    };
    // title has no DA or Q of its own: the template form's; plain keeps its own.
    const Case cases[] = {{0, "(0 0 0.95 rg /F1 18 Tf)", "1"}, {1, "(/F1 10 Tf 0 g)", "0"}};
    for (int page = 0; page < kPages; ++page) {
        for (const Case& c : cases) {
            SCOPED_TRACE("page " + std::to_string(page + 1) + ", widget " + std::to_string(c.widget));
            EXPECT_EQ(file.Widget(page, c.widget, "DA"), c.da);
            EXPECT_EQ(file.Widget(page, c.widget, "Q"), c.q);
        }
    }
    // The font the DA names is the template's.
    EXPECT_EQ(file.DefaultFont("F1", "BaseFont"), "/Courier");
}

TEST(TemplateFields, KeepTheFontsTheirAppearancesDrewWith)
{
    const std::string output =
        Merge("form-appearance-font.pdf", kPages, {{"note", "first"}, {"memo", "second"}, {"kept", "third"}});
    Finished file(output);
    ASSERT_EQ(file.Pages(), kPages);
    for (int page = 0; page < kPages; ++page) {
        for (int widget = 0; widget < 3; ++widget)
            EXPECT_EQ(file.Widget(page, widget, "AP"), "-") << "page " << page + 1 << ", widget " << widget;
    }
    struct Case
    {
        const char* name;
        const char* baseFont;
    };
    // F2 is an object of its own, F3 written into the appearance's resources; the
    // form's Helv stays the font of that name.
    const Case cases[] = {{"F2", "/Times-Roman"}, {"F3", "/Courier"}, {"Helv", "/Helvetica"}};
    for (const Case& c : cases)
        EXPECT_EQ(file.DefaultFont(c.name, "BaseFont"), c.baseFont) << c.name;
    if (!testsupport::HasTool("pdftoppm"))
        return;
    // Poppler draws the values anew and finds each DA's font.
    const std::string said =
        testsupport::RunCommand("pdftoppm -r 36 -png '" + output + "' '" + output + "-page' 2>&1");
    EXPECT_EQ(said.find("font"), std::string::npos) << said;
}

TEST(TemplateFields, DrawWithTheFontsTheirTemplateDrawsWhereItsFormHoldsNone)
{
    if (!testsupport::HasTool("qpdf"))
        GTEST_SKIP() << "qpdf is missing";
    struct Case
    {
        // A template merged before the fixture: its form's DR holds F1 (Helvetica).
        const char* before;
        std::vector<std::string> fonts;
    };
    // Each field of the fixture's page, the font its DA names and the BaseFont the output
    // form's DR holds under that name: apfont's appearance's font (not the page's F1),
    // pagefont's page's font, and nofont's name as the template names it, which no DR holds.
    const Case cases[] = {
        {nullptr, {"apfont-1 F1 Courier", "pagefont-1 F2 Times-Bold", "nofont-1 F9 -"}},
        {"judge-f1-helvetica.pdf", {"apfont-2 F1_1 Courier", "pagefont-2 F2 Times-Bold", "nofont-2 F9 -"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before ? c.before : "alone");
        const std::string output = FieldsOutputPath(std::string("da-font-") + (c.before ? "after.pdf" : "alone.pdf"));
        std::vector<std::string> templates = {testsupport::Fixture("form-da-font-undeclared.pdf")};
        if (c.before)
            templates.insert(templates.begin(), testsupport::Fixture(c.before));
        MergeTemplates(templates, output, {{"apfont", "first"}, {"pagefont", "second"}});
        const std::string fonts = testsupport::RunCommand(
            "qpdf --json '" + output +
            "' | /usr/bin/python3 -c 'import json, re, sys\n"
            "o = json.load(sys.stdin)[\"qpdf\"][1]\n"
            "get = lambda v: o[\"obj:\" + v][\"value\"] if isinstance(v, str) and v.endswith(\" R\") else v\n"
            "form = get(get(o[\"trailer\"][\"value\"][\"/Root\"])[\"/AcroForm\"])\n"
            "held = get(get(form[\"/DR\"])[\"/Font\"])\n"
            "for e in o.values():\n"
            "    v = e.get(\"value\")\n"
            "    if isinstance(v, dict) and \"/T\" in v and \"/DA\" in v:\n"
            "        name = re.search(r\"/(\\S+) [-.\\d]+ Tf\", v[\"/DA\"]).group(1)\n"
            "        font = get(held.get(\"/\" + name))\n"
            "        print(v[\"/T\"][2:], name, font[\"/BaseFont\"][1:] if font else \"-\")'");
        for (const std::string& font : c.fonts)
            EXPECT_NE(fonts.find(font + "\n"), std::string::npos) << font << " in\n" << fonts;
    }
}

TEST(TemplateFields, KeepTheirNamesAsTheFileWritesThem)
{
    // Titles in Shift-JIS: "caf" names no field; temp° is the field named in PDFDocEncoding.
    const std::string output =
        Merge("form-pdfdoc-names.pdf", kPages, {{"caf", "none"}, {"temp\x81\x8B", "25"}, {"plain", "p"}});
    Finished file(output);
    ASSERT_EQ(file.Pages(), kPages);
    struct Case
    {
        const char* name;
        const char* value;
    };
    // Each field keeps its bytes, the page number behind them.
    const Case cases[] = {{"caf\xE9", "-"}, {"caf\xE8", "-"}, {"temp\xB0", "<FEFF00320035>"}, {"plain", "<FEFF0070>"}};
    for (int page = 0; page < kPages; ++page) {
        for (int widget = 0; widget < 4; ++widget) {
            const Case& c = cases[widget];
            const std::string renamed = c.name + ("-" + std::to_string(page + 1));
            EXPECT_EQ(file.Name(page, widget), renamed);
            EXPECT_EQ(file.Widget(page, widget, "V"), c.value) << renamed;
        }
    }
    if (!testsupport::HasTool("qpdf"))
        return;
    // qpdf reads the names as the file means them, in UTF-8: every field apart.
    const std::string names = testsupport::RunCommand(
        "qpdf --json --json-key=acroform '" + output +
        "' | /usr/bin/python3 -c 'import json, sys; "
        "print(\" \".join(f[\"fullname\"] for f in json.load(sys.stdin)[\"acroform\"][\"fields\"]))'");
    EXPECT_EQ(names, "caf\xC3\xA9-1 caf\xC3\xA8-1 temp\xC2\xB0-1 plain-1 caf\xC3\xA9-2 caf\xC3\xA8-2 temp\xC2\xB0-2 plain-2 "
                     "caf\xC3\xA9-3 caf\xC3\xA8-3 temp\xC2\xB0-3 plain-3 caf\xC3\xA9-4 caf\xC3\xA8-4 temp\xC2\xB0-4 plain-4\n");
}

TEST(TemplateFields, ReachFieldsOfAnyDepth)
{
    // A text field n0.n1. ... .leaf below depth nodes, each the Parent of the next.
    for (int depth : {300, 5000}) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        std::vector<std::string> objects = {
            "<< /Type /Catalog /Pages 2 0 R /AcroForm 3 0 R >>",
            "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
            "<< /Fields [7 0 R] /DR << /Font << /Helv 6 0 R >> >> /DA (/Helv 0 Tf 0 g) >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [5 0 R] >>",
            "<< /Type /Annot /Subtype /Widget /FT /Tx /T (leaf) /Rect [20 200 120 220] /P 4 0 R /Parent " +
                std::to_string(6 + depth) + " 0 R >>",
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
        std::string name;
        for (int level = 0; level < depth; ++level) {
            const int kid = level == depth - 1 ? 5 : 8 + level;
            std::string node = "<< /T (n" + std::to_string(level) + ") /Kids [" + std::to_string(kid) + " 0 R]";
            if (level > 0)
                node += " /Parent " + std::to_string(6 + level) + " 0 R";
            objects.push_back(node + " >>");
            name += "n" + std::to_string(level) + ".";
        }
        const std::string path = FieldsOutputPath("deep-" + std::to_string(depth) + ".pdf");
        testsupport::WritePdf(path + "-template.pdf", objects);
        // qpdf follows field trees to a depth of its own and warns of the widgets below it.
        MergeInto(path + "-template.pdf", path, 2, {{name + "leaf", "deep"}}, true);
        Finished file(path);
        ASSERT_EQ(file.Pages(), 2);
        for (int page = 0; page < 2; ++page) {
            EXPECT_EQ(file.Name(page, 0), "leaf-" + std::to_string(page + 1));
            EXPECT_EQ(file.Widget(page, 0, "V"), "<FEFF0064006500650070>");
        }
        if (!testsupport::HasTool("qpdf"))
            continue;
        // Every node of both copies' trees hangs below its Parent: depth + 1 objects with a Parent a page.
        const std::string parents = QpdfObjects(path, "\"/Parent\" in v and \"/Type\" not in v", "1");
        EXPECT_EQ(std::count(parents.begin(), parents.end(), '\n'), 2 * (depth - 1));
    }
}

TEST(TemplateFields, NameTheFormsFontsInEveryCopyAsInTheFirst)
{
    struct Case {
        const char* fixture;
        Fills fills;
    };
    const Case cases[] = {
        // Each radio button holds a DR of its own with the check mark's font written into it.
        {"radio-own-dr.pdf", {{"r1", "a"}}},
        // Check boxes whose DR names a font dictionary of its own, which their looks name too:
        // the font it holds is written out with the first copy's page.
        {"form-widget-dr-checkboxes.pdf", {{"gdpr", "Yes"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::string output = Merge(c.fixture, 3, c.fills);
        if (!testsupport::HasTool("qpdf"))
            return;
        // Every field node and widget of every copy that has a DR names the form's.
        const std::string dr = QpdfObjects(output, "\"/DR\" in v", "v[\"/DR\"]");
        const std::string form = QpdfObjects(output, "\"/Fields\" in v", "v[\"/DR\"]");
        size_t lines = 0;
        for (size_t start = 0, end; (end = dr.find('\n', start)) != std::string::npos; start = end + 1, ++lines)
            EXPECT_EQ(dr.substr(start, end + 1 - start), form) << dr;
        EXPECT_GE(lines, 6u) << dr;
    }
}

TEST(TemplateFields, FillEveryFieldOfABigTreeAsOfAFlatForm)
{
    // 600 text fields flat, as 12 fields of 50 kids each, and one field of 600 widgets.
    const int count = 600;
    struct Shape
    {
        const char* name;
        // Kids under each top-level field (0: none); whether the kids have names of their own.
        int kids;
        bool namedKids;
        int topFields;
    };
    const Shape shapes[] = {{"flat", 0, true, count}, {"tree", 50, true, 12}, {"widgets", count, false, 1}};
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        std::vector<std::string> objects = {"", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "",
                                            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
        std::string annots;
        std::string tops;
        std::string kids;
        Fills fills;
        for (int n = 0; n < count; ++n) {
            const int number = static_cast<int>(objects.size()) + 1;
            annots += std::to_string(number) + " 0 R ";
            const int group = shape.kids ? n / shape.kids : -1;
            const int parent = number + count - n + group;
            std::string widget = "<< /Type /Annot /Subtype /Widget /P 3 0 R /Rect [" + std::to_string(n % 20 * 30) +
                                 " " + std::to_string(n / 20 * 20) + " " + std::to_string(n % 20 * 30 + 28) + " " +
                                 std::to_string(n / 20 * 20 + 18) + "]";
            if (shape.namedKids)
                widget += " /T (f" + std::to_string(n) + ")";
            widget += shape.kids ? " /Parent " + std::to_string(parent) + " 0 R >>" : " /FT /Tx >>";
            objects.push_back(widget);
            if (!shape.kids) {
                tops += std::to_string(number) + " 0 R ";
                fills.emplace_back("f" + std::to_string(n), "v" + std::to_string(n));
            } else if (shape.namedKids) {
                fills.emplace_back("g" + std::to_string(group) + ".f" + std::to_string(n), "v" + std::to_string(n));
            }
        }
        // The top-level nodes after the widgets, each naming its kids.
        for (int group = 0; shape.kids && group < count / shape.kids; ++group) {
            const int number = static_cast<int>(objects.size()) + 1;
            tops += std::to_string(number) + " 0 R ";
            kids.clear();
            for (int kid = 0; kid < shape.kids; ++kid)
                kids += std::to_string(5 + group * shape.kids + kid) + " 0 R ";
            objects.push_back("<< /FT /Tx /T (g" + std::to_string(group) + ") /Kids [" + kids + "] >>");
        }
        if (!shape.namedKids)
            fills.emplace_back("g0", "all");
        objects[0] = "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + tops +
                     "] /DA (/Helv 9 Tf 0 g) /DR << /Font << /Helv 4 0 R >> >> >> >>";
        objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Annots [" + annots + "] >>";
        const std::string path = FieldsOutputPath(std::string("big-") + shape.name + ".pdf");
        testsupport::WritePdf(path + "-template.pdf", objects);
        MergeInto(path + "-template.pdf", path, 3, fills);
        Finished file(path);
        ASSERT_EQ(file.Pages(), 3);
        EXPECT_EQ(file.TopFields(), 3 * shape.topFields);
        for (int page = 0; page < 3; ++page) {
            int filled = 0;
            for (int n = 0; n < count; ++n) {
                const std::string expected = TextValue(shape.namedKids ? "v" + std::to_string(n) : "all");
                filled += file.FieldValue(page, n) == expected ? 1 : 0;
            }
            EXPECT_EQ(filled, count) << "page " << page + 1;
        }
    }
}

TEST(TemplateFields, FillAKidWithANameOfItsOwnAsAFieldBelowItsGroup)
{
    // A radio group r1 whose Kids hold two widgets (states a and b) and a kid with a name
    // of its own: a widget (state choice1) or a field of two widgets (states x and y).
    // Each field takes its own value and each widget shows its own field's state; the
    // lines are "page fullname value state", {n} standing for the page's number.
    struct Case
    {
        const char* fixture;
        Fills fills;
        std::vector<std::string> widgets;
    };
    const Case cases[] = {
        {"radio-kid-named.pdf", {{"r1", "b"}, {"r1.choice1", "choice1"}},
         {"r1-{n} /b /Off", "r1-{n} /b /b", "r1-{n}.choice1-{n} /choice1 /choice1"}},
        {"radio-kid-named-between.pdf", {{"r1.choice1", "choice1"}, {"r1", "a"}},
         {"r1-{n} /a /a", "r1-{n} /a /Off", "r1-{n}.choice1-{n} /choice1 /choice1"}},
        // The kid's state is none of the group's: it stays as the template has it, and the
        // kid, which holds no value of its own, has the group's (it inherits it).
        {"radio-kid-named-between.pdf", {{"r1", "choice1"}},
         {"r1-{n} /choice1 /Off", "r1-{n} /choice1 /Off", "r1-{n}.choice1-{n} /choice1 /Off"}},
        {"radio-kid-field.pdf", {{"r1", "b"}, {"r1.choice1", "y"}},
         {"r1-{n} /b /Off", "r1-{n} /b /b", "r1-{n}.choice1-{n} /y /Off", "r1-{n}.choice1-{n} /y /y"}},
    };
    constexpr int kCopies = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture + (" " + c.fills.front().first));
        const std::string output = FieldsOutputPath("kid-" + std::string(c.fixture));
        MergeInto(testsupport::Fixture(c.fixture), output, kCopies, c.fills);
        if (!testsupport::HasTool("qpdf"))
            continue;
        const std::string said = testsupport::RunCommand(
            "qpdf --json --json-key=acroform '" + output +
            "' | /usr/bin/python3 -c 'import json, sys\n"
            "for f in sorted(\"%s %s %s %s\" % (f[\"pageposfrom1\"], f[\"fullname\"], f[\"value\"],\n"
            "        f[\"annotation\"][\"appearancestate\"]) for f in json.load(sys.stdin)[\"acroform\"][\"fields\"]):\n"
            "    print(f)'");
        EXPECT_EQ(said, PageLines(c.widgets, kCopies, true));
    }
}

TEST(TemplateFields, LoseTheTemplatesRichTextWhereTheRowFillsThem)
{
    // A viewer that draws rich text shows RV instead of V: a field the row fills keeps no
    // RV, whether its widget or its field node above two widgets held it, as a string or
    // a stream; an empty value clears V and RV alike; a field the row leaves keeps both,
    // where the template holds them (a field node's on the node). The lines are "name
    // value RV" of each node that holds a name and each widget that holds none
    // ("widget"), {n} standing for the page's number.
    struct Case
    {
        const char* fixture;
        Fills fills;
        std::vector<std::string> nodes;
    };
    const Case cases[] = {
        {"form-rich-text.pdf", {{"note", "Row note"}, {"remark", "Row remark"}},
         {"u:note-{n} u:Row note -", "u:remark-{n} u:Row remark -"}},
        {"form-rich-text.pdf", {{"note", ""}}, {"u:note-{n} - -", "u:remark-{n} u:Template remark RV"}},
        {"form-rich-text-kids.pdf", {{"memo", "Row memo"}},
         {"u:memo-{n} u:Row memo -", "widget - -", "widget - -", "u:title-{n} u:Template title RV"}},
        {"form-rich-text-kids.pdf", {{"title", "Row title"}},
         {"u:memo-{n} u:Template memo RV", "widget - -", "widget - -", "u:title-{n} u:Row title -"}},
    };
    constexpr int kCopies = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture + (" " + c.fills.front().first));
        const std::string output = FieldsOutputPath("rich-" + std::string(c.fixture));
        MergeInto(testsupport::Fixture(c.fixture), output, kCopies, c.fills);
        if (!testsupport::HasTool("qpdf"))
            continue;
        const std::string said = testsupport::RunCommand(
            "qpdf --json '" + output +
            "' | /usr/bin/python3 -c 'import json, sys\n"
            "nodes = [o.get(\"value\") for o in json.load(sys.stdin)[\"qpdf\"][1].values()]\n"
            "for line in sorted(\"%s %s %s\" % (v.get(\"/T\", \"widget\"), v.get(\"/V\", \"-\"),\n"
            "        \"RV\" if \"/RV\" in v else \"-\")\n"
            "        for v in nodes if isinstance(v, dict) and (\"/T\" in v or v.get(\"/Subtype\") == \"/Widget\")):\n"
            "    print(line)'");
        EXPECT_EQ(said, PageLines(c.nodes, kCopies, false));
    }
}
