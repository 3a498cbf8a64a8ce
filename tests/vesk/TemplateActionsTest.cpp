// Merged copies of a template page carry the actions of the page and the template's
// document scripts: each copy's actions act on that copy, nothing of another page of
// the template comes along, and no script of an earlier template is lost; judged on
// the finished file by qpdf, on either merge path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../TestSupport.h"
#include "base/Log.h"
#include "vesk/CMyPDFDriver.h"

namespace {

std::string ActionsOutputPath(const std::string& name)
{
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder ? folder : "/tmp") + "/vesk-template-actions-" + name;
}

// Merges a copy of page 1 of each template into output, unfilled; the failure text, or "".
std::string Merge(const std::string& output, const std::vector<std::string>& templates)
{
    CPDFLog log;
    std::unique_ptr<CMyPDFDriver> driver = CMyPDFDriver::Create(&log, nullptr);
    if (!driver || !driver->BeginVesk(output.c_str(), nullptr, false, false))
        return "BeginVesk";
    for (const std::string& path : templates) {
        if (!driver->BeginPage(path.c_str(), 1, 0, 0) || !driver->EndPage())
            return driver->GetLastError().GetText();
    }
    return driver->EndVesk() ? "" : driver->GetLastError().GetText();
}

// qpdf finds the file sound; the failure text, or "".
std::string Unsound(const std::string& path)
{
    int status = -1;
    std::string said = testsupport::RunCommand("qpdf --check '" + path + "' 2>&1", &status);
    return status == 0 && said.find("WARNING") == std::string::npos ? "" : said;
}

}  // namespace

// Hide actions name the copy's own field by reference once Ostrel has renamed it, go-to
// actions by name (a widget's, in a Next chain, the page's own) go to their own page, and
// an action on an annotation of page 2 (a widget holding a value, a screen, a movie in a
// Next chain) is left out instead of bringing the annotation along (see actionjudge.py).
TEST(TemplateActions, EveryCopyActsOnItsOwnPageAndNothingOfAnotherPageComes)
{
    if (!testsupport::HasTool("qpdf"))
        GTEST_SKIP() << "qpdf is missing";
    const std::string output = ActionsOutputPath("targets.pdf");
    const std::string fixture = testsupport::Fixture("merge-action-targets.pdf");
    ASSERT_EQ(Merge(output, {fixture, fixture, fixture}), "");
    ASSERT_EQ(Unsound(output), "");
    int status = -1;
    const std::string said = testsupport::RunCommand(
        std::string(VESK_TEST_TOOLS_SOURCE) + "/actionjudge.py '" + output + "' 3 2>&1", &status);
    EXPECT_EQ(status, 0) << said;
}

// Two templates whose scripts have the same names, one of them in UTF-16: every script
// of both is kept, the later one numbered in its name's own encoding.
TEST(TemplateActions, KeepEveryScriptOfEachTemplateNumberedInItsNamesEncoding)
{
    if (!testsupport::HasTool("qpdf"))
        GTEST_SKIP() << "qpdf is missing";
    const std::string output = ActionsOutputPath("scripts.pdf");
    ASSERT_EQ(Merge(output, {testsupport::Fixture("merge-scripts-e.pdf"), testsupport::Fixture("merge-scripts-b.pdf"),
                             testsupport::Fixture("merge-scripts-e.pdf")}),
              "");
    ASSERT_EQ(Unsound(output), "");
    const std::string said =
        testsupport::RunCommand(std::string(VESK_TEST_TOOLS_SOURCE) + "/scriptnames.py '" + output + "' 2>&1");
    EXPECT_EQ(said,
              "init\tvar initE = 1;\n"
              "init (2)\tvar initB = 1;\n"
              "other\tvar otherE = 2;\n"
              "other (2)\tvar otherB = 2;\n"
              "\u65e5\u672c\tvar nihonE = 3;\n"
              "\u65e5\u672c (2)\tvar nihonB = 3;\n");
}

// A template's tree walked as read: scripts in leaves below Kids, an indirect one, names out
// of order and repeated within the template; each is kept once, in the order of the names.
TEST(TemplateActions, KeepEveryScriptOfATreeWithKidsAndNamesOutOfOrder)
{
    if (!testsupport::HasTool("qpdf"))
        GTEST_SKIP() << "qpdf is missing";
    const std::string fixture = testsupport::WritePdf(
        ActionsOutputPath("scripts-kids-template.pdf"),
        {"<< /Type /Catalog /Pages 2 0 R /Names << /JavaScript 4 0 R >> >>",
         "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
         "<< /Kids [5 0 R 6 0 R] >>",
         "<< /Names [(b) << /S /JavaScript /JS (b1) >> (a) << /S /JavaScript /JS (a1) >>"
         " (b) << /S /JavaScript /JS (b2) >>] >>",
         "<< /Names [(a) << /S /JavaScript /JS (a2) >> (c) 7 0 R] >>", "<< /S /JavaScript /JS (c1) >>"});
    const std::string output = ActionsOutputPath("scripts-kids.pdf");
    ASSERT_EQ(Merge(output, {fixture, fixture}), "");
    ASSERT_EQ(Unsound(output), "");
    EXPECT_EQ(testsupport::RunCommand(std::string(VESK_TEST_TOOLS_SOURCE) + "/scriptnames.py '" + output + "' 2>&1"),
              "a\ta1\na (2)\ta2\nb\tb1\nb (2)\tb2\nc\tc1\n");
}

// An Annots entry that is no dictionary is no annotation: the page merges without it,
// with its widget, on every copy.
TEST(TemplateActions, AnAnnotsEntryThatIsNoDictionaryIsLeftOut)
{
    if (!testsupport::HasTool("qpdf"))
        GTEST_SKIP() << "qpdf is missing";
    struct Case
    {
        const char* kind;
        const char* entry;
    };
    const Case cases[] = {
        {"number", "7"},         {"real", "2.5"},      {"name", "/Widget"},      {"array", "[4 0 R]"},
        {"string", "(note)"},    {"boolean", "true"},  {"stream", "6 0 R"},      {"indirect-number", "7 0 R"},
        {"indirect-array", "8 0 R"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string fixture = testsupport::WritePdf(
            ActionsOutputPath(std::string("odd-annots-") + c.kind + "-template.pdf"),
            {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>",
             "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
             std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 5 0 R /Annots [") +
                 c.entry + " 4 0 R] >>",
             "<< /Type /Annot /Subtype /Widget /FT /Tx /T (kept) /V (1) /Rect [10 10 90 30] /P 3 0 R"
             " /DA (/Helv 10 Tf 0 g) >>",
             "<< /Length 19 >>\nstream\n0 0 1 rg 0 0 9 9 re\nendstream",
             "<< /Length 1 >>\nstream\nq\nendstream", "11", "[4 0 R 4 0 R]"});
        const std::string output = ActionsOutputPath(std::string("odd-annots-") + c.kind + ".pdf");
        const std::string failed = Merge(output, {fixture, fixture});
        EXPECT_EQ(failed, "");
        if (!failed.empty())
            continue;
        EXPECT_EQ(Unsound(output), "");
        // The number of annotations of each page, as qpdf reads them.
        const std::string said = testsupport::RunCommand(
            "qpdf --json '" + output + "' | /usr/bin/python3 -c 'import json, sys; d = json.load(sys.stdin); "
            "o = d[\"qpdf\"][1]; print([len(o[\"obj:\" + p[\"object\"]][\"value\"].get(\"/Annots\", [])) "
            "for p in d[\"pages\"]])'");
        EXPECT_EQ(said, "[1, 1]\n");
    }
}

namespace {

// What actionchains.py prints of the copy at path: the actions of each page and annotation.
std::string Chains(const std::string& path)
{
    return testsupport::RunCommand(std::string(VESK_TEST_TOOLS_SOURCE) + "/actionchains.py '" + path + "' 2>&1");
}

// Where MuPDF sends the links of the copy at path (linkpages.js), with its warnings.
std::string LinkPages(const std::string& path)
{
    return testsupport::RunCommand("mutool run '" + std::string(VESK_TEST_TOOLS_SOURCE) + "/linkpages.js' '" + path +
                                   "' 2>&1");
}

// The lines of text once for each of pages pages, "#" standing for the page's number.
std::string PerPage(const std::string& text, int pages)
{
    std::string said;
    for (int page = 1; page <= pages; ++page) {
        std::string lines = text;
        for (size_t at = lines.find('#'); at != std::string::npos; at = lines.find('#', at))
            lines.replace(at, 1, std::to_string(page));
        said += lines;
    }
    return said;
}

}  // namespace

// A Next chain of 2,000 actions and name trees 100 levels deep merge whole: every copy runs
// the whole chain, and its links, by a name in the deepest leaf, go to their own page.
TEST(TemplateActions, LongChainsAndDeepNameTreesMergeWhole)
{
    if (!testsupport::HasTool("qpdf") || !testsupport::HasTool("mutool"))
        GTEST_SKIP() << "qpdf or mutool is missing";
    std::string steps;
    for (int step = 1; step <= 2000; ++step)
        steps += (step > 1 ? " > " : "") + std::string("JavaScript(step ") + std::to_string(step) + ")";
    struct Case
    {
        const char* fixture;
        std::string chains;
        std::string links;
    } cases[] = {
        {"merge-next-chain-long.pdf", "page #: Link[0] A: " + steps + "\n", ""},
        {"merge-name-tree-deep.pdf", "page #: Link[0] Dest: page #\npage #: Link[1] A: GoTo(page #)\n",
         "page #: link -> page #\npage #: link -> page #\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::string fixture = testsupport::Fixture(c.fixture);
        const std::string output = ActionsOutputPath(std::string("whole-") + c.fixture);
        ASSERT_EQ(Merge(output, {fixture, fixture, fixture}), "");
        EXPECT_EQ(Unsound(output), "");
        EXPECT_EQ(Chains(output), PerPage(c.chains, 3));
        EXPECT_EQ(LinkPages(output), PerPage(c.links, 3));
    }
    // The scripts of the deep tree are the output's.
    const std::string output = ActionsOutputPath("whole-merge-name-tree-deep.pdf");
    EXPECT_EQ(testsupport::RunCommand(std::string(VESK_TEST_TOOLS_SOURCE) + "/scriptnames.py '" + output + "' 2>&1"),
              "deep\tvar deep = 1;\n");
}

// Links and go-to actions whose names are strings that only the catalog's Dests defines go
// where MuPDF sends them in the template: to their own page on every copy, by an explicit
// destination; one to page 2 or by a name defined nowhere goes nowhere.
TEST(TemplateActions, StringsThatOnlyTheCatalogsDestsDefineGoToTheirOwnPage)
{
    if (!testsupport::HasTool("qpdf") || !testsupport::HasTool("mutool"))
        GTEST_SKIP() << "qpdf or mutool is missing";
    const std::string fixture = testsupport::Fixture("merge-string-dests.pdf");
    const std::string followed = LinkPages(fixture);
    ASSERT_NE(followed.find("page 1: link -> page 1\npage 1: link -> page 1\npage 1: link -> page 2\n"),
              std::string::npos)
        << followed;
    const std::string output = ActionsOutputPath("string-dests.pdf");
    ASSERT_EQ(Merge(output, {fixture, fixture, fixture}), "");
    EXPECT_EQ(Unsound(output), "");
    EXPECT_EQ(Chains(output), PerPage("page #: Link[0] Dest: page #\npage #: Link[1] A: GoTo(page #)\n", 3));
    EXPECT_EQ(LinkPages(output), PerPage("page #: link -> page #\npage #: link -> page #\n", 3));
}

// An action the copy cannot carry out (a hide of a field of page 2, by reference or by
// name, a go-to to page 2 or by a name the template does not define) is cut out of its
// chain, and what ran before and after it still runs, linked up (also an element of a Next
// array whose own chain holds another cut); a link to page 2 keeps its place and does
// nothing, in MuPDF too, and no link goes to another copy's page. The copy judge holds each
// chain's shape to that too.
TEST(TemplateActions, AnActionLeftOutGivesItsPlaceInItsChainToWhatFollowedIt)
{
    if (!testsupport::HasTool("qpdf") || !testsupport::HasTool("mutool"))
        GTEST_SKIP() << "qpdf or mutool is missing";
    const std::string fixture = testsupport::Fixture("merge-chain-cuts.pdf");
    const std::string output = ActionsOutputPath("chain-cuts.pdf");
    ASSERT_EQ(Merge(output, {fixture, fixture, fixture}), "");
    EXPECT_EQ(Unsound(output), "");
    EXPECT_EQ(Chains(output), PerPage("page #: page AA/C: GoTo(page #)\n"
                                      "page #: hide-other-ref A: Hide(amount)\n"
                                      "page #: nowhere-first AA/U: Hide(amount) > JavaScript(var done = 1;)\n"
                                      "page #: cut-between A: GoTo(page #) > Hide(amount)\n"
                                      "page #: hide-other-name A: JavaScript(var done = 1;)\n"
                                      "page #: hide-names A: Hide(amount)\n"
                                      "page #: page-2-in-array A: JavaScript(var done = 1;) > Hide(amount)\n"
                                      "page #: cuts-in-array A: JavaScript(var done = 1;) > Hide(amount) > "
                                      "JavaScript(var done = 1;) > Hide(amount)\n",
                                      3));
    EXPECT_EQ(LinkPages(output), "");
    // Each link keeps its place on every page.
    const std::string said = testsupport::RunCommand(
        "qpdf --json '" + output + "' | /usr/bin/python3 -c 'import json, sys; d = json.load(sys.stdin); "
        "o = d[\"qpdf\"][1]; print([len(o[\"obj:\" + p[\"object\"]][\"value\"][\"/Annots\"]) for p in d[\"pages\"]])'");
    EXPECT_EQ(said, "[13, 13, 13]\n");
}

// The scripts of each copy's fields, button and page name that copy's fields: a string
// literal whose whole text is a field's name (in a string, a compressed stream, a UTF-16
// Next, an action held directly by the widget, spelt with escapes) gains the copy's -N, while
// comments, regular expressions (also after return or the head of an if), a template
// literal's text, other text and the document script stay as the template has them; a field
// below another is named by its copy's full name, each of whose partial names gains the -N
// its field gains (r1-N.choice1-N below a renamed group, group.amount-N below one that is
// not); on both merge paths alike, for as many rows as make a page worth preparing.
TEST(TemplateActions, ScriptsNameTheFieldsOfTheirOwnCopy)
{
    if (!testsupport::HasTool("qpdf"))
        GTEST_SKIP() << "qpdf is missing";
    const std::string direct = testsupport::WritePdf(
        ActionsOutputPath("script-names-direct-template.pdf"),
        {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /DA (/Helv 9 Tf 0 g)"
         " /DR << /Font << /Helv 5 0 R >> >> >> >>",
         "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Font << /Helv 5 0 R >> >>"
         " /Contents 6 0 R /Annots [4 0 R] >>",
         "<< /Type /Annot /Subtype /Widget /FT /Tx /T (amount) /Rect [10 10 90 30] /P 3 0 R /DA (/Helv 9 Tf 0 g)"
         " /AA << /K << /S /JavaScript /JS (if (!event.willCommit) getField\\(\"amount\"\\);) >> >> >>",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
         "<< /Length 19 >>\nstream\n0 0 1 rg 0 0 9 9 re\nendstream"});
    struct Case
    {
        std::string fixture;
        std::string chains;
        std::string scripts;
    } cases[] = {
        {testsupport::Fixture("merge-script-field-names.pdf"),
         "page #: page AA/O: JavaScript(if (/\"tax\"/.test(s)) s = 'tax-#';)\n"
         "page #: total AA/C: JavaScript(AFSimple_Calculate(\"SUM\", new Array(\"amount-#\",\"tax-#\"));)\n"
         "page #: total AA/F: JavaScript(AFNumber_Format(2, 0, 0, 0, \"\", true);)\n"
         "page #: set A: JavaScript(this.getField('amount-#').value = 1; // \"amount\") > "
         "JavaScript(var amount = \"amount total\"; this.getField(\"tax-#\").value = amount; "
         "/* 'tax' */ var x = 't\\x61x-#', y = \"am\" + \"ount\";)\n",
         "watch\tvar watched = \"amount\";\n"},
        {direct, "page #: amount AA/K: JavaScript(if (!event.willCommit) getField(\"amount-#\");)\n", ""},
        {testsupport::Fixture("merge-script-kid-names.pdf"),
         "page #: set A: JavaScript(this.getField(\"r1-#.choice1-#\").value = \"choice1\"; "
         "this.getField(\"r1-#\").value = \"a\"; this.getField('group.amount-#').value = 1; "
         "var g = \"group\", n = \"r1.choice1 \";) > "
         "JavaScript(this.getField(\"r1-#.choice1-#\").display = display.hidden;)\n",
         ""},
        {testsupport::Fixture("merge-script-regex-escapes.pdf"),
         "page #: tax AA/K: JavaScript(function ok(s) { return /\"amount\"/.test(s) ? 'amount-#' : \"tax-#\"; } "
         "if (event.change) /'/.test(event.change); var i = 0; i++ / 2; "
         "event.rc = ok(this.getField(\"tax-#\").valueAsString);)\n"
         "page #: check A: JavaScript(var a = this.getField(\"am\\x6funt-#\"), t = this.getField('\\u0074ax-#'), "
         "o = this.getField(\"\\141mount-#\"), u = this.getField(\"t\\u{61}x-#\"); var no = \"am\\x6fount\";) > "
         "JavaScript(var s = `${this.getField(\"amount-#\").value} 'tax'`; typeof /\"tax\"/ && app.alert(s);)\n",
         ""},
    };
    const int rows = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::string output = ActionsOutputPath("script-field-names.pdf");
        ASSERT_EQ(Merge(output, std::vector<std::string>(rows, c.fixture)), "");
        EXPECT_EQ(Unsound(output), "");
        EXPECT_EQ(Chains(output), PerPage(c.chains, rows));
        EXPECT_EQ(testsupport::RunCommand(std::string(VESK_TEST_TOOLS_SOURCE) + "/scriptnames.py '" + output + "' 2>&1"),
                  c.scripts);
    }
}
