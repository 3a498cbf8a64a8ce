// Files that other programs wrote (tests/fixtures/real, made by
// tools/fixtures/make-real-corpus.sh), one row per file: the reader, the content parser, the
// page copy and the merge program, judged by qpdf, poppler and pdftk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OstrelTestSupport.h"

using ostreltest::FieldValues;
using ostreltest::HasLine;
using ostreltest::IsSoundPDF;
using ostreltest::PageCount;
using ostreltest::PdftkFieldValues;
using ostreltest::Quote;
using ostreltest::ReadFile;
using ostreltest::RunOstrel;
using ostreltest::RunResult;
using ostreltest::ScratchFolder;
using ostreltest::WriteFile;

namespace {

const std::string kReal = std::string(VESK_TEST_FIXTURES) + "/real/";
const std::string kTools = VESK_TEST_TOOLS;

// The two form templates' inset files (UTF-8) and the field lines that qpdf reads from the
// merged output ("page<TAB>name<TAB>value"). LibreOffice writes a non-ASCII field name as
// the text of its UTF-8 bytes in "#XX" form; that text is the field's name.
const char* const kReportlabInset =
    "name,memo,agree,plan,colour,city,\xE6\xB0\x8F\xE5\x90\x8D\n"
    "Taro,line one,Yes,extra,Green,Osaka,\xE5\xB1\xB1\xE7\x94\xB0\n"
    "Hanako,memo2,Off,basic,Blue,Kyoto,\xE9\x88\xB4\xE6\x9C\xA8\n";
const std::vector<std::string> kReportlabFields = {
    "1\tagree\t/Yes", "1\tcity\tOsaka", "1\tcolour\tGreen", "1\tmemo\tline one", "1\tname\tTaro",
    "1\tplan\t/extra", "1\t\xE6\xB0\x8F\xE5\x90\x8D\t\xE5\xB1\xB1\xE7\x94\xB0",
    "2\tagree\t/Off", "2\tcity\tKyoto", "2\tcolour\tBlue", "2\tmemo\tmemo2", "2\tname\tHanako",
    "2\tplan\t/basic", "2\t\xE6\xB0\x8F\xE5\x90\x8D\t\xE9\x88\xB4\xE6\x9C\xA8"};
// pdfunite leaves the radio group's widgets without a name: each is a field of its own with
// no name, which keeps its state, and no row can fill it.
const std::vector<std::string> kPdfuniteFields = {
    "1\t\t", "1\tagree\t/Yes", "1\tcity\tOsaka", "1\tcolour\tGreen", "1\tmemo\tline one", "1\tname\tTaro",
    "1\t\xE6\xB0\x8F\xE5\x90\x8D\t\xE5\xB1\xB1\xE7\x94\xB0",
    "2\t\t", "2\tagree\t/Off", "2\tcity\tKyoto", "2\tcolour\tBlue", "2\tmemo\tmemo2", "2\tname\tHanako",
    "2\t\xE6\xB0\x8F\xE5\x90\x8D\t\xE9\x88\xB4\xE6\x9C\xA8"};
const char* const kLibreOfficeInset =
    "name,address,agree,size,colour,city,#E6#B0#8F#E5#90#8D\n"
    "Taro,1-2-3 Chuo,Yes,L,Green,Osaka,\xE5\xB1\xB1\xE7\x94\xB0\n"
    "Hanako,addr2,Off,S,Blue,Kyoto,\xE9\x88\xB4\xE6\x9C\xA8\n";
const std::vector<std::string> kLibreOfficeFields = {
    "1\t#E4#BD#8F#E6#89#80\t", "1\t#E6#B0#8F#E5#90#8D\t\xE5\xB1\xB1\xE7\x94\xB0", "1\taddress\t1-2-3 Chuo",
    "1\tagree\t/Yes", "1\tcity\tOsaka", "1\tcolour\tGreen", "1\tname\tTaro", "1\tsize\t/L",
    "2\t#E4#BD#8F#E6#89#80\t", "2\t#E6#B0#8F#E5#90#8D\t\xE9\x88\xB4\xE6\x9C\xA8", "2\taddress\taddr2",
    "2\tagree\t/Off", "2\tcity\tKyoto", "2\tcolour\tBlue", "2\tname\tHanako", "2\tsize\t/S"};

// pdfseparate does the same to LibreOffice's radio group.
const std::vector<std::string> kPdfseparateFields = {
    "1\t\t", "1\t#E4#BD#8F#E6#89#80\t", "1\t#E6#B0#8F#E5#90#8D\t\xE5\xB1\xB1\xE7\x94\xB0", "1\taddress\t1-2-3 Chuo",
    "1\tagree\t/Yes", "1\tcity\tOsaka", "1\tcolour\tGreen", "1\tname\tTaro",
    "2\t\t", "2\t#E4#BD#8F#E6#89#80\t", "2\t#E6#B0#8F#E5#90#8D\t\xE9\x88\xB4\xE6\x9C\xA8", "2\taddress\taddr2",
    "2\tagree\t/Off", "2\tcity\tKyoto", "2\tcolour\tBlue", "2\tname\tHanako"};

// A check box and a radio button whose states LibreOffice names in UTF-8 (はい, 小): the
// values of the inset file select those states.
const char* const kStateNamesInset = "name,agree,size\nTaro,\xE3\x81\xAF\xE3\x81\x84,\xE5\xB0\x8F\nHanako,,L\n";
const std::vector<std::string> kStateNamesFields = {
    "1\t#E4#BD#8F#E6#89#80\t", "1\t#E6#B0#8F#E5#90#8D\t", "1\taddress\t", "1\tagree\t/\xE3\x81\xAF\xE3\x81\x84",
    "1\tcity\t", "1\tcolour\t", "1\tname\tTaro", "1\tsize\t/\xE5\xB0\x8F",
    "2\t#E4#BD#8F#E6#89#80\t", "2\t#E6#B0#8F#E5#90#8D\t", "2\taddress\t", "2\tagree\t/Off",
    "2\tcity\t", "2\tcolour\t", "2\tname\tHanako", "2\tsize\t/L"};

struct RealFile
{
    const char* file;
    const char* writer;
    const char* inset;                        // the merge's inset file, or null: no merge
    const std::vector<std::string>* fields;   // qpdf's field lines after the merge
    // The template's form asks viewers to draw its fields anew, which poppler does with the
    // fields' text; the page copy alone leaves that request to the merge's last step, so
    // only the page's own pixels are compared.
    bool viewerDrawsFields;
};

const std::vector<std::string> kNoFields;

const RealFile kCorpus[] = {
    {"lo-form.pdf", "LibreOffice Writer, form fields exported", kLibreOfficeInset, &kLibreOfficeFields, true},
    {"qpdf-lo-form.pdf", "qpdf --linearize --object-streams=generate of lo-form", kLibreOfficeInset, &kLibreOfficeFields, true},
    {"pdfseparate-lo-form.pdf", "pdfseparate of lo-form: radio widgets without a name", kLibreOfficeInset, &kPdfseparateFields, true},
    {"cairo-lo-form.pdf", "pdftocairo -pdf of lo-form: the fields become drawings", kLibreOfficeInset, &kNoFields, false},
    {"lo-state-names.pdf", "LibreOffice form with Japanese button states", kStateNamesInset, &kStateNamesFields, true},
    {"lo-text.pdf", "LibreOffice Writer, text with Japanese", nullptr, nullptr, false},
    {"reportlab-form.pdf", "reportlab form with HeiseiMin-W3 text", kReportlabInset, &kReportlabFields, false},
    {"qpdf-reportlab-form.pdf", "qpdf --linearize --object-streams=generate of reportlab-form", kReportlabInset, &kReportlabFields, false},
    {"pdfunite-reportlab-form.pdf", "pdfunite of reportlab-form: radio widgets without a name", kReportlabInset, &kPdfuniteFields, false},
    {"cairo-reportlab-form.pdf", "pdftocairo -pdf of reportlab-form", nullptr, nullptr, false},
    {"groff.pdf", "groff -Tps, ps2pdf", nullptr, nullptr, false},
    {"cairo-groff.pdf", "pdftocairo -pdf of groff", nullptr, nullptr, false},
    {"gs-1.3.pdf", "ps2pdf -dCompatibilityLevel=1.3", nullptr, nullptr, false},
    {"gs-1.4.pdf", "ps2pdf -dCompatibilityLevel=1.4", nullptr, nullptr, false},
    {"gs-1.7.pdf", "ps2pdf -dCompatibilityLevel=1.7", nullptr, nullptr, false},
    {"enscript.pdf", "enscript, ps2pdf", nullptr, nullptr, false},
    {"a2ps.pdf", "a2ps, ps2pdf", nullptr, nullptr, false},
    {"imagemagick.pdf", "ImageMagick convert of a PNG", nullptr, nullptr, false},
};


// Page `page` of a PDF as poppler sees it: its text, and its pixels at 50 dpi without the
// annotations (a page copy leaves rebuilding the fields' looks to the merge's last step).
std::string PageText(const std::string& pdf, int page)
{
    const std::string n = std::to_string(page);
    return testsupport::RunCommand("pdftotext -q -f " + n + " -l " + n + " " + Quote(pdf) + " -");
}

std::string PagePixels(const std::string& pdf, int page, const std::string& prefix)
{
    const std::string n = std::to_string(page);
    testsupport::RunCommand("pdftoppm -q -r 50 -hide-annotations -singlefile -f " + n + " -l " + n + " " + Quote(pdf) +
                            " " + Quote(prefix));
    return ReadFile(prefix + ".ppm");
}

TEST(RealFiles, EveryObjectReadsAndEveryContentStreamIsWrittenBackTheSame)
{
    if (!testsupport::HaveTools({"qpdf", "pdftoppm"}))
        return;
    for (const RealFile& item : kCorpus) {
        SCOPED_TRACE(std::string(item.file) + " (" + item.writer + ")");
        ScratchFolder folder;
        const std::string source = kReal + item.file;
        EXPECT_EQ(testsupport::RunCommand(Quote(kTools + "/pdfcheck") + " " + Quote(source)), "ok " + source + "\n");
        int status = -1;
        const std::string rewritten = folder / "content.pdf";
        testsupport::RunCommand(Quote(kTools + "/contentcheck") + " " + Quote(source) + " " + Quote(rewritten), &status);
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(IsSoundPDF(rewritten));
        const std::string expected = PagePixels(source, 1, folder / "source");
        EXPECT_FALSE(expected.empty());
        EXPECT_TRUE(PagePixels(rewritten, 1, folder / "rewritten") == expected) << "the rewritten page looks different";
    }
}

TEST(RealFiles, CopiesOfTheFirstPageAreSoundAndLookLikeIt)
{
    constexpr int kCopies = 3;
    if (!testsupport::HaveTools({"qpdf", "pdftoppm", "pdftotext"}))
        return;
    for (const RealFile& item : kCorpus) {
        SCOPED_TRACE(std::string(item.file) + " (" + item.writer + ")");
        ScratchFolder folder;
        const std::string source = kReal + item.file;
        const std::string output = folder / "copy.pdf";
        int status = -1;
        const std::string errors = testsupport::RunCommand(Quote(kTools + "/pagecopy") + " " + Quote(source) + " " +
                                                           Quote(output) + " " + std::to_string(kCopies) + " 2>&1", &status);
        ASSERT_EQ(status, 0) << errors;
        EXPECT_TRUE(IsSoundPDF(output));
        EXPECT_EQ(PageCount(output), kCopies);
        const std::string text = PageText(source, 1);
        const std::string pixels = PagePixels(source, 1, folder / "source");
        // The copies' text and pixels as PageText and PagePixels give them, read by one run
        // of each tool: pdftotext ends each page's text with a form feed.
        const std::string texts = testsupport::RunCommand("pdftotext -q " + Quote(output) + " -");
        testsupport::RunCommand("pdftoppm -q -r 50 -hide-annotations " + Quote(output) + " " + Quote(folder / "copy"));
        size_t start = 0;
        for (int page = 1; page <= kCopies; ++page) {
            const size_t end = texts.find('\f', start);
            const std::string pageText = start < texts.size() ? texts.substr(start, end - start + 1) : "";
            start = end == std::string::npos ? texts.size() : end + 1;
            if (!item.viewerDrawsFields) {
                EXPECT_EQ(pageText, text) << "page " << page;
            }
            EXPECT_TRUE(ReadFile(folder / ("copy-" + std::to_string(page) + ".ppm")) == pixels)
                << "page " << page << " looks different";
        }
    }
}

TEST(RealFiles, TheMergeFillsTheFieldsOfFormsThatOtherProgramsWrote)
{
    constexpr int kRows = 2;
    if (!testsupport::HaveTools({"qpdf", "/usr/bin/python3"}))
        return;
    for (const RealFile& item : kCorpus) {
        if (!item.inset)
            continue;
        SCOPED_TRACE(std::string(item.file) + " (" + item.writer + ")");
        ScratchFolder folder;
        WriteFile(folder / "rows.csv", item.inset);
        const std::string output = folder / "out.pdf";
        const RunResult run = RunOstrel(folder, {kReal + item.file, folder / "rows.csv", output});
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_TRUE(IsSoundPDF(output));
        EXPECT_EQ(PageCount(output), kRows);
        EXPECT_EQ(FieldValues(output), *item.fields);
        // pdftk, the second judge, names each field with its page and gives button states
        // without their slash.
        if (!testsupport::HasTool("pdftk"))
            continue;
        const std::vector<std::string> pdftk = PdftkFieldValues(output);
        for (const std::string& line : *item.fields) {
            if (line.find("\t\t") == 1)
                continue;  // a field without a name has no page suffix for pdftk to show
            if (line.find("\t/") != std::string::npos && static_cast<unsigned char>(line.back()) >= 0x80)
                continue;  // pdftk shows the bytes of a state name as Latin-1
            std::string plain = line;
            const size_t slash = plain.find("\t/");
            if (slash != std::string::npos)
                plain.erase(slash + 1, 1);
            EXPECT_TRUE(HasLine(pdftk, plain)) << "pdftk misses " << plain;
        }
    }
}

}  // namespace
