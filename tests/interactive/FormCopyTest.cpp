// Copies of template pages with form fields, judged by qpdf, pdftk and
// pdftoppm: every copy is a real form whose fields keep the template's full
// names, kinds, flags, values and options, radio groups stay groups, and the
// pages render like the template's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "FormTestSupport.h"
#include "document/CPDFCatalog.h"
#include "interactive/CPDFAcroForm.h"
#include "interactive/CPDFField.h"

using formtest::OnePage;
using formtest::TempPath;
using testsupport::Fixture;
using testsupport::RunCommand;

namespace {

constexpr int kCopies = 3;

using testsupport::Quoted;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string Summary(const std::string& args)
{
    return RunCommand("/usr/bin/python3 " + Quoted(std::string(VESK_TEST_TOOLS_SOURCE) + "/acroform_summary.py") +
                      " " + args + " 2>&1");
}

// The widgets of the template's page as qpdf lists them, less signed
// signature fields, which a copy leaves out.
std::vector<std::string> TemplateWidgets(const std::string& path, int page)
{
    std::vector<std::string> widgets;
    for (const std::string& line : Lines(Summary(Quoted(path) + " " + std::to_string(page)))) {
        bool signedField = line.find("\"/Sig\"") != std::string::npos && line.find("\"/Sig\", 0, null") == std::string::npos;
        if (!signedField)
            widgets.push_back(line.substr(line.find('\t') + 1));
    }
    return widgets;
}

// pdftk's records of the fields, each record one string; only the fields
// whose names are given.
std::map<std::string, int> PdftkFields(const std::string& path, const std::vector<std::string>& names)
{
    std::map<std::string, int> records;
    std::string record;
    std::string name;
    auto flush = [&] {
        for (const std::string& wanted : names) {
            if (!record.empty() && name == wanted) {
                ++records[record];
                break;
            }
        }
        record.clear();
        name.clear();
    };
    for (const std::string& line : Lines(RunCommand("pdftk " + Quoted(path) + " dump_data_fields_utf8 2>&1"))) {
        if (line == "---") {
            flush();
            continue;
        }
        record += line + "\n";
        if (line.rfind("FieldName: ", 0) == 0)
            name = line.substr(11);
    }
    flush();
    return records;
}

struct Template
{
    const char* name;
    int page;
};

class FormCopy : public ::testing::TestWithParam<Template>
{
};

TEST_P(FormCopy, EveryCopyIsAFormLikeTheTemplatesPage)
{
    if (!testsupport::HaveTools({"qpdf", "pdftk", "pdftoppm"}))
        return;
    const Template& t = GetParam();
    std::string templatePath = Fixture(std::string(t.name) + ".pdf");
    std::string output = TempPath(std::string(t.name) + "-" + std::to_string(t.page) + "-copies.pdf");
    int status = -1;
    std::string said = RunCommand(std::string(VESK_TEST_TOOLS) + "/pagecopy " + Quoted(templatePath) + " " +
                                      Quoted(output) + " " + std::to_string(kCopies) + " " + std::to_string(t.page) +
                                      " 2>&1",
                                  &status);
    ASSERT_EQ(status, 0) << said;
    said = RunCommand("qpdf --check " + Quoted(output) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << said;
    EXPECT_EQ(said.find("WARNING"), std::string::npos) << said;

    // qpdf: each copied page holds the template page's widgets.
    std::vector<std::string> expected = TemplateWidgets(templatePath, t.page);
    ASSERT_FALSE(expected.empty());
    for (int copy = 1; copy <= kCopies; ++copy) {
        SCOPED_TRACE("copy " + std::to_string(copy));
        EXPECT_EQ(TemplateWidgets(output, copy), expected);
    }
    EXPECT_EQ(Summary("--form " + Quoted(output)),
              "DA u:/Helv 0 Tf 0 g \nfonts /Helv /ZaDb\nHelv /Helvetica shared encoding\nZaDb /ZapfDingbats\n");

    // pdftk: every field of the page once per copy (a radio group is one field).
    std::vector<std::string> names;
    for (const std::string& widget : expected)
        names.push_back(widget.substr(2, widget.find('"', 2) - 2));
    std::map<std::string, int> before = PdftkFields(templatePath, names);
    std::map<std::string, int> after = PdftkFields(output, names);
    ASSERT_FALSE(before.empty());
    for (auto& [record, count] : before)
        count *= kCopies;
    EXPECT_EQ(after, before);

    std::string prefix = TempPath(std::string(t.name) + "-" + std::to_string(t.page) + "-render");
    RunCommand("pdftoppm -r 50 -png -f " + std::to_string(t.page) + " -l " + std::to_string(t.page) + " " +
               Quoted(templatePath) + " " + Quoted(prefix + "-t") + " 2>/dev/null");
    RunCommand("pdftoppm -r 50 -png " + Quoted(output) + " " + Quoted(prefix + "-o") + " 2>/dev/null");
    std::string image = ReadFile(prefix + "-t-" + std::to_string(t.page) + ".png");
    ASSERT_FALSE(image.empty());
    for (int copy = 1; copy <= kCopies; ++copy)
        EXPECT_TRUE(ReadFile(prefix + "-o-" + std::to_string(copy) + ".png") == image) << "copy " << copy;
}

INSTANTIATE_TEST_SUITE_P(Templates, FormCopy,
                         ::testing::Values(Template{"form-fields", 1}, Template{"form-tree", 1},
                                           Template{"form-tree", 2}, Template{"object-form", 1}),
                         [](const ::testing::TestParamInfo<Template>& info) {
                             std::string name = std::string(info.param.name) + "_" + std::to_string(info.param.page);
                             for (char& c : name) {
                                 if (c == '-')
                                     c = '_';
                             }
                             return name;
                         });

TEST(FormCopy, AFieldTheTreeCannotPlaceFailsThePageAndLeavesNoneOfItsFields)
{
    CPDFDoc target;
    ASSERT_TRUE(target.Create(testsupport::SharedLib(), 1, 7));
    std::string good = testsupport::WritePdf(TempPath("placeable.pdf"), OnePage("4 0 R", {
        "<< /Subtype /Widget /FT /Tx /T (a) /Rect [0 0 1 1] >>",
    }));
    std::string bad = testsupport::WritePdf(TempPath("unplaceable.pdf"), OnePage("5 0 R 6 0 R 4 0 R", {
        "<< /Subtype /Widget /FT /Tx /T (x) /Rect [0 0 1 1] >>",
        "<< /Subtype /Widget /FT /Tx /T (a) /Rect [0 0 1 1] >>",
        "<< /Subtype /Widget /FT /Tx /T (a.b) /Rect [0 0 1 1] >>",
    }));
    // The objects of the output that are the null object: the numbers a failed copy took
    // for annotations it did not copy yet (x, listed after a.b) go with it.
    auto nulls = [&target] {
        int count = 0;
        for (int32_t number = 1; number < target.GetXRef()->GetCount(); ++number) {
            CPDFObject* object = target.HasObj(CPDFObjRef(number, 0)) ? target.GetObj(CPDFObjRef(number, 0)) : nullptr;
            count += object && object->IsA(CPDFObject::kNull);
        }
        return count;
    };
    for (const std::string& path : {good, bad, good}) {
        CPDFDoc source;
        ASSERT_TRUE(source.Open("", nullptr, path.c_str()));
        bool merged = target.MergePage(&source, 0);
        EXPECT_EQ(merged, path == good);
        if (!merged) {
            EXPECT_EQ(testsupport::ErrorText(target.GetError()),
                      "CPDFDoc/MergePage/5/CPDFAcroForm::AddField(): a.b");
        }
        EXPECT_EQ(nulls(), 0);
    }
    EXPECT_EQ(target.GetPageCount(), 2);
    auto* catalog = TypedCast<CPDFCatalog>(target.GetTrailer()->Get_Root());
    CPDFArray* fields = catalog->Get_AcroForm()->Get_Fields();
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(fields->GetCount(), 2) << "one field a for each page that was copied";
    for (int i = 0; i < fields->GetCount(); ++i)
        EXPECT_NE(fields->GetObj(&target, i), nullptr);
}

// A copy from a template let go of afterwards frees each annotation it copied as it goes
// (a page of 100,000 widgets would otherwise be held twice, as read and as copied). What
// reads the template later reads its page and annotations again and types them as the
// first read did: a second copy holds the same fields, not plain annotations, and a value
// naming a widget copied before (c's V) is no value either way. Entries of Annots that are
// the page or the Annots array itself are no annotation.
TEST(FormCopy, ACopyFromATemplateLetGoOfFreesWhatItCopiedAndTheNextCopyIsTheSame)
{
    std::string path = testsupport::WritePdf(TempPath("let-go.pdf"), {
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R 8 0 R] >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 800] /Annots 7 0 R >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (a) /Rect [0 0 10 10] /P 3 0 R >>",
        "<< /Type /Annot /Subtype /Widget /FT /Btn /T (b) /Rect [0 20 10 30] /P 3 0 R /AS /Off >>",
        "<< /Type /Annot /Subtype /Square /Rect [50 590 370 670] /P 3 0 R >>",
        "[3 0 R 4 0 R 5 0 R 4 0 R 6 0 R 8 0 R 7 0 R]",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (c) /V 4 0 R /Rect [0 40 10 50] /P 3 0 R >>",
    });
    // The counts of the output's objects and fields, then for each page its annotations and
    // the fields among them.
    auto shape = [](CPDFDoc& out) {
        CPDFArray* fields = TypedCast<CPDFCatalog>(out.GetTrailer()->Get_Root())->Get_AcroForm()->Get_Fields();
        std::vector<int> counts{out.GetXRef()->GetCount(), fields ? fields->GetCount() : -1};
        for (int i = 0; i < out.GetPageCount(); ++i) {
            CPDFArray* annots = out.GetPage(i)->Get_Annots();
            int typed = 0;
            for (int j = 0; annots && j < annots->GetCount(); ++j)
                typed += TypedCast<CPDFField>(annots->GetObj(&out, j)) != nullptr;
            counts.push_back(annots ? annots->GetCount() : -1);
            counts.push_back(typed);
        }
        return counts;
    };
    std::vector<int> kept;
    std::vector<int> letGo;
    for (const bool lettingGo : {false, true}) {
        SCOPED_TRACE(lettingGo ? "let go of" : "kept");
        CPDFDoc target;
        ASSERT_TRUE(target.Create(testsupport::SharedLib(), 1, 7));
        CPDFDoc source;
        ASSERT_TRUE(source.Open("", nullptr, path.c_str()));
        CPDFObjRefMap map;
        source.SetDupMap(&map);
        ASSERT_TRUE(target.MergePage(&source, 0, lettingGo)) << testsupport::ErrorText(target.GetError());
        for (int number : {4, 5, 6})
            EXPECT_EQ(source.IsHeld(CPDFObjRef(number, 0)), !lettingGo) << number;
        ASSERT_TRUE(target.MergePage(&source, 0, lettingGo)) << testsupport::ErrorText(target.GetError());
        (lettingGo ? letGo : kept) = shape(target);
    }
    ASSERT_EQ(kept.size(), 6u);
    EXPECT_EQ(kept[3], 4) << "a, b, a again and c are fields";
    EXPECT_EQ(kept[5], kept[3]) << "the second copy holds as many fields as the first";
    EXPECT_EQ(letGo, kept);
}

TEST(FormCopy, AReleasedPageTakesItsWidgetsAlongAndLeavesTheFormsResources)
{
    std::string output = TempPath("released.pdf");
    CPDFDoc target;
    ASSERT_TRUE(target.Create(testsupport::SharedLib(), 1, 7));
    ASSERT_TRUE(target.Save(output.c_str()));
    CPDFDoc source;
    ASSERT_TRUE(source.Open("", nullptr, Fixture("form-fields.pdf").c_str()));
    ASSERT_TRUE(target.MergePage(&source, 0)) << testsupport::ErrorText(target.GetError());
    CPDFArray* annots = target.GetPage(0)->Get_Annots();
    ASSERT_NE(annots, nullptr);
    std::vector<CPDFObjRef> widgets(static_cast<size_t>(annots->GetCount()));
    for (int i = 0; i < annots->GetCount(); ++i)
        ASSERT_NE(annots->GetObj(&target, i, &widgets[static_cast<size_t>(i)]), nullptr);
    ASSERT_FALSE(widgets.empty());
    CPDFObjRef resourcesRef;
    TypedCast<CPDFCatalog>(target.GetTrailer()->Get_Root())->Get_AcroForm()->Get_DR(&resourcesRef);

    EXPECT_NE(target.FindObj(widgets[0], false), nullptr) << "a page release alone keeps annotations";
    ASSERT_TRUE(target.GetPage(0)->ReleaseAnnots());
    ASSERT_TRUE(target.ReleasePage(0)) << testsupport::ErrorText(target.GetError());
    for (const CPDFObjRef& widget : widgets)
        EXPECT_EQ(target.FindObj(widget, false), nullptr) << widget.objNum << " written and freed";
    EXPECT_NE(target.FindObj(resourcesRef, false), nullptr) << "the form's resources stay until the end";
    ASSERT_TRUE(target.Flush()) << testsupport::ErrorText(target.GetError());
    if (testsupport::HasTool("qpdf")) {
        int status = -1;
        std::string said = RunCommand("qpdf --check " + Quoted(output) + " 2>&1", &status);
        EXPECT_EQ(status, 0) << said;
    }
}

} // namespace
