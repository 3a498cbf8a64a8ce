// Tests of the page copy between documents: the pages it appends, the
// references it renumbers, the failures it undoes, and the page copier's
// output as qpdf, pdffonts, pdfimages and pdftoppm judge it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "document/CPDFPage.h"
#include "file/CPDFFileStruct.h"
#include "document/CPDFResDict.h"
#include "TestSupport.h"
#include "pdfdoc/CPDFDoc.h"
#include "interactive/CPDFField.h"
#include "object/CPDFArray.h"
#include "object/CPDFDict.h"
#include "object/CPDFName.h"
#include "object/CPDFStream.h"
#include "object/CPDFString.h"

namespace fs = std::filesystem;

using testsupport::Fixture;
using testsupport::RunCommand;

namespace {

std::string TempPath(const std::string& name)
{
    return (fs::temp_directory_path() / ("merge-" + name)).string();
}

// A PDF of the given objects (object i + 1 is objects[i]), catalog 1.
std::string WritePdf(const std::string& name, const std::vector<std::string>& objects)
{
    return testsupport::WritePdf(TempPath(name), objects);
}

// Target and source documents; the source opened from path.
struct Merge
{
    CPDFDoc target;
    CPDFDoc source;

    explicit Merge(const std::string& path)
    {
        EXPECT_TRUE(target.Create(testsupport::SharedLib(), 1, 7));
        EXPECT_TRUE(source.Open("", nullptr, path.c_str())) << testsupport::MethodErrorOf(source);
    }

    CPDFDict* Annot(CPDFPage& page, int index)
    {
        auto* annots = ObjectCast<CPDFArray>(page.GetObj(&target, "Annots"), CPDFObject::kArray);
        return annots ? ObjectCast<CPDFDict>(annots->GetObj(&target, index), CPDFObject::kDictionary) : nullptr;
    }
};

CPDFObjRef RefUnder(const CPDFDict& dict, const char* key)
{
    CPDFAtom* atom = dict.GetAtom(key);
    return atom && atom->IsRef() ? *static_cast<CPDFObjRef*>(atom) : CPDFObjRef();
}

CPDFAtom* FirstOfDest(CPDFDoc& doc, CPDFDict& annot)
{
    CPDFArray* dest = doc.GetLinkDestArray(&annot);
    return dest ? dest->GetAtom(0) : nullptr;
}

TEST(CPDFDocMerge, AppendsThePageAsTheNewLastPage)
{
    Merge merge(Fixture("object-text.pdf"));
    ASSERT_TRUE(merge.target.CreatePage());
    ASSERT_TRUE(merge.target.MergePage(&merge.source, 0)) << testsupport::MethodErrorOf(merge.target);
    EXPECT_EQ(merge.target.GetPageCount(), 2);
    CPDFPage* page = merge.target.GetPage(1);
    ASSERT_NE(page, nullptr);
    EXPECT_NE(page->Get_MediaBox(), nullptr);
    EXPECT_NE(page->Get_Contents(), nullptr);
    EXPECT_EQ(merge.source.GetDupMap(), nullptr) << "the temporary map is taken away again";
}

TEST(CPDFDocMerge, RefusesPositionsOutsideTheSourceAndAddsNothing)
{
    for (int32_t position : {-1, 2, 1000}) {
        Merge merge(Fixture("merge-links.pdf"));
        EXPECT_FALSE(merge.target.MergePage(&merge.source, position));
        EXPECT_EQ(testsupport::MethodErrorOf(merge.target), "MergePage/3/Source page position is out of range.");
        EXPECT_EQ(merge.target.GetPageCount(), 0);
    }
}

TEST(CPDFDocMerge, InheritedAttributesBecomeThePagesOwn)
{
    Merge merge(Fixture("merge-inherited.pdf"));
    ASSERT_TRUE(merge.target.MergePage(&merge.source, 0)) << testsupport::MethodErrorOf(merge.target);
    CPDFPage* page = merge.target.GetPage(0);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->HasKey("MediaBox"));
    ASSERT_TRUE(page->HasKey("Rotate"));
    EXPECT_EQ(page->GetNormalizedRotate(), 90);
    CPDFObject* fonts = page->Get_Resources() ? page->Get_Resources()->GetObj(&merge.target, "Font") : nullptr;
    auto* fontDict = ObjectCast<CPDFDict>(fonts, CPDFObject::kDictionary);
    ASSERT_NE(fontDict, nullptr);
    EXPECT_TRUE(fontDict->HasKey("F1"));
}

// Copies through one lasting map take what an earlier copy of the same page found on it
// and above it: each page of a template keeps its own attributes, copy after copy.
TEST(CPDFDocMerge, PagesOfOneTemplateCopiedInTurnKeepTheirOwnAndInheritedAttributes)
{
    const std::string path = WritePdf("attributes-in-turn.pdf", {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /Rotate 90 /MediaBox [0 0 200 300] >>",
        "<< /Type /Page /Parent 2 0 R /Annots [5 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /Rotate 180 /MediaBox [0 0 400 500] /CropBox [10 20 100 120] "
        "/Annots [6 0 R] >>",
        "<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] >>",
        "<< /Type /Annot /Subtype /Square /Rect [0 0 20 20] >>",
    });
    struct Expected
    {
        int rotate;
        bool cropped;
        float box[4];
    };
    const Expected pages[] = {{90, false, {0, 0, 200, 300}}, {180, true, {10, 20, 100, 120}}};
    Merge merge(path);
    CPDFObjRefMap map;
    merge.source.SetDupMap(&map);
    for (int copy = 0; copy < 6; ++copy) {
        const int position = copy % 2;
        CPDFObjRef copyRef;
        ASSERT_TRUE(merge.target.MergePage(&merge.source, position, false, &copyRef))
            << testsupport::MethodErrorOf(merge.target);
        CPDFObjRef lastRef;
        CPDFPage* page = merge.target.GetPage(copy, &lastRef);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(copyRef, lastRef) << "the merge names the page it appended, copy " << copy;
        const Expected& expected = pages[position];
        EXPECT_EQ(page->GetNormalizedRotate(), expected.rotate) << copy;
        EXPECT_EQ(page->HasKey("CropBox"), expected.cropped) << copy;
        float box[4] = {};
        ASSERT_TRUE(page->GetEffectiveCoords(box));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(box[i], expected.box[i]) << copy << " " << i;
    }
    merge.source.SetDupMap(nullptr);
}

TEST(CPDFDocMerge, LinksAndAnnotationReferencesNameOnlyCopiedObjects)
{
    Merge merge(Fixture("merge-links.pdf"));
    ASSERT_TRUE(merge.target.MergePage(&merge.source, 0)) << testsupport::MethodErrorOf(merge.target);
    CPDFObjRef pageRef;
    CPDFPage* page = merge.target.GetPage(0, &pageRef);
    ASSERT_NE(page, nullptr);
    std::vector<CPDFDict*> annots;
    for (int i = 0; i < 6; ++i) {
        annots.push_back(merge.Annot(*page, i));
        ASSERT_NE(annots.back(), nullptr) << i;
        EXPECT_EQ(RefUnder(*annots.back(), "P"), pageRef) << i;
    }
    CPDFAtom* own = FirstOfDest(merge.target, *annots[0]);
    ASSERT_TRUE(own && own->IsRef());
    EXPECT_EQ(*static_cast<CPDFObjRef*>(own), pageRef);
    // A link to the template's other page, explicit or by name, keeps its place and goes nowhere.
    for (int other : {1, 2, 3}) {
        EXPECT_FALSE(annots[other]->HasKey("Dest")) << other;
        EXPECT_FALSE(annots[other]->HasKey("A")) << other;
    }
    auto* annotsArray = ObjectCast<CPDFArray>(page->GetObj(&merge.target, "Annots"), CPDFObject::kArray);
    CPDFObjRef textRef;
    CPDFObjRef popupRef;
    annotsArray->GetObj(&merge.target, 4, &textRef);
    annotsArray->GetObj(&merge.target, 5, &popupRef);
    EXPECT_EQ(RefUnder(*annots[4], "Popup"), popupRef);
    EXPECT_EQ(RefUnder(*annots[5], "Parent"), textRef);
}

TEST(CPDFDocMerge, AnnotationCopiesAreNotSharedBetweenPagesOfOneTemplate)
{
    CPDFDoc target;
    ASSERT_TRUE(target.Create(nullptr, 1, 7));
    CPDFObjRefMap map;
    for (int row = 0; row < 2; ++row) {
        CPDFDoc source;
        ASSERT_TRUE(source.Open("", nullptr, Fixture("merge-links.pdf").c_str()));
        source.SetDupMap(&map);
        ASSERT_TRUE(target.MergePage(&source, 0)) << testsupport::MethodErrorOf(target);
        source.SetDupMap(nullptr);
    }
    CPDFObjRef firstRef;
    CPDFObjRef secondRef;
    ASSERT_NE(target.GetPage(0, &firstRef), nullptr);
    CPDFPage* second = target.GetPage(1, &secondRef);
    ASSERT_NE(second, nullptr);
    auto* annots = ObjectCast<CPDFArray>(second->GetObj(&target, "Annots"), CPDFObject::kArray);
    ASSERT_NE(annots, nullptr);
    auto* link = ObjectCast<CPDFDict>(annots->GetObj(&target, 0), CPDFObject::kDictionary);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(RefUnder(*link, "P"), secondRef);
    CPDFAtom* first = FirstOfDest(target, *link);
    ASSERT_TRUE(first && first->IsRef());
    EXPECT_EQ(*static_cast<CPDFObjRef*>(first), secondRef);
}

// The references of a page's direct Contents array, in order.
std::vector<CPDFObjRef> ContentRefs(CPDFDoc& doc, CPDFPage& page)
{
    std::vector<CPDFObjRef> refs;
    auto* contents = ObjectCast<CPDFArray>(page.GetObj(&doc, "Contents"), CPDFObject::kArray);
    for (int i = 0; contents && i < contents->GetCount(); ++i) {
        CPDFAtom* atom = contents->GetAtom(i);
        refs.push_back(atom && atom->IsRef() ? *static_cast<CPDFObjRef*>(atom) : CPDFObjRef());
    }
    return refs;
}

TEST(CPDFDocMerge, CopiesThroughOneHintMapShareContentAndResourcesAndKeepAddedContentApart)
{
    for (const char* name : {"object-text.pdf", "merge-inherited.pdf"}) {
        SCOPED_TRACE(name);
        for (bool hinted : {true, false}) {
            CPDFDoc target;
            ASSERT_TRUE(target.Create(nullptr, 1, 7));
            CPDFObjRefMap map;
            CPDFDoc source;
            ASSERT_TRUE(source.Open("", nullptr, Fixture(name).c_str()));
            const CPDFPage* templatePage = source.GetPage(0);
            for (int row = 0; row < 3; ++row) {
                source.SetDupMap(hinted ? &map : nullptr);
                ASSERT_TRUE(target.MergePage(&source, 0)) << testsupport::MethodErrorOf(target);
                source.SetDupMap(nullptr);
            }
            CPDFPage* first = target.GetPage(0);
            CPDFPage* last = target.GetPage(2);
            ASSERT_TRUE(first && last);
            std::vector<CPDFObjRef> firstContents = ContentRefs(target, *first);
            ASSERT_GE(firstContents.size(), 3u) << "q, the template's content, Q";
            CPDFObjRef firstResources = RefUnder(*first, "Resources");
            ASSERT_TRUE(firstResources.IsValid());
            if (!hinted) {
                EXPECT_NE(RefUnder(*last, "Resources"), firstResources) << "each page copies on its own";
                continue;
            }
            EXPECT_EQ(source.GetPage(0), templatePage) << "the kept template's page stays loaded";
            EXPECT_EQ(ContentRefs(target, *last), firstContents);
            EXPECT_EQ(RefUnder(*last, "Resources"), firstResources);
            EXPECT_NE(last->Get_Resources(), nullptr);
            CPDFStream added;
            ASSERT_TRUE(added.SetData("0 0 m", 5));
            ASSERT_TRUE(last->AddContents(&added, true));
            EXPECT_EQ(ContentRefs(target, *last).size(), firstContents.size() + 1);
            EXPECT_EQ(ContentRefs(target, *first), firstContents) << "content added to one page stays on it";
        }
    }
}

// Merges rows copies of the first page of the template at path into a new document through
// one lasting hint map, and gives the text of every object the document holds. Without
// keepPrototypes the copies the map keeps of the template's widgets go before each row, so
// that every widget is copied anew from the template.
std::vector<std::string> MergedThroughOneMap(const std::string& path, int rows, bool keepPrototypes)
{
    CPDFDoc target;
    EXPECT_TRUE(target.Create(testsupport::SharedLib(), 1, 7));
    CPDFObjRefMap map;
    CPDFDoc source;
    EXPECT_TRUE(source.Open("", nullptr, path.c_str())) << testsupport::MethodErrorOf(source);
    for (int row = 0; row < rows; ++row) {
        if (!keepPrototypes)
            map.SetKept(nullptr);
        source.SetDupMap(&map);
        EXPECT_TRUE(target.MergePage(&source, 0)) << "row " << row << ": " << testsupport::MethodErrorOf(target);
        source.SetDupMap(nullptr);
    }
    std::vector<std::string> texts;
    const int32_t count = target.GetXRef() ? target.GetXRef()->GetCount() : 0;
    for (int32_t number = 1; number < count; ++number) {
        const CPDFObjRef reference(number, 0);
        CPDFObject* object = target.HasObj(reference) ? target.GetObj(reference) : nullptr;
        texts.push_back(std::to_string(number) + ": " + (object ? testsupport::Written(*object) : "none"));
    }
    return texts;
}

// The rows after the first clone a widget's copy once it has come out the same twice and
// made nothing else: a widget that names its page, another annotation of it, or an object
// each copy makes anew (an indirect MK, looks that name the page) is copied anew on every
// row, and the document is the one that copying every widget anew writes.
TEST(CPDFDocMerge, WidgetCopiesClonedOnLaterRowsWriteWhatCopyingAnewWrites)
{
    const std::string perCopyValues = WritePdf("clone-per-copy-values.pdf", {
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 14 0 R 15 0 R] "
        "/DR << /Font << /F1 10 0 R >> >> /DA (/F1 10 Tf 0 g) >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Resources << /Font << /F1 10 0 R >> >>"
        " /Annots [4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 14 0 R 15 0 R] >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (plain) /Rect [10 10 90 30] /P 3 0 R /F 4"
        " /DA (/F1 10 Tf 0 g) /MK << /BG [1 1 0.8] /BC [0 0 1] >> /AP << /N 11 0 R >> /BS << /W 2 /S /D >> >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (page) /Rect [10 40 90 60] /P 3 0 R /MK << /BG [1 1 1] /X 3 0 R >> >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (other) /Rect [10 70 90 90] /P 3 0 R /MK << /X 4 0 R >> >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (looks) /Rect [10 100 90 120] /P 3 0 R /AP << /N 12 0 R >> >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (own) /Rect [10 130 90 150] /P 3 0 R /MK 13 0 R >>",
        "<< /Type /Annot /Subtype /Widget /FT /Ch /Ff 131072 /T (choice) /Rect [10 160 90 180] /P 3 0 R"
        " /Opt [(a) (b) [(c) (C)]] /V (b) /DV (a) /TU (Pick one) /DR << /Font << /F1 10 0 R >> >> >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Length 5 /Subtype /Form /BBox [0 0 80 20] /Resources << /Font << /F1 10 0 R >> >> >>\nstream\n0 0 m\nendstream",
        "<< /Length 5 /Subtype /Form /BBox [0 0 80 20] /Resources << /Page 3 0 R >> >>\nstream\n0 0 m\nendstream",
        "<< /BG [0.9 0.9 1] >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (action) /Rect [10 190 90 210] /P 3 0 R"
        " /A << /S /URI /URI (https://example.com/) >> >>",
        "<< /Type /Annot /Subtype /Widget /FT /Btn /T (check) /Rect [10 220 30 240] /P 3 0 R /F 4 /V /Off /AS /Off"
        " /AP << /N << /Yes 16 0 R /Off 17 0 R >> /D << /Off 17 0 R >> >> /MK << /CA (4) /BG [1 1 1] >>"
        " /DA (/F1 0 Tf 0 g) >>",
        "<< /Length 5 /Subtype /Form /BBox [0 0 20 20] /Resources << /Font << /F1 10 0 R >> >> >>\nstream\n0 0 m\nendstream",
        "<< /Length 5 /Subtype /Form /BBox [0 0 20 20] >>\nstream\n1 1 m\nendstream",
    });
    // Widgets cloned and placed without a Parent beside nodes: a button without looks, a widget
    // that Annots names twice, one whose name goes on below a node another widget's Parent
    // is, placed below that node's copy, and two whose names begin alike, the second placed
    // below the node the first one's copy made.
    const std::string placedAlone = WritePdf("clone-placed-alone.pdf", {
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R 6 0 R] >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [4 0 R 5 0 R 7 0 R 5 0 R 8 0 R 9 0 R 10 0 R] >>",
        "<< /Type /Annot /Subtype /Widget /FT /Btn /T (box) /Rect [10 10 30 30] /P 3 0 R /F 4 /MK << /CA (4) >> >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (twice) /Rect [10 40 90 60] /P 3 0 R /V (x) >>",
        "<< /T (addr) /Kids [7 0 R] >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (street) /Parent 6 0 R /Rect [10 70 90 90] /P 3 0 R >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (addr.city) /Rect [10 100 90 120] /P 3 0 R >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (pair.one) /Rect [10 130 90 150] /P 3 0 R >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (pair.two) /Rect [10 160 90 180] /P 3 0 R >>",
    });
    // Buttons with looks and widgets that hold their actions in themselves: a check box that
    // runs a script naming a field, a radio group, a text field whose calculation and format
    // scripts name fields, a push button linking to a URI; and actions held alike that the
    // clones leave to the typed copy: a reset and a hide naming fields by name, a jump to the
    // page, a script with a Next, an event's action named by reference.
    const std::string ownActions = WritePdf("clone-own-actions.pdf", {
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R 6 0 R 9 0 R 10 0 R 11 0 R 12 0 R 13 0 R"
        " 14 0 R] >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Annots [4 0 R 5 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R"
        " 12 0 R 13 0 R 14 0 R] >>",
        "<< /Type /Annot /Subtype /Widget /FT /Btn /T (agree) /Rect [10 10 30 30] /P 3 0 R /F 4 /V /Off /AS /Off"
        " /AP << /N << /Yes 15 0 R /Off 16 0 R >> /D << /Off 16 0 R >> >> /MK << /CA (4) >>"
        " /A << /S /JavaScript /JS (this.getField\\(\"name\"\\).value = \"x\";) >> >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [10 40 90 60] /P 3 0 R /V (a)"
        " /AA << /C << /S /JavaScript /JS (event.value = this.getField\\(\"agree\"\\).value;) >>"
        " /F << /S /JavaScript /JS (AFNumber_Format\\(0\\);) >> >> >>",
        "<< /FT /Btn /Ff 49152 /T (size) /V /small /Kids [7 0 R 8 0 R] >>",
        "<< /Type /Annot /Subtype /Widget /Parent 6 0 R /Rect [10 70 30 90] /P 3 0 R /AS /small"
        " /AP << /N << /small 15 0 R /Off 16 0 R >> >> >>",
        "<< /Type /Annot /Subtype /Widget /Parent 6 0 R /Rect [40 70 60 90] /P 3 0 R /AS /Off"
        " /AP << /N << /large 15 0 R /Off 16 0 R >> >> >>",
        "<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (site) /Rect [10 100 90 120] /P 3 0 R"
        " /A << /Type /Action /S /URI /URI (https://example.com/) >> >>",
        "<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (clear) /Rect [10 130 90 150] /P 3 0 R"
        " /A << /S /ResetForm /Fields [(name) (agree)] >> >>",
        "<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (hide) /Rect [10 160 90 180] /P 3 0 R"
        " /A << /S /Hide /T (name) >> >>",
        "<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (top) /Rect [10 190 90 210] /P 3 0 R"
        " /A << /S /GoTo /D [3 0 R /Fit] >> >>",
        "<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (chain) /Rect [10 220 90 240] /P 3 0 R"
        " /A << /S /JavaScript /JS (1;) /Next << /S /URI /URI (https://example.com/) >> >> >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (keyed) /Rect [10 250 90 270] /P 3 0 R /AA << /K 17 0 R >> >>",
        "<< /Length 5 /Subtype /Form /BBox [0 0 20 20] >>\nstream\n0 0 m\nendstream",
        "<< /Length 5 /Subtype /Form /BBox [0 0 20 20] >>\nstream\n1 1 m\nendstream",
        "<< /S /JavaScript /JS (event.rc = true;) >>",
    });
    // Widgets below nodes, whose copies each row places and settles from what the first rows
    // found of the template's tree: a radio group below a node, a node of a widget and a named
    // kid both, two fields of a node sharing an indirect Opt, and a node whose value names an
    // annotation of the page (left out of every copy).
    const std::string belowNodes = WritePdf("clone-below-nodes.pdf", {
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 8 0 R 11 0 R] /DA (/F1 9 Tf 0 g) >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [6 0 R 7 0 R 9 0 R 10 0 R 12 0 R 13 0 R] >>",
        "<< /T (top) /Kids [5 0 R] /DA (/F1 11 Tf 0 g) /TU 15 0 R >>",
        "<< /T (size) /Parent 4 0 R /FT /Btn /Ff 49152 /V /small /DV /large /Kids [6 0 R 7 0 R] >>",
        "<< /Type /Annot /Subtype /Widget /Parent 5 0 R /Rect [10 10 30 30] /P 3 0 R /AS /small"
        " /AP << /N << /small 16 0 R /Off 16 0 R >> >> >>",
        "<< /Type /Annot /Subtype /Widget /Parent 5 0 R /Rect [40 10 60 30] /P 3 0 R /AS /Off"
        " /AP << /N << /large 16 0 R /Off 16 0 R >> >> >>",
        "<< /T (mix) /FT /Tx /V (m) /Q 1 /Kids [9 0 R 10 0 R] >>",
        "<< /Type /Annot /Subtype /Widget /Parent 8 0 R /Rect [10 40 90 60] /P 3 0 R >>",
        "<< /Type /Annot /Subtype /Widget /T (sub) /FT /Tx /Parent 8 0 R /Rect [10 70 90 90] /P 3 0 R >>",
        "<< /T (lists) /Kids [12 0 R 13 0 R] /V 9 0 R /TU (Lists) >>",
        "<< /Type /Annot /Subtype /Widget /T (one) /FT /Ch /Opt 14 0 R /Parent 11 0 R /Rect [10 100 90 120] /P 3 0 R >>",
        "<< /Type /Annot /Subtype /Widget /T (two) /FT /Ch /Opt 14 0 R /Parent 11 0 R /Rect [10 130 90 150] /P 3 0 R >>",
        "[(a) (b) (c)]",
        "(Top)",
        "<< /Length 5 /Subtype /Form /BBox [0 0 20 20] >>\nstream\n0 0 m\nendstream",
    });
    // Objects of their own that each copy of a widget makes anew, which its clones make anew
    // too, numbered alike: an indirect MK, the same MK named by two widgets, a script and a URI
    // action each an object of its own, event actions an object of their own, a widget with
    // two such objects (its TU numbered before its MK, which orders first by key); and those a
    // clone leaves to the typed copy: an MK naming another object, a reset action of its own.
    const std::string ownedObjects = WritePdf("clone-owned-objects.pdf", {
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R]"
        " /DA (/F1 10 Tf 0 g) >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Annots 12 0 R >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (mk) /Rect [10 10 90 30] /P 3 0 R /MK 13 0 R /V (a) >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (shared) /Rect [10 40 90 60] /P 3 0 R /MK 14 0 R >>",
        "<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (script) /Rect [10 70 90 90] /P 3 0 R /MK 14 0 R"
        " /A 15 0 R >>",
        "<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (site) /Rect [10 100 90 120] /P 3 0 R /A 16 0 R >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (events) /Rect [10 130 90 150] /P 3 0 R /AA 17 0 R >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (two) /Rect [10 160 90 180] /P 3 0 R /MK 18 0 R /TU 19 0 R >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (names) /Rect [10 190 90 210] /P 3 0 R /MK 20 0 R >>",
        "<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (reset) /Rect [10 220 90 240] /P 3 0 R /A 21 0 R >>",
        "[4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R]",
        "<< /BG [1 1 0.8] /BC [0 0 1] >>",
        "<< /BG [0.9 0.9 1] /CA (Go) >>",
        "<< /S /JavaScript /JS (this.getField\\(\"mk\"\\).value = \"x\";) >>",
        "<< /Type /Action /S /URI /URI (https://example.com/) >>",
        "<< /K << /S /JavaScript /JS (event.rc = true;) >> /F << /S /JavaScript /JS (AFNumber_Format\\(0\\);) >> >>",
        "<< /BC [1 0 0] >>",
        "(Two things)",
        "<< /BG [1 1 1] /I 22 0 R >>",
        "<< /S /ResetForm /Fields [(mk)] >>",
        "<< /Length 5 /Subtype /Form /BBox [0 0 20 20] >>\nstream\n0 0 m\nendstream",
    });
    const std::string cases[] = {perCopyValues,
                                 placedAlone,
                                 ownActions,
                                 belowNodes,
                                 ownedObjects,
                                 Fixture("generated/pdfbox-form.pdf"),
                                 Fixture("field-tree-deep.pdf"),
                                 Fixture("field-entries-kept.pdf"),
                                 Fixture("generated/itext-form.pdf"),
                                 Fixture("generated/pdflib-form.pdf"),
                                 Fixture("prepared-own-objects.pdf"),
                                 Fixture("ostrel-text-form.pdf"),
                                 Fixture("ostrel-choices.pdf"),
                                 Fixture("form-tree.pdf"),
                                 Fixture("form-appearance-font.pdf"),
                                 Fixture("checkbox-shared-looks.pdf"),
                                 Fixture("radio-own-dr.pdf"),
                                 Fixture("field-loop-mk.pdf"),
                                 Fixture("annots-repeated.pdf"),
                                 Fixture("merge-annot-actions.pdf"),
                                 Fixture("judge-hide.pdf"),
                                 Fixture("judge-scripts-a.pdf"),
                                 Fixture("merge-script-field-names.pdf"),
                                 Fixture("checkbox-siblings.pdf"),
                                 Fixture("judge-radio-opt.pdf"),
                                 Fixture("generated/pypdf-form.pdf"),
                                 Fixture("real/lo-form.pdf")};
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        const int rows = 6;
        const std::vector<std::string> cloned = MergedThroughOneMap(path, rows, true);
        const std::vector<std::string> copied = MergedThroughOneMap(path, rows, false);
        ASSERT_EQ(cloned.size(), copied.size());
        for (size_t i = 0; i < cloned.size(); ++i)
            EXPECT_EQ(cloned[i], copied[i]);
    }
}

TEST(CPDFDocMerge, FailedMergeLeavesNoPageBehind)
{
    std::string path = WritePdf("no-mediabox.pdf", {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /Resources << >> /Contents 4 0 R >>",
        "<< /Length 0 >>\nstream\n\nendstream",
    });
    Merge merge(path);
    ASSERT_TRUE(merge.target.CreatePage());
    EXPECT_FALSE(merge.target.MergePage(&merge.source, 0));
    EXPECT_EQ(testsupport::MethodErrorOf(merge.target), "MergePage/5/The source page has no MediaBox.");
    EXPECT_EQ(merge.target.GetPageCount(), 1);
    EXPECT_EQ(merge.target.GetPage(1), nullptr);
    EXPECT_TRUE(merge.target.CreatePage()) << "the tree stays usable";
    EXPECT_EQ(merge.target.GetPageCount(), 2);
}

TEST(CPDFDocMerge, DropsBeadsAndSignedSignaturesKeepsUnsignedOnes)
{
    // A V that is null, or names an object the file does not define, holds no signature.
    std::string path = WritePdf("beads-signatures.pdf", {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << >> /Contents 4 0 R"
        " /B [7 0 R] /Annots [5 0 R 6 0 R 8 0 R 9 0 R] >>",
        "<< /Length 0 >>\nstream\n\nendstream",
        "<< /Type /Annot /Subtype /Widget /FT /Sig /T (signed) /V << /Type /Sig >> /Rect [0 0 10 10] /P 3 0 R >>",
        "<< /Type /Annot /Subtype /Widget /FT /Sig /T (open) /Rect [0 0 10 10] /P 3 0 R >>",
        "<< /Type /Bead /P 3 0 R >>",
        "<< /Type /Annot /Subtype /Widget /FT /Sig /T (null) /V null /Rect [0 0 10 10] /P 3 0 R >>",
        "<< /Type /Annot /Subtype /Widget /FT /Sig /T (undefined) /V 40 0 R /Rect [0 0 10 10] /P 3 0 R >>",
    });
    Merge merge(path);
    ASSERT_TRUE(merge.target.MergePage(&merge.source, 0)) << testsupport::MethodErrorOf(merge.target);
    CPDFPage* page = merge.target.GetPage(0);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->HasKey("B"));
    auto* annots = ObjectCast<CPDFArray>(page->GetObj(&merge.target, "Annots"), CPDFObject::kArray);
    ASSERT_NE(annots, nullptr);
    std::vector<std::string> kept;
    for (int i = 0; i < annots->GetCount(); ++i) {
        auto* annot = merge.Annot(*page, i);
        ASSERT_NE(annot, nullptr);
        auto* name = ObjectCast<CPDFString>(annot->GetObj(&merge.target, "T"), CPDFObject::kString | CPDFObject::kText);
        ASSERT_NE(name, nullptr);
        kept.push_back(name->ToString());
    }
    EXPECT_EQ(kept, (std::vector<std::string>{"open", "null", "undefined"}));
}

// An annotation that Annots names again is its one copy named again (viewers draw it each
// time), and an entry that names an annotation of the page names that annotation's copy: a
// widget's MK that is the widget itself, a note's Popup and the popup's Parent, also when
// the note is named twice, and a widget's Popup when it is the page's only such link.
TEST(CPDFDocMerge, AnnotationsNamedAgainAndEntriesNamingThemNameTheCopiesOfThePage)
{
    struct Link
    {
        int holder;
        const char* key;
        int named;
    };
    struct Case
    {
        const char* file;
        std::vector<std::string> objects;
        // For each place of the copy's Annots, the first place naming the same annotation.
        std::vector<int> firstNaming;
        std::vector<Link> links;
    };
    const Case cases[] = {
        {"annots-named-again.pdf",
         {
             "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>",
             "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << >>"
             " /Annots [4 0 R 5 0 R 4 0 R 6 0 R 5 0 R] >>",
             "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [10 10 90 30] /P 3 0 R /MK 4 0 R >>",
             "<< /Type /Annot /Subtype /Text /Rect [100 10 120 30] /Contents (note) /Popup 6 0 R >>",
             "<< /Type /Annot /Subtype /Popup /Rect [100 40 190 90] /Parent 5 0 R >>",
         },
         {0, 1, 0, 3, 1},
         {{0, "MK", 0}, {1, "Popup", 3}, {3, "Parent", 1}}},
        {"widget-popup.pdf",
         {
             "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>",
             "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << >> /Annots [4 0 R 5 0 R] >>",
             "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [10 10 90 30] /P 3 0 R /Popup 5 0 R >>",
             "<< /Type /Annot /Subtype /Popup /Rect [100 40 190 90] /Parent 4 0 R >>",
         },
         {0, 1},
         {{0, "Popup", 1}, {1, "Parent", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Merge merge(WritePdf(c.file, c.objects));
        ASSERT_TRUE(merge.target.MergePage(&merge.source, 0)) << testsupport::MethodErrorOf(merge.target);
        CPDFPage* page = merge.target.GetPage(0);
        ASSERT_NE(page, nullptr);
        auto* annots = ObjectCast<CPDFArray>(page->GetObj(&merge.target, "Annots"), CPDFObject::kArray);
        ASSERT_NE(annots, nullptr);
        const size_t count = c.firstNaming.size();
        ASSERT_EQ(static_cast<size_t>(annots->GetCount()), count);
        std::vector<CPDFObjRef> copies(count);
        for (size_t i = 0; i < count; ++i)
            ASSERT_NE(annots->GetObj(&merge.target, static_cast<int>(i), &copies[i]), nullptr) << i;
        // The places of Annots that name one template annotation, and the places each name differs.
        size_t distinct = 0;
        for (size_t i = 0; i < count; ++i) {
            EXPECT_EQ(copies[i], copies[static_cast<size_t>(c.firstNaming[i])]) << i;
            distinct += c.firstNaming[i] == static_cast<int>(i) ? 1 : 0;
        }
        EXPECT_EQ((std::set<CPDFObjRef>(copies.begin(), copies.end()).size()), distinct);
        for (const Link& link : c.links) {
            SCOPED_TRACE(link.key);
            CPDFDict* holder = merge.Annot(*page, link.holder);
            ASSERT_NE(holder, nullptr);
            EXPECT_EQ(RefUnder(*holder, link.key), copies[static_cast<size_t>(link.named)]);
        }
    }
}

TEST(CPDFDocMerge, WidgetOfAFieldTreeKeepsItsFullNameInTheOutputsForm)
{
    std::string path = WritePdf("field-tree.pdf", {
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R] >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << >> /Contents 4 0 R /Annots [6 0 R] >>",
        "<< /Length 0 >>\nstream\n\nendstream",
        "<< /T (person) /FT /Tx /V (Ann) /Kids [6 0 R] >>",
        "<< /Type /Annot /Subtype /Widget /T (name) /Parent 5 0 R /Rect [0 0 10 10] /P 3 0 R >>",
    });
    Merge merge(path);
    ASSERT_TRUE(merge.target.MergePage(&merge.source, 0)) << testsupport::MethodErrorOf(merge.target);
    CPDFPage* page = merge.target.GetPage(0);
    ASSERT_NE(page, nullptr);
    auto* widget = TypedCast<CPDFField>(merge.Annot(*page, 0));
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->GetFullName(), "person.name");
    EXPECT_FALSE(widget->HasKey("Kids"));
    CPDFDict* node = widget->Get_Parent();
    ASSERT_NE(node, nullptr) << "the widget hangs under a node of the output's field tree";
    // Each entry stands where the template holds it: the node's type and value on the
    // node, which the widget inherits.
    EXPECT_FALSE(widget->HasKey("V"));
    EXPECT_FALSE(widget->HasKey("FT"));
    EXPECT_TRUE(node->HasKey("FT"));
    EXPECT_TRUE(node->HasKey("V"));
    EXPECT_EQ(widget->GetFieldKind(), CPDFField::kTextField);
}

// A hide action that names a field by its name is carried when the page holds a widget
// of that field or of a field below it, whatever the order of the names in Annots, and
// left out when the name is of no field of the page.
TEST(CPDFDocMerge, HideActionsByNameKeepTheNamesOfThePagesFieldsOnly)
{
    const struct
    {
        const char* name;
        bool kept;
    } cases[] = {{"zeta", true}, {"alpha", true}, {"mid", true},  {"group", true},
                 {"group.kid", true}, {"kid", false}, {"other", false}, {"alpha.kid", false}};
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R 6 0 R 8 0 R] >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (zeta) /Rect [0 0 10 10] /P 3 0 R >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (alpha) /Rect [0 0 10 10] /P 3 0 R >>",
        "<< /T (group) /Kids [7 0 R] >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (kid) /Parent 6 0 R /Rect [0 0 10 10] /P 3 0 R >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (mid) /Rect [0 0 10 10] /P 3 0 R >>",
    };
    std::string annots = "4 0 R 5 0 R 7 0 R 8 0 R";
    for (const auto& c : cases) {
        annots += " " + std::to_string(objects.size() + 1) + " 0 R";
        objects.push_back(std::string("<< /Type /Annot /Subtype /Link /Rect [0 0 5 5] /A << /S /Hide /T (") + c.name +
                          ") >> >>");
    }
    objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [" + annots + "] >>";
    const std::string path = WritePdf("hide-by-name.pdf", objects);
    // Alone, and three copies through one lasting map: the later copies know the page's
    // names as the first found them.
    for (bool hinted : {false, true}) {
        SCOPED_TRACE(hinted ? "hinted" : "alone");
        Merge merge(path);
        CPDFObjRefMap map;
        const int copies = hinted ? 3 : 1;
        for (int row = 0; row < copies; ++row) {
            merge.source.SetDupMap(hinted ? &map : nullptr);
            ASSERT_TRUE(merge.target.MergePage(&merge.source, 0)) << testsupport::MethodErrorOf(merge.target);
        }
        merge.source.SetDupMap(nullptr);
        for (int row = 0; row < copies; ++row) {
            CPDFPage* page = merge.target.GetPage(row);
            ASSERT_NE(page, nullptr);
            for (size_t i = 0; i < std::size(cases); ++i) {
                SCOPED_TRACE(std::string(cases[i].name) + " on page " + std::to_string(row + 1));
                CPDFDict* link = merge.Annot(*page, static_cast<int>(4 + i));
                ASSERT_NE(link, nullptr);
                EXPECT_EQ(link->HasKey("A"), cases[i].kept);
            }
        }
    }
}

// Copies through one lasting map find the template's pages again by what earlier copies
// noted, and skip the walk for actions of a page that ran none: whatever the order of the
// pages and copies that let go of the template in between, each copy is of the page asked
// for, and a hide action on it names its own copy's field by reference.
TEST(CPDFDocMerge, CopiesThroughALastingMapTakeTheirPageAndNameTheirOwnFieldsInActions)
{
    const std::string path = WritePdf("lasting-map-pages.pdf", {
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 7 0 R] >> >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [5 0 R 6 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [7 0 R] >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (alpha) /Rect [0 0 10 10] /P 3 0 R >>",
        "<< /Type /Annot /Subtype /Link /Rect [0 0 5 5] /A << /S /Hide /T (alpha) >> >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (beta) /Rect [0 0 10 10] /P 4 0 R >>",
    });
    const struct
    {
        int32_t position;
        bool lettingGo;
    } copies[] = {{0, false}, {1, false}, {0, false}, {1, false}, {1, true}, {0, false},
                  {0, true},  {1, false}, {0, false}, {0, false}, {1, false}};
    Merge merge(path);
    CPDFObjRefMap map;
    merge.source.SetDupMap(&map);
    for (size_t row = 0; row < std::size(copies); ++row) {
        SCOPED_TRACE("copy " + std::to_string(row + 1));
        CPDFObjRef copyRef;
        ASSERT_TRUE(merge.target.MergePage(&merge.source, copies[row].position, copies[row].lettingGo, &copyRef))
            << testsupport::MethodErrorOf(merge.target);
        auto* page = TypedCast<CPDFPage>(merge.target.GetObj(copyRef));
        ASSERT_NE(page, nullptr);
        float box[4] = {};
        ASSERT_TRUE(page->GetEffectiveCoords(box));
        EXPECT_EQ(box[2], copies[row].position == 0 ? 200 : 300);
        auto* annots = ObjectCast<CPDFArray>(page->GetObj(&merge.target, "Annots"), CPDFObject::kArray);
        ASSERT_NE(annots, nullptr);
        ASSERT_EQ(annots->GetCount(), copies[row].position == 0 ? 2 : 1);
        if (copies[row].position != 0)
            continue;
        CPDFObjRef widgetRef;
        auto* widget = ObjectCast<CPDFDict>(annots->GetObj(&merge.target, 0, &widgetRef), CPDFObject::kDictionary);
        CPDFDict* link = merge.Annot(*page, 1);
        ASSERT_TRUE(widget && link);
        auto* hide = ObjectCast<CPDFDict>(link->GetObj(&merge.target, "A"), CPDFObject::kDictionary);
        ASSERT_NE(hide, nullptr);
        // The field node that holds the copy's name: the widget, or the node above it.
        const CPDFObjRef fieldRef = widget->HasKey("T") ? widgetRef : RefUnder(*widget, "Parent");
        ASSERT_TRUE(fieldRef.IsValid());
        EXPECT_EQ(RefUnder(*hide, "T"), fieldRef);
    }
    merge.source.SetDupMap(nullptr);
}

// Action chains beyond the walk's budget fail the merge with a text that names the field
// whose chain the budget cut, by its full name, and no function of the library.
TEST(CPDFDocMerge, ActionChainsBeyondTheBudgetFailNamingTheirField)
{
    const testsupport::SmallChainBudget budget;
    for (const testsupport::LongChainForm& form : testsupport::LongChainForms()) {
        SCOPED_TRACE(form.what);
        Merge merge(WritePdf("long-chains.pdf", form.Objects()));
        ASSERT_TRUE(merge.target.CreatePage());
        EXPECT_FALSE(merge.target.MergePage(&merge.source, 0));
        const std::string told = merge.target.GetError().Describe();
        EXPECT_NE(told.find(form.told), std::string::npos) << told;
        EXPECT_EQ(told.find("::"), std::string::npos) << told;
        EXPECT_EQ(told.find("()"), std::string::npos) << told;
        EXPECT_EQ(merge.target.GetPageCount(), 1) << "the failed copy leaves no page behind";
    }
}

// The shape of an optional-content Order as written: groups as g, labels as their text,
// lists in brackets.
std::string OrderShape(CPDFDoc& doc, CPDFArray& order, int depth = 0)
{
    std::string shape;
    for (int i = 0; i < order.GetCount() && depth < 100; ++i) {
        CPDFObject* item = order.GetObj(&doc, i);
        if (!shape.empty())
            shape += " ";
        if (auto* list = ObjectCast<CPDFArray>(item, CPDFObject::kArray))
            shape += "[" + OrderShape(doc, *list, depth + 1) + "]";
        else if (auto* text = ObjectCast<CPDFString>(item, CPDFObject::kString | CPDFObject::kText))
            shape += text->ToString();
        else
            shape += ObjectCast<CPDFDict>(item, CPDFObject::kDictionary) ? "g" : "?";
    }
    return shape;
}

TEST(CPDFDocMerge, OptionalContentOrderListsMetAgainAreCutOnceAndTooDeepOnesRefused)
{
    // Object 6 is the Order; the page shows group 5, off and locked.
    auto nested = [](int count, const std::string& innermost, bool twice) {
        std::vector<std::string> lists;
        for (int index = 0; index < count; ++index) {
            const std::string next = std::to_string(7 + index) + " 0 R";
            lists.push_back(index + 1 < count ? "[" + next + (twice ? " " + next : "") + "]" : innermost);
        }
        return lists;
    };
    struct Case
    {
        const char* name;
        std::vector<std::string> order;
        std::string shape;    // of the merged Order, when merged
        const char* refused;  // the failure, when refused
    } cases[] = {
        {"order naming itself", {"[5 0 R (label) 6 0 R 6 0 R]"}, "g label", nullptr},
        {"thirty lists each naming the next twice", nested(30, "[5 0 R]", true),
         std::string(29, '[') + "g" + std::string(29, ']'), nullptr},
        {"lists as deep as allowed", nested(64, "[5 0 R]", false),
         std::string(63, '[') + "g" + std::string(63, ']'), nullptr},
        {"lists too deep", nested(70, "[5 0 R]", false), "",
         "the optional-content order nests more than 64 levels deep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> objects = {
            "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [5 0 R]"
            " /D << /OFF [5 0 R] /Locked [5 0 R] /Order 6 0 R >> >> >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Properties << /oc 5 0 R >> >>"
            " /Contents 4 0 R >>",
            "<< /Length 0 >>\nstream\n\nendstream",
            "<< /Type /OCG /Name (g) >>",
        };
        objects.insert(objects.end(), c.order.begin(), c.order.end());
        Merge merge(WritePdf("order.pdf", objects));
        const bool merged = merge.target.MergePage(&merge.source, 0);
        if (c.refused) {
            EXPECT_FALSE(merged);
            EXPECT_NE(merge.target.GetError().Describe().find(c.refused), std::string::npos)
                << merge.target.GetError().Describe();
            continue;
        }
        ASSERT_TRUE(merged) << testsupport::MethodErrorOf(merge.target);
        CPDFDict* root = merge.target.GetTrailer()->Get_Root();
        auto* properties = ObjectCast<CPDFDict>(root->GetObj(&merge.target, "OCProperties"), CPDFObject::kDictionary);
        ASSERT_NE(properties, nullptr);
        auto* config = ObjectCast<CPDFDict>(properties->GetObj(&merge.target, "D"), CPDFObject::kDictionary);
        ASSERT_NE(config, nullptr);
        for (const char* key : {"OFF", "Locked"}) {
            auto* list = ObjectCast<CPDFArray>(config->GetObj(&merge.target, key), CPDFObject::kArray);
            EXPECT_TRUE(list && list->GetCount() == 1) << key;
        }
        auto* order = ObjectCast<CPDFArray>(config->GetObj(&merge.target, "Order"), CPDFObject::kArray);
        ASSERT_NE(order, nullptr);
        EXPECT_EQ(OrderShape(merge.target, *order), c.shape);
    }
}

// ---- the page copier, judged by outside tools


using testsupport::Quoted;

using testsupport::ReadFile;
// The data rows of a listing tool (two heading lines).
std::vector<std::string> Rows(const std::string& listing)
{
    std::vector<std::string> rows;
    std::istringstream in(listing);
    std::string line;
    for (int i = 0; std::getline(in, line); ++i) {
        if (i >= 2 && !line.empty())
            rows.push_back(line);
    }
    return rows;
}

class PageCopier : public ::testing::TestWithParam<const char*>
{
};

TEST_P(PageCopier, ThreeCopiesAreSoundRenderLikeTheTemplateAndShareFontsAndImages)
{
    if (!testsupport::HaveTools({"qpdf", "pdftoppm", "pdffonts", "pdfimages"}))
        return;
    std::string name = GetParam();
    std::string templatePath = Fixture(name + ".pdf");
    std::string output = TempPath(name + "-copies.pdf");
    int status = -1;
    std::string said = RunCommand(std::string(VESK_TEST_TOOLS) + "/pagecopy " + Quoted(templatePath) + " " +
                                      Quoted(output) + " 3 2>&1",
                                  &status);
    ASSERT_EQ(status, 0) << said;

    said = RunCommand("qpdf --check " + Quoted(output) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << said;
    EXPECT_EQ(said.find("WARNING"), std::string::npos) << said;
    EXPECT_EQ(RunCommand("qpdf --show-npages " + Quoted(output)), "3\n");

    std::string prefix = TempPath(name + "-render");
    RunCommand("pdftoppm -r 50 -png -f 1 -l 1 " + Quoted(templatePath) + " " + Quoted(prefix + "-t") + " 2>/dev/null");
    RunCommand("pdftoppm -r 50 -png " + Quoted(output) + " " + Quoted(prefix + "-o") + " 2>/dev/null");
    std::string expected = ReadFile(prefix + "-t-1.png");
    ASSERT_FALSE(expected.empty());
    for (int page = 1; page <= 3; ++page)
        EXPECT_EQ(ReadFile(prefix + "-o-" + std::to_string(page) + ".png"), expected) << "page " << page;

    // pdffonts lists each font object once, so shared fonts keep the template's count.
    EXPECT_EQ(Rows(RunCommand("pdffonts " + Quoted(output) + " 2>/dev/null")).size(),
              Rows(RunCommand("pdffonts -l 1 " + Quoted(templatePath) + " 2>/dev/null")).size());
    std::set<std::string> imageObjects;
    size_t images = 0;
    for (const std::string& row : Rows(RunCommand("pdfimages -list " + Quoted(output) + " 2>/dev/null"))) {
        std::istringstream fields(row);
        std::vector<std::string> field{std::istream_iterator<std::string>(fields), {}};
        ASSERT_GE(field.size(), 12u) << row;
        imageObjects.insert(field[10] + " " + field[11]);
        ++images;
    }
    EXPECT_EQ(images % 3, 0u);
    EXPECT_EQ(imageObjects.size() * 3, images) << "each image is one object for all pages";
}

INSTANTIATE_TEST_SUITE_P(Templates, PageCopier,
                         ::testing::Values("object-text", "object-form", "object-image", "encrypted-rc4-r2",
                                           "merge-inherited", "merge-links"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name) {
                                 if (c == '-')
                                     c = '_';
                             }
                             return name;
                         });

TEST(PageCopier, CopiesOfOneTemplateNameTheSameContentStreams)
{
    if (!testsupport::HasTool("qpdf"))
        return;
    std::string output = TempPath("shared-contents.pdf");
    int status = -1;
    std::string said = RunCommand(std::string(VESK_TEST_TOOLS) + "/pagecopy " + Quoted(Fixture("object-text.pdf")) +
                                      " " + Quoted(output) + " 4 2>&1",
                                  &status);
    ASSERT_EQ(status, 0) << said;
    // "page N: R" heads each page's list of content stream references.
    std::vector<std::string> lists;
    std::istringstream pages(RunCommand("qpdf --show-pages " + Quoted(output)));
    for (std::string line; std::getline(pages, line);) {
        if (line.rfind("page ", 0) == 0)
            lists.emplace_back();
        else if (!lists.empty() && line.find(" R") != std::string::npos)
            lists.back() += line + "\n";
    }
    ASSERT_EQ(lists.size(), 4u);
    EXPECT_FALSE(lists[0].empty());
    for (const std::string& list : lists)
        EXPECT_EQ(list, lists[0]) << "q, the template's streams and Q are written once";
    said = RunCommand("qpdf --check " + Quoted(output) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << said;
}

// Occurrences of pattern in text.
size_t Count(const std::string& text, const std::regex& pattern)
{
    return static_cast<size_t>(std::distance(std::sregex_iterator(text.begin(), text.end(), pattern),
                                             std::sregex_iterator()));
}

// Damaged and unusual templates: the copier either copies every bit of the
// page (sound, same text, same rendering, one page object and one copy of
// each annotation per copy) or fails with a message and leaves no output.
TEST(PageCopier, CopiesThePageFaithfullyOrFailsWithAMessage)
{
    if (!testsupport::HaveTools({"qpdf", "pdftoppm", "pdftotext"}))
        return;
    struct Case
    {
        const char* name;
        const char* message; // empty: the copy succeeds
        size_t textAnnots;   // per copy
    };
    const Case cases[] = {
        // An entry at another object: the object is read where its header stands.
        {"merge-lost-contents", "", 0},
        {"merge-lost-attribute", "", 0},
        {"merge-no-mediabox", "The source page has no MediaBox.", 0},
        {"merge-undefined-refs", "", 0},
        {"merge-no-resources", "", 0},
        {"merge-actions-to-pages", "", 2},
        {"merge-object-streams", "", 2},
        // Field entries that name a field: the copy must not follow them for ever.
        {"field-loop-v", "", 0},
        {"field-loop-dv", "", 0},
        {"field-loop-da", "", 0},
        {"field-loop-mk", "", 0},
        {"field-loop-dr", "", 0},
        {"field-loop-form-da", "", 0},
        {"field-loop-mutual", "", 0},
        {"field-loop-parent", "", 0},
        // Appearances whose resources (or states) name what holds the widget.
        {"resource-loop-page", "", 0},
        {"resource-loop-catalog", "", 0},
        {"resource-loop-field", "", 0},
        {"resource-loop-widget", "", 0},
        {"resource-loop-annots", "", 0},
        {"resource-loop-state-page", "", 0},
    };
    const std::regex pageObject("/Type\\s*/Page\\b");
    const std::regex textAnnot("/Subtype\\s*/Text\\b");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string templatePath = Fixture(std::string(c.name) + ".pdf");
        std::string output = TempPath(std::string(c.name) + "-faithful.pdf");
        fs::remove(output);
        int status = -1;
        std::string said = RunCommand(std::string(VESK_TEST_TOOLS) + "/pagecopy " + Quoted(templatePath) + " " +
                                          Quoted(output) + " 2 2>&1",
                                      &status);
        if (*c.message) {
            EXPECT_NE(status, 0);
            EXPECT_NE(said.find(c.message), std::string::npos) << said;
            EXPECT_FALSE(fs::exists(output));
            continue;
        }
        ASSERT_EQ(status, 0) << said;
        said = RunCommand("qpdf --check " + Quoted(output) + " 2>&1", &status);
        EXPECT_EQ(status, 0) << said;
        EXPECT_EQ(said.find("WARNING"), std::string::npos) << said;
        std::string text = RunCommand("pdftotext -f 1 -l 1 " + Quoted(templatePath) + " - 2>/dev/null");
        EXPECT_EQ(RunCommand("pdftotext " + Quoted(output) + " - 2>/dev/null"), text + text);
        std::string prefix = TempPath(std::string(c.name) + "-faithful");
        RunCommand("pdftoppm -r 36 -png -f 1 -l 1 " + Quoted(templatePath) + " " + Quoted(prefix + "-t") +
                   " 2>/dev/null");
        RunCommand("pdftoppm -r 36 -png " + Quoted(output) + " " + Quoted(prefix + "-o") + " 2>/dev/null");
        std::string expected = ReadFile(prefix + "-t-1.png");
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(ReadFile(prefix + "-o-1.png"), expected);
        EXPECT_EQ(ReadFile(prefix + "-o-2.png"), expected);
        std::string written = ReadFile(output);
        EXPECT_EQ(Count(written, pageObject), 2u) << "no other page of the template is dragged along";
        EXPECT_EQ(Count(written, textAnnot), 2 * c.textAnnots) << "a reply's target is not copied twice";
    }
}

// A look whose resources are the template's catalog or the Annots array of its page names,
// in every copy, the output's catalog or the Annots array of that copy's own page.
TEST(PageCopier, LooksWhoseResourcesAreTheCatalogOrTheAnnotsNameTheOutputs)
{
    if (!testsupport::HasTool("qpdf"))
        GTEST_SKIP() << "qpdf is missing";
    // For each page: whether the Off look of its second annotation has the resources named.
    const std::string judge =
        "import json, sys\n"
        "d = json.load(sys.stdin); o = d[\"qpdf\"][1]\n"
        "def get(r):\n"
        "    e = o.get(\"obj:\" + r, {})\n"
        "    return e[\"stream\"][\"dict\"] if \"stream\" in e else e.get(\"value\")\n"
        "for p in d[\"pages\"]:\n"
        "    page = get(p[\"object\"])\n"
        "    look = get(get(get(page[\"/Annots\"])[1])[\"/AP\"][\"/N\"][\"/Off\"])\n"
        "    want = {\"catalog\": o[\"trailer\"][\"value\"][\"/Root\"], \"annots\": page[\"/Annots\"]}\n"
        "    print(look.get(\"/Resources\") == want[sys.argv[1]])\n";
    for (const char* named : {"catalog", "annots"}) {
        SCOPED_TRACE(named);
        const std::string name = std::string("resource-loop-") + named;
        const std::string output = TempPath(name + "-named.pdf");
        int status = -1;
        std::string said = RunCommand(std::string(VESK_TEST_TOOLS) + "/pagecopy " + Quoted(Fixture(name + ".pdf")) +
                                          " " + Quoted(output) + " 3 2>&1",
                                      &status);
        ASSERT_EQ(status, 0) << said;
        said = RunCommand("qpdf --json=2 " + Quoted(output) + " | /usr/bin/python3 -c " + Quoted(judge) + " " + named +
                          " 2>&1");
        EXPECT_EQ(said, "True\nTrue\nTrue\n");
    }
}

// Hide and rendition actions that name annotations of their page (further on in Annots,
// their own, through an indirect action), and links that go by name: every copy leads to
// its own annotations and page as page 1 of the template leads to its, and nowhere else.
TEST(PageCopier, ActionsAndNamedLinksLeadToTheirOwnPagesCopies)
{
    if (!testsupport::HasTool("qpdf"))
        GTEST_SKIP() << "qpdf is missing";
    for (const char* name : {"merge-annot-actions", "merge-named-dests", "merge-links", "merge-string-dests"}) {
        SCOPED_TRACE(name);
        std::string templatePath = Fixture(std::string(name) + ".pdf");
        std::string output = TempPath(std::string(name) + "-targets.pdf");
        int status = -1;
        std::string said = RunCommand(std::string(VESK_TEST_TOOLS) + "/pagecopy " + Quoted(templatePath) + " " +
                                          Quoted(output) + " 3 2>&1",
                                      &status);
        ASSERT_EQ(status, 0) << said;
        said = RunCommand(std::string(VESK_TEST_TOOLS_SOURCE) + "/linktargets.py " + Quoted(templatePath) + " " +
                              Quoted(output) + " 2>&1",
                          &status);
        EXPECT_EQ(status, 0) << said;
        if (testsupport::HasTool("mutool")) {
            said = RunCommand("mutool draw -o /dev/null " + Quoted(output) + " 2>&1");
            EXPECT_EQ(said.find("undefined link destination"), std::string::npos) << said;
        }
    }
}

// What the copies carry of their template's form: the calculation order lists every
// copy's calculated fields, reset and submit actions list the fields of their own page,
// movie actions name their own page's movie, the document scripts come once, and the
// actions that cannot be carried (a thread, a movie of another page) are gone. MuPDF
// draws the copy without a complaint.
TEST(PageCopier, CarriesWhatTheTemplateFormDoesForItsFields)
{
    if (!testsupport::HaveTools({"qpdf", "mutool"}))
        GTEST_SKIP() << "qpdf or mutool is missing";
    const std::string output = TempPath("form-level-copies.pdf");
    int status = -1;
    std::string said = RunCommand(std::string(VESK_TEST_TOOLS) + "/pagecopy " +
                                      Quoted(Fixture("merge-form-level.pdf")) + " " + Quoted(output) + " 3 2>&1",
                                  &status);
    ASSERT_EQ(status, 0) << said;
    said = RunCommand(std::string(VESK_TEST_TOOLS_SOURCE) + "/formjudge.py " + Quoted(output) + " 1,2,3 init 2>&1",
                      &status);
    EXPECT_EQ(status, 0) << said;
    said = RunCommand("mutool draw -o /dev/null " + Quoted(output) + " 2>&1 | grep -v -e '^page ' -e 'ICC support'");
    EXPECT_EQ(said, "");
}

// A radio group that is a widget itself, listed in the page's Annots with the Rect
// [0 0 0 0] and its buttons as Kids (as Scribus writes it): every copy draws its buttons
// where the template does, in MuPDF. (Poppler draws the template's fields anew, as its
// NeedAppearances asks, which the copier does not carry: the merge's own test draws with
// both.)
TEST(PageCopier, DrawsTheButtonsOfAGroupThatIsAWidgetWhereTheTemplateDoes)
{
    if (!testsupport::HaveTools({"qpdf", "mutool"}))
        GTEST_SKIP() << "qpdf or mutool is missing";
    const std::string templatePath = Fixture("generated/scribus-form.pdf");
    const std::string output = TempPath("scribus-group-copies.pdf");
    int status = -1;
    std::string said = RunCommand(std::string(VESK_TEST_TOOLS) + "/pagecopy " + Quoted(templatePath) + " " +
                                      Quoted(output) + " 3 2>&1",
                                  &status);
    ASSERT_EQ(status, 0) << said;
    said = RunCommand("qpdf --check " + Quoted(output) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << said;
    const std::string prefix = TempPath("scribus-group");
    RunCommand("mutool draw -q -r 50 -o " + Quoted(prefix + "-mt.ppm") + " " + Quoted(templatePath) + " 1");
    RunCommand("mutool draw -q -r 50 -o " + Quoted(prefix + "-mo-%d.ppm") + " " + Quoted(output));
    const std::string mupdf = ReadFile(prefix + "-mt.ppm");
    ASSERT_FALSE(mupdf.empty());
    for (int page = 1; page <= 3; ++page)
        EXPECT_TRUE(ReadFile(prefix + "-mo-" + std::to_string(page) + ".ppm") == mupdf) << "MuPDF, page " << page;
}

// A copier stopped by a signal leaves no unfinished output (it has no name, or the
// copier removes it) and ends by that signal.
TEST(PageCopier, RemovesItsUnfinishedOutputWhenStopped)
{
    const std::pair<const char*, int> signals[] = {{"INT", SIGINT}, {"TERM", SIGTERM}, {"HUP", SIGHUP}};
    for (const auto& [signalName, signalNumber] : signals) {
        SCOPED_TRACE(signalName);
        fs::path folder = TempPath(std::string("stopped-") + signalName);
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::string script = "d=" + Quoted(folder.string()) + "; " + VESK_TEST_TOOLS + "/pagecopy " +
                             Quoted(Fixture("object-text.pdf")) + " \"$d/out.pdf\" 1000000 2>/dev/null & pid=$!; " +
                             "i=0; until ls -l /proc/$pid/fd 2>/dev/null | grep -q \"$d/\" || [ $i -ge 1000 ]; do " +
                             "sleep 0.01; i=$((i+1)); done; [ $i -lt 1000 ] && echo writing; kill -" + signalName +
                             " $pid; wait $pid; echo \"status $?\"; ls -A \"$d\"";
        std::string said = RunCommand("sh -c " + Quoted(script) + " 2>/dev/null");
        std::istringstream lines(said);
        std::string before;
        std::string status;
        std::getline(lines, before);
        std::getline(lines, status);
        EXPECT_EQ(before, "writing") << said;
        EXPECT_EQ(status, "status " + std::to_string(128 + signalNumber)) << said;
        std::string rest;
        EXPECT_FALSE(std::getline(lines, rest)) << "left behind: " << rest;
        fs::remove_all(folder);
    }
}

TEST(PageCopier, FailsWithTheErrorTextForAMissingTemplate)
{
    int status = -1;
    std::string said = RunCommand(std::string(VESK_TEST_TOOLS) + "/pagecopy " +
                                      Quoted(TempPath("no-such-template.pdf")) + " " + Quoted(TempPath("never.pdf")) +
                                      " 2>&1",
                                  &status);
    EXPECT_NE(status, 0);
    EXPECT_NE(said.find("pagecopy: "), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(TempPath("never.pdf")));
}

} // namespace
