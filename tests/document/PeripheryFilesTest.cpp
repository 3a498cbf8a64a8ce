// Files that other programs wrote (outlines, named destinations, page labels,
// viewer preferences, threads, transitions, metadata, attachments, FDF):
// opened, typed and written back, with outside tools judging that nothing
// was lost.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../TestSupport.h"
#include "document/CPDFCatalog.h"
#include "document/CPDFDestination.h"
#include "document/CPDFFileSpec.h"
#include "document/CPDFMetadataStream.h"
#include "document/CPDFNameDict.h"
#include "document/CPDFNameTreeNode.h"
#include "document/CPDFOutline.h"
#include "document/CPDFPage.h"
#include "document/CPDFPageLabel.h"
#include "document/CPDFPlainDicts.h"
#include "document/CPDFThread.h"
#include "document/CPDFTransition.h"
#include "pdfdoc/CPDFDoc.h"

using testsupport::ErrorOf;
using testsupport::Fixture;
using testsupport::HaveTools;
using testsupport::RunCommand;

namespace {

using testsupport::Quoted;

// Uses TMPDIR, or /tmp when it is not set. The prefix comes on top of the fixture's own name:
// "periphery-pdfmark.pdf" becomes "/tmp/periphery-periphery-pdfmark.pdf". The name is the same on
// each run, and the tests remove the file when they are done.
std::string TempPath(const std::string& name)
{
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder ? folder : "/tmp") + "/periphery-" + name;
}

// Opens path, lets check look at the typed document, writes it back to a temporary file.
template <class Check>
std::string RoundTrip(const std::string& name, Check check)
{
    // check runs between opening and saving, so what is written is the document after its getters
    // have been used. Failures are recorded with EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    CPDFDoc doc;
    EXPECT_TRUE(doc.Open(nullptr, nullptr, Fixture(name).c_str())) << ErrorOf(doc);
    check(doc);
    std::string output = TempPath(name);
    EXPECT_TRUE(doc.Save(output.c_str())) << ErrorOf(doc);
    EXPECT_TRUE(doc.Flush()) << ErrorOf(doc);
    return output;
}

// qpdf's view of what the document periphery holds, without object numbers.
std::string QpdfView(const std::string& path, const char* key)
{
    // Python takes the part under key, prints it with sorted keys and turns references such as "12
    // 0 R" into "R", since writing may renumber objects. The four backslashes become two in the
    // C++ string and one after the shell, which leaves the pattern \d+.
    return RunCommand("qpdf --json --json-key=" + std::string(key) + " " + Quoted(path) +
                      " | /usr/bin/python3 -c \"import json,re,sys; j=json.load(sys.stdin)['" + key +
                      "']; print(re.sub(r'\\\\d+ 0 R', 'R', json.dumps(j, sort_keys=True)))\"");
}

// Needs a document whose catalog was already typed by opening; unlike OpenedDoc of the page-tree
// tests, nothing here types the Root afterwards.
CPDFCatalog& CatalogOf(CPDFDoc& doc)
{
    auto* catalog = TypedCast<CPDFCatalog>(doc.GetTrailer()->Get_Root());
    EXPECT_TRUE(catalog);
    return *catalog;
}

} // namespace

TEST(PeripheryFiles, PdfmarkOutlinesLabelsThreadsAndTransitionsAreTypedAndWrittenBack)
{
    // The second half of the test compares what these programs say about the source and the
    // output, so there is nothing to do without them.
    if (!HaveTools({"qpdf", "pdfinfo"}))
        return;
    const std::string source = Fixture("periphery-pdfmark.pdf");
    // An ASSERT in this lambda leaves just the lambda. RoundTrip goes on to save the file, and the
    // comparisons with the source still run.
    std::string output = RoundTrip("periphery-pdfmark.pdf", [](CPDFDoc& doc) {
        CPDFCatalog& catalog = CatalogOf(doc);
        CPDFOutline* outline = catalog.Get_Outlines();
        ASSERT_TRUE(outline);
        auto* first = TypedCast<CPDFOutlineEntry>(outline->GetObj(&doc, "First"));
        ASSERT_TRUE(first);
        EXPECT_TRUE(first->Get_Title());
        EXPECT_TRUE(TypedCast<CPDFDestination>(first->Get_Dest()));
        EXPECT_EQ(first->Get_Count()->GetType(), CPDFObject::kInteger);
        EXPECT_TRUE(TypedCast<CPDFOutlineEntry>(first->GetObj(&doc, "Next")));
        EXPECT_TRUE(TypedCast<CPDFOutlineEntry>(first->GetObj(&doc, "First")));

        CPDFNameDict* names = catalog.Get_Names();
        ASSERT_TRUE(names);
        ASSERT_TRUE(names->Get_Dests());
        int dests = 0;
        EXPECT_TRUE(names->Get_Dests()->EnumerateNodes(
            [&](CPDFTreeNode& node, CPDFDoc* owner) {
                // A leaf's array alternates names and values, as in [name0 value0 name1 value1],
                // so the values sit at 1, 3 and so on. Nodes without such an array are passed over
                // by the loop condition.
                for (int i = 1; node.GetPairs() && i < node.GetPairs()->GetCount(); i += 2)
                if (auto* named = TypedCast<CPDFNamedDest>(node.GetPairs()->GetObj(owner, i)))
                    dests += named->Get_D() != nullptr;
                return true;
            },
            &doc));
        EXPECT_EQ(dests, 1);

        CPDFNumTreeNode* labels = catalog.Get_PageLabels();
        ASSERT_TRUE(labels);
        // The number tree's array is laid out in the same way: index 0 is the page index, index 1
        // the label that starts there.
        EXPECT_TRUE(TypedCast<CPDFPageLabel>(labels->Get_Nums()->GetObj(&doc, 1)));
        EXPECT_TRUE(catalog.Get_ViewerPreferences());
        EXPECT_TRUE(catalog.Get_Metadata());

        auto* threads = ObjectCast<CPDFArray>(catalog.Get_Threads(), CPDFObject::kArray);
        ASSERT_TRUE(threads);
        auto* thread = TypedCast<CPDFThread>(threads->GetObj(&doc, 0));
        ASSERT_TRUE(thread);
        EXPECT_TRUE(thread->Get_I());
        int beads = 0;
        // Beads form a ring through /N, so the walk ends when it is back at the thread's first
        // bead; the limit of 10 ends it if that never happens. The return to the start is counted
        // as well: two beads A and B give A, B, A and therefore 3, which is the least accepted
        // below.
        for (auto* bead = TypedCast<CPDFBead>(thread->GetObj(&doc, "F")); bead && beads < 10;
             bead = TypedCast<CPDFBead>(bead->GetObj(&doc, "N"))) {
            EXPECT_TRUE(bead->Get_R());
            if (++beads > 1 && bead == TypedCast<CPDFBead>(thread->GetObj(&doc, "F")))
                break;
        }
        EXPECT_GE(beads, 3);

        // The styles expected on pages 0, 1 and 2, in that order.
        const uint32_t styles[] = {CPDFTransition::kDissolve, CPDFTransition::kReplace, CPDFTransition::kBlinds};
        for (int index = 0; index < 3; ++index) {
            CPDFPage* page = doc.GetPage(index);
            ASSERT_TRUE(page);
            ASSERT_TRUE(page->Get_Trans()) << index;
            EXPECT_EQ(page->Get_Trans()->GetKind(), styles[index]);
        }
    });
    // Outlines and page labels are compared as whole structures, so a lost title, a changed
    // nesting or a shifted label range shows up here.
    for (const char* key : {"outlines", "pagelabels"})
        EXPECT_EQ(QpdfView(output, key), QpdfView(source, key)) << key;
    EXPECT_EQ(RunCommand("pdfinfo -meta " + Quoted(output)), RunCommand("pdfinfo -meta " + Quoted(source)));
    int status = -1;
    // The error output is joined to the normal output, so that qpdf's complaint appears in the
    // failure message next to the status.
    std::string said = RunCommand("qpdf --check " + Quoted(output) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << said;
    const std::string kept = " - | grep -a -c -E '/Threads|/ViewerPreferences|/Trans|/Metadata|/I '";
    // For these keys just the number of matching lines is compared. The qdf form spreads
    // dictionaries over lines, and -a makes grep treat binary data as text. A dropped entry lowers
    // the count; a changed value would not.
    EXPECT_EQ(RunCommand("qpdf --qdf " + Quoted(output) + kept), RunCommand("qpdf --qdf " + Quoted(source) + kept));
    std::filesystem::remove(output);
}

// Runs the same checks on attachments made by two programs: the path from the name tree to the
// embedded file's parameters must be typed, and the outside tools must list the same attachments
// before and after.
TEST(PeripheryFiles, AttachmentsOfQpdfAndPdftkAreTypedAndKept)
{
    if (!HaveTools({"qpdf", "pdfdetach"}))
        return;
    for (const char* name : {"periphery-qpdf-attachment.pdf", "periphery-pdftk-attachment.pdf"}) {
        std::string output = RoundTrip(name, [&](CPDFDoc& doc) {
            CPDFNameDict* names = CatalogOf(doc).Get_Names();
            ASSERT_TRUE(names) << name;
            CPDFNameTreeNode* files = names->Get_EmbeddedFiles();
            // The fixtures keep their attachments in the root node of the name tree, so its /Names
            // is read directly and no walk over child nodes is needed.
            ASSERT_TRUE(files && files->Get_Names()) << name;
            // Index 0 is the attachment's name and index 1 its file specification.
            auto* spec = TypedCast<CPDFFileSpec>(files->Get_Names()->GetObj(&doc, 1));
            ASSERT_TRUE(spec) << name;
            ASSERT_TRUE(spec->Get_EF()) << name;
            CPDFEmbedFile* file = spec->Get_EF()->Get_F();
            ASSERT_TRUE(file) << name;
            CPDFEmbedFileParams* params = file->Get_Params();
            ASSERT_TRUE(params) << name;
            EXPECT_EQ(params->Get_Size()->GetType(), CPDFObject::kInteger) << name;
            EXPECT_TRUE(params->Get_ModDate()) << name;
        });
        const std::string source = Fixture(name);
        EXPECT_EQ(RunCommand("pdfdetach -list " + Quoted(output)), RunCommand("pdfdetach -list " + Quoted(source)))
            << name;
        // pdfdetach lists the files by name; qpdf's view adds the details it knows about each
        // attachment, with object numbers taken out.
        EXPECT_EQ(QpdfView(output, "attachments"), QpdfView(source, "attachments")) << name;
        std::filesystem::remove(output);
    }
}
