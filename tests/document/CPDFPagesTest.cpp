// The page tree: insertion and lookup by position on a new document and on
// files with nested nodes, lazy typing, and malformed trees.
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
using pagetest::CountOf;
using pagetest::Numbers;
using pagetest::OpenedDoc;
using pagetest::PdfOf;

namespace {

// Root 2 with node 3 (pages 5, 6, 7) and node 4 (pages 8, 9, 10).
std::map<int, std::string> NestedTree()
{
    return {
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 6 /MediaBox [0 0 612 792] >>"},
        {3, "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R 7 0 R] /Count 3 >>"},
        {4, "<< /Type /Pages /Parent 2 0 R /Kids [8 0 R 9 0 R 10 0 R] /Count 3 >>"},
        {5, "<< /Type /Page /Parent 3 0 R >>"},
        {6, "<< /Type /Page /Parent 3 0 R >>"},
        {7, "<< /Type /Page /Parent 3 0 R >>"},
        {8, "<< /Type /Page /Parent 4 0 R >>"},
        {9, "<< /Type /Page /Parent 4 0 R >>"},
        {10, "<< /Type /Page /Parent 4 0 R >>"},
    };
}

// A root (2) whose single kid is the given object 3, and page 4 below it.
std::map<int, std::string> RootWithKid(const std::string& kid, const std::string& rootKids = "[3 0 R]")
{
    // A test that passes its own rootKids can leave object 3 out of the tree. The root's Count
    // stays 1 whatever the kid is, so position 0 is within range and a failure comes from the kid,
    // not from the range check.
    return {
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids " + rootKids + " /Count 1 >>"},
        {3, kid},
        {4, "<< /Type /Page /Parent 3 0 R >>"},
    };
}

// The object numbers of the pages at positions 0 to Count - 1.
std::vector<int> PageOrder(CPDFPages& root, CPDFDoc& doc)
{
    // A position whose page cannot be found adds -1, so the result has as many entries as Count
    // says and a gap shows up in the comparison. The lookups also give types to the nodes and
    // pages they reach, so a test that checks for untyped objects must do so before calling this.
    std::vector<int> order;
    for (int position = 0; position < CountOf(&root, &doc); ++position) {
        CPDFObjRef reference;
        order.push_back(root.GetPage(position, &reference) ? reference.objNum : -1);
    }
    return order;
}

// Creates a new page and inserts it into root at position; its number, or -1.
int Insert(CPDFDoc& doc, CPDFPages& root, const CPDFObjRef& rootRef, int position)
{
    auto page = std::make_unique<CPDFPage>();
    // EXPECT is used because googletest allows ASSERT only in functions that return void. The page
    // is created without a Parent, since InsertPage sets it to the node that receives the page.
    EXPECT_TRUE(page->Create(CPDFObjRef(), &doc));
    CPDFObjRef pageRef;
    if (!root.InsertPage(position, std::move(page), rootRef, &pageRef))
        return -1;
    return pageRef.objNum;
}

} // namespace

TEST(CPDFPages, InsertsAndFindsByPositionInANewDocument)
{
    CreatedDoc doc;
    CPDFObjRef rootRef;
    CPDFPages* root = TypedCast<CPDFCatalog>(doc.GetTrailer()->Get_Root())->Get_Pages(&rootRef);
    ASSERT_TRUE(root);
    // Each page takes two numbers: its resources first, then itself.
    struct Step
    {
        int position;
        std::vector<int> order;
    };
    // Position -1 appends, and so does a position equal to Count, as 3 does in the fourth step.
    // Numbers 3 and 4 go to the first page's resources and the page, 5 and 6 to the second, and so
    // on. The third page, 8, is inserted at 1 and pushes 6 back.
    const Step steps[] = {
        {-1, {4}},
        {-1, {4, 6}},
        {1, {4, 8, 6}},
        {3, {4, 8, 6, 10}},
        {0, {12, 4, 8, 6, 10}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.position);
        ASSERT_NE(Insert(doc, *root, rootRef, step.position), -1);
        EXPECT_EQ(Numbers(root->Get_Kids()), step.order);
        EXPECT_EQ(CountOf(root, &doc), static_cast<int>(step.order.size()));
        EXPECT_EQ(PageOrder(*root, doc), step.order);
    }
    CPDFPage* page = root->GetPage(2);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->GetObj(&doc, "Parent"), static_cast<CPDFObject*>(root));
    EXPECT_EQ(page->Get_Parent(), root);

    // Positions outside 0 to Count change nothing.
    const std::string before = Write(*root);
    // Count is 5 here, so 5 would still append and 6 is the first position refused. For GetPage 5
    // is already too far, and -1, which means append to InsertPage, names no page. The extreme
    // values show that the range check holds at both ends of int.
    for (int position : {6, 7, -2, INT32_MIN})
        EXPECT_EQ(Insert(doc, *root, rootRef, position), -1) << position;
    for (int position : {5, -1, INT32_MAX})
        EXPECT_EQ(root->GetPage(position), nullptr) << position;
    EXPECT_EQ(Write(*root), before);
}

TEST(CPDFPages, FindsEveryPositionOfANestedTree)
{
    OpenedDoc doc;
    ASSERT_TRUE(doc.OpenBytes(PdfOf(NestedTree())));
    CPDFPages* root = doc.Root();
    ASSERT_TRUE(root);
    const int expected[] = {5, 6, 7, 8, 9, 10};
    for (int position = 0; position < 6; ++position) {
        CPDFObjRef reference;
        CPDFPage* page = root->GetPage(position, &reference);
        ASSERT_TRUE(page) << position;
        EXPECT_EQ(reference, CPDFObjRef(expected[position], 0));
        // GetPage returns the object registered in the document, not a copy, so changes made
        // through the pointer reach the document.
        EXPECT_EQ(doc.GetObj(reference), static_cast<CPDFObject*>(page));
        EXPECT_EQ(page->GetOwner(), &doc);
    }
    // Walking through a node leaves it in the document as a CPDFPages, so typing happens on the
    // first visit.
    EXPECT_TRUE(TypedCast<CPDFPages>(doc.GetObj(CPDFObjRef(3, 0))));
    EXPECT_EQ(root->GetPage(6), nullptr);
}

TEST(CPDFPages, PagesAndNodesMayStandSideBySide)
{
    // Root 2: node 3 (pages 5, 6), page 7, node 4 (page 8).
    const std::map<int, std::string> objects = {
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R 7 0 R 4 0 R] /Count 4 >>"},
        {3, "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R] /Count 2 >>"},
        {4, "<< /Type /Pages /Parent 2 0 R /Kids [8 0 R] /Count 1 >>"},
        {5, "<< /Type /Page /Parent 3 0 R >>"},
        {6, "<< /Type /Page /Parent 3 0 R >>"},
        {7, "<< /Type /Page /Parent 2 0 R >>"},
        {8, "<< /Type /Page /Parent 4 0 R >>"},
    };
    struct Case
    {
        int position;
        std::vector<int> order;
        // The node that receives the new page.
        int parent;
    };
    // A position on the border between two kids belongs to the later one. Position 2 comes after
    // the two pages of node 3 and falls on page 7, so the new page goes into the root in front of
    // it. Position 3 falls on node 4, so the page becomes the first kid there and not a kid of the
    // root.
    const Case cases[] = {
        {2, {5, 6, 0, 7, 8}, 2},
        {3, {5, 6, 7, 0, 8}, 4},
        {1, {5, 0, 6, 7, 8}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        OpenedDoc doc;
        ASSERT_TRUE(doc.OpenBytes(PdfOf(objects)));
        CPDFObjRef rootRef;
        CPDFPages* root = doc.Root(&rootRef);
        ASSERT_TRUE(root);
        // This walk gives types to the whole tree before the insertion, whereas
        // InsertsIntoTheNodeThePositionFallsIn inserts into a tree that is still as read.
        EXPECT_EQ(PageOrder(*root, doc), (std::vector<int>{5, 6, 7, 8}));
        int added = Insert(doc, *root, rootRef, c.position);
        ASSERT_NE(added, -1);
        std::vector<int> order = c.order;
        // The number of the new page is known only after the insertion, so 0, which no page here
        // has, marks its place until then.
        for (int& objNum : order)
            objNum = objNum == 0 ? added : objNum;
        EXPECT_EQ(PageOrder(*root, doc), order);
        CPDFObjRef parent;
        ASSERT_TRUE(root->GetPage(c.position)->GetObj(&doc, "Parent", &parent));
        EXPECT_EQ(parent.objNum, c.parent);
    }
}

TEST(CPDFPages, TheLastPositionFollowsOnlyTheLastKids)
{
    OpenedDoc doc;
    ASSERT_TRUE(doc.OpenBytes(PdfOf(NestedTree())));
    CPDFObjRef reference;
    // Position 5 is Count - 1, so the lookup can take the last kid at each level, root 2 to node 4
    // to page 10, without adding up the counts of the kids before it.
    ASSERT_TRUE(doc.Root()->GetPage(5, &reference));
    EXPECT_EQ(reference, CPDFObjRef(10, 0));
    EXPECT_TRUE(TypedCast<CPDFPages>(doc.GetObj(CPDFObjRef(4, 0))));
    // Node 3 and the other pages were never typed.
    for (int objNum : {3, 8, 9}) {
        CPDFObject* object = doc.GetObj(CPDFObjRef(objNum, 0));
        // CPDFDocStruct is tested rather than CPDFPage or CPDFPages, so the same check serves for
        // node 3 and for pages 8 and 9.
        EXPECT_FALSE(TypedCast<CPDFDocStruct>(object)) << objNum;
    }
}

TEST(CPDFPages, InsertsIntoTheNodeThePositionFallsIn)
{
    struct Case
    {
        int position;
        // The order of the pages afterwards, 0 standing for the new page.
        std::vector<int> order;
        int countOfFirstNode;
        int countOfSecondNode;
    };
    // Position 3 is the border between the nodes and goes to the front of node 4, not to the end
    // of node 3. Position 6, equal to Count, and -1 both append to node 4. Only the receiving node
    // and the root above it gain one; the other node keeps its 3.
    const Case cases[] = {
        {0, {0, 5, 6, 7, 8, 9, 10}, 4, 3},
        {2, {5, 6, 0, 7, 8, 9, 10}, 4, 3},
        {3, {5, 6, 7, 0, 8, 9, 10}, 3, 4},
        {5, {5, 6, 7, 8, 9, 0, 10}, 3, 4},
        {6, {5, 6, 7, 8, 9, 10, 0}, 3, 4},
        {-1, {5, 6, 7, 8, 9, 10, 0}, 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        // Insertion changes the tree, so each case opens the file anew.
        OpenedDoc doc;
        ASSERT_TRUE(doc.OpenBytes(PdfOf(NestedTree())));
        CPDFObjRef rootRef;
        CPDFPages* root = doc.Root(&rootRef);
        ASSERT_TRUE(root);
        int added = Insert(doc, *root, rootRef, c.position);
        ASSERT_NE(added, -1) << pagetest::ErrorOf(doc);
        std::vector<int> order = c.order;
        for (int& objNum : order)
            objNum = objNum == 0 ? added : objNum;
        EXPECT_EQ(PageOrder(*root, doc), order);
        EXPECT_EQ(CountOf(root, &doc), 7);
        EXPECT_EQ(CountOf(ObjectCast<CPDFDict>(doc.GetObj(CPDFObjRef(3, 0)), CPDFObject::kDictionary), &doc),
                  c.countOfFirstNode);
        EXPECT_EQ(CountOf(ObjectCast<CPDFDict>(doc.GetObj(CPDFObjRef(4, 0)), CPDFObject::kDictionary), &doc),
                  c.countOfSecondNode);
        // The new page points at the node that received it.
        CPDFPage* page = root->GetPage(c.position == -1 ? 6 : c.position);
        ASSERT_TRUE(page);
        CPDFObjRef parent;
        ASSERT_TRUE(page->GetObj(&doc, "Parent", &parent));
        // The node whose count rose to 4 is the one that received the page, so the count tells
        // which Parent to expect.
        EXPECT_EQ(parent.objNum, c.countOfFirstNode == 4 ? 3 : 4);
    }
    OpenedDoc doc;
    ASSERT_TRUE(doc.OpenBytes(PdfOf(NestedTree())));
    CPDFObjRef rootRef;
    CPDFPages* root = doc.Root(&rootRef);
    for (int position : {7, -2})
        EXPECT_EQ(Insert(doc, *root, rootRef, position), -1);
    EXPECT_EQ(CountOf(root, &doc), 6);
}

TEST(CPDFPages, AppendingTouchesOnlyTheLastNodeOfEachLevel)
{
    // Node 3 is broken (a direct kid), which every walk through it reports.
    std::map<int, std::string> objects = NestedTree();
    objects[3] = "<< /Type /Pages /Parent 2 0 R /Kids [<< /Type /Page /Parent 3 0 R >> 6 0 R 7 0 R] /Count 3 >>";
    OpenedDoc doc;
    ASSERT_TRUE(doc.OpenBytes(PdfOf(objects)));
    CPDFObjRef rootRef;
    CPDFPages* root = doc.Root(&rootRef);
    ASSERT_TRUE(root);
    // These appends succeed although node 3 cannot be walked, because the way down takes only the
    // last kid, node 4. Three rounds bring the root's Count from 6 to 9, and the new last page, at
    // 8, is found by the same path.
    for (int round = 0; round < 3; ++round)
        EXPECT_NE(Insert(doc, *root, rootRef, -1), -1) << round;
    EXPECT_EQ(CountOf(root, &doc), 9);
    EXPECT_TRUE(root->GetPage(8));
    // Checked before the insertion at 0, which is the first call here that has to enter node 3.
    EXPECT_FALSE(TypedCast<CPDFPages>(doc.GetObj(CPDFObjRef(3, 0))));
    // Any other position walks through node 3.
    EXPECT_EQ(Insert(doc, *root, rootRef, 0), -1);
    EXPECT_EQ(root->GetPage(0), nullptr);
}

TEST(CPDFPages, AppendingNeverReadsBackPagesAlreadyWritten)
{
    CreatedDoc doc;
    CPDFObjRef rootRef;
    CPDFPages* root = TypedCast<CPDFCatalog>(doc.GetTrailer()->Get_Root())->Get_Pages(&rootRef);
    std::vector<int> numbers;
    for (int i = 0; i < 3; ++i)
        numbers.push_back(Insert(doc, *root, rootRef, -1));
    // The pages are written out and freed; the first kid cannot even be walked.
    for (int objNum : numbers)
        pagetest::MarkWritten(doc, CPDFObjRef(objNum, 0));
    // A direct dictionary in Kids fails any walk that looks at it, so if appending went over the
    // earlier kids, the two insertions below would fail.
    ASSERT_TRUE(root->Get_Kids()->SetObj(&doc, 0, ParseAs<CPDFDict>("<< /Type /Page >>", CPDFObject::kDictionary)));
    for (int i = 0; i < 2; ++i) {
        int added = Insert(doc, *root, rootRef, -1);
        ASSERT_NE(added, -1);
        numbers.push_back(added);
    }
    EXPECT_EQ(CountOf(root, &doc), 5);
    std::vector<int> kids = Numbers(root->Get_Kids());
    // The first kid is no longer a reference to the first page, so both lists are compared from
    // their second entry on.
    EXPECT_EQ(std::vector<int>(kids.begin() + 1, kids.end()), std::vector<int>(numbers.begin() + 1, numbers.end()));
    CPDFObjRef last;
    ASSERT_TRUE(root->GetPage(4, &last));
    EXPECT_EQ(last.objNum, numbers.back());
}

TEST(CPDFPages, KidsThatCannotBeTypedFailTheWalksThatReachThem)
{
    struct Case
    {
        const char* name;
        std::map<int, std::string> objects;
        // Insertion passes a page kid without typing it.
        bool insertable;
    };
    // The first six kids cannot be taken as a page or as a usable node, so every walk that meets
    // them fails. A Template is refused here although IsPage accepts it. The last two have the
    // Type of a page, which is enough for insertion to count them as one position, but they do not
    // pass IsPage, so GetPage cannot return them.
    const Case cases[] = {
        {"direct kid", RootWithKid("<< >>", "[<< /Type /Page /Parent 2 0 R >>]"), false},
        {"template kid", RootWithKid("<< /Type /Template /Parent 2 0 R >>"), false},
        {"kid without Type", RootWithKid("<< /Parent 2 0 R >>"), false},
        {"kid with a text Type", RootWithKid("<< /Type (Page) /Parent 2 0 R >>"), false},
        {"node kid without Count", RootWithKid("<< /Type /Pages /Parent 2 0 R /Kids [4 0 R] >>"), false},
        {"node kid with Kids a dictionary", RootWithKid("<< /Type /Pages /Parent 2 0 R /Kids << >> /Count 1 >>"),
         false},
        {"page kid without Parent", RootWithKid("<< /Type /Page >>"), true},
        {"page kid with beads in a dictionary", RootWithKid("<< /Type /Page /Parent 2 0 R /B << >> >>"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenedDoc doc;
        ASSERT_TRUE(doc.OpenBytes(PdfOf(c.objects)));
        CPDFObjRef rootRef;
        CPDFPages* root = doc.Root(&rootRef);
        ASSERT_TRUE(root);
        EXPECT_EQ(root->GetPage(0), nullptr);
        // One page goes in front of the kid and one behind it. Where both succeed, Count rises
        // from 1 to 3; where they are refused, it must stay at 1, so a failed insertion leaves no
        // trace in it.
        EXPECT_EQ(Insert(doc, *root, rootRef, 0) != -1, c.insertable);
        EXPECT_EQ(Insert(doc, *root, rootRef, -1) != -1, c.insertable);
        EXPECT_EQ(CountOf(root, &doc), c.insertable ? 3 : 1);
    }
}

TEST(CPDFPages, AKidLeadingBackUpFailsAtOnce)
{
    // The loops are 2 to 3 to 2, 3 to 3, and 2 to 2. Each node in them has a Count of 1, so
    // position 0 always seems to lie further down and the counts alone would never end the walk.
    // Appending goes down the last kids and meets the same loop.
    const std::map<int, std::string> cycles[] = {
        // A kid naming the root.
        RootWithKid("<< /Type /Pages /Parent 2 0 R /Kids [2 0 R] /Count 1 >>"),
        // A node naming itself.
        RootWithKid("<< /Type /Pages /Parent 2 0 R /Kids [3 0 R] /Count 1 >>"),
        // The root naming itself.
        RootWithKid("<< >>", "[2 0 R]"),
    };
    for (const auto& objects : cycles) {
        OpenedDoc doc;
        ASSERT_TRUE(doc.OpenBytes(PdfOf(objects)));
        CPDFObjRef rootRef;
        CPDFPages* root = doc.Root(&rootRef);
        ASSERT_TRUE(root);
        EXPECT_EQ(root->GetPage(0), nullptr);
        EXPECT_EQ(Insert(doc, *root, rootRef, 0), -1);
        EXPECT_EQ(Insert(doc, *root, rootRef, -1), -1);
    }
}

TEST(CPDFPages, WalksStopAtTheDepthLimit)
{
    // A chain of nodes 2, 3, ... each holding the next; the last holds page 1000.
    auto chain = [](int nodes) {
        std::map<int, std::string> objects = {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                                              {1000, "<< /Type /Page /Parent " + std::to_string(nodes + 1) +
                                                         " 0 R >>"}};
        for (int objNum = 2; objNum <= nodes + 1; ++objNum) {
            std::string kid = objNum == nodes + 1 ? "1000" : std::to_string(objNum + 1);
            objects[objNum] = "<< /Type /Pages /Kids [" + kid + " 0 R] /Count 1 /Parent " +
                              std::to_string(objNum - 1) + " 0 R >>";
        }
        return objects;
    };
    struct Case
    {
        int nodes;
        bool found;
    };
    // The limit is inclusive: a chain of exactly kMaxNesting nodes is still walked and one more
    // node fails. Both calls are held to it, as an append also has to go down the whole chain to
    // the node that holds the page.
    for (const Case& c : {Case{40, true}, Case{CPDFObject::kMaxNesting, true}, Case{CPDFObject::kMaxNesting + 1, false},
                          Case{600, false}}) {
        SCOPED_TRACE(c.nodes);
        OpenedDoc doc;
        ASSERT_TRUE(doc.OpenBytes(PdfOf(chain(c.nodes))));
        CPDFObjRef rootRef;
        CPDFPages* root = doc.Root(&rootRef);
        ASSERT_TRUE(root);
        EXPECT_EQ(root->GetPage(0) != nullptr, c.found);
        EXPECT_EQ(Insert(doc, *root, rootRef, -1) != -1, c.found);
    }
}

TEST(CPDFPages, RecognisesNodesAsRead)
{
    CreatedDoc doc;
    struct Case
    {
        const char* text;
        bool expected;
    };
    // Type, Kids and Count are all required, Type must be Pages, and Count must be a number, so
    // the string (0) fails. Empty Kids are fine.
    const Case cases[] = {
        {"<< /Type /Pages /Kids [] /Count 0 >>", true},
        {"<< /Type /Pages /Kids [] >>", false},
        {"<< /Type /Pages /Count 0 >>", false},
        {"<< /Type /Page /Kids [] /Count 0 >>", false},
        {"<< /Kids [] /Count 0 >>", false},
        {"<< /Type /Pages /Kids [] /Count (0) >>", false},
    };
    for (const Case& c : cases) {
        auto dict = ParseAs<CPDFDict>(c.text, CPDFObject::kDictionary, &doc);
        EXPECT_EQ(CPDFPages::IsPages(&doc, *dict), c.expected) << c.text;
    }
    // A Count built in memory is an integer, not a number as read.
    CPDFDict built;
    // These are the entries of the first case above, which passes, so the type of Count alone
    // makes the difference.
    built.SetObj(&doc, "Type", CPDFName::CreateFromText("Pages"));
    built.SetObj(&doc, "Kids", std::make_unique<CPDFArray>());
    built.SetObj(&doc, "Count", std::make_unique<CPDFInt>(0));
    EXPECT_FALSE(CPDFPages::IsPages(&doc, built));
}

TEST(CPDFPages, LoadTypesCountBoxesAndResources)
{
    OpenedDoc doc;
    ASSERT_TRUE(doc.OpenBytes(PdfOf({
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [4 0 R] /Count 3 0 R /MediaBox [0 0 612 792 0] /CropBox << >>"
            " /ArtBox [0 0 10 10] /Resources << /ProcSet [/PDF] >> /Rotate 90 >>"},
        {3, "1"},
        {4, "<< /Type /Page /Parent 2 0 R >>"},
    })));
    CPDFObjRef rootRef;
    CPDFPages* root = doc.Root(&rootRef);
    ASSERT_TRUE(root);
    CPDFObjRef countRef;
    CPDFNumber* count = root->Get_Count(&countRef);
    ASSERT_TRUE(count);
    // Count is the separate object 3. Load puts the typed integer in its place under the same
    // number, so the root's entry remains a reference.
    EXPECT_EQ(countRef, CPDFObjRef(3, 0));
    EXPECT_EQ(count->GetType(), CPDFObject::kInteger);
    EXPECT_EQ(doc.GetObj(countRef), static_cast<CPDFObject*>(count));
    // Five values are no rectangle, so MediaBox is left untyped, and the CropBox dictionary is
    // kept as it is. Neither makes Load fail.
    EXPECT_FALSE(TypedCast<CPDFRect>(root->GetObj(&doc, "MediaBox")));
    EXPECT_EQ(root->GetObj(&doc, "CropBox")->GetType(), CPDFObject::kDictionary);
    EXPECT_TRUE(TypedCast<CPDFRect>(root->GetObj(&doc, "ArtBox")));
    EXPECT_TRUE(TypedCast<CPDFResDict>(root->GetObj(&doc, "Resources")));
    // A node leaves Rotate as the number it was read as, whereas loading a page turns its own
    // Rotate into an integer.
    EXPECT_EQ(root->GetObj(&doc, "Rotate")->GetType(), CPDFObject::kNumber);

    // The walks change the indirect Count in place.
    ASSERT_NE(Insert(doc, *root, rootRef, -1), -1);
    // The object is changed, not replaced, so the pointer fetched before the insertion is still
    // the registered Count. The real reading has to follow the integer from 1 to 2, or the two
    // readings of one number would disagree.
    EXPECT_EQ(doc.GetObj(countRef), static_cast<CPDFObject*>(count));
    EXPECT_EQ(count->GetInt(), 2);
    EXPECT_FLOAT_EQ(count->GetRealReading(), 2.0f);
}

TEST(CPDFPages, LoadWithoutCountFails)
{
    CreatedDoc doc;
    auto parsed = ParseAs<CPDFDict>("<< /Type /Pages /Kids [] >>", CPDFObject::kDictionary, &doc);
    CPDFPages node;
    EXPECT_FALSE(node.Load(&doc, *parsed));
    // A failed Load leaves the source dictionary with its entries, so it can still be used as a
    // plain dictionary. Kids comes first because keys are written in alphabetical order.
    EXPECT_EQ(Write(*parsed), "<<\r\n/Kids []\r\n/Type /Pages\r\n>>");
}

TEST(CPDFPages, ATemplateCannotBeInserted)
{
    CreatedDoc doc;
    CPDFObjRef rootRef;
    CPDFPages* root = TypedCast<CPDFCatalog>(doc.GetTrailer()->Get_Root())->Get_Pages(&rootRef);
    auto page = std::make_unique<CPDFPage>();
    ASSERT_TRUE(page->Create(CPDFObjRef(), &doc));
    // Create sets Type to Page, so it is replaced afterwards to make the page a template.
    ASSERT_TRUE(page->SetObj(&doc, "Type", CPDFName::CreateFromText("Template")));
    EXPECT_FALSE(root->InsertPage(-1, std::move(page), rootRef));
    // The refusal has to come before the tree is changed: neither Count nor Kids may show a trace
    // of the attempt.
    EXPECT_EQ(CountOf(root, &doc), 0);
    EXPECT_TRUE(root->Get_Kids()->IsEmpty());
}
