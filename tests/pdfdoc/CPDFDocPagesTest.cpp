// The document's page operations: creating, finding, counting and releasing
// pages by position, and the errors they record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/PageTreeTestSupport.h"
#include "document/CPDFResDict.h"
#include "object/CPDFRect.h"

using objtest::CreatedDoc;
using objtest::Write;
using pagetest::ErrorOf;
using pagetest::PdfOf;

// Each CreatePage uses two new object numbers, the resources dictionary first and the page after
// it, and adds the page to the end of the root node's /Kids. The exact numbers below depend on
// that order.
TEST(CPDFDocPages, CreatePageAppendsBlankPagesToANewDocument)
{
    CreatedDoc doc;
    EXPECT_EQ(doc.GetPageCount(), 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(doc.CreatePage()) << ErrorOf(doc);
    EXPECT_EQ(doc.GetPageCount(), 3);
    EXPECT_EQ(doc.GetError().code, 0);
    // Position 2, for example, gives resources 3 + 2 * 2 = 7 and page 4 + 2 * 2 = 8, so the root
    // ends with /Kids [4 0 R 6 0 R 8 0 R].
    for (int position = 0; position < 3; ++position) {
        CPDFObjRef reference;
        CPDFPage* page = doc.GetPage(position, &reference);
        ASSERT_TRUE(page) << ErrorOf(doc);
        EXPECT_EQ(reference, CPDFObjRef(4 + 2 * position, 0));
        EXPECT_EQ(Write(*page), "<<\r\n/Parent 1 0 R\r\n/Resources " + std::to_string(3 + 2 * position) +
                                    " 0 R\r\n/Type /Page\r\n>>");
        EXPECT_TRUE(page->Get_Resources());
    }
    EXPECT_EQ(Write(*doc.GetObj(CPDFObjRef(1, 0))),
              "<<\r\n/Count 3\r\n/Kids [4 0 R 6 0 R 8 0 R]\r\n/Type /Pages\r\n>>");
    // The reference argument may be null, and the pointer returned is the document's own object
    // rather than a copy, so changes made through it reach the document.
    EXPECT_EQ(doc.GetPage(0, nullptr), doc.GetObj(CPDFObjRef(4, 0)));
}

TEST(CPDFDocPages, FailuresAreRecordedWithTheOperationsTexts)
{
    CreatedDoc doc;
    ASSERT_TRUE(doc.CreatePage());
    // With one page the only valid position is 0, so 1 is the first position past the end and -1
    // the first before the start.
    EXPECT_EQ(doc.GetPage(1), nullptr);
    EXPECT_EQ(ErrorOf(doc), "CPDFDoc/GetPage/5/CPDFPages::GetPage()");
    EXPECT_EQ(doc.GetPage(-1), nullptr);
    EXPECT_EQ(ErrorOf(doc), "CPDFDoc/GetPage/5/CPDFPages::GetPage()");
    // ReleasePage reports a bad position with code 3 and its own text, while GetPage reports the
    // same mistake with code 5 and the name of the inner call.
    for (int position : {1, -1}) {
        EXPECT_FALSE(doc.ReleasePage(position));
        EXPECT_EQ(ErrorOf(doc), "CPDFDoc/ReleasePage/3/Page position is out of range.");
    }
    EXPECT_TRUE(doc.ReleasePage(0)) << ErrorOf(doc);
    // The failures above left code 3 behind; a successful operation sets it back to 0.
    EXPECT_EQ(doc.GetError().code, 0);
}

TEST(CPDFDocPages, ADocumentWithoutAUsablePageTreeIsReported)
{
    struct Case
    {
        const char* name;
        std::map<int, std::string> objects;
        std::string error;
    };
    // The first catalog lacks /Type /Catalog and the second file's page node lacks /Kids. The
    // error text names the lookup that gave up, so the two cases stay distinguishable.
    const Case cases[] = {
        {"no catalog", {{1, "<< /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [] /Count 0 >>"}},
         "CPDFTrailer::Get_Root()"},
        {"no page-tree node", {{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Count 0 >>"}},
         "CPDFCatalog::Get_Pages()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pagetest::OpenedDoc doc;
        // Opening succeeds even with the broken tree; the fault only shows once a page operation
        // needs the tree.
        ASSERT_TRUE(doc.OpenBytes(PdfOf(c.objects)));
        EXPECT_FALSE(doc.CreatePage());
        EXPECT_EQ(ErrorOf(doc), "CPDFDoc/CreatePage/5/" + c.error);
        // A count of -1 means failure, which keeps it apart from the 0 of a document that has no
        // pages yet.
        EXPECT_EQ(doc.GetPageCount(), -1);
        EXPECT_EQ(ErrorOf(doc), "CPDFDoc/GetPageCount/5/" + c.error);
        EXPECT_EQ(doc.GetPage(0), nullptr);
        EXPECT_EQ(ErrorOf(doc), "CPDFDoc/GetPage/5/" + c.error);
        EXPECT_FALSE(doc.ReleasePage(0));
        EXPECT_EQ(ErrorOf(doc), "CPDFDoc/ReleasePage/5/" + c.error);
    }
}

TEST(CPDFDocPages, FDFDocumentsHaveNoPages)
{
    pagetest::OpenedDoc doc;
    ASSERT_TRUE(doc.OpenFrom(nullptr, nullptr,
                             structtest::InputOf("%FDF-1.2\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /FDF << >> >>\nendobj\n"
                                                 "trailer\n<< /Root 1 0 R >>\n%%EOF\n")))
        << ErrorOf(doc);
    ASSERT_TRUE(doc.IsFDF());
    EXPECT_FALSE(doc.CreatePage());
    EXPECT_EQ(ErrorOf(doc), "CPDFDoc/CreatePage/3/There is no CPDFPage in FDF file.");
    EXPECT_EQ(doc.GetPageCount(), -1);
    EXPECT_EQ(ErrorOf(doc), "CPDFDoc/GetPageCount/3/There is no CPDFPage in FDF file.");
    EXPECT_FALSE(doc.ReleasePage(0));
    EXPECT_EQ(ErrorOf(doc), "CPDFDoc/ReleasePage/3/There is no CPDFPage in FDF file.");
    // GetPage differs from the other three operations here: code 5 instead of 3, and a text with
    // other wording and no full stop.
    EXPECT_EQ(doc.GetPage(0), nullptr);
    EXPECT_EQ(ErrorOf(doc), "CPDFDoc/GetPage/5/There is no CPDFPage for FDF file");
}

TEST(CPDFDocPages, PagesOfAnOpenedFileAreFoundAndAppendedTo)
{
    pagetest::OpenedDoc doc;
    // Kids are walked depth first: node 3 yields pages 4 and 6 before page 5 is reached, so
    // positions 0, 1 and 2 are objects 4, 6 and 5. Going by object number would wrongly put page 5
    // at position 1.
    ASSERT_TRUE(doc.OpenBytes(PdfOf({
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 3 /MediaBox [0 0 612 792] >>"},
        {3, "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 6 0 R] /Count 2 >>"},
        {4, "<< /Type /Page /Parent 3 0 R >>"},
        {5, "<< /Type /Page /Parent 2 0 R >>"},
        {6, "<< /Type /Page /Parent 3 0 R /Rotate 180 >>"},
    })));
    EXPECT_EQ(doc.GetPageCount(), 3);
    CPDFObjRef reference;
    CPDFPage* page = doc.GetPage(1, &reference);
    ASSERT_TRUE(page) << ErrorOf(doc);
    EXPECT_EQ(reference, CPDFObjRef(6, 0));
    EXPECT_EQ(page->GetNormalizedRotate(), 180);
    // Page 6 has no /MediaBox of its own; the box comes from node 2, two levels up through node 3,
    // and is 612 - 0 = 612 wide.
    ASSERT_TRUE(page->Get_MediaBox());
    EXPECT_FLOAT_EQ(page->Get_MediaBox()->GetWidth(), 612);

    ASSERT_TRUE(doc.CreatePage()) << ErrorOf(doc);
    EXPECT_EQ(doc.GetPageCount(), 4);
    ASSERT_TRUE(doc.GetPage(3, &reference));
    // The new page hangs directly on the root node 2, not on the nested node 3, which makes it the
    // last page at position 3.
    CPDFObjRef parent;
    doc.GetPage(3)->GetObj(&doc, "Parent", &parent);
    EXPECT_EQ(parent, CPDFObjRef(2, 0));
}

TEST(CPDFDocPages, PagesOfFilesWrittenByOtherToolsAreFound)
{
    struct Case
    {
        const char* file;
        int pages;
    };
    const Case cases[] = {
        {"open-qdf.pdf", 2},        {"open-object-streams.pdf", 2}, {"open-incremental.pdf", 2},
        {"open-linearized.pdf", 2}, {"xref-hybrid.pdf", 1},         {"encrypted-rc4-r3.pdf", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        pagetest::OpenedDoc doc;
        ASSERT_TRUE(doc.OpenPath(std::string(VESK_TEST_FIXTURES) + "/" + c.file));
        // A wrong count ends the test here, since the loop below relies on every position up to
        // c.pages being present.
        ASSERT_EQ(doc.GetPageCount(), c.pages) << ErrorOf(doc);
        for (int position = 0; position < c.pages; ++position) {
            CPDFPage* page = doc.GetPage(position);
            ASSERT_TRUE(page) << ErrorOf(doc);
            CPDFRect box;
            EXPECT_TRUE(page->GetEffectiveBox(box));
            EXPECT_GT(box.GetWidth(), 0);
            EXPECT_TRUE(page->Get_Resources());
        }
    }
}

TEST(CPDFDocPages, AppendingGoesOnAfterEarlierPagesLeftMemory)
{
    CreatedDoc doc;
    std::vector<CPDFObjRef> pages;
    for (int i = 0; i < 3; ++i) {
        // The order in this loop matters: the reference has to be fetched while the page can still
        // be found, because MarkWritten needs it after the release.
        ASSERT_TRUE(doc.CreatePage());
        CPDFObjRef reference;
        ASSERT_TRUE(doc.GetPage(i, &reference));
        pages.push_back(reference);
        ASSERT_TRUE(doc.ReleasePage(i));
        pagetest::MarkWritten(doc, reference);
    }
    // Nothing before the last kid is looked at: a kid that no walk could
    // pass does not stop appending.
    auto* kids = ObjectCast<CPDFArray>(ObjectCast<CPDFDict>(doc.GetObj(CPDFObjRef(1, 0)), CPDFObject::kDictionary)
                                           ->GetObj(&doc, "Kids"),
                                       CPDFObject::kArray);
    ASSERT_TRUE(kids);
    // The empty dictionary takes the place of page 0's reference, so kid 0 is neither a page nor a
    // node with kids. The array owns it from here on.
    ASSERT_TRUE(kids->SetObj(&doc, 0, std::make_unique<CPDFDict>()));
    for (int i = 3; i < 6; ++i) {
        ASSERT_TRUE(doc.CreatePage()) << ErrorOf(doc);
        CPDFObjRef reference;
        // Positions 3, 4 and 5 are each the last page when asked for, so they are found in spite
        // of the unusable first kid.
        ASSERT_TRUE(doc.GetPage(i, &reference)) << ErrorOf(doc);
        ASSERT_TRUE(doc.ReleasePage(i));
        pagetest::MarkWritten(doc, reference);
    }
    // Releasing a page takes it out of memory but not out of the tree: the count and /Kids both
    // stay at 3 + 3 = 6.
    EXPECT_EQ(doc.GetPageCount(), 6);
    EXPECT_EQ(kids->GetCount(), 6);
    // A released last page is gone: releasing it again finds nothing and succeeds.
    EXPECT_EQ(doc.GetPage(5), nullptr);
    // Position 5 is still below the count of 6, so this is not the out-of-range failure that a
    // position past the end gives.
    EXPECT_TRUE(doc.ReleasePage(5));
}
