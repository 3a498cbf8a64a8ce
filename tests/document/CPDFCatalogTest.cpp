// The catalog: a new document's catalog and page tree, recognising and
// loading a catalog as read, and its accessors.
#include <gtest/gtest.h>

#include "PageTreeTestSupport.h"
#include "document/CPDFDestination.h"
#include "document/CPDFMetadataStream.h"
#include "document/CPDFNameDict.h"
#include "document/CPDFOutline.h"
#include "document/CPDFPlainDicts.h"
#include "object/CPDFName.h"
#include "object/CPDFString.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

using objtest::CreatedDoc;
using objtest::Parse;
using objtest::ParseAs;
using objtest::Write;
using pagetest::OpenedDoc;
using pagetest::PdfOf;
using pagetest::Ref;

TEST(CPDFCatalog, ANewDocumentHasACatalogWithAnEmptyPageTree)
{
    CreatedDoc doc;
    CPDFObjRef rootRef;
    auto* catalog = TypedCast<CPDFCatalog>(doc.GetTrailer()->Get_Root(&rootRef));
    ASSERT_TRUE(catalog);
    EXPECT_EQ(rootRef, CPDFObjRef(2, 0));
    EXPECT_EQ(catalog->GetOwner(), &doc);
    EXPECT_EQ(catalog->GetStructId(), 0);
    CPDFObjRef pagesRef;
    CPDFPages* pages = catalog->Get_Pages(&pagesRef);
    ASSERT_TRUE(pages);
    EXPECT_EQ(pagesRef, CPDFObjRef(1, 0));
    EXPECT_EQ(pages->GetStructId(), 4);
    EXPECT_EQ(Write(*catalog), "<<\r\n/Pages 1 0 R\r\n/Type /Catalog\r\n>>");
    EXPECT_EQ(Write(*pages), "<<\r\n/Count 0\r\n/Kids []\r\n/Type /Pages\r\n>>");
    for (CPDFObject* object : {static_cast<CPDFObject*>(catalog), static_cast<CPDFObject*>(pages)}) {
        EXPECT_FALSE(object->IsCopyable());
        EXPECT_FALSE(object->IsReleasable());
        EXPECT_FALSE(object->IsLinearizable());
    }
    // A copy of the catalog is a plain dictionary that keeps Pages as a reference.
    CreatedDoc other;
    std::unique_ptr<CPDFObject> copy = catalog->Duplicate(&other, &doc);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(TypedCast<CPDFCatalog>(copy.get()));
    EXPECT_EQ(Write(*copy), Write(*catalog));
}

TEST(CPDFCatalog, RecognisesTypeCatalogWithAPagesDictionary)
{
    CreatedDoc doc;
    struct Case
    {
        const char* text;
        bool expected;
    };
    const Case cases[] = {
        {"<< /Type /Catalog /Pages << /Type /Pages >> >>", true},
        {"<< /Type /Catalog /Pages 1 0 R >>", true},
        {"<< /Pages << >> >>", false},
        {"<< /Type (Catalog) /Pages << >> >>", false},
        {"<< /Type /Catalog /Pages [1 0 R] >>", false},
        {"<< /Type /Catalog >>", false},
        {"<< /Type /Catalog /Pages 70 0 R >>", false},
    };
    for (const Case& c : cases) {
        auto dict = ParseAs<CPDFDict>(c.text, CPDFObject::kDictionary, &doc);
        ASSERT_TRUE(dict) << c.text;
        EXPECT_EQ(CPDFCatalog::IsCatalog(&doc, *dict), c.expected) << c.text;
    }
}

TEST(CPDFCatalog, LoadTypesThePageTreeRootUnderItsNumber)
{
    OpenedDoc doc;
    ASSERT_TRUE(doc.OpenBytes(PdfOf({
        {1, "<< /Type /Catalog /Pages 2 0 R /PageMode /UseNone /Outlines 3 0 R >>"},
        {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
        {3, "<< /Type /Outlines /Count 0 >>"},
    })));
    CPDFCatalog* catalog = doc.Catalog();
    ASSERT_TRUE(catalog);
    CPDFObjRef pagesRef;
    CPDFPages* pages = catalog->Get_Pages(&pagesRef);
    ASSERT_TRUE(pages);
    EXPECT_EQ(pagesRef, CPDFObjRef(2, 0));
    EXPECT_EQ(doc.GetObj(pagesRef), static_cast<CPDFObject*>(pages));
    EXPECT_EQ(pages->Get_Count()->GetType(), CPDFObject::kInteger);
    // The outline keeps its number; keys that no class types stay as read.
    CPDFObjRef outlineRef;
    ASSERT_TRUE(catalog->Get_Outlines(&outlineRef));
    EXPECT_EQ(outlineRef, CPDFObjRef(3, 0));
    EXPECT_EQ(doc.GetObj(outlineRef), static_cast<CPDFObject*>(catalog->Get_Outlines()));
    EXPECT_EQ(Write(*catalog), "<<\r\n/Outlines 3 0 R\r\n/PageMode /UseNone\r\n/Pages 2 0 R\r\n/Type /Catalog\r\n>>");
}

TEST(CPDFCatalog, PagesThatIsNoPageTreeNodeStaysAsRead)
{
    CreatedDoc doc;
    for (const char* text : {"<< /Type /Catalog /Pages << /Type /Pages /Count 1 >> >>",
                             "<< /Type /Catalog /Pages << /Type /Pages /Kids [] >> >>"}) {
        auto parsed = ParseAs<CPDFDict>(text, CPDFObject::kDictionary, &doc);
        CPDFCatalog catalog;
        ASSERT_TRUE(catalog.Load(&doc, *parsed)) << text;
        EXPECT_EQ(catalog.Get_Pages(), nullptr);
        EXPECT_TRUE(catalog.GetObj(&doc, "Pages")->IsRaw());
    }
}

TEST(CPDFCatalog, LoadWithoutPagesFailsAndLeavesTheDictionaryAsRead)
{
    CreatedDoc doc;
    for (const char* text : {"<< /Type /Catalog /Lang (en) >>", "<< /Type /Catalog /Pages 70 0 R >>"}) {
        auto parsed = ParseAs<CPDFDict>(text, CPDFObject::kDictionary, &doc);
        const std::string original = Write(*parsed);
        CPDFCatalog catalog;
        EXPECT_FALSE(catalog.Load(&doc, *parsed)) << text;
        EXPECT_EQ(Write(*parsed), original);
        EXPECT_TRUE(parsed->IsRaw());
    }
}

TEST(CPDFCatalog, SetPagesRegistersANewNodeOrReplacesTheGivenOne)
{
    CreatedDoc doc;
    auto* catalog = TypedCast<CPDFCatalog>(doc.GetTrailer()->Get_Root());
    ASSERT_TRUE(catalog);
    auto node = std::make_unique<CPDFPages>();
    ASSERT_TRUE(node->Create(&doc, CPDFObjRef()));
    CPDFObjRef reference;
    ASSERT_TRUE(catalog->Set_Pages(std::move(node), true, &reference));
    EXPECT_EQ(reference, CPDFObjRef(3, 0));
    auto replacement = std::make_unique<CPDFPages>();
    ASSERT_TRUE(replacement->Create(&doc, CPDFObjRef(2, 0)));
    CPDFPages* kept = replacement.get();
    ASSERT_TRUE(catalog->Set_Pages(std::move(replacement), true, &reference));
    EXPECT_EQ(reference, CPDFObjRef(3, 0));
    EXPECT_EQ(catalog->Get_Pages(), kept);
    EXPECT_EQ(Write(*kept), "<<\r\n/Count 0\r\n/Kids []\r\n/Parent 2 0 R\r\n/Type /Pages\r\n>>");

    // Without an owner nothing can be registered.
    CPDFCatalog lonely;
    EXPECT_FALSE(lonely.Set_Pages(std::make_unique<CPDFPages>(), true));
    EXPECT_TRUE(lonely.Set_Type());
}

TEST(CPDFCatalog, LoadTypesTheDocumentLevelEntriesAndLeavesOthersAsRead)
{
    OpenedDoc doc;
    ASSERT_TRUE(doc.OpenBytes(PdfOf({
        {1, "<< /Type /Catalog /Pages 2 0 R /Dests << /a [2 0 R /Fit] /b << /D [2 0 R /FitH 3] >> /c 3 /d 70 0 R >>"
            " /OpenAction [2 0 R /FitR 1 2 3 4] /URI << /Base (http://x/) >> /ViewerPreferences 3 0 R"
            " /Metadata 4 0 R /AA << /WC << /S /JavaScript /JS (x) >> >> /Names << >> >>"},
        {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
        {3, "<< /HideToolbar true >>"},
        {4, "<< /Type /Metadata /Subtype /XML /Length 3 >>\nstream\nxml\nendstream"},
    })));
    CPDFCatalog* catalog = doc.Catalog();
    ASSERT_TRUE(catalog);
    auto* dests = ObjectCast<CPDFDict>(catalog->Get_Dests(), CPDFObject::kDictionary);
    ASSERT_TRUE(dests);
    EXPECT_TRUE(TypedCast<CPDFDestination>(dests->GetObj(&doc, "a")));
    EXPECT_TRUE(TypedCast<CPDFNamedDest>(dests->GetObj(&doc, "b")));
    EXPECT_EQ(dests->GetObj(&doc, "c")->GetType(), CPDFObject::kNumber);
    EXPECT_TRUE(TypedCast<CPDFDestination>(catalog->Get_OpenAction()));
    EXPECT_TRUE(catalog->Get_URI());
    CPDFObjRef preferencesRef;
    EXPECT_TRUE(catalog->Get_ViewerPreferences(&preferencesRef));
    EXPECT_EQ(preferencesRef, CPDFObjRef(3, 0));
    EXPECT_TRUE(catalog->Get_Metadata());
    EXPECT_TRUE(catalog->Get_Names());
    // WC is no trigger key: the AA is typed, its WC stays as read.
    EXPECT_TRUE(catalog->GetObj(&doc, "AA") && !catalog->GetObj(&doc, "AA")->IsRaw());

    struct Case
    {
        const char* entry;
        const char* key;
    };
    const Case asRead[] = {
        {"/OpenAction [2 0 R /XYZ 1 2]", "OpenAction"},
        {"/OpenAction << /S /Foo /D [2 0 R /Fit] >>", "OpenAction"},
        {"/URI << /Base /name >>", "URI"},
        {"/Metadata << /Type /Metadata /Subtype /XML >>", "Metadata"},
        {"/Threads << /F 3 0 R >>", "Threads"},
        {"/Dests [1 2]", "Dests"},
    };
    for (const Case& c : asRead) {
        OpenedDoc other;
        ASSERT_TRUE(other.OpenBytes(PdfOf({{1, std::string("<< /Type /Catalog /Pages 2 0 R ") + c.entry + " >>"},
                                           {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
                                           {3, "<< >>"}})));
        CPDFObject* value = other.Catalog()->GetObj(&other, c.key);
        ASSERT_TRUE(value) << c.entry;
        EXPECT_FALSE(dynamic_cast<CPDFTypedStruct*>(value)) << c.entry;
    }
}

// A template's outline, named destinations, threads, page labels and name trees may hold
// millions of objects that a page copy never reads: opening leaves them as read, and the
// accessors type them.
TEST(CPDFCatalog, DocumentLevelEntriesAreTypedWhenAskedForNotAtOpen)
{
    const char* item = "<< /Title (One) /Parent 3 0 R /Limits [(a) (a)] /Names [(a) [2 0 R /Fit]] >>";
    struct Case
    {
        const char* entry;
        const char* root;
        const char* kid;
        CPDFObject* (*ask)(CPDFCatalog&);
    } cases[] = {
        {"/Outlines 3 0 R", "<< /Type /Outlines /First 4 0 R /Last 4 0 R /Count 1 >>", item,
         [](CPDFCatalog& catalog) -> CPDFObject* { return catalog.Get_Outlines(); }},
        {"/Names 3 0 R", "<< /Dests << /Kids [4 0 R] >> >>", item,
         [](CPDFCatalog& catalog) -> CPDFObject* {
             CPDFNameDict* names = catalog.Get_Names();
             return names && names->Get_Dests() ? names : nullptr;
         }},
        {"/Dests 3 0 R", "<< /a 4 0 R >>", "[2 0 R /Fit]",
         [](CPDFCatalog& catalog) { return catalog.Get_Dests(); }},
        {"/Threads 3 0 R", "[4 0 R]", "<< /Type /Thread /F << /T 4 0 R /N 5 0 R /V 5 0 R /P 2 0 R /R [0 0 1 1] >> >>",
         [](CPDFCatalog& catalog) { return catalog.Get_Threads(); }},
        {"/PageLabels 3 0 R", "<< /Kids [4 0 R] >>", "<< /Limits [0 0] /Nums [0 << /S /D >>] >>",
         [](CPDFCatalog& catalog) -> CPDFObject* { return catalog.Get_PageLabels() ? catalog.GetObj(catalog.GetOwner(), "PageLabels") : nullptr; }},
    };
    for (const Case& c : cases) {
        OpenedDoc doc;
        ASSERT_TRUE(doc.OpenBytes(PdfOf({
            {1, std::string("<< /Type /Catalog /Pages 2 0 R ") + c.entry + " >>"},
            {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
            {3, c.root},
            {4, c.kid},
        }))) << c.entry;
        EXPECT_TRUE(doc.GetObj(CPDFObjRef(3, 0))->IsRaw()) << c.entry;
        EXPECT_TRUE(doc.GetObj(CPDFObjRef(4, 0))->IsRaw()) << c.entry;
        CPDFObject* typed = c.ask(*doc.Catalog());
        ASSERT_TRUE(typed) << c.entry;
        EXPECT_EQ(doc.GetObj(CPDFObjRef(3, 0)), typed) << c.entry;
        EXPECT_FALSE(doc.GetObj(CPDFObjRef(4, 0))->IsRaw()) << c.entry;
        EXPECT_EQ(c.ask(*doc.Catalog()), typed) << c.entry;
    }
}

// A named destination is found through a few nodes of its tree, guided by their Limits;
// where Limits are missing or wrong, or the names out of order, it is found all the same,
// and a tree that names itself ends. Nothing is typed on the way.
TEST(CPDFCatalog, FindsNamedDestinationsWithoutTypingTheTree)
{
    // Each tree's destination for a name says which one it is by its top coordinate.
    const std::string a = "[2 0 R /FitH 1]", m = "<< /D [2 0 R /FitH 2] >>", z = "[2 0 R /FitH 3]";
    struct Case
    {
        const char* what;
        std::map<int, std::string> tree;  // 3 is the Dests tree's root
        std::vector<std::pair<std::string, int>> found;  // a name and its top, 0: none
    } cases[] = {
        {"Limits that guide",
         {{3, "<< /Kids [4 0 R 5 0 R] >>"},
          {4, "<< /Limits [(a) (m)] /Names [(a) " + a + " (m) " + m + "] >>"},
          {5, "<< /Limits [(n) (z)] /Names [(z) " + z + "] >>"}},
         {{"a", 1}, {"m", 2}, {"z", 3}, {"b", 0}, {"zz", 0}}},
        {"Limits wrong and missing",
         {{3, "<< /Kids [4 0 R 5 0 R] >>"},
          {4, "<< /Limits [(x) (y)] /Names [(a) " + a + "] >>"},
          {5, "<< /Names [(m) " + m + " (z) " + z + "] >>"}},
         {{"a", 1}, {"m", 2}, {"z", 3}, {"q", 0}}},
        {"names out of order, a leaf held directly",
         {{3, "<< /Kids [<< /Names [(z) " + z + " (a) " + a + " (m) " + m + "] >>] >>"}},
         {{"a", 1}, {"m", 2}, {"z", 3}}},
        {"a kid naming the root",
         {{3, "<< /Kids [3 0 R 4 0 R] >>"}, {4, "<< /Names [(m) " + m + "] >>"}},
         {{"m", 2}, {"a", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<int, std::string> objects = c.tree;
        objects[1] = "<< /Type /Catalog /Pages 2 0 R /Names << /Dests 3 0 R >> /Dests << /a " + a + " /m 6 0 R >> >>";
        objects[2] = "<< /Type /Pages /Kids [] /Count 0 >>";
        objects[6] = m;
        OpenedDoc doc;
        ASSERT_TRUE(doc.OpenBytes(PdfOf(objects)));
        CPDFCatalog& catalog = *doc.Catalog();
        for (const auto& [name, top] : c.found) {
            CPDFString key;
            key.AssignCStr(name.c_str());
            CPDFArray* dest = catalog.FindNamedDest(key);
            auto* number = dest ? ObjectCast<CPDFNumber>(dest->GetObj(&doc, 2), CPDFObject::kNumber) : nullptr;
            EXPECT_EQ(number ? number->GetInt() : 0, top) << name;
        }
        for (const auto& [number, text] : c.tree)
            EXPECT_TRUE(doc.GetObj(CPDFObjRef(number, 0))->IsRaw()) << number;
    }
    OpenedDoc doc;
    ASSERT_TRUE(doc.OpenBytes(PdfOf({{1, "<< /Type /Catalog /Pages 2 0 R /Dests << /a " + a + " /m 3 0 R >> >>"},
                                     {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
                                     {3, m}})));
    for (const auto& [name, top] : std::vector<std::pair<std::string, int>>{{"a", 1}, {"m", 2}, {"b", 0}}) {
        std::unique_ptr<CPDFName> key = CPDFName::CreateFromText(name.c_str());
        CPDFArray* dest = doc.Catalog()->FindNamedDest(*key);
        auto* number = dest ? ObjectCast<CPDFNumber>(dest->GetObj(&doc, 2), CPDFObject::kNumber) : nullptr;
        EXPECT_EQ(number ? number->GetInt() : 0, top) << name;
    }
    EXPECT_TRUE(doc.GetObj(CPDFObjRef(3, 0))->IsRaw());
}
