// Damaged forms that other readers open by rebuilding the cross-reference table
// from the objects' own headers (tools/fixtures/make-rebuild-fixtures.sh): each
// is read, and its page copied, with the field names, values and Rects that
// qpdf reads from the same file; the document says when its table was rebuilt.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "file/CPDFObjStream.h"
#include "object/CPDFStream.h"
#include "pdfdoc/CPDFDoc.h"

using testsupport::Canonical;
using testsupport::Fixture;
using testsupport::RunCommand;
using testsupport::Written;

namespace {

using testsupport::Quoted;

// What qpdf reads of the file's widgets: page, full name, value and Rect.
std::string FieldRects(const std::string& path)
{
    return RunCommand("/usr/bin/python3 " + Quoted(std::string(VESK_TEST_TOOLS_SOURCE) + "/fieldrects.py") + " " +
                      Quoted(path) + " 2>/dev/null");
}

struct Shape
{
    const char* file;
    // The value of the text field "name" that the file's newest revision holds.
    const char* name;
    // Whether the table is rebuilt (an object without endobj needs no rebuild).
    bool rebuilt;
    // The file whose fields qpdf judges, when qpdf cannot read the damaged one; empty: itself.
    const char* judge = "";
    // Whether MuPDF judges the objects, where qpdf reads them otherwise.
    bool mupdfObjects = false;
};

const Shape kShapes[] = {
    {"rebuild-crlf.pdf", "Ann", true},
    {"rebuild-crlf-updated.pdf", "Bob", true},
    {"rebuild-update-rewrote.pdf", "Bob", true},
    {"rebuild-header-in-string.pdf", "Ann", true},
    // qpdf ends the content stream at "(endstream": MuPDF reads it whole.
    {"rebuild-header-in-stream.pdf", "Ann", true, "", true},
    {"rebuild-no-endobj.pdf", "Ann", false},
    {"rebuild-no-endobj-short.pdf", "Ann", false},
    // qpdf 11.3 finds no trailer in a file of cross-reference streams (MuPDF
    // and later qpdf read it): the undamaged form judges.
    {"rebuild-objstm-startxref.pdf", "Ann", true, "rebuild-form.pdf", true},
};

} // namespace

namespace {

// An object as a judge reads it from the damaged file (a stream: its data as they
// stand in the file): qpdf, or MuPDF where qpdf 11.3 finds no trailer (it looks
// for no catalog nor cross-reference stream, which MuPDF and later qpdf do).
std::string JudgedObject(const std::string& path, int objNum, bool stream, bool mupdf)
{
    const std::string number = std::to_string(objNum);
    if (!mupdf) {
        const std::string shown = RunCommand("qpdf --show-object=" + number + (stream ? " --raw-stream-data " : " ") +
                                             Quoted(path) + " 2>/dev/null");
        return stream ? shown : Canonical(shown);
    }
    const std::string shown = RunCommand("mutool show " + std::string(stream ? "-be " : "") + Quoted(path) + " " +
                                         number + " 2>/dev/null");
    if (stream)
        return shown;
    const size_t header = shown.find(" obj\n");
    const size_t end = shown.rfind("endobj");
    if (header == std::string::npos || end == std::string::npos)
        return "(not shown) " + shown;
    return Canonical(shown.substr(header + 5, end - header - 5));
}

// What the judge compares of an object: a stream's data, else the object.
std::string ReadObject(const CPDFObject& object)
{
    auto* stream = dynamic_cast<const CPDFStream*>(&object);
    if (stream)
        return std::string(stream->GetData(), static_cast<size_t>(stream->GetDataLength()));
    return Written(object);
}

// The end of line before "endstream" is no data, but qpdf keeps it in the data of a
// stream whose Length it recovers: the two readings are compared without it.
std::string WithoutLastEndOfLine(std::string text)
{
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    return text;
}

// Every object in use that the file lists, as the judge reads it from the same file.
void ExpectObjectsAsJudged(CPDFDoc& doc, const std::string& path, bool mupdf)
{
    int judged = 0;
    for (int32_t objNum = 1; objNum < doc.GetXRef()->GetCount() + 1; ++objNum) {
        std::optional<CPDFXRef::CPDFXRefEntry> entry = doc.FindEntry(objNum, true, nullptr);
        if (!entry || !entry->inUse)
            continue;
        SCOPED_TRACE(objNum);
        const bool compressed = entry->kind == CPDFXRef::CPDFXRefEntry::kCompressed;
        CPDFObject* object = doc.GetObj(CPDFObjRef(objNum, compressed ? 0 : entry->genNum));
        ASSERT_TRUE(object) << testsupport::ErrorOf(doc);
        // An object stream is held decoded: the objects in it are judged one by one.
        if (dynamic_cast<CPDFObjStream*>(object))
            continue;
        const bool stream = dynamic_cast<CPDFStream*>(object) != nullptr;
        EXPECT_EQ(WithoutLastEndOfLine(ReadObject(*object)), WithoutLastEndOfLine(JudgedObject(path, objNum, stream, mupdf)));
        ++judged;
    }
    EXPECT_GT(judged, 1);
}

} // namespace

TEST(CPDFDocRebuild, ReadsEachDamagedFormAsQpdfReadsIt)
{
    if (!testsupport::HaveTools({"qpdf", "mutool"}))
        return;
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.file);
        const std::string path = Fixture(shape.file);
        CPDFDoc doc;
        ASSERT_TRUE(doc.Open("", nullptr, path.c_str())) << testsupport::ErrorOf(doc);
        ASSERT_TRUE(doc.GetPage(0)) << testsupport::ErrorOf(doc);
        ExpectObjectsAsJudged(doc, path, shape.mupdfObjects);
        EXPECT_EQ(doc.WasTableRebuilt(), shape.rebuilt);
        doc.Close();

        const std::string judged = FieldRects(*shape.judge ? Fixture(shape.judge) : path);
        ASSERT_NE(judged.find(std::string("\tname\t\"u:") + shape.name + "\""), std::string::npos) << judged;
        const std::string output = testing::TempDir() + "rebuild-copy.pdf";
        int status = -1;
        const std::string said = RunCommand(std::string(VESK_TEST_TOOLS) + "/pagecopy " + Quoted(path) + " " +
                                                Quoted(output) + " 1 1 2>&1",
                                            &status);
        ASSERT_EQ(status, 0) << said;
        EXPECT_EQ(FieldRects(output), judged);
    }
}

// Files whose table cannot be read (a wrong offset, no startxref, a section that
// cannot be, a Prev loop, a truncated end): each object that the rebuilt table
// lists is the one that other readers read.
TEST(CPDFDocRebuild, ReadsEveryObjectOfAFileWhoseTableCannotBeRead)
{
    if (!testsupport::HaveTools({"qpdf", "mutool"}))
        return;
    const struct
    {
        const char* file;
        bool mupdf;
    } files[] = {
        {"open-broken-bad-offset.pdf", false},    {"open-broken-huge-subsection.pdf", false},
        {"open-broken-no-startxref.pdf", false},  {"open-broken-prev-loop.pdf", false},
        {"open-broken-truncated.pdf", false},     {"open-broken-huge-xref-stream.pdf", true},
        {"rebuild-objstm-startxref.pdf", true},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.file);
        const std::string path = Fixture(file.file);
        CPDFDoc doc;
        ASSERT_TRUE(doc.Open("", nullptr, path.c_str())) << testsupport::ErrorOf(doc);
        EXPECT_TRUE(doc.WasTableRebuilt());
        ASSERT_EQ(doc.GetRevisionCount(), 2);
        ExpectObjectsAsJudged(doc, path, file.mupdf);
    }
}

// A startxref that names no section, in a file whose trailer names a catalog the file
// does not hold: the table is rebuilt with the object whose Type is Catalog as the root,
// and where none is, the failure says where the section was looked for.
TEST(CPDFDocRebuild, TellsWhereTheSectionWasNotFoundWhenTheTableCannotBeRebuilt)
{
    for (const char* type : {"/Type", "/Tipe"}) {
        SCOPED_TRACE(type);
        const std::string bytes = std::string("%PDF-1.4\n1 0 obj\n<< ") + type + " /Catalog /Pages 2 0 R >>\nendobj\n" +
                                  "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n" +
                                  "xref\n0 3\n0000000000 65535 f \n0000000009 00000 n \n0000000061 00000 n \n" +
                                  "trailer\n<< /Size 3 /Root 9 0 R >>\nstartxref\n20\n%%EOF\n";
        auto input = std::make_unique<StrLoad>();
        input->Open(bytes.data(), static_cast<int64_t>(bytes.size()));
        CPDFDoc doc;
        const bool opens = std::string(type) == "/Type";
        EXPECT_EQ(doc.OpenFrom("", nullptr, std::move(input)), opens) << testsupport::ErrorOf(doc);
        if (opens) {
            CPDFObjRef root;
            EXPECT_TRUE(doc.GetTrailer()->Get_Root(&root));
            EXPECT_EQ(root, CPDFObjRef(1, 0));
        } else {
            EXPECT_EQ(testsupport::ErrorOf(doc), "CPDFDoc/Serialize/4/the cross-reference section was not found at "
                                                 "offset 20, where the file says it starts");
        }
    }
}

// A table that was rebuilt is no cause of a later failure: a catalog without a page
// tree, in a file with no startxref, is named as what the page lacks.
TEST(CPDFDocRebuild, ALaterFailureNamesItsOwnCauseNotTheLostTable)
{
    // A call from outside, as the C interface makes it: no failure of an earlier test stands.
    ClearInnermostFailure();
    const std::string bytes = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\n"
                              "trailer\n<< /Size 2 /Root 1 0 R >>\n%%EOF\n";
    auto input = std::make_unique<StrLoad>();
    input->Open(bytes.data(), static_cast<int64_t>(bytes.size()));
    CPDFDoc doc;
    ASSERT_TRUE(doc.OpenFrom("", nullptr, std::move(input))) << testsupport::ErrorOf(doc);
    EXPECT_TRUE(doc.WasTableRebuilt());
    EXPECT_EQ(doc.GetPage(0), nullptr);
    const std::shared_ptr<const ErrorRecord>& cause = doc.GetError().cause;
    ASSERT_TRUE(cause);
    EXPECT_EQ(cause->message.ToString(), kRootNotCatalog);
}
