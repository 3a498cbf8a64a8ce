// Templates whose pages use graphics resources, written by other programs:
// copied pages are sound, render as the template does, and keep every
// resource as qpdf reads it; and placed pages drawn upright as forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "content/CPDFFunction.h"
#include "content/CPDFMatrix.h"
#include "content/CPDFPattern.h"
#include "content/CPDFShading.h"
#include "content/CPDFXObject.h"
#include "document/CPDFPage.h"
#include "document/CPDFResDict.h"
#include "object/CPDFRect.h"

using testsupport::Fixture;
using testsupport::HasTool;
using testsupport::HaveTools;
using testsupport::ReadFile;
using testsupport::RunCommand;

namespace {

// All tests share this folder, so a name needs a part that belongs to its test alone, such as the
// template's name or the number of the placement case.
std::string TempPath(const std::string& name)
{
    const char* folder = getenv("TMPDIR");
    return std::string(folder ? folder : "/tmp") + "/" + name;
}

using testsupport::Quoted;

// The pixels of page 1 as pdftoppm draws it at 36 dpi (a PPM file's bytes).
std::string RenderedPage(const std::string& pdf, const std::string& prefix, int page = 1)
{
    // With -singlefile the output is prefix.ppm without a page number, whichever page is asked
    // for. -cropbox renders the crop box where pdftoppm would take the media box. At 36 dpi a
    // point is half a pixel, so a page of 200 by 100 points gives 100 by 50 pixels.
    RunCommand("pdftoppm -cropbox -r 36 -f " + std::to_string(page) + " -l " + std::to_string(page) + " -singlefile " +
               Quoted(pdf) + " " + Quoted(prefix) + " 2>/dev/null");
    return ReadFile(prefix + ".ppm");
}

// The parameter is the name of a fixture without its extension; it also names the files the test
// writes.
class GraphicsTemplate : public ::testing::TestWithParam<const char*>
{
};

TEST_P(GraphicsTemplate, CopiesAreSoundRenderLikeTheTemplateAndKeepEveryResource)
{
    if (!HaveTools({"qpdf", "pdftoppm"}))
        return;
    std::string name = GetParam();
    std::string templatePath = Fixture(name + ".pdf");
    std::string output = TempPath(name + "-copies.pdf");
    int status = -1;
    std::string said = RunCommand(std::string(VESK_TEST_TOOLS) + "/pagecopy " + Quoted(templatePath) + " " +
                                      Quoted(output) + " 2 2>&1",
                                  &status);
    // All later steps read the copied file, so there is no point in going on without it.
    ASSERT_EQ(status, 0) << said;

    said = RunCommand("qpdf --check " + Quoted(output) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << said;
    // The output is searched as well as the status, so that a warning is a failure of its own and
    // its text is shown.
    EXPECT_EQ(said.find("WARNING"), std::string::npos) << said;

    // The script gets the template and the copies and judges by its exit status; what it prints
    // only serves the failure message.
    said = RunCommand(std::string(VESK_TEST_TOOLS_SOURCE) + "/resourcejudge.py " + Quoted(templatePath) + " " +
                          Quoted(output) + " 2>&1",
                      &status);
    EXPECT_EQ(status, 0) << said;

    std::string expected = RenderedPage(templatePath, TempPath(name + "-template"));
    // A rendering that failed for the template could otherwise match one that failed for the copy.
    ASSERT_FALSE(expected.empty());
    // Both copies must match byte for byte. EXPECT_TRUE around the comparison keeps a failure from
    // printing whole images, which EXPECT_EQ would do.
    for (int page = 1; page <= 2; ++page)
        EXPECT_TRUE(RenderedPage(output, TempPath(name + "-copy"), page) == expected) << "page " << page;
}

INSTANTIATE_TEST_SUITE_P(Writers, GraphicsTemplate,
                         ::testing::Values("graphics-ghostscript", "graphics-cairo", "graphics-reportlab"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so graphics-cairo becomes graphics_cairo.
                             std::string name = info.param;
                             for (char& c : name) {
                                 if (c == '-')
                                     c = '_';
                             }
                             return name;
                         });

// The loaded template page types what the ghostscript file holds.
TEST(GraphicsTemplateTyping, TheGhostscriptPageHoldsTypedShadingsPatternsAndFunctions)
{
    CPDFDoc doc;
    ASSERT_TRUE(doc.Open("", nullptr, Fixture("graphics-ghostscript.pdf").c_str())) << testsupport::ErrorOf(doc);
    CPDFPage* page = doc.GetPage(0);
    ASSERT_NE(page, nullptr);
    CPDFResDict* resources = page->Get_Resources();
    ASSERT_NE(resources, nullptr);
    int shadings = 0, patterns = 0;
    for (const char* category : {"Shading", "Pattern"}) {
        auto* entries = ObjectCast<CPDFDict>(resources->GetObj(&doc, category), CPDFObject::kDictionary);
        ASSERT_NE(entries, nullptr) << category;
        for (const auto& entry : entries->GetEntries()) {
            // Fetched by key through the document, since an entry may hold just a reference to the
            // shading or pattern.
            CPDFObject* value = entries->GetObj(&doc, entry.first);
            shadings += dynamic_cast<CPDFShading*>(value) != nullptr;
            patterns += dynamic_cast<CPDFPattern*>(value) != nullptr;
            EXPECT_TRUE(dynamic_cast<CPDFShading*>(value) || dynamic_cast<CPDFPattern*>(value))
                << category << " " << entry.first.ToString();
        }
    }
    // Lower bounds over both categories together. The check in the loop is the strict one: each
    // entry has to be a typed shading or pattern.
    EXPECT_GE(shadings, 3);
    EXPECT_GE(patterns, 2);
}

// ---- placed pages

struct Placement
{
    const char* mediaBox;
    // Further box entries as PDF text, placed behind the media box; empty for none.
    const char* extraBoxes;
    int rotate;
    const char* bbox;
    // The start of the form's content, up to and including the cm operator.
    const char* cm;
};

// Cuts each coordinate to an integer, which loses nothing for the whole numbers used in these
// cases. The order is left, bottom, right, top, so a box of 200 by 100 at the origin reads 0 0 200
// 100.
std::string Coords(const CPDFRect* rect)
{
    if (!rect)
        return "none";
    float coords[4];
    rect->GetCoords(coords);
    std::string text;
    for (float value : coords)
        text += (text.empty() ? "" : " ") + std::to_string(static_cast<int>(value));
    return text;
}

// Draws the form on a new page of its own size and renders it beside the source page.
std::string PlaceAndRender(CPDFDoc& source, const std::string& name, std::string* cm, std::string* bbox)
{
    CPDFDoc output;
    EXPECT_TRUE(output.Create(nullptr, 1, 7));
    EXPECT_TRUE(output.CreatePage());
    CPDFPage* target = output.GetPage(0);
    // The form is made for the output document from a page of the source document. On failure it
    // is null and the reason is found in output, not in source.
    std::unique_ptr<CPDFFormXObj> form = CPDFFormXObj::CreateFormXObj(&output, *source.GetPage(0));
    if (!form)
        return "no form: " + testsupport::ErrorOf(output);
    *bbox = Coords(form->Get_BBox());
    // Built with the length because the data is a run of bytes and not a terminated string. The
    // form's content begins with its matrix, so the text up to the first cm is the operator under
    // test.
    std::string data(form->GetData(), static_cast<size_t>(form->GetDataLength()));
    *cm = data.substr(0, data.find(" cm") + 3);
    // The box has to be read before the form is handed to the resources below, since the pointer
    // is empty after the move.
    float coords[4];
    form->Get_BBox()->GetCoords(coords);
    EXPECT_TRUE(target->Set_MediaBox(CPDFRect::CreateFromFloats(coords[0], coords[1], coords[2], coords[3])));
    CPDFName formName("Fm1");
    EXPECT_TRUE(target->Get_Resources()->AddResource(formName, std::move(form)));
    CPDFStream content;
    // The content draws the form once with no matrix of its own, so the position comes from the
    // form alone. The 7 is the length of the text.
    content.SetData("/Fm1 Do", 7);
    EXPECT_TRUE(target->AddContents(&content, true));
    std::string path = TempPath(name + "-placed.pdf");
    // Flush runs only after a successful Save. The file has to be written out completely before
    // pdftoppm opens it by name.
    EXPECT_TRUE(output.Save(path.c_str()) && output.Flush()) << testsupport::ErrorOf(output);
    return RenderedPage(path, TempPath(name + "-placed"));
}

TEST(PlacedPage, RotationAndBoxGiveTheBoundingBoxAndMatrixAndDrawThePageUpright)
{
    if (!HasTool("pdftoppm"))
        return;
    // The matrix turns the box and moves its corner to the origin. For 0 -1 1 0 0 200 a point (x,
    // y) goes to (y, 200 - x), so on a page of 200 by 100 the corner (200, 0) lands on (0, 0) and
    // (0, 100) on (100, 200). Angles count modulo 360, so -90 acts as 270 and 450 as 90, while 45
    // is no quarter turn and acts as 0. Swapped corners are put in order, and an ArtBox goes
    // before a CropBox.
    const Placement cases[] = {
        {"[0 0 200 100]", "", 0, "0 0 200 100", "1 0 0 1 0 0 cm"},
        {"[0 0 200 100]", "", 90, "0 0 100 200", "0 -1 1 0 0 200 cm"},
        {"[10 20 110 220]", "", 180, "0 0 100 200", "-1 0 0 -1 110 220 cm"},
        {"[10 20 110 220]", "", 270, "0 0 200 100", "0 1 -1 0 220 -10 cm"},
        {"[10 20 110 220]", "", -90, "0 0 200 100", "0 1 -1 0 220 -10 cm"},
        {"[0 0 200 100]", "", 450, "0 0 100 200", "0 -1 1 0 0 200 cm"},
        {"[0 0 200 100]", "", 45, "0 0 200 100", "1 0 0 1 0 0 cm"},
        {"[200 100 0 0]", "", 0, "0 0 200 100", "1 0 0 1 0 0 cm"},
        {"[200 100 0 0]", "", 90, "0 0 100 200", "0 -1 1 0 0 200 cm"},
        {"[0 0 300 300]", "/CropBox [20 30 220 130]", 0, "0 0 200 100", "1 0 0 1 -20 -30 cm"},
        {"[0 0 300 300]", "/CropBox [20 30 220 130] /ArtBox [40 40 140 140]", 270, "0 0 100 100",
         "0 1 -1 0 140 -40 cm"},
    };
    for (const Placement& c : cases) {
        // The loop variable is a reference into the array, so the difference of the addresses is
        // the index of the case. A copy would break this.
        std::string name = "placed-" + std::to_string(&c - cases);
        SCOPED_TRACE(name + " " + c.mediaBox + " " + c.extraBoxes + " Rotate " + std::to_string(c.rotate));
        // Three colours at known corners of the whole media box tell every turn and mirror apart.
        std::string drawing = "1 0 0 rg 0 0 300 300 re f 0 0 1 rg 0 0 60 40 re f 0 1 0 rg 150 80 50 20 re f "
                              "0 0 0 rg 25 35 20 10 re f 0.5 g 100 120 30 15 re f";
        std::string path = testsupport::WritePdf(
            TempPath(name + "-source.pdf"),
            {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
             std::string("<< /Type /Page /Parent 2 0 R /MediaBox ") + c.mediaBox + " " + c.extraBoxes +
                 " /Rotate " + std::to_string(c.rotate) + " /Resources << >> /Contents 4 0 R >>",
             "<< /Length " + std::to_string(drawing.size()) + " >>\nstream\n" + drawing + "\nendstream"});
        CPDFDoc source;
        ASSERT_TRUE(source.Open("", nullptr, path.c_str())) << testsupport::ErrorOf(source);
        std::string cm, bbox;
        std::string placed = PlaceAndRender(source, name, &cm, &bbox);
        EXPECT_EQ(bbox, c.bbox);
        EXPECT_EQ(cm, c.cm);
        // The page as a viewer shows it: the placement box when it is the crop box.
        if (c.rotate % 90 == 0 && std::string(c.extraBoxes).find("ArtBox") == std::string::npos) {
            // The bytes of a PPM file include its width and height, so a wrong page size fails
            // here as surely as a wrong pixel.
            EXPECT_TRUE(placed == RenderedPage(path, TempPath(name + "-source"))) << "the form draws the page as shown";
        }
    }
}

TEST(PlacedPage, APageWithoutResourcesGivesAFormWithEmptyResources)
{
    std::string path = testsupport::WritePdf(
        TempPath("placed-no-resources.pdf"),
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>"});
    CPDFDoc source;
    ASSERT_TRUE(source.Open("", nullptr, path.c_str()));
    CPDFDoc output;
    ASSERT_TRUE(output.Create(nullptr, 1, 7));
    // Its content uses no resources: leaving them out is legal.
    std::unique_ptr<CPDFFormXObj> form = CPDFFormXObj::CreateFormXObj(&output, *source.GetPage(0));
    ASSERT_TRUE(form) << testsupport::ErrorOf(output);
    CPDFResDict* resources = form->Get_Resources();
    ASSERT_TRUE(resources);
    // The form gets a resource dictionary although the page has none, so callers need not deal
    // with a null one.
    EXPECT_TRUE(resources->GetEntries().IsEmpty());
}

TEST(PlacedPage, ContentThatCannotBeDecodedIsReportedInTheTargetDocument)
{
    std::string path = testsupport::WritePdf(
        TempPath("placed-bad-content.pdf"),
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Resources << >> /Contents 4 0 R >>",
         "<< /Length 5 /Filter /FlateDecode >>\nstream\nnoise\nendstream"});
    // The data is no valid Flate stream, but opening the file does not decode page content, so the
    // source opens without an error.
    CPDFDoc source;
    ASSERT_TRUE(source.Open("", nullptr, path.c_str()));
    CPDFDoc output;
    ASSERT_TRUE(output.Create(nullptr, 1, 7));
    EXPECT_FALSE(CPDFFormXObj::CreateFormXObj(&output, *source.GetPage(0)));
    // The caller works on the output document, so that is where the message has to appear.
    EXPECT_NE(testsupport::ErrorOf(output), "");
}

} // namespace
