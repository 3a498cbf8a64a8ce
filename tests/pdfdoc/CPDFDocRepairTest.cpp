// Damaged files read as other readers read them: a cross-reference entry that
// misses its object takes the object where its last header stands, and a stream
// whose Length misses "endstream" takes the data up to it. qpdf, which repairs
// the same way, judges each object read; what cannot be repaired fails naming
// the object and the offset.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "base/Load.h"
#include "base/Store.h"
#include "object/CPDFStream.h"
#include "pdfdoc/CPDFDoc.h"

using testsupport::Fixture;
using testsupport::ReadFile;
using testsupport::RunCommand;

namespace {

using testsupport::EntryMoved;
using testsupport::OffsetsRenewed;
using testsupport::Canonical;
using testsupport::Replaced;
using testsupport::Written;

struct Judged
{
    int objNum;
    bool streamData; // the stream's data as read (decrypted, still filtered), else the object
};

struct DamagedCase
{
    const char* what;
    std::string pdf;
    std::vector<Judged> judged;
    // The failure loading judged[0], placed at its entry's offset; empty: it loads.
    std::string failure = "";
    // The file qpdf judges; empty: the damaged one.
    std::string judge = "";
};

std::vector<DamagedCase> DamagedCases()
{
    const std::string form = ReadFile(Fixture("reader-radio-form.pdf"));
    const std::string encrypted = ReadFile(Fixture("encrypted-rc4-r3.pdf"));
    const std::string packed = ReadFile(Fixture("open-object-streams.pdf"));
    // Object 3 is the radio group r1; 4 a stream of Length 188; 10 to 12 its widgets.
    const std::vector<Judged> group = {{3, false}, {10, false}};
    const std::vector<Judged> look = {{4, true}, {5, true}};
    // A stream whose data hold a header of object 3, in front of the real one.
    const std::string decoy = Replaced(form, "endobj\n4 0 obj", "endobj\n99 0 obj\n<< /Length 23 >>\nstream\n3 0 obj\n(decoy)\nendobj\n\nendstream\nendobj\n4 0 obj");
    std::vector<DamagedCase> cases = {
        {"an entry 3 bytes past its object", EntryMoved(form, 3, 3), group},
        {"an entry 3 bytes before its object", EntryMoved(form, 3, -3), group},
        {"an entry at another object",
         EntryMoved(form, 10, static_cast<long>(form.find("\n11 0 obj") - form.find("\n10 0 obj"))),
         {{10, false}, {11, false}}},
        {"an entry past the end of the file", EntryMoved(form, 3, static_cast<long>(form.size())), group},
        // qpdf takes the header in the stream's data: it judges the file undamaged.
        {"an entry whose object also stands in a stream's data", EntryMoved(OffsetsRenewed(decoy), 3, 2), group, "",
         OffsetsRenewed(decoy)},
        {"a Length too short", Replaced(form, "/Length 188", "/Length 180"), look},
        {"a Length too long", Replaced(form, "/Length 188", "/Length 199"), look},
        {"a Length past the end of the file", OffsetsRenewed(Replaced(form, "/Length 188", "/Length 99999999")), look},
        {"a negative Length", OffsetsRenewed(Replaced(form, "/Length 188", "/Length -188")), look},
        {"an indirect Length that is wrong",
         OffsetsRenewed(Replaced(Replaced(form, "/Length 188", "/Length 1 0 R"), "<<\n/F1 2 0 R\n>>", "150")), look},
        {"an indirect Length that names no number",
         OffsetsRenewed(Replaced(form, "/Length 188", "/Length 2 0 R")), look},
        {"an indirect Length that is missing", OffsetsRenewed(Replaced(form, "/Length 188", "/Length 98 0 R")), look},
        {"a Length too short in an encrypted file", Replaced(encrypted, "/Length 189", "/Length 180"), {{4, true}}},
        {"a Length too long in an object stream's own stream", Replaced(packed, "/Length 454", "/Length 464"), {{2, false}, {3, false}, {9, false}}},
    };
    // Not found: the header of object 3 spelt wrong, its entry off.
    cases.push_back({"an entry whose object's header the file does not hold",
                     EntryMoved(Replaced(form, "\n3 0 obj", "\n3 0 ojb"), 3, 3), group,
                     "invalidobjref: 3 0: the object is not at its offset, and the file holds no other header of it"});
    // Found twice: a second header of object 3 before object 4, the entry off. The
    // last header in the file is the object, as an update that rewrote it leaves it.
    const std::string twice = OffsetsRenewed(Replaced(form, "endobj\n4 0 obj", "endobj\n3 0 obj\nnull\nendobj\n4 0 obj"));
    cases.push_back({"an entry whose object's header the file holds twice", EntryMoved(twice, 3, 3), {{3, false}}});
    return cases;
}

std::string QpdfShow(const std::string& path, int objNum, const char* what)
{
    return RunCommand("qpdf --password= --show-object=" + std::to_string(objNum) + " " + what + " '" + path + "' 2>/dev/null");
}

} // namespace

TEST(CPDFDocRepair, ReadsDamagedFilesAsQpdfReadsThemOrNamesTheObject)
{
    if (!testsupport::HasTool("qpdf"))
        return;
    const std::string path = testing::TempDir() + "reader-repair.pdf";
    for (const DamagedCase& c : DamagedCases()) {
        SCOPED_TRACE(c.what);
        testsupport::WriteFile(path, c.pdf);
        CPDFDoc doc;
        ASSERT_TRUE(doc.Open("", nullptr, path.c_str())) << testsupport::ErrorOf(doc);
        if (!c.failure.empty()) {
            const int objNum = c.judged[0].objNum;
            EXPECT_FALSE(doc.GetObj(CPDFObjRef(objNum, 0)));
            const size_t entry = c.pdf.find("0000000000 65535 f", c.pdf.rfind("\nxref\n")) + 20 * objNum;
            const std::string place = "object " + std::to_string(objNum) + " 0 at offset " +
                                      std::to_string(std::stol(c.pdf.substr(entry, 10))) + ": ";
            EXPECT_NE(doc.GetError().Describe().find(place + c.failure), std::string::npos)
                << doc.GetError().Describe();
            continue;
        }
        for (const Judged& judged : c.judged) {
            CPDFObject* object = doc.GetObj(CPDFObjRef(judged.objNum, 0));
            ASSERT_TRUE(object) << judged.objNum << ": " << testsupport::ErrorOf(doc);
            if (judged.streamData) {
                auto* stream = dynamic_cast<CPDFStream*>(object);
                ASSERT_TRUE(stream) << judged.objNum;
                EXPECT_EQ(std::string(stream->GetData(), static_cast<size_t>(stream->GetDataLength())),
                          QpdfShow(path, judged.objNum, "--raw-stream-data"))
                    << judged.objNum;
            } else {
                const std::string judge = testing::TempDir() + "reader-repair-judge.pdf";
                testsupport::WriteFile(judge, c.judge);
                const std::string& judgedPath = c.judge.empty() ? path : judge;
                EXPECT_EQ(Written(*object), Canonical(QpdfShow(judgedPath, judged.objNum, ""))) << judged.objNum;
            }
        }
    }
}
