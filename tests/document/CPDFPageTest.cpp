// Pages: recognising, creating and loading them, attributes inherited
// through Parent, the derived boxes and rotation, and releasing annotations.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "PageTreeTestSupport.h"
#include "document/CPDFResDict.h"
#include "object/CPDFRect.h"

using objtest::CreatedDoc;
using objtest::ParseAs;
using objtest::Write;
using pagetest::OpenedDoc;
using pagetest::PdfOf;

namespace {

// A null box gives an empty vector instead of a crash, so a comparison with four expected values
// simply fails and prints both sides.
std::vector<float> Coords(const CPDFRect* rect)
{
    if (!rect)
        return {};
    float coords[4];
    rect->GetCoords(coords);
    return {coords[0], coords[1], coords[2], coords[3]};
}

// Root 2 (MediaBox 8 0 R, Resources, Rotate 90) > node 3 (CropBox, Hid) > page 4;
// page 5 directly below the root has its own MediaBox, Rotate and ArtBox.
std::map<int, std::string> InheritingTree()
{
    // MediaBox sits in its own object 8 so that a test can check which reference is reported for
    // an inherited value. The root also carries an ArtBox, which page 4 must not pick up, and page
    // 5 has an empty Resources dictionary, which must still count as its own.
    return {
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 /MediaBox 8 0 R /Resources << /ProcSet [/PDF] >>"
            " /Rotate 90 /Dur 2.5 /ArtBox [1 1 2 2] >>"},
        {3, "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R] /Count 1 /CropBox [10 10 300 300] /Hid true >>"},
        {4, "<< /Type /Page /Parent 3 0 R >>"},
        {5, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 200] /Rotate -90 /ArtBox [5 5 50 50]"
            " /Dur 1 /Resources << >> >>"},
        {8, "[0 0 612 792]"},
    };
}

// Loads InheritingTree and keeps its two pages: deep is object 4, two levels below the root, and
// own is object 5, directly below it. Both pointers are borrowed from doc, so they are valid only
// while the fixture's document is.
class InheritingDoc : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps googletest from running the test body, so the tests can
        // use deep and own without checking them for null.
        ASSERT_TRUE(doc.OpenBytes(PdfOf(InheritingTree())));
        ASSERT_TRUE(doc.Root());
        deep = doc.Root()->GetPage(0);
        own = doc.Root()->GetPage(1);
        ASSERT_TRUE(deep && own);
    }

    OpenedDoc doc;
    CPDFPage* deep = nullptr;
    CPDFPage* own = nullptr;
};

} // namespace

TEST(CPDFPage, RecognisesPagesAndTemplates)
{
    CreatedDoc doc;
    struct Case
    {
        const char* text;
        bool expected;
    };
    // A page needs the name Page as its Type and a Parent that is a dictionary, given directly or
    // by reference. B may be absent but must be an array if present, so [] passes and << >> fails.
    // A Template passes without a Parent, and (Page) fails because it is a string, not a name.
    const Case cases[] = {
        {"<< /Type /Page /Parent << >> >>", true},
        {"<< /Type /Page /Parent 1 0 R >>", true},
        {"<< /Type /Page /Parent << >> /B [] >>", true},
        {"<< /Type /Page >>", false},
        {"<< /Type /Page /Parent 1 0 R /B << >> >>", false},
        {"<< /Type /Page /Parent [] >>", false},
        {"<< /Type /Template >>", true},
        {"<< /Type /Pages /Parent << >> >>", false},
        {"<< /Type (Page) /Parent << >> >>", false},
        {"<< /Parent << >> >>", false},
    };
    for (const Case& c : cases) {
        auto dict = ParseAs<CPDFDict>(c.text, CPDFObject::kDictionary, &doc);
        EXPECT_EQ(CPDFPage::IsPage(&doc, *dict), c.expected) << c.text;
    }
}

TEST(CPDFPage, CreateMakesTypeAndIndirectEmptyResources)
{
    CreatedDoc doc;
    CPDFPage page;
    ASSERT_TRUE(page.Create(CPDFObjRef(), &doc));
    EXPECT_EQ(page.GetOwner(), &doc);
    EXPECT_EQ(page.GetStructId(), 5);
    EXPECT_FALSE(page.HasKey("Parent"));
    CPDFObjRef resourcesRef;
    CPDFResDict* resources = page.Get_Resources(&resourcesRef);
    ASSERT_TRUE(resources);
    // The first free number in a created document is 3, and Create spends it on the resources. The
    // page itself lives on the stack and takes no number, which is why the resources of the second
    // page below get 4.
    EXPECT_EQ(resourcesRef, CPDFObjRef(3, 0));
    EXPECT_TRUE(resources->IsEmpty());
    EXPECT_EQ(Write(page), "<<\r\n/Resources 3 0 R\r\n/Type /Page\r\n>>");
    EXPECT_FALSE(page.IsCopyable());
    EXPECT_FALSE(page.IsReleasable());
    EXPECT_FALSE(page.IsLinearizable());

    CPDFPage child;
    ASSERT_TRUE(child.Create(CPDFObjRef(1, 0), &doc));
    EXPECT_EQ(Write(child), "<<\r\n/Parent 1 0 R\r\n/Resources 4 0 R\r\n/Type /Page\r\n>>");
    // A copy of a page is a plain dictionary that keeps Parent as a reference.
    CreatedDoc other;
    std::unique_ptr<CPDFObject> copy = child.Duplicate(&other, &doc);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(TypedCast<CPDFPage>(copy.get()));
    EXPECT_EQ(copy->GetType(), CPDFObject::kDictionary);
}

TEST(CPDFPage, LoadTypesBoxesNumbersAndResources)
{
    CreatedDoc doc;
    CPDFObjRef media = pagetest::Register(doc, "[0 0 612 792]");
    auto parsed = ParseAs<CPDFDict>("<< /Type /Page /MediaBox " + pagetest::Ref(media) +
                                        " /CropBox [0 0 1] /BleedBox [1 2 3 4] /TrimBox << >> /Rotate 270"
                                        " /Dur 3 /Resources << /ProcSet [/PDF] >> /Contents 9 0 R /PZ 1.5 >>",
                                    CPDFObject::kDictionary, &doc);
    // Taken before Load, so the comparison holds the loaded page against the entries as they were
    // parsed. Giving entries their types must not change what is written.
    const std::string original = Write(*parsed);
    CPDFPage page;
    ASSERT_TRUE(page.Load(&doc, *parsed));
    EXPECT_EQ(Write(page), original);
    CPDFObjRef found;
    CPDFRect* box = page.Get_MediaBox(&found);
    ASSERT_TRUE(box);
    EXPECT_EQ(found, media);
    // The typed rectangle has taken the place of the parsed array under its number in the
    // document. Were it a detached copy, changes made through the page would not reach the object
    // that other references name.
    EXPECT_EQ(doc.GetObj(media), static_cast<CPDFObject*>(box));
    // Three numbers do not make a rectangle, so the getter returns null, yet the entry stays in
    // the page as the plain array it was. Load keeps a malformed box rather than dropping it or
    // failing.
    EXPECT_EQ(page.Get_CropBox(), nullptr);
    EXPECT_EQ(page.GetObj(&doc, "CropBox")->GetType(), CPDFObject::kArray);
    EXPECT_EQ(Coords(page.Get_BleedBox()), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(page.Get_TrimBox(), nullptr);
    // Numbers come from the parser as kNumber, and Load gives them the type their key calls for.
    // Rotate becomes an integer and Dur a real, although 3 is written without a fraction, while PZ
    // keeps the type it was read with.
    EXPECT_EQ(page.Get_Rotate()->GetType(), CPDFObject::kInteger);
    EXPECT_EQ(page.Get_Dur()->GetType(), CPDFObject::kReal);
    EXPECT_TRUE(page.Get_Resources());
    EXPECT_EQ(page.Get_PZ()->GetType(), CPDFObject::kNumber);
}

TEST_F(InheritingDoc, InheritedAttributesComeFromTheNearestAncestor)
{
    CPDFObjRef reference;
    CPDFRect* media = deep->Get_MediaBox(&reference);
    // The reference names the object that holds the value, not the node where the entry was found:
    // the lookup goes from page 4 over node 3 to node 2, whose MediaBox entry points to 8.
    EXPECT_EQ(reference, CPDFObjRef(8, 0));
    EXPECT_EQ(Coords(media), (std::vector<float>{0, 0, 612, 792}));
    EXPECT_EQ(Coords(deep->Get_CropBox(&reference)), (std::vector<float>{10, 10, 300, 300}));
    // CropBox is stored directly in node 3. The variable still held 8 0 R from the lookup before,
    // so this also shows that the getter clears a reference that does not apply.
    EXPECT_FALSE(reference.IsValid());
    ASSERT_TRUE(deep->Get_Rotate());
    EXPECT_EQ(deep->Get_Rotate()->GetInt(), 90);
    EXPECT_FLOAT_EQ(deep->Get_Dur()->GetReal(), 2.5f);
    ASSERT_TRUE(deep->Get_Hid());
    EXPECT_TRUE(deep->Get_Hid()->GetValue());
    EXPECT_EQ(deep->Get_Resources(), TypedCast<CPDFResDict>(doc.Root()->GetObj(&doc, "Resources")));
    // Needed beside the comparison above, which would also hold if both sides were null.
    EXPECT_TRUE(deep->Get_Resources());
    // ArtBox, TrimBox and BleedBox are the page's own only.
    EXPECT_EQ(deep->Get_ArtBox(), nullptr);
    EXPECT_EQ(deep->GetInheritedObj("Nothing"), nullptr);
    EXPECT_TRUE(TypedCast<CPDFPages>(deep->Get_Parent()));

    // The page's own values win.
    EXPECT_EQ(Coords(own->Get_MediaBox()), (std::vector<float>{0, 0, 100, 200}));
    // The getter returns the value as stored, sign included. Reducing it to 270 is left to
    // GetNormalizedRotate.
    EXPECT_EQ(own->Get_Rotate()->GetInt(), -90);
    EXPECT_EQ(own->Get_Resources(), TypedCast<CPDFResDict>(own->GetObj(&doc, "Resources")));
    // Hid stands only in node 3, and page 5 hangs directly below the root, so node 3 is not on its
    // way up.
    EXPECT_EQ(own->Get_Hid(), nullptr);
}

TEST_F(InheritingDoc, DerivedBoxesAndRotation)
{
    CPDFRect effective;
    ASSERT_TRUE(deep->GetEffectiveBox(effective));
    EXPECT_EQ(Coords(&effective), (std::vector<float>{10, 10, 300, 300}));
    // Page 4 has no ArtBox, TrimBox or BleedBox of its own, so the placement box falls back to the
    // area of the inherited CropBox. Page 5 below has an ArtBox, and it wins over the larger
    // MediaBox.
    EXPECT_EQ(Coords(deep->GetPlacementBox()), (std::vector<float>{10, 10, 300, 300}));
    EXPECT_EQ(deep->GetNormalizedRotate(), 90);

    ASSERT_TRUE(own->GetEffectiveBox(effective));
    EXPECT_EQ(Coords(&effective), (std::vector<float>{0, 0, 100, 200}));
    EXPECT_EQ(Coords(own->GetPlacementBox()), (std::vector<float>{5, 5, 50, 50}));
    EXPECT_EQ(own->GetNormalizedRotate(), 270);
}

TEST(CPDFPage, EffectiveBoxIsTheNormalisedMediaBoxCutByCropBox)
{
    CreatedDoc doc;
    struct Case
    {
        const char* entries;
        std::vector<float> expected;
    };
    // Corners are put in order first, then the larger lower and the smaller upper values are
    // taken. For [50 -20 150 50] in a 100 by 100 MediaBox that is 50, 0 and 100, 50. Boxes that do
    // not overlap still succeed but come out inverted: 300 300 200 200 becomes 200 200 300 300,
    // and cutting leaves 200 200 100 100.
    const Case cases[] = {
        {"/MediaBox [612 792 0 0] /CropBox [10 10 300 300]", {10, 10, 300, 300}},
        {"/MediaBox [0 0 612 792]", {0, 0, 612, 792}},
        {"/MediaBox [0 0 100 100] /CropBox [300 300 200 200]", {200, 200, 100, 100}},
        {"/MediaBox [0 0 100 100] /CropBox [50 -20 150 50]", {50, 0, 100, 50}},
        // A rectangle reads a value beyond its small range by its integer reading.
        {"/MediaBox [0 0 40000.5 100.25]", {0, 0, 40000, 100.25f}},
    };
    for (const Case& c : cases) {
        auto parsed = ParseAs<CPDFDict>(std::string("<< /Type /Page ") + c.entries + " >>", CPDFObject::kDictionary,
                                        &doc);
        CPDFPage page;
        ASSERT_TRUE(page.Load(&doc, *parsed));
        CPDFRect box;
        ASSERT_TRUE(page.GetEffectiveBox(box)) << c.entries;
        EXPECT_EQ(Coords(&box), c.expected) << c.entries;
        float coords[4] = {};
        ASSERT_TRUE(page.GetEffectiveCoords(coords)) << c.entries;
        EXPECT_EQ(std::vector<float>(coords, coords + 4), c.expected) << c.entries;
    }
    CPDFPage bare;
    ASSERT_TRUE(bare.Create(CPDFObjRef(), &doc));
    // The page has neither a MediaBox nor a Parent to inherit one from. The outputs are filled
    // with 1 2 3 4 beforehand to show that a failing call leaves the caller's values alone, in
    // both forms of the function.
    auto untouched = CPDFRect::CreateFromFloats(1, 2, 3, 4);
    EXPECT_FALSE(bare.GetEffectiveBox(*untouched));
    EXPECT_EQ(Coords(untouched.get()), (std::vector<float>{1, 2, 3, 4}));
    float coords[4] = {1, 2, 3, 4};
    EXPECT_FALSE(bare.GetEffectiveCoords(coords));
    EXPECT_EQ(std::vector<float>(coords, coords + 4), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(bare.GetPlacementBox(), nullptr);
}

TEST(CPDFPage, RotationIsReducedToARightAngle)
{
    CreatedDoc doc;
    struct Case
    {
        const char* rotate;
        int expected;
    };
    // Whole turns are added or taken away until the value lies from 0 to 359: 450 - 360 = 90 and
    // -450 + 720 = 270. A value that is no multiple of 90, such as 45, and an entry that is no
    // number both give 0.
    const Case cases[] = {{"-90", 270}, {"450", 90}, {"45", 0}, {"360", 0}, {"-360", 0}, {"180", 180},
                          {"-450", 270}, {"0", 0}, {"(90)", 0}};
    for (const Case& c : cases) {
        auto parsed = ParseAs<CPDFDict>(std::string("<< /Type /Page /Rotate ") + c.rotate + " >>",
                                        CPDFObject::kDictionary, &doc);
        CPDFPage page;
        ASSERT_TRUE(page.Load(&doc, *parsed));
        EXPECT_EQ(page.GetNormalizedRotate(), c.expected) << c.rotate;
    }
    CPDFPage bare;
    EXPECT_EQ(bare.GetNormalizedRotate(), 0);
}

TEST(CPDFPage, InheritanceEndsOnAParentChainThatLoops)
{
    // 3 and 4 name each other as Parent; the page 5 hangs below 3.
    OpenedDoc doc;
    ASSERT_TRUE(doc.OpenBytes(PdfOf({
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
        {3, "<< /Type /Pages /Parent 4 0 R /Kids [5 0 R] /Count 1 >>"},
        {4, "<< /Type /Pages /Parent 3 0 R /Kids [3 0 R] /Count 1 >>"},
        {5, "<< /Type /Page /Parent 3 0 R >>"},
    })));
    // The Kids of root 2 are empty, so GetPage cannot reach this page. It is fetched by its number
    // and loaded by hand.
    auto* parsed = ObjectCast<CPDFDict>(doc.GetObj(CPDFObjRef(5, 0)), CPDFObject::kDictionary);
    ASSERT_TRUE(parsed);
    CPDFPage page;
    ASSERT_TRUE(page.Load(&doc, *parsed));
    EXPECT_EQ(page.Get_MediaBox(), nullptr);
    // Count is found in node 3 at the first step up, so the loop does not stop lookups that
    // succeed before it closes. MediaBox and Rotate are in neither node, and those lookups must
    // end with null instead of going round 3 and 4 forever.
    EXPECT_EQ(page.GetInheritedObj("Count")->GetType(), CPDFObject::kNumber);
    EXPECT_EQ(page.GetInheritedObj("Rotate"), nullptr);
}

TEST(CPDFPage, ATemplateTakesNoParent)
{
    CreatedDoc doc;
    auto parsed = ParseAs<CPDFDict>("<< /Type /Template /Contents 4 0 R >>", CPDFObject::kDictionary, &doc);
    CPDFPage page;
    ASSERT_TRUE(page.Load(&doc, *parsed));
    EXPECT_TRUE(page.IsTemplate());
    EXPECT_FALSE(page.Set_Parent(CPDFObjRef(1, 0)));
    EXPECT_FALSE(page.HasKey("Parent"));
    CPDFPage normal;
    ASSERT_TRUE(normal.Create(CPDFObjRef(1, 0), &doc));
    EXPECT_FALSE(normal.IsTemplate());
    EXPECT_TRUE(normal.Set_Parent(CPDFObjRef(7, 0)));
    CPDFObjRef parent;
    // No document is passed, and no object 7 exists here. The reference is still reported, so it
    // can be read without the object it names.
    normal.GetObj(nullptr, "Parent", &parent);
    EXPECT_EQ(parent, CPDFObjRef(7, 0));
}

TEST(CPDFPage, SettersStoreDirectlyOrAsNewIndirectObjects)
{
    CreatedDoc doc;
    CPDFPage page;
    ASSERT_TRUE(page.Create(CPDFObjRef(), &doc));
    ASSERT_TRUE(page.Set_MediaBox(CPDFRect::CreateFromFloats(0, 0, 595, 842)));
    ASSERT_TRUE(page.Set_CropBox(CPDFRect::CreateFromFloats(0, 0, 100, 100), true));
    ASSERT_TRUE(page.Set_Rotate(std::make_unique<CPDFInt>(90)));
    ASSERT_TRUE(page.Set_Contents(std::make_unique<CPDFArray>()));
    // Resources took 3 in Create. CropBox gets 4 because its setter was told to make it indirect,
    // and Contents gets 5 without being asked, while MediaBox and Rotate stay direct. Keys are
    // written in alphabetical order, not in the order they were set.
    EXPECT_EQ(Write(page), "<<\r\n/Contents 5 0 R\r\n/CropBox 4 0 R\r\n/MediaBox [0 0 595 842]\r\n"
                           "/Resources 3 0 R\r\n/Rotate 90\r\n/Type /Page\r\n>>");
    CPDFObjRef crop;
    EXPECT_TRUE(page.Get_CropBox(&crop));
    EXPECT_EQ(crop, CPDFObjRef(4, 0));

    CPDFPage lonely;
    // A page that was never created or loaded has no document in which Contents could become an
    // indirect object, so the setter fails.
    EXPECT_FALSE(lonely.Set_Contents(std::make_unique<CPDFArray>()));
    EXPECT_FALSE(lonely.Create(CPDFObjRef(), nullptr));
}

TEST(CPDFPage, ReleaseAnnotsMarksAnnotationsButPopupsReleasable)
{
    CreatedDoc doc;
    CPDFObjRef text = pagetest::Register(doc, "<< /Type /Annot /Subtype /Text >>");
    CPDFObjRef popup = pagetest::Register(doc, "<< /Type /Annot /Subtype /Popup >>");
    // Both start as not releasable, so a releasable text annotation afterwards can only be the
    // work of ReleaseAnnots.
    for (const CPDFObjRef& reference : {text, popup})
        doc.GetObj(reference)->SetReleasable(false);
    auto parsed = ParseAs<CPDFDict>("<< /Type /Page /Annots [" + pagetest::Ref(text) + " " + pagetest::Ref(popup) +
                                        "] >>",
                                    CPDFObject::kDictionary, &doc);
    CPDFPage page;
    ASSERT_TRUE(page.Load(&doc, *parsed));
    ASSERT_TRUE(page.ReleaseAnnots());
    // The release may already have freed the text annotation; the popup stays.
    CPDFObject* released = doc.GetObj(text);
    EXPECT_TRUE(!released || released->IsReleasable());
    CPDFObject* kept = doc.GetObj(popup);
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->IsReleasable());

    CPDFPage none;
    ASSERT_TRUE(none.Create(CPDFObjRef(), &doc));
    // A page without Annots has nothing to release and counts as a success. An entry that leads to
    // no object, like 70 0 R below, makes the call fail.
    EXPECT_TRUE(none.ReleaseAnnots());
    auto broken = ParseAs<CPDFDict>("<< /Type /Page /Annots [70 0 R] >>", CPDFObject::kDictionary, &doc);
    CPDFPage unresolvable;
    ASSERT_TRUE(unresolvable.Load(&doc, *broken));
    EXPECT_FALSE(unresolvable.ReleaseAnnots());
}
