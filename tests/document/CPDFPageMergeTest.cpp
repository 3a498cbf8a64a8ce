// Merging a template page into a fresh page of another document, adding
// content streams and reading a page's decoded content.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "PageTreeTestSupport.h"
#include "document/CPDFResDict.h"
#include "object/CPDFStream.h"

using objtest::CreatedDoc;
using pagetest::OpenedDoc;
using pagetest::PdfOf;

namespace {

using pagetest::Stream;

// Page 3 with its own resources and two content streams; page 4 inherits
// the root's resources and has one stream; page 5 has no content.
std::map<int, std::string> Template()
{
    return {
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 200 100]"
            " /Resources << /Font << /F9 10 0 R >> >> >>"},
        {3, "<< /Type /Page /Parent 2 0 R /Contents [12 0 R 13 0 R]"
            " /Resources << /Font << /F1 10 0 R >> /XObject << /Im1 11 0 R >> /ProcSet [/PDF /ImageB] >> >>"},
        {4, "<< /Type /Page /Parent 2 0 R /Contents 13 0 R >>"},
        {5, "<< /Type /Page /Parent 2 0 R /Resources << >> >>"},
        {10, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
        {11, Stream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray",
                    "A")},
        {12, Stream("/Filter /ASCIIHexDecode", "7120>")},
        {13, Stream("", "0 0 10 10 re f")},
    };
}

// Fixture with an opened template document and an empty output document; each Merge adds one page
// to the output and copies a template page into it.
class PageMerge : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(source.OpenBytes(PdfOf(Template())));
        ASSERT_TRUE(source.Root());
    }

    CPDFPage* SourcePage(int position) { return source.Root()->GetPage(position); }

    // A new last page of out with source's page at position merged into it.
    CPDFPage* Merge(int position, bool expected = true)
    {
        CPDFPage* from = SourcePage(position);
        EXPECT_TRUE(from);
        // No page is added when the template page is missing, so a failed lookup leaves the output
        // as it was.
        if (!from || !out.CreatePage())
            return nullptr;
        // Page positions count from zero, so the page just created is at the count less one.
        CPDFPage* page = out.GetPage(out.GetPageCount() - 1);
        EXPECT_TRUE(page);
        // The page is returned even when the outcome is not the expected one; the mismatch is
        // reported here and the test goes on.
        EXPECT_EQ(page->Concatenate(*from), expected);
        return page;
    }

    // The data of every content stream of page, in order.
    std::vector<std::string> ContentData(const CPDFPage& page)
    {
        std::vector<std::string> data;
        auto* contents = ObjectCast<CPDFArray>(page.Get_Contents(), CPDFObject::kArray);
        // Contents that are missing or are no array give an empty list.
        for (int i = 0; contents && i < contents->GetCount(); ++i) {
            auto* stream = ObjectCast<CPDFStream>(contents->GetObj(&out, i), CPDFObject::kStream);
            // An element that is no stream leaves a mark in its place, so the later ones keep
            // their positions and a failed comparison shows where it went wrong.
            data.push_back(stream ? std::string(stream->GetData(), stream->GetDataLength()) : "<no stream>");
        }
        return data;
    }

    // The reference under category/name of page's resources.
    CPDFObjRef ResourceRef(const CPDFPage& page, const char* category, const char* name)
    {
        CPDFResDict* resources = page.Get_Resources();
        auto* dict = resources ? ObjectCast<CPDFDict>(resources->GetObj(&out, category), CPDFObject::kDictionary)
                               : nullptr;
        // Stays a default reference when the resources, the category or the name is missing;
        // callers check it with IsValid.
        CPDFObjRef reference;
        if (dict)
            dict->GetObj(&out, name, &reference);
        return reference;
    }

    OpenedDoc source;
    CreatedDoc out;
};

} // namespace

TEST_F(PageMerge, ContentIsBracketedCopiesOfTheTemplateStreamsAsStored)
{
    CPDFPage* page = Merge(0);
    ASSERT_TRUE(page);
    // The template's streams stand between q, which saves the graphics state, and Q, which
    // restores it, so what they change does not leak into content added later. The first one is
    // still in its encoded form.
    EXPECT_EQ(ContentData(*page), (std::vector<std::string>{"q", "7120>", "0 0 10 10 re f", "Q"}));

    CPDFObjRef contentsRef;
    auto* contents = ObjectCast<CPDFArray>(page->Get_Contents(&contentsRef), CPDFObject::kArray);
    ASSERT_TRUE(contents);
    EXPECT_TRUE(contentsRef.IsValid());
    // A stream can only be an indirect object in PDF, so each element of the array has to be a
    // reference.
    for (int i = 0; i < contents->GetCount(); ++i)
        EXPECT_TRUE(contents->GetAtom(i)->IsRef()) << i;

    auto* bracket = ObjectCast<CPDFStream>(contents->GetObj(&out, 0), CPDFObject::kStream);
    ASSERT_TRUE(bracket);
    // The bracket stream carries a single entry in its dictionary and a single byte of data, the
    // operator itself.
    EXPECT_EQ(bracket->GetCount(), 1);
    EXPECT_EQ(bracket->GetLength(), 1);
    auto* hex = ObjectCast<CPDFStream>(contents->GetObj(&out, 1), CPDFObject::kStream);
    ASSERT_TRUE(hex);
    // The data was copied without decoding, so the filter has to come along or the copy could not
    // be read.
    auto* filter = ObjectCast<CPDFName>(hex->GetObj(&out, "Filter"), CPDFObject::kName);
    ASSERT_TRUE(filter);
    EXPECT_TRUE(filter->Is("ASCIIHexDecode"));
}

TEST_F(PageMerge, SingleStreamAndNoContentGiveThreeAndTwoElements)
{
    CPDFPage* single = Merge(1);
    ASSERT_TRUE(single);
    // Contents given as a single stream also end up in an array, with the brackets around it.
    EXPECT_EQ(ContentData(*single), (std::vector<std::string>{"q", "0 0 10 10 re f", "Q"}));
    CPDFPage* none = Merge(2);
    ASSERT_TRUE(none);
    // A page without content still gets both brackets, so the array has the same form as for other
    // pages.
    EXPECT_EQ(ContentData(*none), (std::vector<std::string>{"q", "Q"}));
}

TEST_F(PageMerge, ResourcesAreCopiedUnderTheirNamesIntoTheOutput)
{
    CPDFPage* page = Merge(0);
    ASSERT_TRUE(page);
    CPDFObjRef pageResources;
    CPDFResDict* resources = page->Get_Resources(&pageResources);
    ASSERT_TRUE(resources);
    EXPECT_TRUE(pageResources.IsValid());
    // ProcSet is an array of names and not a category of named objects, and it is copied as well.
    EXPECT_TRUE(resources->HasKey("ProcSet"));

    CPDFObjRef font = ResourceRef(*page, "Font", "F1");
    ASSERT_TRUE(font.IsValid());
    // Looked up in the output document: the reference must lead to a copy there and not repeat the
    // number of the template's font.
    auto* fontDict = ObjectCast<CPDFDict>(out.GetObj(font), CPDFObject::kDictionary);
    ASSERT_TRUE(fontDict);
    auto* baseFont = ObjectCast<CPDFName>(fontDict->GetObj(&out, "BaseFont"), CPDFObject::kName);
    ASSERT_TRUE(baseFont);
    EXPECT_TRUE(baseFont->Is("Helvetica"));

    auto* image = ObjectCast<CPDFStream>(out.GetObj(ResourceRef(*page, "XObject", "Im1")), CPDFObject::kStream);
    ASSERT_TRUE(image);
    EXPECT_EQ(std::string(image->GetData(), image->GetDataLength()), "A");
}

TEST_F(PageMerge, InheritedResourcesAreCopiedIntoThePagesOwnDictionary)
{
    CPDFPage* page = Merge(1);
    ASSERT_TRUE(page);
    // Page 4 of the template has no Resources of its own and takes F9 from the root of its page
    // tree. The new page sits in another tree, so the dictionary has to be its own entry.
    ASSERT_TRUE(page->GetObj(&out, "Resources"));
    CPDFObjRef font = ResourceRef(*page, "Font", "F9");
    ASSERT_TRUE(font.IsValid());
    EXPECT_TRUE(ObjectCast<CPDFDict>(out.GetObj(font), CPDFObject::kDictionary));
}

TEST_F(PageMerge, MergesThroughOneMapShareFontsAndImagesButNotContent)
{
    CPDFObjRefMap map;
    // While the map is set, copies made from source are remembered in it, so the second merge
    // finds the font and image of the first.
    source.SetDupMap(&map);
    CPDFPage* first = Merge(0);
    CPDFPage* second = Merge(0);
    // The map is a local that source, a fixture member, would outlive. It is taken off before the
    // assertion below, which may leave the test early.
    source.SetDupMap(nullptr);
    ASSERT_TRUE(first && second);

    for (const auto& [category, name] : {std::pair{"Font", "F1"}, std::pair{"XObject", "Im1"}}) {
        CPDFObjRef a = ResourceRef(*first, category, name);
        EXPECT_TRUE(a.IsValid()) << name;
        EXPECT_EQ(a, ResourceRef(*second, category, name)) << name;
    }
    auto* a = ObjectCast<CPDFArray>(first->Get_Contents(), CPDFObject::kArray);
    auto* b = ObjectCast<CPDFArray>(second->Get_Contents(), CPDFObject::kArray);
    ASSERT_TRUE(a && b);
    // Index 1 is the first template stream, behind the opening bracket. It is copied for each page
    // even though the map is set, so changing one page's content does not change the other's.
    EXPECT_NE(pagetest::Numbers(a)[1], pagetest::Numbers(b)[1]);
    EXPECT_EQ(ContentData(*second), ContentData(*first));
}

TEST_F(PageMerge, WithoutAMapOrAfterTheCopyIsGoneObjectsAreCopiedAgain)
{
    CPDFPage* plain1 = Merge(0);
    CPDFPage* plain2 = Merge(0);
    ASSERT_TRUE(plain1 && plain2);
    // With no map set, nothing ties the two merges together and each page gets a font object of
    // its own.
    EXPECT_NE(ResourceRef(*plain1, "Font", "F1"), ResourceRef(*plain2, "Font", "F1"));

    CPDFObjRefMap map;
    source.SetDupMap(&map);
    CPDFPage* mapped = Merge(0);
    ASSERT_TRUE(mapped);
    CPDFObjRef font = ResourceRef(*mapped, "Font", "F1");
    // The map still names this copy after it is deleted, so the next merge has to check that the
    // object is there before it reuses the reference.
    out.DeleteObj(font);
    CPDFPage* again = Merge(0);
    source.SetDupMap(nullptr);
    ASSERT_TRUE(again);
    CPDFObjRef copied = ResourceRef(*again, "Font", "F1");
    EXPECT_TRUE(copied.IsValid());
    // The font is copied afresh under another number; the stale entry in the map is not handed
    // out.
    EXPECT_NE(copied, font);
    EXPECT_TRUE(out.GetObj(copied));
}

TEST(PageMergeFailure, ATemplateWithoutResourcesGetsAnEmptyResourceDictionary)
{
    OpenedDoc source;
    // Neither the page nor the root of its tree has Resources, so there is nothing to inherit
    // either.
    ASSERT_TRUE(source.OpenBytes(PdfOf({
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
        {3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>"},
        {4, Stream("", "q Q")},
    })));
    CPDFPage* from = source.Root()->GetPage(0);
    ASSERT_TRUE(from);
    CreatedDoc out;
    ASSERT_TRUE(out.CreatePage());
    CPDFPage* page = out.GetPage(0);
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->Concatenate(*from));
    ASSERT_TRUE(page->Get_Resources());
    // The merged page gets an empty dictionary, not a missing entry.
    EXPECT_TRUE(page->Get_Resources()->IsEmpty());
    auto* contents = ObjectCast<CPDFArray>(page->Get_Contents(), CPDFObject::kArray);
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->GetCount(), 3);
}

// Content that is there but cannot be loaded fails the merge: it is never
// copied as an empty page. A reference to an object the file does not define
// is the null object and holds no content.
TEST(PageMergeFailure, ContentThatCannotBeLoadedFailsTheMergeUndefinedContentIsNone)
{
    struct Case
    {
        const char* name;
        const char* contents;
        bool merges;
        int elements;
    };
    // The contents text is pasted in behind the Contents key, which lets the third case add a
    // Resources entry as well. Undefined content leaves 2 elements, just the brackets, or 3 when
    // one good stream remains between them.
    const Case cases[] = {
        {"single stream that cannot be loaded", "9 0 R", false, 0},
        {"array element that cannot be loaded", "[4 0 R 9 0 R]", false, 0},
        {"resources that cannot be loaded", "4 0 R /Resources 9 0 R", false, 0},
        {"undefined single stream", "20 0 R", true, 2},
        {"undefined array element", "[4 0 R 20 0 R]", true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenedDoc source;
        ASSERT_TRUE(source.OpenBytes(PdfOf({
            {1, "<< /Type /Catalog /Pages 2 0 R >>"},
            {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
            {3, std::string("<< /Type /Page /Parent 2 0 R /Contents ") + c.contents + " >>"},
            {4, Stream("", "q Q")},
            // Defined, but no object can be read there.
            {9, "<< /Length 3 /Broken"},
        })));
        CPDFPage* from = source.Root()->GetPage(0);
        ASSERT_TRUE(from);
        CreatedDoc out;
        ASSERT_TRUE(out.CreatePage());
        CPDFPage* page = out.GetPage(0);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->Concatenate(*from), c.merges);
        auto* contents = ObjectCast<CPDFArray>(page->Get_Contents(), CPDFObject::kArray);
        // A failed merge leaves the page without a contents array, so no partly copied content
        // shows up on it.
        EXPECT_EQ(contents ? contents->GetCount() : 0, c.elements);
    }
}

// A page that reaches a chain of objects nested deeper than a copy follows is refused at
// once, and the failure says why; a Next chain of actions as long is walked without
// recursion and merges whole.
TEST(PageMergeFailure, ObjectsNestedTooDeepFailTheMergeNamingTheCause)
{
    const struct {
        const char* name;
        const char* link;  // the page's entry that reaches the chain's first link, 10 0 R
        const char* head;  // a chain link's entries but Next
        bool merges;
    } cases[] = {
        {"dictionaries", "/Chain 10 0 R", "", false},
        {"script actions", "/AA << /O 10 0 R >>", "/S /JavaScript /JS (a) ", true},
        {"go-to actions", "/AA << /O 10 0 R >>", "/S /GoTo /D [3 0 R /Fit] ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Ten links more than the nesting bound, so the plain dictionaries must go over it
        // whatever levels the page itself takes up.
        const int chain = CPDFObject::kMaxNesting + 10;
        std::map<int, std::string> objects = {
            {1, "<< /Type /Catalog /Pages 2 0 R >>"},
            {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
            {3, std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] ") + c.link + " >>"},
        };
        // The last link names a number that is not defined, which is the null object and ends the
        // chain.
        for (int i = 0; i < chain; ++i)
            objects[10 + i] = std::string("<< ") + c.head + "/Next " + std::to_string(11 + i) + " 0 R >>";
        OpenedDoc source;
        ASSERT_TRUE(source.OpenBytes(PdfOf(objects)));
        CreatedDoc out;
        // The description is printed on a mismatch, so a merge that fails unexpectedly tells its
        // reason.
        EXPECT_EQ(out.MergePage(&source, 0), c.merges) << out.GetError().Describe();
        if (!c.merges) {
            // A refusal for another reason would also give false, so the text is checked to make
            // sure that depth was the cause.
            EXPECT_NE(out.GetError().Describe().find("the copy nests more than 256 levels deep"), std::string::npos)
                << out.GetError().Describe();
        }
    }
}

// A copy refused for its depth leaves the copy walk's levels as they were: after several
// such failures on this thread a chain just within the bound, and one at it, still merge
// whole, and one a level deeper is still refused.
TEST(PageMergeFailure, ACopyRefusedForItsDepthLeavesTheNextCopiesTheWholeBound)
{
    // Builds a document with one page that leads to the given number of dictionaries, each naming
    // the next one.
    const auto pageWithChain = [](int chain) {
        std::map<int, std::string> objects = {
            {1, "<< /Type /Catalog /Pages 2 0 R >>"},
            {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
            {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Chain 10 0 R >>"},
        };
        for (int i = 0; i < chain; ++i)
            objects[10 + i] = "<< /Next " + std::to_string(11 + i) + " 0 R >>";
        return PdfOf(objects);
    };
    const int tooDeep = CPDFObject::kMaxNesting + 10;
    // The refusals come first, on the same thread as the copies below. A level that was counted on
    // the way in and not given back on failure would shorten the chain the next copy can follow.
    for (int round = 0; round < 3; ++round) {
        OpenedDoc source;
        ASSERT_TRUE(source.OpenBytes(pageWithChain(tooDeep)));
        CreatedDoc out;
        EXPECT_FALSE(out.MergePage(&source, 0));
    }
    // The deepest chain that merges, found once: each failure above must have left it so.
    int deepest = 0;
    // The page and its entries use some of the levels too, so the longest chain that fits is
    // searched for and not written down as a fixed number.
    for (int chain = CPDFObject::kMaxNesting - 8; chain <= tooDeep; ++chain) {
        OpenedDoc source;
        ASSERT_TRUE(source.OpenBytes(pageWithChain(chain)));
        CreatedDoc out;
        // The first refusal ends the search; deepest then holds the length just before it.
        if (!out.MergePage(&source, 0))
            break;
        deepest = chain;
    }
    // Fails if even the shortest chain tried was refused, since deepest is still 0 then.
    EXPECT_GE(deepest, CPDFObject::kMaxNesting - 8);
    // Shows that the search ended at a refusal and not because it ran out of lengths to try.
    EXPECT_LT(deepest, tooDeep);
    // A merge at the bound and a refusal one link above it take turns, so every round after the
    // first merges right behind a refusal.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        {
            OpenedDoc source;
            ASSERT_TRUE(source.OpenBytes(pageWithChain(deepest)));
            CreatedDoc out;
            EXPECT_TRUE(out.MergePage(&source, 0)) << out.GetError().Describe();
        }
        OpenedDoc source;
        // One link more than the deepest chain is enough to be refused, so the bound has not grown
        // either.
        ASSERT_TRUE(source.OpenBytes(pageWithChain(deepest + 1)));
        CreatedDoc out;
        EXPECT_FALSE(out.MergePage(&source, 0));
        EXPECT_NE(out.GetError().Describe().find("the copy nests more than 256 levels deep"), std::string::npos)
            << out.GetError().Describe();
    }
}

// A page that names itself among its annotations keeps its copy whole: the entry is
// no annotation and is left out.
TEST(PageMergeFailure, APageNamedAmongItsOwnAnnotationsIsNoAnnotation)
{
    OpenedDoc source;
    // Annots lists the page itself, a null and one real annotation, object 6.
    ASSERT_TRUE(source.OpenBytes(PdfOf({
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
        {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 800] /Annots [3 0 R null 6 0 R] >>"},
        {6, "<< /Type /Annot /Subtype /Square /Rect [50 590 370 670] /P 3 0 R >>"},
    })));
    CreatedDoc out;
    ASSERT_TRUE(out.MergePage(&source, 0)) << pagetest::ErrorOf(out);
    CPDFPage* page = out.GetPage(0);
    ASSERT_TRUE(page);
    auto* annots = ObjectCast<CPDFArray>(page->GetObj(&out, "Annots"), CPDFObject::kArray);
    ASSERT_TRUE(annots);
    // The page and the null are both dropped without leaving a gap, so the annotation moves to
    // index 0.
    ASSERT_EQ(annots->GetCount(), 1);
    auto* square = ObjectCast<CPDFDict>(annots->GetObj(&out, 0), CPDFObject::kDictionary);
    ASSERT_TRUE(square);
    auto* subtype = ObjectCast<CPDFName>(square->GetObj(&out, "Subtype"), CPDFObject::kName);
    ASSERT_TRUE(subtype);
    EXPECT_TRUE(subtype->Is("Square"));
}

// An action that names nothing the page's copy holds is left out, and looked at once
// however many ways lead to it: actions whose Next lists the next one twice, 40 deep,
// end at once (each way copied anew, they never ended).
TEST(PageMergeFailure, AnActionLeftOutIsLookedAtOnceHoweverOftenItIsNamed)
{
    const struct {
        const char* name;
        const char* action;  // an action naming nothing the copy holds
    } cases[] = {
        {"a movie by a title no annotation has", "/S /Movie /T (none)"},
        {"a hide of an annotation on no page", "/S /Hide /T 5 0 R"},
        {"a rendition of an annotation on no page", "/S /Rendition /OP 0 /AN 5 0 R"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each action lists the next one twice, so the number of ways doubles with every level:
        // the last of 40 actions can be reached in 2 to the power 39 ways, more than 500 thousand
        // million.
        const int levels = 40;
        std::map<int, std::string> objects = {
            {1, "<< /Type /Catalog /Pages 2 0 R >>"},
            {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
            {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /AA << /O 10 0 R >> >>"},
            {5, "<< /Type /Annot /Subtype /Screen /Rect [0 0 5 5] >>"},
        };
        for (int i = 0; i < levels; ++i) {
            const std::string next = std::to_string(11 + i) + " 0 R";
            // The last action gets no Next, so the chain ends without a reference to an undefined
            // object.
            objects[10 + i] = std::string("<< ") + c.action +
                              (i + 1 < levels ? " /Next [" + next + " " + next + "]" : std::string()) + " >>";
        }
        OpenedDoc source;
        ASSERT_TRUE(source.OpenBytes(PdfOf(objects)));
        CreatedDoc out;
        ASSERT_TRUE(out.MergePage(&source, 0)) << pagetest::ErrorOf(out);
        CPDFPage* page = out.GetPage(0);
        ASSERT_TRUE(page);
        auto* actions = ObjectCast<CPDFDict>(page->GetObj(&out, "AA"), CPDFObject::kDictionary);
        // The AA dictionary may be gone altogether or merely have lost its O entry; both mean that
        // the action was left out.
        EXPECT_FALSE(actions && actions->HasKey("O"));
    }
}

// ---- adding content and reading it back

namespace {

// Fixture with one empty page in a new document, to which tests add streams before reading the
// joined, decoded content.
class PageContent : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(doc.CreatePage());
        page = doc.GetPage(0);
        ASSERT_TRUE(page);
    }

    // The caller owns the stream. AddContents puts a copy of it on the page, so the original only
    // has to last until that call returns.
    std::unique_ptr<CPDFStream> NewStream(const std::string& data)
    {
        auto stream = std::make_unique<CPDFStream>();
        EXPECT_TRUE(stream->SetDoc(&doc));
        EXPECT_TRUE(stream->SetData(data.data(), static_cast<long>(data.size())));
        return stream;
    }

    std::string Decoded()
    {
        // Receives the decoded data of the whole page; a failure is recorded in the page's
        // document and not in this stream.
        CPDFStream output;
        EXPECT_TRUE(page->GetContents(output)) << pagetest::ErrorOf(doc);
        return std::string(output.GetData(), output.GetDataLength());
    }

    CreatedDoc doc;
    // Points to a page that belongs to doc, so it must not be used after the document is gone.
    CPDFPage* page = nullptr;
};

} // namespace

TEST_F(PageContent, AddContentsPlacesCopiesBeforeOrBehind)
{
    // A null stream counts as nothing to add: the call succeeds and the page still has no
    // contents.
    EXPECT_TRUE(page->AddContents(nullptr, true));
    EXPECT_FALSE(page->Get_Contents());

    auto middle = NewStream("B");
    ASSERT_TRUE(page->AddContents(middle.get(), true));
    // A first stream becomes the contents directly; no array is made for it.
    EXPECT_TRUE(ObjectCast<CPDFStream>(page->Get_Contents(), CPDFObject::kStream));
    // Content that is a single stream comes back exactly as it is, with no space behind it.
    EXPECT_EQ(Decoded(), "B");

    auto front = NewStream("A");
    auto back = NewStream("C");
    // The flag picks the end: false puts the copy before the existing content, true behind it.
    ASSERT_TRUE(page->AddContents(front.get(), false));
    ASSERT_TRUE(page->AddContents(back.get(), true));
    // With several streams each one is followed by a space, so the last token of one cannot run
    // into the first token of the next.
    EXPECT_EQ(Decoded(), "A B C ");
}

TEST_F(PageContent, GetContentsDecodesEveryStream)
{
    auto flate = NewStream("0 0 m");
    ASSERT_TRUE(flate->EncodeFlate());
    ASSERT_TRUE(page->AddContents(flate.get(), true));
    EXPECT_EQ(Decoded(), "0 0 m");
    auto hex = NewStream("h");
    ASSERT_TRUE(hex->EncodeASCIIHex());
    // The page now holds one stream in Flate form and one in hexadecimal, so each has to be
    // decoded by its own filter before they are joined.
    ASSERT_TRUE(page->AddContents(hex.get(), true));
    EXPECT_EQ(Decoded(), "0 0 m h ");
}

TEST_F(PageContent, GetContentsWithAnUnknownFilterRecordsTheDecoderError)
{
    auto stream = NewStream("x");
    ASSERT_TRUE(stream->Set_Filter(CPDFName::CreateFromText("NoSuchDecode")));
    // Adding does not decode, so the unknown filter is accepted here and matters only when the
    // content is read.
    ASSERT_TRUE(page->AddContents(stream.get(), true));
    CPDFStream output;
    // Cleared right before the call, so that a code found afterwards can only come from
    // GetContents.
    doc.ClearErrorCode();
    EXPECT_FALSE(page->GetContents(output));
    EXPECT_NE(doc.GetError().code, 0);
}
