// Annotations of every subtype: each is typed by its class, copies of pages
// that hold them are sound, keep every annotation as qpdf reads it (the
// references that leave the page re-pointed), and render as the template.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FormTestSupport.h"
#include "TestSupport.h"
#include "content/CPDFXObject.h"
#include "document/CPDFDestination.h"
#include "document/CPDFFileSpec.h"
#include "document/CPDFPlainDicts.h"
#include "interactive/CPDFAppearChar.h"
#include "interactive/CPDFAppearDict.h"
#include "interactive/CPDFBtnField.h"
#include "interactive/CPDFMarkupAnnots.h"
#include "interactive/CPDFMediaAnnots.h"
#include "interactive/CPDFNoteAnnots.h"
#include "interactive/CPDFTxField.h"
#include "object/CPDFName.h"
#include "object/CPDFRect.h"
#include "object/CPDFStream.h"

using formtest::OnePage;
using formtest::Template;
using testsupport::Fixture;
using testsupport::HaveTools;
using testsupport::ReadFile;
using testsupport::RunCommand;

namespace {

using testsupport::Quoted;

// Every annotation of page 1 is typed by the class of its Subtype; an
// unknown Subtype by CPDFUnknownAnnot. Returns the subtypes met, in order.
std::string CheckTypedPage(const std::string& path)
{
    CPDFDoc doc;
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns void.
    EXPECT_TRUE(doc.Open("", nullptr, path.c_str())) << testsupport::ErrorOf(doc);
    CPDFPage* page = doc.GetPage(0);
    CPDFArray* annots = page ? page->Get_Annots() : nullptr;
    // The text equals no expected list, so a page without annotations fails in the caller.
    if (!annots)
        return "no Annots";
    std::string subtypes;
    for (int i = 0; i < annots->GetCount(); ++i) {
        auto* dict = ObjectCast<CPDFDict>(annots->GetObj(&doc, i), CPDFObject::kDictionary);
        // The language's own cast is used here, so the check does not rest on TypedCast, which has
        // a test of its own below.
        auto* annotation = dynamic_cast<CPDFAnnotation*>(dict);
        if (!annotation) {
            // An untyped element is also missing from the returned list, so the caller's
            // comparison fails as well.
            ADD_FAILURE() << path << ": Annots[" << i << "] is not typed";
            continue;
        }
        auto* subtype = ObjectCast<CPDFName>(dict->GetObj(&doc, "Subtype"), CPDFObject::kName);
        std::string name = subtype ? subtype->ToString() : "";
        // Kind 0 means that the library has no class for this Subtype. Such annotations report
        // "Unknown", so the expected name is changed to match.
        if (CPDFAnnotation::GetSubtypeKind(name.c_str()) == 0)
            name = "Unknown";
        EXPECT_EQ(annotation->GetSubtypeName(), name) << path << ": Annots[" << i << "]";
        subtypes += (subtypes.empty() ? "" : " ") + std::string(annotation->GetSubtypeName());
    }
    return subtypes;
}

std::string Render(const std::string& pdf, const std::string& prefix, int page)
{
    // With -singlefile the image is written to prefix.ppm without a page number, which is the name
    // read below. At 36 dpi one pixel covers two points, enough to compare and quick to render.
    RunCommand("pdftoppm -r 36 -f " + std::to_string(page) + " -l " + std::to_string(page) + " -singlefile " +
               Quoted(pdf) + " " + Quoted(prefix) + " 2>/dev/null");
    return ReadFile(prefix + ".ppm");
}

struct AnnotTemplate
{
    const char* name;
    // Names are separated by single spaces in the order of the Annots array, just as
    // CheckTypedPage joins them; a subtype without a class is listed as Unknown.
    const char* subtypes; // the classes of page 1's annotations, in order
};

class AnnotationTemplate : public ::testing::TestWithParam<AnnotTemplate>
{
};

// The copy has to pass independent judgements: qpdf for its structure, annotjudge.py for the
// annotations against the template, CheckTypedPage for the classes, and pdftoppm for the look.
TEST_P(AnnotationTemplate, EveryKindIsTypedAndCopiesAreSoundFaithfulAndRenderAlike)
{
    if (!HaveTools({"qpdf", "pdftoppm"}))
        return;
    const AnnotTemplate& c = GetParam();
    std::string templatePath = Fixture(std::string(c.name) + ".pdf");
    std::string output = formtest::TempPath(std::string(c.name) + "-copies.pdf");
    // Checked on the template first, so a typing fault in loading is told apart from one that
    // copying brings in.
    EXPECT_EQ(CheckTypedPage(templatePath), c.subtypes);

    int status = -1;
    std::string said = RunCommand(std::string(VESK_TEST_TOOLS) + "/pagecopy " + Quoted(templatePath) + " " +
                                      Quoted(output) + " 2 2>&1",
                                  &status);
    ASSERT_EQ(status, 0) << said;
    said = RunCommand("qpdf --check " + Quoted(output) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << said;
    // Warnings are searched for in the text too, so a file that qpdf merely puts up with does not
    // pass.
    EXPECT_EQ(said.find("WARNING"), std::string::npos) << said;
    said = RunCommand(std::string(VESK_TEST_TOOLS_SOURCE) + "/annotjudge.py " + Quoted(templatePath) + " " +
                          Quoted(output) + " 2>&1",
                      &status);
    EXPECT_EQ(status, 0) << said;
    EXPECT_EQ(CheckTypedPage(output), c.subtypes);

    std::string expected = Render(templatePath, formtest::TempPath(std::string(c.name) + "-template"), 1);
    // Without this, a renderer that produced nothing for either file would compare empty with
    // empty and pass.
    ASSERT_FALSE(expected.empty());
    // Both pages are copies of the template's one page, so each must render to the same bytes.
    // They share one image file, which is read before the next page overwrites it. EXPECT_TRUE
    // keeps a mismatch from printing whole images.
    for (int page = 1; page <= 2; ++page)
        EXPECT_TRUE(Render(output, formtest::TempPath(std::string(c.name) + "-copy"), page) == expected)
            << "page " << page;
}

INSTANTIATE_TEST_SUITE_P(
    Writers, AnnotationTemplate,
    ::testing::Values(AnnotTemplate{"annots-ghostscript",
                                    "Link Link Link Text Popup Highlight Underline StrikeOut Squiggly Square "
                                    "Circle Line Polygon PolyLine Ink FreeText Stamp Caret"},
                      AnnotTemplate{"annots-media", "FileAttachment FileAttachment Sound Movie Screen Redact 3D "
                                                    "Unknown Square Link Link Text Text Popup Popup Popup Caret"}),
    [](const ::testing::TestParamInfo<AnnotTemplate>& info) {
        std::string name = info.param.name;
        for (char& c : name) {
            // Test names may hold only letters, digits and underscores, so "annots-media" becomes
            // annots_media.
            if (c == '-')
                c = '_';
        }
        return name;
    });

// A typed cast answers as the run-time type walk does, also when objects that
// are and are not of the class asked for come in turns, as the getters meet them.
TEST(AnnotationKinds, TypedCastsAnswerAsTheRunTimeTypeWalk)
{
    // The mix has form fields, a plain annotation, bare containers and simple values, so each cast
    // below meets objects that fit and objects that do not.
    std::vector<std::unique_ptr<CPDFObject>> objects;
    objects.push_back(std::make_unique<CPDFTxField>());
    objects.push_back(std::make_unique<CPDFDict>());
    objects.push_back(std::make_unique<CPDFBtnField>());
    objects.push_back(std::make_unique<CPDFLinkAnnot>());
    objects.push_back(std::make_unique<CPDFStream>());
    objects.push_back(std::make_unique<CPDFInt>(1));
    objects.push_back(std::make_unique<CPDFName>("Tx"));
    objects.push_back(std::make_unique<CPDFRect>());
    objects.push_back(std::make_unique<CPDFArray>());
    // The second round asks the same questions again after other classes have been met in between,
    // so an answer wrongly kept from an earlier object would show.
    for (int round = 0; round < 2; ++round) {
        for (const auto& owned : objects) {
            CPDFObject* object = owned.get();
            const CPDFObject* constant = object;
            EXPECT_EQ(TypedCast<CPDFField>(object), dynamic_cast<CPDFField*>(object));
            EXPECT_EQ(TypedCast<CPDFAnnotation>(object), dynamic_cast<CPDFAnnotation*>(object));
            EXPECT_EQ(TypedCast<const CPDFTxField>(constant), dynamic_cast<const CPDFTxField*>(constant));
            EXPECT_EQ(TypedCast<CPDFRect>(object), dynamic_cast<CPDFRect*>(object));
            EXPECT_EQ(TypedCast<CPDFDict>(object), dynamic_cast<CPDFDict*>(object));
            EXPECT_EQ(TypedCast<const CPDFStream>(constant), dynamic_cast<const CPDFStream*>(constant));
            EXPECT_EQ(TypedCast<CPDFArray>(object), dynamic_cast<CPDFArray*>(object));
            EXPECT_EQ(TypedCast<CPDFNumber>(object), dynamic_cast<CPDFNumber*>(object));
            EXPECT_EQ(TypedCast<CPDFName>(object), dynamic_cast<CPDFName*>(object));
        }
    }
    // A null object must give null for a class from the interactive part and for a basic one
    // alike.
    EXPECT_EQ(TypedCast<CPDFField>(static_cast<CPDFObject*>(nullptr)), nullptr);
    EXPECT_EQ(TypedCast<CPDFDict>(static_cast<CPDFObject*>(nullptr)), nullptr);
}

// What each class's recogniser asks and what its loader types.
TEST(AnnotationKinds, RecognisersDecideTheClassAndLoadersTypeTheirEntries)
{
    struct Case
    {
        const char* dict;
        const char* className; // the subtype name of the class, or "none" (left as read)
        // Called only when the annotation was typed; null where the class name alone is the point
        // of the case.
        bool (*typed)(CPDFDoc& doc, CPDFAnnotation& annotation);
    };
    // Two ways of being turned down are kept apart. A wrong Type leaves the dictionary as read,
    // "none". A known Subtype whose own entries are missing or of the wrong kind, such as PolyLine
    // with a dictionary for Vertices, still becomes an annotation, but of the unknown class.
    // Square and Line need no entries of their own here.
    const Case cases[] = {
        {"/Subtype /Square", "Square", nullptr},
        {"/Subtype /Line", "Line", nullptr},
        {"/Type /Other /Subtype /Line", "none", nullptr},
        {"/Subtype /Highlight", "Unknown", nullptr},
        {"/Subtype /PolyLine /Vertices << >>", "Unknown", nullptr},
        {"/Subtype /Sound /Sound << >>", "Unknown", nullptr},
        {"/Subtype /FileAttachment", "Unknown", nullptr},
        {"/Subtype /3D /3DD << /Type /3DRef >>", "Unknown", nullptr},
        {"/Subtype /Widget", "Unknown", nullptr},
        {"/Subtype /Square /RD [1 1 1 1] /BE << /S /C >>", "Square",
         [](CPDFDoc&, CPDFAnnotation& a) {
             auto& square = static_cast<CPDFSquareAnnot&>(a);
             return square.Get_RD() != nullptr && square.Get_BE() != nullptr;
         }},
        {"/Subtype /Circle /RD [1 1 1]", "Circle",
         [](CPDFDoc&, CPDFAnnotation& a) { return static_cast<CPDFCircleAnnot&>(a).Get_RD() == nullptr; }},
        {"/Subtype /Polygon /Vertices [0 0 1 1] /BE << >> /RD [1 1 1 1]", "Polygon",
         [](CPDFDoc&, CPDFAnnotation& a) {
             // RD is not an entry that Polygon types, so the same four numbers that Square turned
             // into a rectangle stay a plain array here.
             return static_cast<CPDFPolygonAnnot&>(a).Get_BE() && !TypedCast<CPDFRect>(a.GetObj(a.GetOwner(), "RD"));
         }},
        {"/Subtype /Redact /Q 2.0 /OverlayText (x) /ADBE_OverlayCode [1 2 (s)]", "Redact",
         [](CPDFDoc& doc, CPDFAnnotation& a) {
             auto& redact = static_cast<CPDFRedactAnnot&>(a);
             auto* code = ObjectCast<CPDFArray>(redact.Get_ADBE_OverlayCode(), CPDFObject::kArray);
             // Q is written as 2.0 but has to come back as an integer. In the code array the
             // numbers are integers and the string stays a string.
             return redact.Get_Q()->IsA(CPDFObject::kInteger) && code &&
                    code->GetObj(&doc, 1)->IsA(CPDFObject::kInteger) && code->GetObj(&doc, 2)->IsA(CPDFObject::kString);
         }},
        {"/Subtype /Redact /ADBE_OverlayCode 3", "Redact", nullptr},
        {"/Subtype /Text /State /Accepted /StateModel (Review)", "Text",
         [](CPDFDoc&, CPDFAnnotation& a) {
             auto& note = static_cast<CPDFTextAnnot&>(a);
             // State is written as a name and stays one; StateModel is written as a string and
             // must not turn into a name.
             return note.Get_State()->IsA(CPDFObject::kName) && !note.Get_StateModel()->IsA(CPDFObject::kName);
         }},
        {"/Subtype /FreeText /Q 2 /RD [1 2 3 4] /DS (font: 12pt)", "FreeText",
         [](CPDFDoc&, CPDFAnnotation& a) {
             auto& text = static_cast<CPDFFreeTextAnnot&>(a);
             return text.Get_Q()->IsA(CPDFObject::kInteger) && text.Get_RD() != nullptr;
         }},
        {"/Subtype /Link /Dest [3 0 R /Fit]", "Link",
         [](CPDFDoc&, CPDFAnnotation& a) {
             // An array destination becomes a typed destination, while the named one in the next
             // case stays a name.
             return TypedCast<CPDFDestination>(static_cast<CPDFLinkAnnot&>(a).Get_Dest()) != nullptr;
         }},
        {"/Subtype /Link /Dest /named", "Link",
         [](CPDFDoc&, CPDFAnnotation& a) { return static_cast<CPDFLinkAnnot&>(a).Get_Dest()->IsA(CPDFObject::kName); }},
        {"/Subtype /FileAttachment /FS (a.txt)", "FileAttachment",
         [](CPDFDoc&, CPDFAnnotation& a) {
             // A file specification may be a plain string, which stays a string; the dictionary
             // form in the next case is typed.
             return static_cast<CPDFFileAttachAnnot&>(a).Get_FS()->IsA(CPDFObject::kString);
         }},
        {"/Subtype /FileAttachment /FS << /F (a.txt) >>", "FileAttachment",
         [](CPDFDoc&, CPDFAnnotation& a) {
             return TypedCast<CPDFFileSpec>(static_cast<CPDFFileAttachAnnot&>(a).Get_FS()) != nullptr;
         }},
        {"/Subtype /Movie /Movie << /F (m.mov) >> /A true", "Movie", nullptr},
        {"/Subtype /Screen /MK << /R 90.0 >>", "Screen",
         [](CPDFDoc&, CPDFAnnotation& a) { return static_cast<CPDFScreenAnnot&>(a).Get_MK() != nullptr; }},
        {"/Subtype /3D /3DD 5 0 R", "3D", nullptr},
        // A look stream that is a whole form is typed; one without Resources stays a stream.
        {"/Subtype /Stamp /AP << /N << /On 6 0 R /Off 5 0 R >> >>", "Stamp",
         [](CPDFDoc& doc, CPDFAnnotation& a) {
             // The states are looked up one by one: On refers to object 6, which has Resources,
             // and Off to object 5, which has none.
             auto* states = ObjectCast<CPDFDict>(a.Get_AP()->Get_N(), CPDFObject::kDictionary);
             return TypedCast<CPDFFormXObj>(states->GetObj(&doc, "On")) &&
                    !TypedCast<CPDFFormXObj>(states->GetObj(&doc, "Off"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dict);
        // The listed bodies become objects 4, 5 and 6, the numbers the cases refer to. Rect is
        // added to each annotation here, so a case that fails does so for its own entries.
        Template t("kinds.pdf", OnePage("4 0 R", {std::string("<< ") + c.dict + " /Rect [0 0 1 1] >>",
                                                  "<< /Type /XObject /Subtype /Form /FormType 1 /BBox [0 0 1 1]"
                                                  " /Matrix [1 0 0 1 0 0] /Length 0 >>\nstream\n\nendstream",
                                                  "<< /Type /XObject /Subtype /Form /FormType 1 /BBox [0 0 1 1]"
                                                  " /Matrix [1 0 0 1 0 0] /Resources << >> /Length 0 >>\nstream\n\nendstream"}));
        ASSERT_NE(t.page, nullptr);
        auto* annotation = t.Annot(0);
        EXPECT_STREQ(annotation ? annotation->GetSubtypeName() : "none", c.className);
        if (annotation && c.typed) {
            EXPECT_TRUE(c.typed(t.doc, *annotation));
        }
    }
}

// A class's own entry that fails to load hands every entry back as read,
// the shared ones typed before it included.
TEST(AnnotationKinds, AFailedLoadOfAClassEntryKeepsEveryParsedEntry)
{
    // Object 5 is a dictionary that is not closed, so loading the code array that refers to it
    // fails. Rect has been typed by then, which is what makes the way back worth testing.
    Template t("kinds-giveback.pdf", OnePage("4 0 R", {
        "<< /Subtype /Redact /Rect [0 0 1 1] /F 4 /Q 1 /ADBE_OverlayCode [1 5 0 R] >>",
        "<< /Broken",
    }));
    ASSERT_NE(t.page, nullptr);
    // Element gives the array item as it is, typed or not, since after the failed load there is no
    // annotation to ask for.
    auto* element = ObjectCast<CPDFDict>(t.Element(0), CPDFObject::kDictionary);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(dynamic_cast<CPDFAnnotation*>(element), nullptr);
    // Rect must be the plain array again, not the rectangle made before the failure.
    EXPECT_EQ(TypedCast<CPDFRect>(element->GetObj(&t.doc, "Rect")), nullptr);
    // An entry moved into the typed object and not handed back would be missing here.
    for (const char* key : {"Subtype", "Rect", "F", "Q", "ADBE_OverlayCode"}) {
        EXPECT_TRUE(element->HasKey(key)) << key;
    }
}

} // namespace
