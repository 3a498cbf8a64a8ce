// The driver base's content additions: a content list written, Flate-encoded and put on a page.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "TestSupport.h"
#include "content/CPDFExtObj.h"
#include "content/CPDFGraphObj.h"
#include "content/CPDFPathObj.h"
#include "document/CPDFPage.h"
#include "pdfdoc/CPDFDoc.h"
#include "pdfdoc/CPDFDriver.h"
#include "object/CPDFArray.h"
#include "object/CPDFStream.h"

namespace {

// Adds nothing but the inherited constructors, so what the tests see is the behaviour of the base
// class itself.
class ContentsDriver : public CPDFDriver
{
public:
    using CPDFDriver::CPDFDriver;
};

// The decoded text of one content stream.
std::string Decoded(CPDFObject* object)
{
    // Each failure returns a bracketed text that no expected content equals, so a comparison fails
    // and its message shows the reason.
    auto* stream = ObjectCast<CPDFStream>(object, CPDFObject::kStream);
    if (!stream)
        return "(no stream)";
    // DecodeFilters works on a copy; the stream on the page must stay encoded, since the document
    // goes on using it.
    auto copy = stream->Duplicate(nullptr, stream->GetDoc());
    auto* decoded = static_cast<CPDFStream*>(copy.get());
    if (!decoded || !decoded->DecodeFilters())
        return "(undecodable)";
    return std::string(decoded->GetData(), static_cast<size_t>(decoded->GetDataLength()));
}

} // namespace

TEST(CPDFDriver, AddContentsPutsAFlateStreamAfterOrBeforeThePageContent)
{
    CPDFDoc doc;
    ASSERT_TRUE(doc.Create(nullptr, 1, 7));
    ASSERT_TRUE(doc.CreatePage());
    CPDFPage* page = doc.GetPage(0);
    ASSERT_TRUE(page);
    ContentsDriver driver(nullptr);

    CPDFGraphObjs drawing;
    // The path operators are chained on the path object that AddPathObj returns, while Q is added
    // to the list itself and so closes the q after the path.
    drawing.Add_q().AddPathObj()->Add_re(0, 0, 10, 10)->Add_f();
    drawing.Add_Q();
    ASSERT_TRUE(driver.AddContents(&doc, page, drawing, true));
    // A page without content takes the first stream directly as its Contents. An array appears
    // once there is more than one.
    auto* first = ObjectCast<CPDFStream>(page->Get_Contents(), CPDFObject::kStream);
    ASSERT_TRUE(first);
    auto* filter = ObjectCast<CPDFName>(first->GetObj(&doc, "Filter"), CPDFObject::kName);
    ASSERT_TRUE(filter);
    EXPECT_TRUE(filter->Is("FlateDecode"));
    EXPECT_EQ(Decoded(first), "q 0 0 10 10 re f Q");

    CPDFGraphObjs under;
    under.Add_g(0.5f);
    // The last argument chooses the side: false puts the stream before the existing content, so it
    // is painted underneath, and true puts it after.
    ASSERT_TRUE(driver.AddContents(&doc, page, under, false));
    CPDFGraphObjs over;
    over.AddExtObj("Im1");
    ASSERT_TRUE(driver.AddContents(&doc, page, over, true));
    auto* contents = ObjectCast<CPDFArray>(page->Get_Contents(), CPDFObject::kArray);
    ASSERT_TRUE(contents);
    // Three additions give three streams in painting order: the one added in front, the first one,
    // and the one added last.
    ASSERT_EQ(contents->GetCount(), 3);
    EXPECT_EQ(Decoded(contents->GetObj(&doc, 0)), "0.5 g");
    EXPECT_EQ(Decoded(contents->GetObj(&doc, 1)), "q 0 0 10 10 re f Q");
    EXPECT_EQ(Decoded(contents->GetObj(&doc, 2)), "/Im1 Do");
    EXPECT_EQ(driver.GetLastError().ToString(), "");
}

TEST(CPDFDriver, AddContentsReportsAPageThatTakesNoContent)
{
    // The process number keeps test runs at the same time from sharing a log file, and a leftover
    // from an earlier run is removed first.
    const std::string logPath = std::string(P_tmpdir) + "/drivercontents-" + std::to_string(getpid()) + ".log";
    std::remove(logPath.c_str());
    CPDFDoc doc;
    ASSERT_TRUE(doc.Create(nullptr, 1, 7));
    ASSERT_TRUE(doc.CreatePage());
    CPDFPage* page = doc.GetPage(0);
    ASSERT_TRUE(page);
    // Contents may be a stream or an array of streams. A number is neither, so there is nothing
    // that a new stream could join.
    ASSERT_TRUE(page->SetObj(&doc, "Contents", std::make_unique<CPDFNumber>(5)));
    {
        // The inner block ends the life of driver and log before the file is read, so whatever the
        // log still held is on disk by then.
        CPDFLog log;
        ASSERT_TRUE(log.OpenFile(logPath.c_str()));
        ContentsDriver driver(&log);
        CPDFGraphObjs list;
        list.Add_q();
        try {
            driver.AddContents(&doc, page, list, true);
            // Reached when AddContents returns normally, which would mean that the failure was not
            // thrown.
            FAIL() << "a page whose Contents is a number took a stream";
        } catch (const CPDFException& error) {
            EXPECT_EQ(testsupport::ErrorText(error), "CPDFDriver/EncodeAndAddContents/5/cannot add PDF Contents");
        }
        // The failure is reported three ways: by the exception, by the driver's last error and in
        // the log file checked at the end.
        EXPECT_EQ(driver.GetLastError().ToString(), "cannot add PDF Contents");
        EXPECT_EQ(page->Get_Contents()->GetType(), CPDFObject::kNumber) << "the page keeps what it had";
    }
    std::ifstream in(logPath);
    std::string logged((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(logged.find("cannot add PDF Contents"), std::string::npos) << logged;
    std::remove(logPath.c_str());
}
