// Streams: framing and Length checks, deferred data, encryption, writing,
// copying, and the filter chain kept in Filter/DecodeParms.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

#include "ObjectTestUtil.h"
#include "TestSupport.h"
#include "base/PSLoadFacade.h"
#include "pdfdoc/CPDFDoc.h"

using namespace objtest;
using namespace std::string_literals;

namespace {

// A new document whose objects tests register, reading deferred data from a path of their choice.
class TestDoc : public CPDFDoc
{
public:
    // A constructor cannot use the ASSERT macros, because they return from the function, so a
    // failed Create is reported and the test goes on.
    TestDoc() { EXPECT_TRUE(Create(nullptr, 1, 7)); }
    // This name hides the base's method. The call has to be qualified: without CPDFDoc:: the char
    // pointer would convert back to a string and the method would call itself without end.
    void SetSourcePath(const std::string& path) { CPDFDoc::SetSourcePath(path.c_str()); }
    // Hands the object over to the document and returns the reference it was registered under.
    // Tests build their "N 0 R" texts from that number instead of assuming one.
    CPDFObjRef Add(std::unique_ptr<CPDFObject> object)
    {
        CPDFObjRef reference;
        EXPECT_TRUE(RegistObj(std::move(object), &reference));
        return reference;
    }
};

// A file of the given bytes under the test's temporary folder, removed at the end.
class TempFile
{
public:
    // The process id keeps test programs running side by side apart, and the serial keeps files
    // within one process apart. The stream that writes the bytes is a temporary, so it is flushed
    // and closed before the constructor ends and the file can be opened at once.
    explicit TempFile(const std::string& bytes)
    {
        static int serial = 0;
        path_ = (std::filesystem::temp_directory_path() /
                 ("stream-test-" + std::to_string(getpid()) + "-" + std::to_string(++serial) + ".pdf"))
                    .string();
        std::ofstream(path_, std::ios::binary) << bytes;
    }
    // Deferred streams open the path again on first use, so a TempFile has to outlive the use of
    // streams read from it.
    ~TempFile() { std::remove(path_.c_str()); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Gives null both when nothing was read and when the object is no stream; in the second case the
// object is freed here. The release hands ownership to the typed pointer without a moment in which
// two pointers own the object.
std::unique_ptr<CPDFStream> ParseStream(const std::string& text, CPDFDoc* doc = nullptr,
                                        const CPDFObjKey& key = CPDFObjKey())
{
    std::unique_ptr<CPDFObject> object = Parse(text, doc, key);
    if (!object || !object->IsA(CPDFObject::kStream))
        return nullptr;
    return std::unique_ptr<CPDFStream>(static_cast<CPDFStream*>(object.release()));
}

// Reads the stream that starts at offset of the file at path.
std::unique_ptr<CPDFStream> ParseFromFile(const std::string& path, int64_t windowStart, int64_t offset, CPDFDoc* doc)
{
    FileLoad in;
    // The window start is the file position that the input counts as 0, and -1 takes the file from
    // its beginning. The offset for Seek is therefore relative to the window.
    EXPECT_TRUE(in.Open(path.c_str(), windowStart, 0));
    in.Seek(offset);
    std::unique_ptr<CPDFObject> object = CPDFObject::SerializeObject(doc, in);
    if (!object || !object->IsA(CPDFObject::kStream))
        return nullptr;
    return std::unique_ptr<CPDFStream>(static_cast<CPDFStream*>(object.release()));
}

std::string Data(const CPDFStream& stream)
{
    // GetData comes first because it may have to load deferred data, and the length is asked for
    // after that. A null result becomes a marker text, so a failed load cannot pass for an empty
    // stream. The explicit length keeps NUL bytes in the data.
    const char* data = stream.GetData();
    return data ? std::string(data, static_cast<size_t>(stream.GetDataLength())) : "<unloadable>";
}

// The PDF text of an entry as stored ("-" when absent), references unresolved.
std::string Entry(const CPDFDict& dict, const char* key)
{
    // GetAtom hands back the entry as it is stored, so a reference can be told from its target and
    // is written as "N G R". Tests use this to see whether an entry stayed indirect.
    CPDFAtom* atom = dict.GetAtom(key);
    if (!atom)
        return "-";
    if (atom->IsRef()) {
        StrStore out;
        out.Open();
        static_cast<CPDFObjRef*>(atom)->Serialize(out);
        return std::string(out.GetBuffer(), static_cast<size_t>(out.GetSize()));
    }
    return Write(*static_cast<CPDFObject*>(atom));
}

// Copies the error into the same plain strings that Thrown and ParseError return, so errors handed
// back through a parameter and errors thrown are compared alike.
ErrorFields Fields(const CPDFException& error)
{
    return {error.className.ToString(), error.methodName.ToString(), error.code, error.message.ToString()};
}

// Bytes that Flate compresses, the same on every run.
std::string SampleBytes(size_t n)
{
    // The pattern starts 0, 7, 14, 21, 5 and repeats after 23 bytes, while the second term raises
    // it by one every 100 bytes. The repetition makes it compress, and the drift makes misplaced
    // blocks visible.
    std::string data(n, '\0');
    for (size_t i = 0; i < n; ++i)
        data[i] = static_cast<char>((i * 7) % 23 + (i / 100));
    return data;
}

} // namespace

// ---- framing

TEST(CPDFStream, ReadsExactlyLengthBytes)
{
    // When Length fits, it alone decides where the data ends. In the row with Length 11 the first
    // "endstream" and its CR LF are 9 + 2 bytes of data, and the keyword comes after them. Rows
    // that hold NUL bytes need the s suffix, or the text would end at the first NUL.
    const struct { std::string text; std::string data; } cases[] = {
        {"<< /Length 5 >>\r\nstream\r\nhello\r\nendstream\r\nendobj", "hello"},
        {"<</Length 5>>stream\nhello\nendstream", "hello"},
        {"<</Length 5>>stream\rhello endstream", "hello"},
        // A lone CR ends the keyword's line: the LF after it is data.
        {"<</Length 6>>stream\r\rhello\nendstream", "\rhello"},
        {"<</Length 0>>stream\r\nendstream", ""},
        {"<</Length 11>>stream\r\nendstream\r\n\r\nendstream endobj", "endstream\r\n"},
        {"<</Length 8>>stream\n\0\r\n\xFF\x80\x01()\nendstream"s, "\0\r\n\xFF\x80\x01()"s},
        {"<</Length 5.0>>stream\r\nhello\r\nendstream", "hello"},
        // Blanks and tabs before the keyword's end of line, as producers write them.
        {"<</Length 5>>stream \t \r\nhello\r\nendstream", "hello"},
        {"<</Length 5>>stream\t\nhello\nendstream", "hello"},
        // White space of any length between the data and "endstream".
        {"<</Length 5>>stream\r\nhello \r\n\r\n\0endstream"s, "hello"},
    };
    for (const auto& c : cases) {
        auto stream = ParseStream(c.text);
        ASSERT_TRUE(stream) << c.text;
        EXPECT_TRUE(stream->IsRaw());
        EXPECT_FALSE(stream->IsDeferred());
        EXPECT_EQ(Data(*stream), c.data) << c.text;
        // Length is checked for its class as well: the row that gives 5.0 must end up with an
        // integer object.
        CPDFObject* length = stream->GetObj(nullptr, "Length");
        ASSERT_TRUE(length);
        EXPECT_EQ(length->GetType(), CPDFObject::kInteger);
    }
}

// A Length that does not end at "endstream" gives way to the "endstream" found,
// and Length becomes the count read.
TEST(CPDFStream, ALengthThatMissesEndstreamGivesWayToIt)
{
    // Most rows show a count that ends in the wrong place: 9 covers "hello", CR, LF and the first
    // two letters of "endstream", and 50 runs past the end of the input. With Length 4 the rest
    // starts with "%o", which a token reader would skip as a comment and then accept the
    // "endstream" behind it, so the comment must not hide the mismatch. An "endstream" followed by
    // "world" does not end the object, so the search goes on to the next one.
    const struct { std::string text; std::string data; } cases[] = {
        {"<</Length 3>>stream\r\nhello\r\nendstream\r\nendobj", "hello"},
        // Short by bytes that a comment would swallow.
        {"<</Length 4>>stream\r\nhell%o\nendstream\r\nendobj", "hell%o"},
        {"<</Length -1>>stream\r\nhello\r\nendstream", "hello"},
        {"<</Length 9>>stream\r\nhello\r\nendstream\r\nendobj", "hello"},
        {"<</Length 50>>stream\r\nhello\r\nendstream\r\nendobj", "hello"},
        {"<</Length 2147483647>>stream\r\nhello\r\nendstream", "hello"},
        {"<</Length 9223372036854774000>>stream\r\nhello\r\nendstream", "hello"},
        // "endstream" in the data that does not end the object stays data.
        {"<</Length 2>>stream\r\nhello endstream world\r\nendstream\r\nendobj", "hello endstream world"},
        // A Length that names no number, or an object that is not there.
        {"<</Length /Five>>stream\r\nhello\r\nendstream", "hello"},
        {"<</Length 1 0 R>>stream\r\nhello\r\nendstream", "hello"},
    };
    for (const auto& c : cases) {
        auto stream = ParseStream(c.text);
        ASSERT_TRUE(stream) << c.text;
        EXPECT_EQ(Data(*stream), c.data) << c.text;
        // The corrected count is stored as a direct number, also where Length was a name or a
        // reference to a missing object. The line end before "endstream" is not counted, so
        // "hello" gives 5.
        EXPECT_EQ(Entry(*stream, "Length"), std::to_string(c.data.size())) << c.text;
    }
}

TEST(CPDFStream, LeavesTheInputAfterEndstream)
{
    // The next token after the stream must be "endobj", so the reader may not stop before the
    // keyword or run beyond it. The third text has a second "endstream" later on, which must not
    // matter because Length 5 already fits the first.
    for (const char* text : {"<</Length 5>>stream\r\nhello\r\nendstream\r\nendobj",
                             "<</Length 5>>stream\r\nhello \r\n\r\nendstream\r\nendobj",
                             "<</Length 5>>stream\r\nhello\r\nendstream endobj\r\nendstream\r\nendobj"}) {
        StrLoad in;
        in.Open(text, static_cast<int64_t>(strlen(text)));
        ASSERT_TRUE(CPDFObject::SerializeObject(nullptr, in));
        char token[256];
        PSLoadFacade facade(&in);
        ASSERT_TRUE(facade.GetToken(token));
        EXPECT_STREQ(token, "endobj");
    }
}

// Malformed framing is reported with code 4 and a missing Length with code 5. The keyword has to
// be a whole word, so "streams" and "endstreams" do not count. A CR at the very end of the input
// gets its own message, apart from input that ends before any line end.
TEST(CPDFStream, FramingErrors)
{
    const struct { std::string text; int code; const char* message; } cases[] = {
        {"<</Length 5>>stream hello\r\nendstream", 4, "invalidtoken: h: the word h where the end of line after the keyword stream belongs"},
        {"<</Length 5>>stream<hello\r\nendstream", 4, "invalidtoken: <: a dictionary or a hex string where the end of line after the keyword stream belongs"},
        {"<</Length 5>>streams\r\nhello\r\nendstream", 4, "invalidtoken: streams: the word streams where the keyword stream belongs"},
        {"<</Length 5>>stream", 4, "ioerror: the data ends where the end of line after the keyword stream belongs"},
        {"<</Length 5>>stream\r", 4, "ioerror: the data ends at the CR after the keyword stream"},
        {"<</Length 5>>stream\r\nhello", 4, "ioerror: no endstream follows the stream's data"},
        {"<</Length 5>>stream\r\nhello endstreams", 4, "ioerror: no endstream follows the stream's data"},
        // A Length that misses "endstream", with no "endstream" to give way to.
        {"<</Length 3>>stream\r\nhello endstreams", 4, "ioerror: no endstream follows the stream's data"},
        // Without Length the data is read, then the stream is refused.
        {"<<>>stream\r\nhello\r\nendstream", 5, "the stream's dictionary has no Length"},
    };
    for (const auto& c : cases) {
        ErrorFields error = ParseError(c.text);
        EXPECT_EQ(error.className, "CPDFStream") << c.text;
        EXPECT_EQ(error.method, "Serialize") << c.text;
        EXPECT_EQ(error.code, c.code) << c.text;
        EXPECT_EQ(error.message, c.message) << c.text;
    }
}

// A Length that resolves and fits is left as a reference, in contrast to one that has to be
// corrected.
TEST(CPDFStream, ResolvesAnIndirectLengthAndKeepsItIndirect)
{
    TestDoc doc;
    CPDFObjRef reference = doc.Add(Parse("12"));
    std::string text = "<</Length " + std::to_string(reference.objNum) + " 0 R>>stream\r\nhello, world\r\nendstream";
    auto stream = ParseStream(text, &doc);
    ASSERT_TRUE(stream);
    EXPECT_EQ(Data(*stream), "hello, world");
    EXPECT_EQ(stream->GetDoc(), &doc);
    CPDFObjRef out;
    CPDFObject* length = stream->Get_Length(&out);
    EXPECT_EQ(out, reference);
    ASSERT_TRUE(length);
    EXPECT_EQ(length->GetType(), CPDFObject::kInteger);
    // Get_Length gives the document's own object, not a copy, and reports the reference it went
    // through.
    EXPECT_EQ(doc.GetObj(reference), length);

    // Changing the data changes the indirect number.
    ASSERT_TRUE(stream->SetData("hi", 2));
    // SetData writes the new count into the registered object and keeps the entry a reference.
    // Anything else that refers to the same object sees 2 from then on.
    EXPECT_EQ(static_cast<CPDFNumber*>(doc.GetObj(reference))->GetInt(), 2);
    EXPECT_EQ(Entry(*stream, "Length"), std::to_string(reference.objNum) + " 0 R");
}

// The reference resolves, but to a stream, which holds no count. The data end is then searched
// for, and the entry turns from a reference into the direct number 5.
TEST(CPDFStream, ALengthThatNamesAStreamGivesWayToEndstream)
{
    TestDoc doc;
    CPDFObjRef reference = doc.Add(std::make_unique<CPDFStream>());
    std::string text = "<</Length " + std::to_string(reference.objNum) + " 0 R>>stream\r\nhello\r\nendstream";
    auto stream = ParseStream(text, &doc);
    ASSERT_TRUE(stream);
    EXPECT_EQ(Data(*stream), "hello");
    EXPECT_EQ(Entry(*stream, "Length"), "5");
}

// The load of the Length fails (a cycle), and the data end at "endstream".
TEST(CPDFStream, ALengthThatNamesItsOwnObjectGivesWayToEndstream)
{
    TestDoc doc;
    std::string file = "%PDF-1.4\n50 0 obj\n<</Length 50 0 R>>stream\r\nhello\r\nendstream\r\nendobj\n";
    TempFile temp(file);
    auto input = std::make_unique<FileLoad>();
    ASSERT_TRUE(input->Open(temp.Path().c_str(), -1, 0));
    doc.SetInput(std::move(input));
    // Loading object 50 asks for its Length, which is object 50 again, while the first load is
    // still running. The inner load must fail without taking the outer one down. The position
    // passed is that of the header "50 0 obj", not of the dictionary.
    std::unique_ptr<CPDFObject> object = doc.LoadObj(CPDFObjRef(50, 0), static_cast<int64_t>(file.find("50 0 obj")));
    auto* stream = dynamic_cast<CPDFStream*>(object.get());
    ASSERT_TRUE(stream);
    EXPECT_EQ(Data(*stream), "hello");
}

// ---- writing

TEST(CPDFStream, WritesItsFraming)
{
    CPDFStream stream;
    // A fresh stream has no Length entry, and no line end is written before "endstream" when there
    // is no data. Once SetData has been called Length is present, even for zero bytes, as the last
    // check of this test shows.
    EXPECT_EQ(Write(stream), "<<\r\n>>\r\nstream\r\nendstream");
    ASSERT_TRUE(stream.SetData("hello", 5));
    EXPECT_EQ(Write(stream), "<<\r\n/Length 5\r\n>>\r\nstream\r\nhello\r\nendstream");
    // Appending keeps Length in step: 5 bytes, then 1, then 3 make 9.
    ASSERT_TRUE(stream.AppendData("!", 1));
    ASSERT_TRUE(stream.AppendRepeated('?', 3));
    EXPECT_EQ(Data(stream), "hello!???");
    EXPECT_EQ(stream.GetLength(), 9);
    // FillData replaces the data instead of adding to it, so Length drops from 9 to 4.
    ASSERT_TRUE(stream.FillData('z', 4));
    EXPECT_EQ(Write(stream), "<<\r\n/Length 4\r\n>>\r\nstream\r\nzzzz\r\nendstream");
    ASSERT_TRUE(stream.SetData(nullptr, 0));
    EXPECT_EQ(Write(stream), "<<\r\n/Length 0\r\n>>\r\nstream\r\nendstream");
}

TEST(CPDFStream, SetDocSwapAndClear)
{
    TestDoc doc;
    CPDFStream a;
    ASSERT_TRUE(a.SetDoc(&doc));
    EXPECT_EQ(a.GetDoc(), &doc);
    // Giving the stream a document already creates a Length entry of 0, before any data is set.
    EXPECT_EQ(Entry(a, "Length"), "0");
    ASSERT_TRUE(a.SetData("aaa", 3));
    auto b = ParseStream("<</Type/XObject/Length 2>>stream\r\nbb\r\nendstream");
    ASSERT_TRUE(b);
    // Swap exchanges entries and data together, so each Length stays with the bytes it counts. The
    // null passed here becomes the document of both streams, although the first belonged to one
    // before.
    a.Swap(*b, nullptr);
    EXPECT_EQ(a.GetDoc(), nullptr);
    EXPECT_EQ(b->GetDoc(), nullptr);
    EXPECT_EQ(Data(a), "bb");
    EXPECT_EQ(Entry(a, "Type"), "/XObject");
    EXPECT_EQ(Data(*b), "aaa");
    EXPECT_EQ(Entry(*b, "Type"), "-");
    // Clear empties the dictionary too, Length included, so the stream is back to no entries and
    // no data.
    a.Clear();
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_EQ(a.GetDataLength(), 0);
}

TEST(CPDFStream, LargeDataMovesOutOfTheHeapAndBack)
{
    std::string data(100000, 'x');
    // The last byte differs from the rest, so a block cut short or put in the wrong place at the
    // end is noticed.
    data[99999] = 'y';
    std::string text = "<</Length 100000>>stream\n" + data + "\nendstream";
    auto stream = ParseStream(text);
    ASSERT_TRUE(stream);
    EXPECT_EQ(Data(*stream), data);
    EXPECT_EQ(Write(*stream), "<<\r\n/Length 100000\r\n>>\r\nstream\r\n" + data + "\r\nendstream");
}

TEST(CPDFStream, MemoryLimitIsProcessWide)
{
    // The limit is static and shared by the tests in this process. It is saved first and put back
    // at the end so that later tests run under the value they expect.
    long before = CPDFStream::GetMemoryLimit();
    CPDFStream::SetMemoryLimit(0);
    EXPECT_EQ(CPDFStream::GetMemoryLimit(), 0);
    CPDFStream stream;
    std::string data(200000, 'q');
    // With a limit of 0 the data still has to be accepted and read back whole: the limit governs
    // where bytes are kept, not how many a stream may hold.
    ASSERT_TRUE(stream.SetData(data.data(), static_cast<long>(data.size())));
    EXPECT_EQ(Data(stream), data);
    CPDFStream::SetMemoryLimit(before);
}

// ---- copying

TEST(CPDFStream, DuplicateCopiesEntriesAndData)
{
    TestDoc source, target;
    CPDFObjRef lengthRef = source.Add(std::make_unique<CPDFInt>(4));
    // The four bytes are no valid Flate data. The copy succeeds because Duplicate takes over the
    // filtered bytes and the Filter entry as they are and decodes nothing.
    std::string text = "<</Length " + std::to_string(lengthRef.objNum) +
                       " 0 R/Filter/FlateDecode>>stream\r\n\x01\x02\x03\x04\r\nendstream";
    auto stream = ParseStream(text, &source);
    ASSERT_TRUE(stream);
    // The target document comes first, the source second. The Length reference of the original
    // means nothing in the target, so the number has to be copied there as well.
    std::unique_ptr<CPDFObject> copy = stream->Duplicate(&target, &source);
    ASSERT_TRUE(copy && copy->IsA(CPDFObject::kStream));
    auto& copied = static_cast<CPDFStream&>(*copy);
    EXPECT_EQ(copied.GetDoc(), &target);
    EXPECT_EQ(Data(copied), "\x01\x02\x03\x04");
    EXPECT_EQ(copied.GetLength(), 4);
    EXPECT_EQ(Entry(copied, "Filter"), "/FlateDecode");
    CPDFObjRef copiedLength;
    // The reference is read from the copy and looked up in the target, which fails if the copy
    // still pointed into the source document by a number unknown to the target.
    copied.Get_Length(&copiedLength);
    EXPECT_TRUE(target.HasObj(copiedLength));
}

// ---- deferred data

class CPDFStreamDeferred : public testing::Test
{
protected:
    // Two objects; the data of object 2 lies at dataOffset.
    const std::string file = "%PDF-1.4\n1 0 obj\n<</Length 6/Filter/ASCIIHexDecode>>stream\r\n41 42>\r\nendstream\r\n"
                             "endobj\n2 0 obj\n<</Length 6>>stream\nhello!\nendstream\nendobj\n";
    // "2 0 obj" and its line feed are 8 characters, so this is the position of the dictionary's
    // "<<", where reading an object starts.
    const int64_t objectOffset = static_cast<int64_t>(file.find("2 0 obj") + 8);
    const int64_t dataOffset = static_cast<int64_t>(file.find("hello!"));
    TempFile temp{file};
    TestDoc doc;

    // The document needs the source path before a stream is read: a stream is deferred when its
    // input is the document's own file, and the data is later fetched through that path. The
    // temporary file is declared before the document, so it is removed after the document is gone.
    void SetUp() override { doc.SetSourcePath(temp.Path()); }
};

TEST_F(CPDFStreamDeferred, DataStaysInTheFileUntilFirstUse)
{
    // The input may be a window of the file: the position kept is the file's own.
    for (int64_t windowStart : {int64_t(-1), int64_t(9)}) {
        // With the window at 9, just after "%PDF-1.4" and its line feed, position 0 of the input
        // is the file's byte 9. The offset handed to the input is lowered by 9, and GetFileOffset
        // must have those 9 added back, so both passes expect the same dataOffset.
        int64_t start = windowStart < 0 ? 0 : windowStart;
        auto stream = ParseFromFile(temp.Path(), windowStart, objectOffset - start, &doc);
        ASSERT_TRUE(stream);
        EXPECT_TRUE(stream->IsDeferred());
        EXPECT_EQ(stream->GetFileOffset(), dataOffset);
        EXPECT_EQ(stream->GetFileLength(), 6);
        // Writing copies the bytes from the file without loading them.
        EXPECT_EQ(Write(*stream), "<<\r\n/Length 6\r\n>>\r\nstream\r\nhello!\r\nendstream");
        EXPECT_TRUE(stream->IsDeferred());
        EXPECT_EQ(Data(*stream), "hello!");
        EXPECT_FALSE(stream->IsDeferred());
        // Once loaded, the stream forgets its place in the file: the offset turns to -1 and the
        // length to 0, and the data no longer depends on the file.
        EXPECT_EQ(stream->GetFileOffset(), -1);
        EXPECT_EQ(stream->GetFileLength(), 0);
    }
}

TEST_F(CPDFStreamDeferred, FiltersLoadTheData)
{
    // Object 1 starts at 17: 9 bytes for the header line and 8 for "1 0 obj" with its line feed.
    auto stream = ParseFromFile(temp.Path(), -1, 17, &doc);
    ASSERT_TRUE(stream);
    ASSERT_TRUE(stream->IsDeferred());
    CPDFException error;
    // Decoding has to fetch the deferred bytes first. The hex digits 41 and 42 become "AB", the
    // filter is taken off and Length falls from 6 to 2.
    ASSERT_TRUE(stream->DecodeFilters(&error)) << error.message.GetText();
    EXPECT_EQ(Data(*stream), "AB");
    EXPECT_EQ(Entry(*stream, "Filter"), "-");
    EXPECT_EQ(stream->GetLength(), 2);
}

TEST_F(CPDFStreamDeferred, CopiesWithinTheDocumentStayDeferred)
{
    auto stream = ParseFromFile(temp.Path(), -1, objectOffset, &doc);
    ASSERT_TRUE(stream && stream->IsDeferred());
    // A copy for the same document needs no bytes, since the same offset and length in the same
    // source file describe its data.
    std::unique_ptr<CPDFObject> same = stream->Duplicate(&doc, &doc);
    ASSERT_TRUE(same);
    auto& sameCopy = static_cast<CPDFStream&>(*same);
    EXPECT_TRUE(sameCopy.IsDeferred());
    EXPECT_EQ(sameCopy.GetFileOffset(), dataOffset);
    EXPECT_EQ(sameCopy.GetFileLength(), 6);

    TestDoc other;
    std::unique_ptr<CPDFObject> copied = stream->Duplicate(&other, &doc);
    ASSERT_TRUE(copied);
    auto& otherCopy = static_cast<CPDFStream&>(*copied);
    // Another document has its own source path, so a file position would mean nothing there, and
    // the bytes are loaded into the copy.
    EXPECT_FALSE(otherCopy.IsDeferred());
    EXPECT_EQ(Data(otherCopy), "hello!");
    // Copying may load the source on the way or leave it deferred. Both are accepted as long as
    // the data is right.
    EXPECT_TRUE(stream->IsDeferred() || Data(*stream) == "hello!");
}

TEST_F(CPDFStreamDeferred, AMissingSourceFileFailsEveryUse)
{
    auto stream = ParseFromFile(temp.Path(), -1, objectOffset, &doc);
    ASSERT_TRUE(stream && stream->IsDeferred());
    // The path is looked up when the data is needed, not when the stream was read, so changing it
    // now is enough to make the load fail.
    doc.SetSourcePath(temp.Path() + ".gone");
    EXPECT_FALSE(stream->LoadData());
    EXPECT_EQ(stream->GetData(), nullptr);
    // A failed load reports a length of 0, while the stream stays deferred and keeps its position,
    // so a later try is still possible.
    EXPECT_EQ(stream->GetDataLength(), 0);
    EXPECT_TRUE(stream->IsDeferred());
    EXPECT_FALSE(stream->AppendData("x", 1));
    EXPECT_EQ(Thrown([&] { Write(*stream); }).code, 1);

    CPDFException error;
    EXPECT_FALSE(stream->EncodeFlate(false, &error));
    EXPECT_EQ(Fields(error).className, "CPDFFlateFilter");
    EXPECT_EQ(Fields(error).code, 5);
    // The error carries the filter's class but the message names the load, which tells a missing
    // file from damaged data. No filter is recorded for the failed coding.
    EXPECT_EQ(Fields(error).message, "CPDFStream::LoadData()");
    EXPECT_EQ(Entry(*stream, "Filter"), "-");
    // Copying within the document still works because it takes over the position alone. The copy
    // for another document below needs the bytes and gives null.
    EXPECT_EQ(stream->Duplicate(&doc, &doc) != nullptr, true);
    TestDoc other;
    EXPECT_EQ(stream->Duplicate(&other, &doc), nullptr);

    // Failures are not remembered: with the right path back, the same stream loads its data.
    doc.SetSourcePath(temp.Path());
    EXPECT_EQ(Data(*stream), "hello!");
}

// Two streams that must be loaded at once: one belongs to a document whose source path names a
// different file, the other to no document at all. In neither case could the bytes be found again
// later through the document.
TEST_F(CPDFStreamDeferred, OnlyTheDocumentsOwnFileDefers)
{
    TestDoc stranger;
    stranger.SetSourcePath(temp.Path() + ".other");
    auto stream = ParseFromFile(temp.Path(), -1, objectOffset, &stranger);
    ASSERT_TRUE(stream);
    EXPECT_FALSE(stream->IsDeferred());
    EXPECT_EQ(Data(*stream), "hello!");
    auto scratch = ParseFromFile(temp.Path(), -1, objectOffset, nullptr);
    ASSERT_TRUE(scratch);
    EXPECT_FALSE(scratch->IsDeferred());
    EXPECT_EQ(Data(*scratch), "hello!");
}

// ---- encryption

namespace {

// Key material of object 7, generation 0, under the 40-bit document key 01 02 03 04 05.
const uint8_t kMaterial[] = {1, 2, 3, 4, 5, 7, 0, 0, 0, 0};
// The second value is the length of the document key in bits, 5 bytes here, and not that of the
// whole ten-byte material. The array has static storage, so it outlives the key built on it.
const CPDFObjKey kKey{kMaterial, 40};
// RC4 under the first 10 bytes of MD5(kMaterial), computed independently.
const std::string kHelloWorldEncrypted = "\x94\xb2\xbe\x0d\x62\xbe\x8b\x0a\xc8\xd1\x36";

} // namespace

TEST(CPDFStreamEncryption, RoundTripWithAKnownKey)
{
    auto stream = ParseStream("<</Title (secret)/Length 11>>stream\r\nhello world\r\nendstream");
    ASSERT_TRUE(stream);
    std::string written = Write(*stream, kKey);
    // RC4 leaves the number of bytes unchanged, so Length 11 is right for the plain and the
    // encrypted data alike. The Title string is encrypted too, which is why its text must not be
    // found in the output.
    EXPECT_NE(written.find("stream\r\n" + kHelloWorldEncrypted + "\r\nendstream"), std::string::npos);
    EXPECT_EQ(written.find("secret"), std::string::npos);
    EXPECT_NE(written.find("/Length 11"), std::string::npos);
    // Writing with a key must not change the object in memory, so the same stream can be written
    // again with another key or with none.
    EXPECT_EQ(Data(*stream), "hello world");

    auto back = ParseStream(written, nullptr, kKey);
    ASSERT_TRUE(back);
    EXPECT_EQ(Data(*back), "hello world");
    auto* title = static_cast<CPDFString*>(back->GetObj(nullptr, "Title"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->ToString(), "secret");
}

TEST(CPDFStreamEncryption, DataReadFromAnEncryptedFileIsDecryptedAtOnce)
{
    std::string file = "<</Length 11>>stream\r\n" + kHelloWorldEncrypted + "\r\nendstream\r\nendobj";
    TempFile temp(file);
    TestDoc doc;
    doc.SetSourcePath(temp.Path());
    FileLoad in;
    // The input is the document's own source file, so without a key this stream would be deferred.
    // The key is what makes the difference: the data is decrypted while it is read and held in
    // memory as plain bytes.
    ASSERT_TRUE(in.Open(temp.Path().c_str(), -1, 0));
    auto object = CPDFObject::SerializeObject(&doc, in, kKey);
    ASSERT_TRUE(object && object->IsA(CPDFObject::kStream));
    auto& stream = static_cast<CPDFStream&>(*object);
    EXPECT_FALSE(stream.IsDeferred());
    EXPECT_EQ(Data(stream), "hello world");
}

TEST(CPDFStreamEncryption, ACryptFirstFilterIsNeitherEncryptedNorDecrypted)
{
    // With Crypt as the first filter the key is left unused in both directions: reading keeps the
    // bytes as they are, and writing puts out the same text. The name may stand alone or at the
    // head of an array.
    for (const char* filter : {"/Crypt", "[/Crypt /FlateDecode]"}) {
        std::string text = "<</Filter " + std::string(filter) + "/Length 11>>stream\r\nhello world\r\nendstream";
        auto stream = ParseStream(text, nullptr, kKey);
        ASSERT_TRUE(stream) << filter;
        EXPECT_EQ(Data(*stream), "hello world") << filter;
        EXPECT_NE(Write(*stream, kKey).find("stream\r\nhello world\r\nendstream"), std::string::npos) << filter;
    }
    // A filter after Crypt does not count.
    auto stream = ParseStream("<</Filter[/FlateDecode /Crypt]/Length 11>>stream\r\nhello world\r\nendstream");
    ASSERT_TRUE(stream);
    // This stream was read without a key, so its data is plain. Crypt in second place does not
    // stop the encryption on writing.
    EXPECT_NE(Write(*stream, kKey).find(kHelloWorldEncrypted), std::string::npos);

    CPDFStream recorded;
    ASSERT_TRUE(recorded.SetData("hello world", 11));
    // EncodeCrypt records the filter's name and leaves the bytes alone. That is enough to keep the
    // data plain when written with a key, and decoding takes the name off again.
    ASSERT_TRUE(recorded.EncodeCrypt());
    EXPECT_EQ(Entry(recorded, "Filter"), "/Crypt");
    EXPECT_EQ(Data(recorded), "hello world");
    EXPECT_NE(Write(recorded, kKey).find("hello world"), std::string::npos);
    ASSERT_TRUE(recorded.DecodeFilters());
    EXPECT_EQ(Entry(recorded, "Filter"), "-");
    EXPECT_EQ(Data(recorded), "hello world");
}

TEST(CPDFStreamEncryption, DeferredDataIsEncryptedOnWriting)
{
    std::string file = "<</Length 11>>stream\r\nhello world\r\nendstream\r\nendobj";
    TempFile temp(file);
    TestDoc doc;
    doc.SetSourcePath(temp.Path());
    // Read without a key, the stream is deferred with plain bytes in the file. The writer
    // therefore has to encrypt what it copies from the file and cannot pass the bytes straight
    // through.
    auto stream = ParseFromFile(temp.Path(), -1, 0, &doc);
    ASSERT_TRUE(stream && stream->IsDeferred());
    EXPECT_NE(Write(*stream, kKey).find("stream\r\n" + kHelloWorldEncrypted + "\r\nendstream"), std::string::npos);
}

// ---- the filter chain

TEST(CPDFStreamFilters, EncodingTwiceRecordsBothFiltersAndDecodingUndoesThem)
{
    std::string original = SampleBytes(5000);
    CPDFStream stream;
    ASSERT_TRUE(stream.SetData(original.data(), static_cast<long>(original.size())));
    CPDFException error;
    ASSERT_TRUE(stream.EncodeFlate(false, &error)) << error.message.GetText();
    EXPECT_EQ(Entry(stream, "Filter"), "/FlateDecode");
    EXPECT_LT(stream.GetDataLength(), 5000);
    ASSERT_TRUE(stream.EncodeASCIIHex(false, &error)) << error.message.GetText();
    // The filter applied last goes to the front, because a reader decodes in array order: first
    // the hex text, then the Flate data inside it. With no parameters for either filter no
    // DecodeParms entry is made.
    EXPECT_EQ(Entry(stream, "Filter"), "[/ASCIIHexDecode /FlateDecode]");
    EXPECT_EQ(Entry(stream, "DecodeParms"), "-");
    EXPECT_EQ(stream.GetLength(), stream.GetDataLength());
    // The hex filter closes its output with ">", so the last byte shows that the outer coding is
    // the hex one.
    EXPECT_EQ(Data(stream).back(), '>');

    ASSERT_TRUE(stream.DecodeLastFilter(false, &error)) << error.message.GetText();
    // Taking one of two filters off leaves an array of one name. It is not turned back into a
    // plain name, which is how the chain began.
    EXPECT_EQ(Entry(stream, "Filter"), "[/FlateDecode]");
    // 0x78 is the usual first byte of zlib data, so removing the hex layer has uncovered the
    // compressed bytes unharmed.
    EXPECT_EQ(static_cast<unsigned char>(Data(stream)[0]), 0x78);
    ASSERT_TRUE(stream.EncodeRunLength(false, &error));
    ASSERT_TRUE(stream.EncodeASCII85(false, &error));
    EXPECT_EQ(Entry(stream, "Filter"), "[/ASCII85Decode /RunLengthDecode /FlateDecode]");

    // DecodeFilters goes through the three filters from the front until none is left, then removes
    // the entry, and Length is back at the original 5000.
    ASSERT_TRUE(stream.DecodeFilters(&error)) << error.message.GetText();
    EXPECT_EQ(Data(stream), original);
    EXPECT_EQ(Entry(stream, "Filter"), "-");
    EXPECT_EQ(Entry(stream, "DecodeParms"), "-");
    EXPECT_EQ(stream.GetLength(), 5000);
}

TEST(CPDFStreamFilters, ACallerBoundsTheDataTheChainHandsOut)
{
    std::string data(100000, '\0');
    uint32_t seed = 1;
    for (char& byte : data) {
        // A fixed seed gives the same bytes on each run. The bytes look random, so Flate can
        // hardly shrink them and their hex text stays well above the bound tested below. The upper
        // bits are taken because the low bits of such a generator repeat quickly. Unsigned
        // arithmetic wraps, so the overflow is well defined.
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<char>(seed >> 16);
    }
    CPDFException error;
    CPDFStream encoded;
    ASSERT_TRUE(encoded.SetData(data.data(), static_cast<long>(data.size())));
    ASSERT_TRUE(encoded.EncodeFlate(false, &error));
    // The hexadecimal text before the last filter is longer than the bound: only the data handed out counts.
    ASSERT_TRUE(encoded.EncodeASCIIHex(false, &error));
    const std::string filtered(encoded.GetData(), static_cast<size_t>(encoded.GetDataLength()));
    // Guards the premise of the test: if the hex text were not longer than the data, the bound
    // would say nothing about what lies between two filters.
    ASSERT_GT(filtered.size(), data.size());

    CPDFStream stream;
    stream.SetData(filtered.data(), static_cast<long>(filtered.size()));
    stream.Set_Filter(ParseAs<CPDFArray>("[/ASCIIHexDecode /FlateDecode]", CPDFObject::kArray));
    // The bound is one byte below the 100000 bytes that Flate produces. The hex step before it
    // succeeds and is taken off the chain, and then the Flate step fails.
    EXPECT_FALSE(stream.DecodeFilters(&error, static_cast<int64_t>(data.size()) - 1));
    EXPECT_EQ(Fields(error).className, "CPDFFlateFilter");
    EXPECT_EQ(error.code, 4);
    EXPECT_EQ(Fields(error).message, "limitcheck: the output would exceed 99999 bytes");
    // The failing filter is still recorded, its input kept.
    EXPECT_EQ(Entry(stream, "Filter"), "[/FlateDecode]");

    // The second call picks up at the filter left over, with the hex text already decoded. A bound
    // equal to the size of the data is enough.
    ASSERT_TRUE(stream.DecodeFilters(&error, static_cast<int64_t>(data.size()))) << error.message.GetText();
    EXPECT_EQ(Data(stream), data);
}

TEST(CPDFStreamFilters, RecordingAFilterKeepsDecodeParmsInStep)
{
    const char* kPredictor = "<<\r\n/Predictor 12\r\n>>";
    // Each row gives the entries before coding, the filter with its parameters, and the entries
    // expected after. The position of a parameter has to match that of its filter: when
    // ASCIIHexDecode goes in front of FlateDecode with Predictor 12, DecodeParms becomes [null
    // <<...>>], so that the dictionary moves to index 1 together with its filter. If just the new
    // filter has parameters, an array of one is enough. Parameters found without a Filter are
    // stale and are replaced.
    const struct
    {
        std::string entries;
        const char* name;
        const char* params;
        bool isInline;
        std::string filter;
        std::string parms;
    } cases[] = {
        {"", "FlateDecode", nullptr, false, "/FlateDecode", "-"},
        {"/DecodeParms<</Old 1>>", "CCITTFaxDecode", "<</K -1>>", false, "/CCITTFaxDecode", "<<\r\n/K -1\r\n>>"},
        {"/Filter/FlateDecode", "ASCIIHexDecode", nullptr, false, "[/ASCIIHexDecode /FlateDecode]", "-"},
        {"/Filter/FlateDecode/DecodeParms<</Predictor 12>>", "ASCIIHexDecode", nullptr, false,
         "[/ASCIIHexDecode /FlateDecode]", "[null " + std::string(kPredictor) + "]"},
        {"/Filter/FlateDecode", "CCITTFaxDecode", "<</K -1/Columns 1728>>", false, "[/CCITTFaxDecode /FlateDecode]",
         "[<<\r\n/Columns 1728\r\n/K -1\r\n>>]"},
        {"/Filter/FlateDecode/DecodeParms 9 0 R", "ASCII85Decode", nullptr, false, "[/ASCII85Decode /FlateDecode]",
         "[null 9 0 R]"},
        {"/Filter[/FlateDecode]", "ASCIIHexDecode", nullptr, false, "[/ASCIIHexDecode /FlateDecode]", "-"},
        {"/Filter[/FlateDecode]", "CCITTFaxDecode", "<</K 0>>", false, "[/CCITTFaxDecode /FlateDecode]",
         "[<<\r\n/K 0\r\n>>]"},
        {"/Filter[/ASCII85Decode/FlateDecode]/DecodeParms[null<</Predictor 12>>]", "RunLengthDecode", nullptr, false,
         "[/RunLengthDecode /ASCII85Decode /FlateDecode]", "[null null " + std::string(kPredictor) + "]"},
        {"/Filter[/FlateDecode]/DecodeParms<</Predictor 12>>", "ASCIIHexDecode", nullptr, false,
         "[/ASCIIHexDecode /FlateDecode]", "[null " + std::string(kPredictor) + "]"},
        {"/F/Fl/DecodeParms 1", "AHx", nullptr, true, "[/AHx /Fl]", "-"},
    };
    for (const auto& c : cases) {
        auto stream = ParseStream("<<" + c.entries + "/Length 0>>stream\r\nendstream");
        ASSERT_TRUE(stream) << c.entries;
        std::unique_ptr<CPDFObject> params = c.params ? Parse(c.params) : nullptr;
        CPDFException error;
        // The streams are empty and EncodeFilter is given no data, so this is purely about the
        // record. In-line names are kept under F and DP, and the row with DecodeParms 1 shows that
        // the long entry is not consulted for them.
        ASSERT_TRUE(stream->EncodeFilter(c.name, std::move(params), c.isInline, &error)) << c.entries;
        EXPECT_EQ(Entry(*stream, c.isInline ? "F" : "Filter"), c.filter) << c.entries;
        EXPECT_EQ(Entry(*stream, c.isInline ? "DP" : "DecodeParms"), c.parms) << c.entries;
    }

    auto stream = ParseStream("<</Filter 5/Length 0>>stream\r\nendstream");
    // The error starts out filled in so that a reset can be seen. A Filter that is a number makes
    // the call fail, yet the code ends as 0, so the caller has to go by the return value and not
    // by the error.
    CPDFException error("X", "Y", 4, "before");
    EXPECT_FALSE(stream->EncodeFilter("FlateDecode", nullptr, false, &error));
    EXPECT_EQ(error.code, 0);
}

TEST(CPDFStreamFilters, DecodingRemovesTheFirstFilterWithItsParameters)
{
    // Four rows of four bytes under the Up predictor, Flate, then ASCIIHex.
    std::string rows = "\x02\x01\x02\x03\x04"
                       "\x02\x01\x01\x01\x01"
                       "\x02\x00\x00\x00\x00"
                       "\x02\xff\xff\xff\xff"s;
    CPDFStream encoded;
    ASSERT_TRUE(encoded.SetData(rows.data(), static_cast<long>(rows.size())));
    ASSERT_TRUE(encoded.EncodeFlate());
    ASSERT_TRUE(encoded.EncodeASCIIHex());
    // The dictionary is written by hand because the rows were already in predicted form when they
    // were compressed, and the coding calls above recorded no Predictor. The null stands for the
    // hex filter, which takes no parameters.
    std::string text = "<</Filter[/ASCIIHexDecode/FlateDecode]/DecodeParms[null<</Predictor 12/Columns 4>>]/Length " +
                       std::to_string(encoded.GetDataLength()) + ">>stream\r\n" + Data(encoded) + "\r\nendstream";
    auto stream = ParseStream(text);
    ASSERT_TRUE(stream);
    CPDFException error;
    ASSERT_TRUE(stream->DecodeLastFilter(false, &error)) << error.message.GetText();
    EXPECT_EQ(Entry(*stream, "Filter"), "[/FlateDecode]");
    // The null went away together with the hex filter, so the Flate parameters have moved to index
    // 0, where their filter now is.
    EXPECT_EQ(Entry(*stream, "DecodeParms"), "[<<\r\n/Columns 4\r\n/Predictor 12\r\n>>]");
    ASSERT_TRUE(stream->DecodeLastFilter(false, &error)) << error.message.GetText();
    EXPECT_EQ(Entry(*stream, "Filter"), "-");
    EXPECT_EQ(Entry(*stream, "DecodeParms"), "-");
    // The first byte of each row names the Up predictor, and each other byte is added to the one
    // above it. Row one is 01 02 03 04, row two adds 1 to each for 02 03 04 05, row three adds 0,
    // and row four adds 0xff, which modulo 256 takes 1 away again. The tag bytes are dropped,
    // leaving 4 times 4 bytes.
    EXPECT_EQ(Data(*stream), "\x01\x02\x03\x04\x02\x03\x04\x05\x02\x03\x04\x05\x01\x02\x03\x04"s);
    EXPECT_EQ(stream->GetLength(), 16);
    // Nothing left to decode.
    EXPECT_TRUE(stream->DecodeLastFilter(false, &error));
    EXPECT_TRUE(stream->DecodeFilters(&error));
}

TEST(CPDFStreamFilters, PredictorParametersCountWhateverNumberHoldsThem)
{
    // Two rows of a tag byte and two columns: 10 20, then 01 01 added to it, which gives 11 21. If
    // Columns were not read as 2 the rows would be split elsewhere and the result would differ.
    std::string rows = "\x02\x10\x20\x02\x01\x01"s;
    CPDFStream scratch;
    ASSERT_TRUE(scratch.SetData(rows.data(), static_cast<long>(rows.size())));
    ASSERT_TRUE(scratch.EncodeFlate());
    std::string compressed = Data(scratch);

    TestDoc doc;
    // A real number behind a reference is the hardest form of Columns: it has to be resolved and
    // then read as an integer.
    CPDFObjRef indirectColumns = doc.Add(std::make_unique<CPDFReal>(2.0));
    const struct
    {
        const char* kind;
        // The real kind adds a quarter, so Predictor is 12.25 and Columns 2.25. Both must count by
        // their integer reading.
        std::function<std::unique_ptr<CPDFObject>(int)> make;
    } kinds[] = {
        {"Number", [](int v) { return std::make_unique<CPDFNumber>(static_cast<int32_t>(v)); }},
        {"Integer", [](int v) { return std::make_unique<CPDFInt>(v); }},
        {"Real", [](int v) { return std::make_unique<CPDFReal>(v + 0.25); }},
    };
    for (const auto& kind : kinds) {
        // Just Columns changes between the two passes. Predictor is stored directly in both, in
        // the class under test.
        for (bool indirect : {false, true}) {
            CPDFStream stream;
            ASSERT_TRUE(stream.SetDoc(&doc));
            ASSERT_TRUE(stream.SetData(compressed.data(), static_cast<long>(compressed.size())));
            ASSERT_TRUE(stream.Set_Filter(std::make_unique<CPDFName>("FlateDecode")));
            auto params = std::make_unique<CPDFDict>();
            params->SetObj(nullptr, "Predictor", kind.make(12));
            if (indirect)
                params->SetRef("Columns", indirectColumns);
            else
                params->SetObj(nullptr, "Columns", kind.make(2));
            stream.SetObj(nullptr, "DecodeParms", std::move(params));
            CPDFException error;
            ASSERT_TRUE(stream.DecodeFilters(&error)) << kind.kind << ": " << error.message.GetText();
            EXPECT_EQ(Data(stream), "\x10\x20\x11\x21"s) << kind.kind;
        }
    }
}

TEST(CPDFStreamFilters, FilterNamesFollowTheInlineFlag)
{
    // The flag picks the set of names: long names outside in-line images, short ones such as AHx
    // inside them. A name from the other set counts as unknown. Crypt is accepted with either
    // flag.
    const struct
    {
        const char* name;
        bool isInline;
        bool decodes;
    } cases[] = {
        {"ASCIIHexDecode", false, true}, {"AHx", true, true},           {"AHx", false, false},
        {"ASCIIHexDecode", true, false}, {"Crypt", false, true},        {"Crypt", true, true},
        {"Unknown", false, false},       {"FlateDecode", true, false},
    };
    for (const auto& c : cases) {
        CPDFStream stream;
        ASSERT_TRUE(stream.SetData("41 42>", 6));
        CPDFException error;
        // DecodeFilter is given the name directly and works on the data alone, so the stream needs
        // no Filter entry here.
        bool decoded = stream.DecodeFilter(CPDFName(c.name), nullptr, c.isInline, &error);
        EXPECT_EQ(decoded, c.decodes) << c.name;
        if (!c.decodes) {
            EXPECT_EQ(Fields(error).className, "CPDFStream");
            EXPECT_EQ(Fields(error).method, "DecodeFilter");
            EXPECT_EQ(Fields(error).code, 4);
            EXPECT_EQ(Fields(error).message, "unknown filter: "s + c.name);
            EXPECT_EQ(Data(stream), "41 42>");
        } else {
            // Crypt passes the data through unchanged, while the hex filter turns "41 42>" into
            // "AB".
            EXPECT_EQ(Data(stream), strcmp(c.name, "Crypt") == 0 ? "41 42>" : "AB") << c.name;
        }
    }
    // In-line data keeps its filters under F and DP.
    auto stream = ParseStream("<</F[/AHx /Fl]/DP[null null]/Length 0>>stream\r\nendstream");
    ASSERT_TRUE(stream);
    // Both entries lose their first element together, so a DP array that held nulls alone still
    // matches F in length.
    ASSERT_TRUE(stream->DecodeLastFilter(true));
    EXPECT_EQ(Entry(*stream, "F"), "[/Fl]");
    EXPECT_EQ(Entry(*stream, "DP"), "[null]");
}

TEST(CPDFStreamFilters, LZWIsRefused)
{
    auto stream = ParseStream("<</Filter/LZWDecode/Length 3>>stream\r\n\x80\x0b\x60\r\nendstream");
    ASSERT_TRUE(stream);
    CPDFException error;
    // The refusal has its own code 3, apart from the 4 used for damaged data. Data and Filter are
    // kept, so the stream can still be copied or written as it was read.
    EXPECT_FALSE(stream->DecodeFilters(&error));
    ErrorFields fields = Fields(error);
    EXPECT_EQ(fields.className, "CPDFLZWFilter");
    EXPECT_EQ(fields.method, "Decode");
    EXPECT_EQ(fields.code, 3);
    EXPECT_EQ(fields.message, "LZW Encoding is not supported");
    EXPECT_EQ(Data(*stream), "\x80\x0b\x60");
    EXPECT_EQ(Entry(*stream, "Filter"), "/LZWDecode");
    // Empty data is refused as well.
    CPDFStream empty;
    EXPECT_FALSE(empty.DecodeLZW(nullptr));
}

TEST(CPDFStreamFilters, DamagedFlateDataFailsAndLeavesTheStreamUnchanged)
{
    // The sample has to compress to enough bytes that cutting it in half, or changing its middle,
    // hits the compressed data itself.
    std::string original = SampleBytes(3000);
    CPDFStream scratch;
    ASSERT_TRUE(scratch.SetData(original.data(), static_cast<long>(original.size())));
    ASSERT_TRUE(scratch.EncodeFlate());
    std::string good = Data(scratch);
    std::string corrupt = good;
    // Exclusive-or with a value other than zero changes the byte whatever it was, so both bytes in
    // the middle are sure to differ from the good data.
    corrupt[good.size() / 2] = static_cast<char>(corrupt[good.size() / 2] ^ 0x55);
    corrupt[good.size() / 2 + 1] = static_cast<char>(corrupt[good.size() / 2 + 1] ^ 0xAA);
    // Four kinds of damage: data cut in half, wrong bytes in the middle, text without a zlib
    // header, and a header with nothing behind it. The input must neither be accepted in part nor
    // replaced by what was decoded before the error.
    const std::string cases[] = {good.substr(0, good.size() / 2), corrupt, "not zlib at all", good.substr(0, 2)};
    for (const std::string& data : cases) {
        // Length is the size of the damaged data, so reading the stream succeeds and the failure
        // can come from the filter alone.
        std::string text = "<</Filter/FlateDecode/DecodeParms<</Predictor 1>>/Length " + std::to_string(data.size()) +
                           ">>stream\r\n" + data + "\r\nendstream";
        auto stream = ParseStream(text);
        ASSERT_TRUE(stream);
        CPDFException error;
        EXPECT_FALSE(stream->DecodeFilters(&error));
        EXPECT_EQ(Fields(error).className, "CPDFFlateFilter");
        EXPECT_EQ(Fields(error).code, 4);
        EXPECT_EQ(Data(*stream), data);
        EXPECT_EQ(stream->GetLength(), static_cast<long>(data.size()));
        EXPECT_EQ(Entry(*stream, "Filter"), "/FlateDecode");
        // The parameters are kept along with the filter name, because both are removed after a
        // successful decoding and not before it.
        EXPECT_NE(Entry(*stream, "DecodeParms"), "-");
    }
}

TEST(CPDFStreamFilters, WrongTypesFailWithTypecheck)
{
    // The method in the error tells where the wrong type was met. A bad Filter, or a DecodeParms
    // that does not match an array of filters, is found by DecodeLastFilter; parameters that are
    // no dictionary are found by the method of the filter that wanted them. A single filter name
    // takes a single dictionary, an array of names takes an array.
    const struct
    {
        std::string entries;
        const char* method;
        const char* message;
    } cases[] = {
        {"/Filter/FlateDecode/DecodeParms/Fast", "FlateDecode", "typecheck: Name: a name where a dictionary of decode parameters belongs"},
        {"/Filter/CCITTFaxDecode/DecodeParms[1]", "CCITTFaxDecode", "typecheck: Array: an array where a dictionary of decode parameters belongs"},
        {"/Filter[/FlateDecode]/DecodeParms<<>>", "DecodeLastFilter",
         "typecheck: Dictionary: a dictionary where an array of decode parameters, one per filter belongs"},
        {"/Filter 5", "DecodeLastFilter", "typecheck: Number: a number where a filter's name or an array of them belongs"},
        {"/Filter[5]", "DecodeLastFilter", "typecheck: Number: a number where a filter's name or an array of them belongs"},
    };
    for (const auto& c : cases) {
        auto stream = ParseStream("<<" + c.entries + "/Length 3>>stream\r\nabc\r\nendstream");
        ASSERT_TRUE(stream);
        CPDFException error;
        EXPECT_FALSE(stream->DecodeLastFilter(false, &error)) << c.entries;
        EXPECT_EQ(Fields(error).className, "CPDFStream") << c.entries;
        EXPECT_EQ(Fields(error).method, c.method) << c.entries;
        EXPECT_EQ(Fields(error).code, 4) << c.entries;
        EXPECT_EQ(Fields(error).message, c.message) << c.entries;
        EXPECT_EQ(Data(*stream), "abc");
    }
    // DecodeFilters leaves a Filter of another type alone.
    auto stream = ParseStream("<</Filter 5/Length 3>>stream\r\nabc\r\nendstream");
    // The same entry that DecodeLastFilter refuses above counts here as nothing to decode, so this
    // call succeeds.
    EXPECT_TRUE(stream->DecodeFilters());
}

TEST(CPDFStreamFilters, TheCallersFrameReachesTheFilter)
{
    // The callbacks are passed as plain function pointers and so cannot capture locals, which is
    // why these are static. They keep their values when the test is repeated in one process, hence
    // the reset that follows.
    static std::vector<int32_t> progress;
    static int cancelAfter;
    static int cancelCalls;
    progress.clear();
    cancelCalls = 0;
    cancelAfter = 1;
    // The data must be long enough for the filter to ask about canceling at least twice, since the
    // first question is answered with no.
    std::string original = SampleBytes(3 * 4096);
    CPDFStream stream;
    ASSERT_TRUE(stream.SetData(original.data(), static_cast<long>(original.size())));
    // Progress is to be reported between 100 and 200 instead of on the filter's own scale, and the
    // 5 comes back to both callbacks as their user value.
    FilterRange range{100, 200, 5};
    auto onProgress = [](int32_t value, int32_t user) {
        EXPECT_EQ(user, 5);
        progress.push_back(value);
    };
    // The count is compared before it is raised, so with cancelAfter at 1 the first call lets the
    // filter go on and the second cancels it.
    auto onCancel = [](int32_t* cancel, int32_t user) {
        EXPECT_EQ(user, 5);
        *cancel = cancelCalls++ == cancelAfter ? 1 : 0;
    };
    CPDFException error;
    EXPECT_FALSE(stream.EncodeASCIIHex(false, &error, onProgress, onCancel, &range));
    EXPECT_EQ(Fields(error).className, "CPDFASCIIHexFilter");
    EXPECT_EQ(Fields(error).code, 3);
    EXPECT_EQ(Fields(error).message, "canceled by user");
    // A canceled coding leaves the original bytes and no Filter entry, so no half-coded result is
    // kept.
    EXPECT_EQ(Data(stream), original);
    EXPECT_EQ(Entry(stream, "Filter"), "-");

    // The count grows from 0 and does not meet -1, so this run goes to its end. It must finish on
    // exactly 200, the upper end of the range.
    cancelAfter = -1;
    ASSERT_TRUE(stream.EncodeASCIIHex(false, &error, onProgress, onCancel, &range));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 200);
    for (int32_t value : progress)
        EXPECT_TRUE(value >= 100 && value <= 200) << value;
}

TEST(CPDFStreamFilters, FaxCodingReadsAndInvertsTheImageEntries)
{
    // A 16 x 3 image mask.
    std::string bitmap = "\xff\x00\x0f\xf0\x00\xff"s;
    // One bit per pixel makes 16 pixels 2 bytes, and three rows of them give the Length of 6.
    std::string text = "<</Width 16/Height 3/BitsPerComponent 1/ImageMask true/Length 6>>stream\r\n" + bitmap +
                       "\r\nendstream";
    // The three values stand for the three kinds of fax coding: negative for purely
    // two-dimensional, 0 for one-dimensional and positive for mixed. Each must be recorded as K so
    // that decoding picks the same one.
    for (int k : {-1, 0, 1}) {
        auto stream = ParseStream(text);
        ASSERT_TRUE(stream);
        CPDFException error;
        ASSERT_TRUE(stream->EncodeCCITTFax(k, false, &error)) << error.message.GetText();
        EXPECT_EQ(Entry(*stream, "Filter"), "/CCITTFaxDecode");
        EXPECT_EQ(Entry(*stream, "DecodeParms"), "<<\r\n/Columns 16\r\n/K " + std::to_string(k) + "\r\n>>");
        // Coding reverses the meaning of black and white, and Decode [1 0] makes up for it.
        // Decoding reverses it again, and as the default is then right the entry is removed and
        // not written as [0 1].
        EXPECT_EQ(Entry(*stream, "Decode"), "[1 0]");
        EXPECT_NE(Data(*stream), bitmap);
        ASSERT_TRUE(stream->DecodeFilters(&error)) << error.message.GetText();
        EXPECT_EQ(Data(*stream), bitmap) << k;
        EXPECT_EQ(Entry(*stream, "Decode"), "-");
        EXPECT_EQ(Entry(*stream, "Filter"), "-");
    }

    // Fax coding works on one bit per pixel that is a mask or DeviceGray. The rows break one
    // condition each. With neither ImageMask nor ColorSpace the code is 5 and the message is
    // empty; ImageMask false is reported as 0.
    const struct
    {
        std::string entries;
        int code;
        const char* message;
    } failures[] = {
        {"/Width 16/Height 3/BitsPerComponent 2/ImageMask true", 4, "invalid BitsPerComponent: 2"},
        {"/Width 16/Height 3/BitsPerComponent 1/ColorSpace/DeviceRGB", 4, "invalid ColorSpace: DeviceRGB"},
        {"/Width 16/Height 3/BitsPerComponent 1/ColorSpace[/Indexed/DeviceGray 1<00ff>]", 4,
         "invalid ColorSpace: Indexed"},
        {"/Width 16/Height 3/BitsPerComponent 1/ColorSpace 5", 4, "typecheck: Number: a number where a colour space's name or array belongs"},
        {"/Width 16/Height 3/BitsPerComponent 1/ImageMask false", 4, "invalid ImageMask: 0"},
        {"/Width 16/Height 3/BitsPerComponent 1", 5, ""},
        {"/Width 16/Height 3/BitsPerComponent 1/ImageMask true/Decode[0 1 0 1]", 4, "invalid Decode Array"},
    };
    for (const auto& c : failures) {
        auto stream = ParseStream("<<" + c.entries + "/Length 6>>stream\r\n" + bitmap + "\r\nendstream");
        ASSERT_TRUE(stream);
        CPDFException error;
        EXPECT_FALSE(stream->EncodeCCITTFax(-1, false, &error)) << c.entries;
        EXPECT_EQ(Fields(error).className, "CPDFCCITTFaxFilter") << c.entries;
        EXPECT_EQ(Fields(error).method, "Encode") << c.entries;
        EXPECT_EQ(Fields(error).code, c.code) << c.entries;
        EXPECT_EQ(Fields(error).message, c.message) << c.entries;
        EXPECT_EQ(Data(*stream), bitmap);
        EXPECT_EQ(Entry(*stream, "Filter"), "-");
    }

    // Missing image entries or parameters fail without a record.
    auto stream = ParseStream("<</Height 3/BitsPerComponent 1/ImageMask true/Length 6>>stream\r\n" + bitmap +
                              "\r\nendstream");
    // The error is filled in beforehand to show that these calls do not touch it. Here a false
    // result comes without a reason, so the caller must not expect a message.
    CPDFException untouched("X", "Y", 2, "kept");
    EXPECT_FALSE(stream->EncodeCCITTFax(-1, false, &untouched));
    EXPECT_FALSE(stream->DecodeCCITTFax(nullptr, false, &untouched));
    EXPECT_EQ(Fields(untouched).message, "kept");
}

TEST(CPDFStreamFilters, FaxDecodingWithBlackIs1KeepsDecode)
{
    std::string bitmap = "\xff\x00\x0f\xf0\x00\xff"s;
    auto stream = ParseStream("<</Width 16/Height 3/BitsPerComponent 1/ColorSpace/DeviceGray/Decode[0 1]/Length 6>>"
                              "stream\r\n" + bitmap + "\r\nendstream");
    ASSERT_TRUE(stream);
    ASSERT_TRUE(stream->EncodeCCITTFax(-1));
    // The image had an explicit Decode of [0 1], which coding turned round to [1 0].
    EXPECT_EQ(Entry(*stream, "Decode"), "[1 0]");
    // With BlackIs1 true the decoding does not turn Decode back, so the entry stays at [1 0]. K is
    // -3 where the coding used -1, since any negative value means the same coding. The parameters
    // give no Columns, and still the rows must come back 16 pixels wide.
    auto params = Parse("<</K -3/BlackIs1 true>>");
    CPDFException error;
    ASSERT_TRUE(stream->DecodeCCITTFax(params.get(), false, &error)) << error.message.GetText();
    EXPECT_EQ(Entry(*stream, "Decode"), "[1 0]");
    EXPECT_EQ(Data(*stream), bitmap);
}

TEST(CPDFStreamFilters, JpegCodingReadsTheImageEntries)
{
    // Each of the 8 rows is a ramp from 0 to 240 in steps of 16. That makes 128 samples, the
    // Length given below, and a smooth picture that JPEG changes little.
    std::string samples;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            samples += static_cast<char>(x * 16);
    std::string text = "<</Width 16/Height 8/BitsPerComponent 8/ColorSpace/DeviceGray/Length 128>>stream\r\n" + samples +
                       "\r\nendstream";
    auto stream = ParseStream(text);
    ASSERT_TRUE(stream);
    CPDFException error;
    ASSERT_TRUE(stream->EncodeDCT(0, false, &error)) << error.message.GetText();
    EXPECT_EQ(Entry(*stream, "Filter"), "/DCTDecode");
    // JPEG data starts with the marker ff d8, which shows that the data was really coded.
    EXPECT_EQ(Data(*stream).substr(0, 2), "\xff\xd8");
    ASSERT_TRUE(stream->DecodeFilters(&error)) << error.message.GetText();
    std::string decoded = Data(*stream);
    ASSERT_EQ(decoded.size(), samples.size());
    // JPEG is lossy, so samples may be off by up to 3. They are compared as unsigned bytes,
    // because a plain char may be negative from 128 on.
    for (size_t i = 0; i < samples.size(); ++i)
        EXPECT_NEAR(static_cast<unsigned char>(decoded[i]), static_cast<unsigned char>(samples[i]), 3) << i;

    // An ICCBased space counts as its alternate; other families are refused by name.
    TestDoc doc;
    auto profile = std::make_unique<CPDFStream>();
    profile->SetObj(nullptr, "Alternate", std::make_unique<CPDFName>("DeviceGray"));
    CPDFObjRef profileRef = doc.Add(std::move(profile));
    // A null message marks a space that must work. DeviceRGB is a known space but needs 16 * 8 * 3
    // = 384 bytes where the stream holds 128, so it fails while reading the samples and not by its
    // name.
    const struct
    {
        std::string space;
        const char* message;
    } spaces[] = {
        {"[/ICCBased " + std::to_string(profileRef.objNum) + " 0 R]", nullptr},
        {"[/Indexed/DeviceGray 1<00ff>]", "invalid ColorSpace: Indexed"},
        {"/DeviceRGB", "cannot read image data"},
    };
    for (const auto& c : spaces) {
        auto image = ParseStream("<</Width 16/Height 8/BitsPerComponent 8/ColorSpace" + c.space + "/Length 128>>" +
                                     "stream\r\n" + samples + "\r\nendstream",
                                 &doc);
        ASSERT_TRUE(image) << c.space;
        CPDFException failure;
        EXPECT_EQ(image->EncodeDCT(50, false, &failure), c.message == nullptr) << c.space;
        if (c.message) {
            EXPECT_EQ(Fields(failure).message, c.message) << c.space;
        }
    }
}

// ---- outside judge: qpdf decodes every stream of the fixtures the same way

namespace {

std::string RunCommand(const std::string& command)
{
    // Output is collected in blocks with their counts, since decoded stream data may hold NUL
    // bytes. A command that cannot be started gives an empty text.
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    pclose(pipe);
    return output;
}

std::string ReadAll(const std::string& path)
{
    // The file is opened in binary mode because object positions are byte offsets into this text
    // and must hold for the file itself as well.
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Object number to the position right after "N 0 obj", for objects that start a line.
std::map<int, int64_t> IndexGenerationZeroObjects(const std::string& file)
{
    std::map<int, int64_t> index;
    // The match starts at the blank before the generation. The digits in front of it are walked
    // back over to find the number, and the character before those must be a line end, so text
    // inside a line is passed over. " 0 obj" has 6 characters, hence at + 6. If a number turns up
    // twice, the later object replaces the earlier one.
    for (size_t at = file.find(" 0 obj"); at != std::string::npos; at = file.find(" 0 obj", at + 1)) {
        size_t start = at;
        while (start > 0 && isdigit(static_cast<unsigned char>(file[start - 1])))
            --start;
        if (start == at || start == 0 || (file[start - 1] != '\n' && file[start - 1] != '\r'))
            continue;
        index[atoi(file.c_str() + start)] = static_cast<int64_t>(at + 6);
    }
    return index;
}

} // namespace

// The parameter is the file name of a fixture, so each file is reported as a test of its own.
class CPDFStreamJudge : public testing::TestWithParam<const char*>
{
};

TEST_P(CPDFStreamJudge, DecodedDataMatchesQpdf)
{
    // Without qpdf on the machine there is nothing to compare with, so the test ends here.
    if (!testsupport::HasTool("qpdf"))
        return;
    std::string path = std::string(VESK_TEST_FIXTURES) + "/" + GetParam();
    std::string file = ReadAll(path);
    std::map<int, int64_t> index = IndexGenerationZeroObjects(file);
    ASSERT_FALSE(index.empty());

    // The file's objects under their own numbers, so that indirect Lengths resolve.
    TestDoc doc;
    // The source path must be the same one that ParseFromFile opens below, or the streams would be
    // loaded at once instead of being deferred.
    doc.SetSourcePath(path);
    CPDFObjRef last;
    // Null objects are registered until the highest number of the file is reached, so that the
    // file's own objects can then take their places by number.
    while (last.objNum < index.rbegin()->first)
        last = doc.Add(std::make_unique<CPDFNull>());
    // The first pass registers everything but streams, among it the numbers that indirect Lengths
    // refer to. Such a number may stand after its stream in the file, so streams have to wait for
    // the second pass.
    for (const auto& [number, position] : index) {
        StrLoad in;
        in.Open(file.data(), static_cast<int64_t>(file.size()));
        in.Seek(position);
        std::unique_ptr<CPDFObject> object;
        try {
            object = CPDFObject::SerializeObject(&doc, in);
        } catch (const CPDFException&) {
            // Streams with an indirect Length come back below.
        }
        CPDFObjRef reference(number, 0);
        if (object && !object->IsA(CPDFObject::kStream)) {
            ASSERT_TRUE(doc.RegistObj(std::move(object), &reference));
        }
    }

    int streams = 0;
    int filtered = 0;
    for (const auto& [number, position] : index) {
        // The second pass reads from the file itself and not from the text in memory, because that
        // is what lets data be deferred.
        std::unique_ptr<CPDFStream> stream = ParseFromFile(path, -1, position, &doc);
        if (!stream)
            continue;
        ++streams;
        // This has to be checked before Data, which loads the bytes and ends the deferral. A
        // stream of Length 0 has nothing to fetch later and is not deferred.
        EXPECT_EQ(stream->IsDeferred(), stream->GetLength() > 0) << number;
        std::string show = "qpdf --show-object=" + std::to_string(number) + " ";
        // The raw bytes are compared before decoding, so a wrong position or Length shows up apart
        // from an error in a filter.
        EXPECT_EQ(Data(*stream), RunCommand(show + "--raw-stream-data '" + path + "'")) << "object " << number;
        // Counted here because DecodeFilters removes the Filter entry when it succeeds.
        if (stream->GetAtom("Filter"))
            ++filtered;
        CPDFException error;
        ASSERT_TRUE(stream->DecodeFilters(&error)) << "object " << number << ": " << error.message.GetText();
        EXPECT_EQ(Data(*stream), RunCommand(show + "--filtered-stream-data '" + path + "'")) << "object " << number;
        EXPECT_EQ(stream->GetLength(), stream->GetDataLength());
    }
    EXPECT_GT(streams, 0);
    if (std::string(GetParam()) == "object-filters.pdf") {
        // Makes sure that this fixture really puts filters to the test: if its streams were not
        // found or had no Filter, the comparisons above would pass without showing anything about
        // them.
        EXPECT_GE(filtered, 9);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CPDFStreamJudge,
                         testing::Values("object-text.pdf", "object-form.pdf", "object-image.pdf", "object-filters.pdf"));
