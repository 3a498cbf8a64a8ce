// The catalog: a new document's catalog and page tree, recognising and
// loading a catalog as read, and its accessors.
#include <gtest/gtest.h>

#include "../TestSupport.h"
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
// and a tree that names itself ends. A string the tree does not hold is a key of the
// catalog's Dests, as viewers read it (a of Dests has the top 4). Nothing is typed on the way.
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
         {{"m", 2}, {"q", 0}, {"a", 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<int, std::string> objects = c.tree;
        objects[1] = "<< /Type /Catalog /Pages 2 0 R /Names << /Dests 3 0 R >>"
                     " /Dests << /a [2 0 R /FitH 4] /m 6 0 R >> >>";
        objects[2] = "<< /Type /Pages /Kids [] /Count 0 >>";
        objects[6] = m;
        OpenedDoc doc;
        ASSERT_TRUE(doc.OpenBytes(PdfOf(objects)));
        CPDFCatalog& catalog = *doc.Catalog();
        for (const auto& [name, top] : c.found) {
            CPDFString key;
            key.AssignCStr(name.c_str());
            FoundObject<CPDFArray> dest = catalog.FindNamedDest(key);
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
        FoundObject<CPDFArray> dest = doc.Catalog()->FindNamedDest(*key);
        auto* number = dest ? ObjectCast<CPDFNumber>(dest->GetObj(&doc, 2), CPDFObject::kNumber) : nullptr;
        EXPECT_EQ(number ? number->GetInt() : 0, top) << name;
    }
    EXPECT_TRUE(doc.GetObj(CPDFObjRef(3, 0))->IsRaw());
}

namespace {

// What a look-up of name in the catalog's Dests gives: the destination as written, or "none".
std::string NamedDestText(CPDFCatalog& catalog, const std::string& name)
{
    std::unique_ptr<CPDFName> key = CPDFName::CreateFromText(name.c_str());
    FoundObject<CPDFArray> dest = catalog.FindNamedDest(*key);
    return dest ? Write(*dest) : "none";
}

// The object the catalog's Dests refers to, when the document holds it read.
CPDFObject* HeldDests(OpenedDoc& doc)
{
    CPDFAtom* dests = doc.Catalog()->GetAtom("Dests");
    return dests && dests->IsRef() ? doc.FindObj(*static_cast<CPDFObjRef*>(dests), false) : nullptr;
}

// Looks up each name in a document opened from bytes and in one that read its Dests whole
// first: both give the same destination (expected, "none" for none) and the same error.
void ExpectLookupsAsReadWhole(const std::string& bytes, const std::vector<std::pair<std::string, std::string>>& found,
                              bool heldAfter)
{
    OpenedDoc doc, whole;
    ASSERT_TRUE(doc.OpenBytes(bytes));
    ASSERT_TRUE(whole.OpenBytes(bytes));
    whole.Catalog()->GetObj(&whole, "Dests");
    for (const auto& [name, expected] : found) {
        EXPECT_EQ(NamedDestText(*doc.Catalog(), name), expected) << name;
        EXPECT_EQ(pagetest::ErrorOf(doc), pagetest::ErrorOf(whole)) << name;
        EXPECT_EQ(NamedDestText(*whole.Catalog(), name), expected) << name;
        EXPECT_EQ(pagetest::ErrorOf(doc), pagetest::ErrorOf(whole)) << name;
    }
    EXPECT_EQ(HeldDests(doc) != nullptr, heldAfter);
}

} // namespace

// A name is looked up in an indirect Dests without reading the whole dictionary (a
// million names would cost a gigabyte): the look-up gives what reading it whole gives,
// whatever stands before or at the name, and a dictionary the scan cannot be sure of is
// read whole as before.
TEST(CPDFCatalog, LooksUpAnIndirectDestsAsReadingItWholeDoes)
{
    const std::string dest1 = "[2 0 R /FitH 1]", dest2 = "[2 0 R /FitH 2]", dest3 = "[2 0 R /FitH 3]";
    const std::string longNumber(300, '1');
    struct Case
    {
        const char* what;
        std::string dests;
        std::vector<std::pair<std::string, std::string>> found;
        bool heldAfter;  // the look-ups read the dictionary whole
    };
    std::vector<Case> cases = {
        {"first, middle, last and missing keys",
         "<< /a " + dest1 + " /m " + dest2 + " /z " + dest3 + " >>",
         {{"a", dest1}, {"m", dest2}, {"z", dest3}, {"b", "none"}, {"zz", "none"}, {"A", "none"}, {"", "none"}},
         false},
        {"keys with escapes",
         "<< /A#20B " + dest1 + " /C#2fD " + dest2 + " /E#2 " + dest3 + " >>",
         {{"A B", dest1}, {"C/D", dest2}, {"E#2", dest3}, {"A#20B", "none"}},
         false},
        {"references, dictionaries with D, values that are no destination",
         "<< /r 4 0 R /d << /S /GoTo /D [2 0 R /FitH 6] >> /dr 5 0 R /u 9 0 R /n null /num 7 /s (x) >>",
         {{"r", "[2 0 R /FitH 4]"}, {"d", "[2 0 R /FitH 6]"}, {"dr", "[2 0 R /FitH 5]"}, {"u", "none"},
          {"n", "none"}, {"num", "none"}, {"s", "none"}},
         false},
        {"strings, comments and containers before the key",
         "<< /s1 (a\\) b\\\\) /s2 (x(y)z) /s3 <41 42\n43> /c % /t [2 0 R /FitH 9]\n"
         " [1 2 3 0 R 4 -2.5 +.3 << /k [true false null /n#41 []] /y (>>) /z <<>> >> ] /b true"
         " /e<</D[2 0 R/FitH 8]>>/t " + dest1 + " >>",
         {{"t", dest1}, {"e", "[2 0 R /FitH 8]"}, {"s1", "none"}, {"c", "[1 2 3 0 R 4 -2.5 0.3 <<\r\n/k [true false null /nA []]\r\n/y (>>)\r\n/z <<\r\n>>\r\n>>\r\n]"}},
         false},
        {"a key given twice has its last value", "<< /a " + dest1 + " /b " + dest2 + " /a " + dest3 + " >>",
         {{"a", dest3}, {"b", dest2}}, false},
        {"arrays nested as deep as the reader reads",
         "<< /x " + std::string(CPDFObject::kMaxNesting - 1, '[') + std::string(CPDFObject::kMaxNesting - 1, ']') +
             " /a " + dest1 + " >>",
         {{"a", dest1}}, false},
        {"arrays nested deeper than the reader reads",
         "<< /x " + std::string(CPDFObject::kMaxNesting, '[') + std::string(CPDFObject::kMaxNesting, ']') + " /a " +
             dest1 + " >>",
         {{"a", "none"}}, false},
        {"a token the reader cuts: read whole", "<< /x [" + longNumber + "] /a " + dest1 + " >>", {{"a", dest1}},
         true},
        {"a stream, no dictionary: read whole", "<< /a " + dest1 + " /Length 0 >>\nstream\n\nendstream",
         {{"a", "none"}}, true},
        {"a broken tail: fails as reading it whole fails", "<< /a " + dest1 + " /b [2 0 R /FitH", {{"a", "none"}},
         false},
        {"no endobj after the dictionary", "<< /a " + dest1 + " >> junk", {{"a", "none"}}, false},
    };
    // Keys the index keeps in order in groups, each sharing its first bytes with the one
    // before it: forty of them out of order, long ones, one given twice, and misses before,
    // between and after them and at the end of a shared prefix.
    Case many{"forty keys sharing their first bytes, out of order", "<<", {}, false};
    const std::string longKey = "L" + std::string(200, 'k');
    for (int i = 39; i >= 0; --i) {
        std::string key = "n" + std::string(i % 3, '0') + std::to_string(i * 7);
        std::string dest = "[2 0 R /FitH " + std::to_string(i) + "]";
        many.dests += " /" + key + " " + dest;
        many.found.emplace_back(key, dest);
    }
    many.dests += " /" + longKey + "a " + dest1 + " /" + longKey + "b " + dest2 + " /n21 " + dest3 + " >>";
    for (auto& [key, dest] : many.found) {
        if (key == "n21")
            dest = dest3;
    }
    many.found.insert(many.found.end(), {{longKey + "a", dest1}, {longKey + "b", dest2}, {longKey, "none"},
                                         {"n", "none"}, {"n1", "none"}, {"n00", "none"}, {"a", "none"},
                                         {"n99999", "none"}, {"o", "none"}});
    cases.push_back(many);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectLookupsAsReadWhole(PdfOf({{1, "<< /Type /Catalog /Pages 2 0 R /Dests 3 0 R >>"},
                                        {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
                                        {3, c.dests},
                                        {4, "[2 0 R /FitH 4]"},
                                        {5, "<< /D [2 0 R /FitH 5] >>"}}),
                                 c.found, c.heldAfter);
    }
}

// An update that replaces the Dests object is what the look-up reads.
TEST(CPDFCatalog, LooksUpTheLatestRevisionOfAnIndirectDests)
{
    structtest::FileBuilder file;
    std::map<int, structtest::XRefLine> lines;
    lines[1] = {file.Object(1, 0, "<< /Type /Catalog /Pages 2 0 R /Dests 3 0 R >>"), 0, true};
    lines[2] = {file.Object(2, 0, "<< /Type /Pages /Kids [] /Count 0 >>"), 0, true};
    lines[3] = {file.Object(3, 0, "<< /a [2 0 R /FitH 1] /b [2 0 R /FitH 2] >>"), 0, true};
    int64_t first = file.Section(lines, 0, "/Size 4 /Root 1 0 R");
    std::map<int, structtest::XRefLine> update;
    update[3] = {file.Object(3, 0, "<< /a [2 0 R /FitH 3] /c [2 0 R /FitH 4] >>"), 0, true};
    file.Section(update, 0, "/Size 4 /Root 1 0 R /Prev " + std::to_string(first));
    ExpectLookupsAsReadWhole(file.Bytes(), {{"a", "[2 0 R /FitH 3]"}, {"b", "none"}, {"c", "[2 0 R /FitH 4]"}}, false);
}

// Strings of a value are decrypted with the key of the Dests object they stand in; a
// Dests in an object stream is read whole as before.
TEST(CPDFCatalog, LooksUpAnIndirectDestsOfAnEncryptedFileOrInAnObjectStream)
{
    if (!testsupport::HasTool("qpdf"))
        return;
    const std::string plain = testing::TempDir() + "/catalog-dests-plain.pdf";
    testsupport::WriteFile(plain, PdfOf({{1, "<< /Type /Catalog /Pages 2 0 R /Dests 3 0 R >>"},
                                         {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
                                         {3, "<< /a [0 /FitH 1 (first) <6869>] /s (a \\) b) /b << /D [0 /FitH 2 (second)] >> >>"}}));
    struct Case
    {
        const char* options;
        std::vector<std::pair<std::string, std::string>> found;
        bool heldAfter;
    } cases[] = {
        // A fixed ID fixes the key: qpdf writes an encrypted string literal or hex as its
        // bytes come out, and the copy keeps that form.
        {"--static-id --allow-weak-crypto --object-streams=disable --encrypt '' owner 40 --",
         {{"a", "[0 /FitH 1 <6669727374> <6869>]"}, {"b", "[0 /FitH 2 <7365636F6E64>]"}}, false},
        {"--object-streams=generate", {{"a", "[0 /FitH 1 (first) (hi)]"}, {"b", "[0 /FitH 2 (second)]"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const std::string written = testing::TempDir() + "/catalog-dests-qpdf.pdf";
        int status = -1;
        testsupport::RunCommand(std::string("qpdf ") + c.options + " '" + plain + "' '" + written + "' 2>&1", &status);
        ASSERT_EQ(status, 0);
        ExpectLookupsAsReadWhole(testsupport::ReadFile(written), c.found, c.heldAfter);
    }
}

// A Dests larger than what one read of the file holds: each value is read apart at each
// look-up, in any order, from the bytes read last or from the file again, and a name looked
// up twice gives the same destination both times, each living as long as its result.
TEST(CPDFCatalog, LooksUpNamesOfALargeIndirectDestsInAnyOrder)
{
    const int count = 4000;
    // Values of every shape a look-up reads, some of which end only where the next key starts.
    auto value = [](int index) -> std::string {
        switch (index % 6) {
        case 0:
            return "[2 0 R /FitH " + std::to_string(index) + "]";
        case 1:
            return "4 0 R";
        case 2:
            return "<< /D [2 0 R /XYZ " + std::to_string(index) + " 0 null] >>";
        case 3:
            return std::to_string(index);
        case 4:
            return "5 0 R";
        default:
            return "[2 0 R /FitR 0 0 " + std::to_string(index) + " 1]";
        }
    };
    auto name = [](int index) {
        char text[16];
        snprintf(text, sizeof text, "n%05d", index);
        return std::string(text);
    };
    const std::string longDest = "[2 0 R /FitH " + std::string(70000, ' ') + "7]";
    std::string inOrder, reversed;
    for (int index = 0; index < count; ++index) {
        // One value longer than a read: it is read from the file alone.
        std::string entry = "/" + name(index) + " " + (index == 2001 ? longDest : value(index)) + "\n";
        inOrder += entry;
        reversed.insert(0, entry);
    }
    std::vector<int> order;
    for (int index = 0; index < count; index += 7)
        order.push_back(index);
    order.push_back(2001);
    for (int index = count - 1; index >= 0; index -= 97)
        order.push_back(index);
    for (int index : {5, 3000, 12, 3999, 0, 2001, 5})
        order.push_back(index);
    for (const std::string& dests : {inOrder, reversed}) {
        const std::string bytes = PdfOf({{1, "<< /Type /Catalog /Pages 2 0 R /Dests 3 0 R >>"},
                                         {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
                                         {3, "<< " + dests + ">>"},
                                         {4, "[2 0 R /FitH 4]"},
                                         {5, "<< /D [2 0 R /FitH 5] >>"}});
        OpenedDoc doc, whole;
        ASSERT_TRUE(doc.OpenBytes(bytes));
        ASSERT_TRUE(whole.OpenBytes(bytes));
        whole.Catalog()->GetObj(&whole, "Dests");
        for (int index : order) {
            std::unique_ptr<CPDFName> key = CPDFName::CreateFromText(name(index).c_str());
            FoundObject<CPDFArray> first = doc.Catalog()->FindNamedDest(*key);
            FoundObject<CPDFArray> again = doc.Catalog()->FindNamedDest(*key);
            const std::string expected = NamedDestText(*whole.Catalog(), name(index));
            EXPECT_EQ(first ? Write(*first) : "none", expected) << index;
            EXPECT_EQ(again ? Write(*again) : "none", expected) << index;
            EXPECT_EQ(pagetest::ErrorOf(doc), pagetest::ErrorOf(whole)) << index;
        }
        EXPECT_EQ(HeldDests(doc), nullptr);
    }
}
