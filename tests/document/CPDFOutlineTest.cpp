// Outlines and article threads: the items and beads reached through their
// links are typed, long chains do not deepen the stack, and chains that loop
// end.
#include <gtest/gtest.h>

#include <algorithm>

#include "PageTreeTestSupport.h"
#include "document/CPDFDestination.h"
#include "document/CPDFInfo.h"
#include "document/CPDFOutline.h"
#include "document/CPDFThread.h"

using objtest::Write;
using pagetest::OpenedDoc;
using pagetest::PdfOf;

namespace {

using pagetest::kPages;

std::string WithCatalogEntry(const std::string& entry, std::map<int, std::string> objects)
{
    // The map is a copy, and objects 1 and 2 are set here last. Callers put the outline or thread
    // at 3 and its items or beads from 4 on.
    objects[1] = "<< /Type /Catalog /Pages 2 0 R " + entry + " >>";
    objects[2] = kPages;
    return PdfOf(objects);
}

std::string Item(const std::string& title, const std::string& more)
{
    // Parent is the outline at 3 even for items nested below another item, so what a test varies
    // is the links. Title comes first, so a second Title can be given in the further entries.
    return "<< /Title (" + title + ") /Parent 3 0 R " + more + " >>";
}

bool IsItem(OpenedDoc& doc, int number)
{
    // Gives false for a number that is not defined as well, which lets the tests run over a fixed
    // range of numbers.
    return TypedCast<CPDFOutlineEntry>(doc.GetObj(CPDFObjRef(number, 0))) != nullptr;
}

} // namespace

TEST(CPDFOutline, ItemsThroughFirstAndNextAreTypedWithTheirKeys)
{
    OpenedDoc doc;
    // Items 4 and 5 are siblings, 6 is the child of 4, and 8 follows 6 but has no Parent. Item 5
    // names Title twice, the second time as a reference to object 7.
    ASSERT_TRUE(doc.OpenBytes(WithCatalogEntry("/Outlines 3 0 R", {
        {3, "<< /Type /Outlines /First 4 0 R /Last 5 0 R /Count 3 >>"},
        {4, Item("One", "/Next 5 0 R /First 6 0 R /Count -1 /Dest [2 0 R /Fit] /A << /S /Named /N /NextPage >>")},
        {5, Item("Two", "/Prev 4 0 R /Title 7 0 R /Dest (named)")},
        {6, Item("One.one", "/Next 8 0 R")},
        {7, "(Two)"},
        {8, "<< /Title (no parent) >>"},
    })));
    CPDFOutline* outline = doc.Catalog()->Get_Outlines();
    ASSERT_TRUE(outline);
    EXPECT_EQ(outline->Get_Count()->GetType(), CPDFObject::kInteger);
    for (int number : {4, 5, 6})
        EXPECT_TRUE(IsItem(doc, number)) << number;
    // An item needs its Parent entry: without it the dictionary stays as read, although a Next
    // link leads to it.
    EXPECT_FALSE(IsItem(doc, 8));
    auto* one = TypedCast<CPDFOutlineEntry>(doc.GetObj(CPDFObjRef(4, 0)));
    // The sign has to survive the typing; a negative count marks an item whose children are
    // closed.
    EXPECT_EQ(static_cast<CPDFNumber*>(one->Get_Count())->GetInt(), -1);
    EXPECT_TRUE(TypedCast<CPDFDestination>(one->Get_Dest()));
    EXPECT_TRUE(one->GetObj(&doc, "A") && !one->GetObj(&doc, "A")->IsRaw());
    // Object 7 is text now, so the second Title of item 5 is the one that counted, and the string
    // was replaced under its own number.
    EXPECT_EQ(doc.GetObj(CPDFObjRef(7, 0))->GetType(), CPDFObject::kText);
    auto* two = TypedCast<CPDFOutlineEntry>(doc.GetObj(CPDFObjRef(5, 0)));
    // A destination given by name stays a string, whereas the array in item 4 became a destination
    // object.
    EXPECT_EQ(two->Get_Dest()->GetType(), CPDFObject::kString);
    EXPECT_FALSE(outline->IsCopyable());
    EXPECT_FALSE(one->IsReleasable());
}

TEST(CPDFOutline, ChainsThatLoopEnd)
{
    struct Case
    {
        const char* what;
        std::map<int, std::string> items;
        std::vector<int> typed;
    };
    // Each chain starts at item 4. In the last case 5 has no Parent, so it is no item and its Next
    // is not followed: 7 stays untyped although it is well formed, while 6 is reached through
    // First of item 4.
    const Case cases[] = {
        {"last Next back to the first", {{4, Item("a", "/Next 5 0 R")}, {5, Item("b", "/Next 4 0 R")}}, {4, 5}},
        {"an item its own child", {{4, Item("a", "/First 4 0 R /Next 5 0 R")}, {5, Item("b", "/First 5 0 R")}},
         {4, 5}},
        {"a child naming the outline", {{4, Item("a", "/First 5 0 R")}, {5, Item("b", "/Next 3 0 R /First 4 0 R")}},
         {4, 5}},
        {"a link to no item ends its chain",
         {{4, Item("a", "/Next 5 0 R /First 6 0 R")}, {5, "<< /Title (b) /Next 7 0 R >>"}, {6, Item("c", "")},
          {7, Item("d", "")}},
         {4, 6}},
    };
    for (const Case& c : cases) {
        std::map<int, std::string> objects = c.items;
        objects[3] = "<< /First 4 0 R >>";
        // A complete item that no link leads to. It must stay untyped, because items are
        // recognised by being reached and not by their shape.
        objects[9] = Item("not linked", "");
        OpenedDoc doc;
        ASSERT_TRUE(doc.OpenBytes(WithCatalogEntry("/Outlines 3 0 R", objects))) << c.what;
        // Before the outline is typed, the document tells its parts from the items that
        // typing will reach.
        for (int number = 3; number <= 9; ++number) {
            CPDFObject* object = doc.GetObj(CPDFObjRef(number, 0));
            // Object 3 is the outline itself and counts as a part of it, next to the items that
            // will be typed.
            bool typed = number == 3 || std::count(c.typed.begin(), c.typed.end(), number);
            EXPECT_EQ(object && doc.IsOutlinePart(CPDFObjRef(number, 0), *object), typed) << c.what << " " << number;
        }
        // This call does the typing, so the questions above had to come before it and the checks
        // below must come after it.
        ASSERT_TRUE(doc.Catalog()->Get_Outlines()) << c.what;
        for (int number = 4; number <= 9; ++number) {
            bool typed = std::count(c.typed.begin(), c.typed.end(), number);
            EXPECT_EQ(IsItem(doc, number), typed) << c.what << " " << number;
        }
    }
}

TEST(CPDFOutline, AHundredThousandSiblingsLoadWithoutDeepeningTheStack)
{
    const int count = 100000;
    std::map<int, std::string> objects;
    objects[3] = "<< /First 4 0 R /Count " + std::to_string(count) + " >>";
    for (int i = 0; i < count; ++i) {
        // The last sibling gets no Next. With 100000 items the numbers run from 4 to 100003, and
        // item 100002 names 100003.
        std::string next = i + 1 < count ? "/Next " + std::to_string(5 + i) + " 0 R" : "";
        objects[4 + i] = Item("i" + std::to_string(i), next);
    }
    OpenedDoc doc;
    ASSERT_TRUE(doc.OpenBytes(WithCatalogEntry("/Outlines 3 0 R", objects)));
    // A load that called itself for each sibling would need a hundred thousand nested calls here.
    ASSERT_TRUE(doc.Catalog()->Get_Outlines());
    EXPECT_TRUE(IsItem(doc, 4));
    // 3 + count is 100003, the last sibling, so the chain was followed to its end.
    EXPECT_TRUE(IsItem(doc, 3 + count));
}

TEST(CPDFThread, BeadChainsAreTypedAlongNAndEnd)
{
    struct Case
    {
        const char* what;
        std::map<int, std::string> beads;
        std::vector<int> typed;
        std::vector<int> untyped;
    };
    // The entries that the beads share; the cases with a missing page or an odd rectangle write
    // their own.
    const std::string page = "/P 2 0 R /R [0 0 10 10]";
    // In the third case the chain runs 4, 5, 6, 5 and never returns to 4, so comparing with the
    // first bead alone would not end it. A bead without N or P stays as read, and a bead before it
    // keeps its type. The number of values in R does not matter.
    const Case cases[] = {
        {"one bead naming itself", {{4, "<< /T 3 0 R /N 4 0 R /V 4 0 R " + page + " >>"}}, {4}, {}},
        {"three beads in a circle",
         {{4, "<< /N 5 0 R /V 6 0 R " + page + " >>"},
          {5, "<< /N 6 0 R /V 4 0 R " + page + " >>"},
          {6, "<< /N 4 0 R /V 5 0 R " + page + " >>"}},
         {4, 5, 6},
         {}},
        {"a loop that does not pass the first bead",
         {{4, "<< /N 5 0 R /V 6 0 R " + page + " >>"},
          {5, "<< /N 6 0 R /V 4 0 R " + page + " >>"},
          {6, "<< /N 5 0 R /V 5 0 R " + page + " >>"}},
         {4, 5, 6},
         {}},
        {"a second bead without N",
         {{4, "<< /N 5 0 R /V 5 0 R " + page + " >>"}, {5, "<< /V 4 0 R " + page + " >>"}},
         {4},
         {5}},
        {"a first bead without P", {{4, "<< /N 4 0 R /V 4 0 R /R [0 0 1 1] >>"}}, {}, {4}},
        {"a rectangle of five numbers", {{4, "<< /N 4 0 R /V 4 0 R /P 2 0 R /R [0 0 1 1 1] >>"}}, {4}, {}},
    };
    for (const Case& c : cases) {
        std::map<int, std::string> objects = c.beads;
        objects[3] = "<< /F 4 0 R /I << /Title (t) >> >>";
        OpenedDoc doc;
        ASSERT_TRUE(doc.OpenBytes(WithCatalogEntry("/Threads [3 0 R]", objects))) << c.what;
        // The beads are typed as a consequence of asking for the threads, so this has to come
        // before the checks.
        ASSERT_TRUE(doc.Catalog()->Get_Threads()) << c.what;
        auto* thread = TypedCast<CPDFThread>(doc.GetObj(CPDFObjRef(3, 0)));
        // The thread is typed in every case, even when its first bead is not.
        ASSERT_TRUE(thread) << c.what;
        EXPECT_TRUE(thread->Get_I()) << c.what;
        for (int number : c.typed)
            EXPECT_TRUE(TypedCast<CPDFBead>(doc.GetObj(CPDFObjRef(number, 0)))) << c.what << " " << number;
        for (int number : c.untyped)
            EXPECT_FALSE(TypedCast<CPDFBead>(doc.GetObj(CPDFObjRef(number, 0)))) << c.what << " " << number;
    }
}

// A catalog's load reads neither its threads nor its page labels (they are typed when asked
// for): damaged labels fail nothing, and every bead and label stays as read, whole.
TEST(CPDFThread, ACatalogLoadLeavesBeadChainsAndDamagedLabelsAsRead)
{
    const std::string bead = "/T 3 0 R /P 2 0 R /R [0 0 10 10]";
    std::map<int, std::string> objects = {
        {3, "<< /F 4 0 R /I << /Title (t) >> >>"},
        {4, "<< /N 5 0 R /V 6 0 R " + bead + " >>"},
        {5, "<< /N 6 0 R /V 4 0 R " + bead + " >>"},
        {6, "<< /N 4 0 R /V 5 0 R " + bead + " >>"},
        {7, "<< /Type /Catalog /Pages 2 0 R /Threads [3 0 R] /PageLabels << /Nums [0 << /S /D >> 3] >> >>"},
    };
    OpenedDoc doc;
    // The document's own catalog gets no extra entry. Object 7 is a second catalog that nothing
    // refers to, so opening the document cannot touch the threads and labels it names.
    ASSERT_TRUE(doc.OpenBytes(WithCatalogEntry("", objects)));
    std::map<int, std::string> before;
    for (const auto& [number, text] : objects) {
        CPDFObject* object = doc.GetObj(CPDFObjRef(number, 0));
        ASSERT_TRUE(object) << number;
        // The text is taken before the load, as the measure for what the load leaves alone.
        before[number] = Write(*object);
    }
    auto* parsed = ObjectCast<CPDFDict>(doc.GetObj(CPDFObjRef(7, 0)), CPDFObject::kDictionary);
    ASSERT_TRUE(parsed);

    CPDFCatalog catalog;
    // The labels in object 7 end with the key 3 and no value, and the load succeeds all the same.
    EXPECT_TRUE(catalog.Load(&doc, *parsed));

    auto* threads = ObjectCast<CPDFArray>(catalog.GetObj(&doc, "Threads"), CPDFObject::kArray);
    ASSERT_TRUE(threads);
    EXPECT_FALSE(TypedCast<CPDFThread>(threads->GetObj(&doc, 0)));
    EXPECT_FALSE(TypedCast<CPDFBead>(doc.GetObj(CPDFObjRef(4, 0))));
    // Object 7 is the source that the catalog was loaded from, so it is not among the objects that
    // must stay unchanged.
    before.erase(7);
    for (const auto& [number, text] : before) {
        CPDFObject* object = doc.GetObj(CPDFObjRef(number, 0));
        ASSERT_TRUE(object) << number;
        // Equal text shows that no bead, and not the thread either, lost an entry to a typing that
        // was started and given up.
        EXPECT_EQ(Write(*object), text) << number;
    }
}
