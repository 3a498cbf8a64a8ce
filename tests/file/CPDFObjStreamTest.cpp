// Tests of CPDFObjStream: typing, the offset table, fetching objects, and the
// checks against counts and offsets that the data cannot hold.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "HandOpenedDoc.h"
#include "StreamTestSupport.h"
#include "base/Store.h"
#include "pdfdoc/CPDFDoc.h"
#include "file/CPDFObjStream.h"
#include "object/CPDFArray.h"
#include "object/CPDFString.h"

namespace {

using filetest::ReadStream;

// Fixes the stream type for the shared helper. The result is typed but its offset table is still
// to be built, so tests call Parse themselves before they ask for entries or objects.
std::unique_ptr<CPDFObjStream> Realized(CPDFDoc& doc, const std::string& dict, const std::string& data)
{
    return filetest::Realized<CPDFObjStream>(doc, dict, data);
}

// The dictionary and data of an object stream that holds objects, given as
// (number, PDF text); the header is padded so that First is not its length.
std::pair<std::string, std::string> Packed(const std::vector<std::pair<int, std::string>>& objects)
{
    std::string header;
    std::string body;
    for (const auto& object : objects) {
        // The offset is the size of the body before the object is appended, so it counts from
        // First. With (one) and << /K 1 >> in front, each followed by a line end, the third object
        // gets 6 + 11 = 17.
        header += std::to_string(object.first) + " " + std::to_string(body.size()) + " ";
        body += object.second + "\n";
    }
    header += "    ";
    // First has to be taken after the padding is added, since it must equal the position at which
    // the body starts in the joined data.
    std::string dict = "/Type /ObjStm /N " + std::to_string(objects.size()) + " /First " +
                       std::to_string(header.size());
    return {dict, header + body};
}

TEST(CPDFObjStream, ParseBuildsTheOffsetTableFromTheHeader)
{
    CPDFDoc doc;
    auto [dict, data] = Packed({{11, "(one)"}, {12, "<< /K 1 >>"}, {40, "[1 2]"}});
    std::unique_ptr<CPDFObjStream> stream = Realized(doc, dict, data);
    ASSERT_TRUE(stream);
    ASSERT_TRUE(stream->Parse());
    ASSERT_EQ(stream->GetEntryCount(), 3);
    // The header writes offsets relative to First, while the table holds them relative to the
    // start of the data. Here the header is 16 characters plus 4 of padding, so First is 20 and
    // the entries hold 20, 26 and 37.
    int64_t first = stream->Get_First()->GetInt();
    const int64_t offsets[] = {0, 6, 17};
    const int32_t numbers[] = {11, 12, 40};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(stream->GetEntry(i)->objNum, numbers[i]);
        EXPECT_EQ(stream->GetEntry(i)->offset, first + offsets[i]);
    }
}

TEST(CPDFObjStream, GetObjReadsTheObjectAtEachIndex)
{
    CPDFDoc doc;
    auto [dict, data] = Packed({{11, "(one)"}, {12, "<< /K 1 >>"}, {40, "[1 2]"}});
    std::unique_ptr<CPDFObjStream> stream = Realized(doc, dict, data);
    ASSERT_TRUE(stream && stream->Parse());
    const uint32_t types[] = {CPDFObject::kString, CPDFObject::kDictionary, CPDFObject::kArray};
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<CPDFObject> object = stream->GetObj(i);
        ASSERT_TRUE(object) << i;
        EXPECT_EQ(object->GetType(), types[i]) << i;
    }
    // Going back to index 0 after the last object shows that reads do not depend on order. Each
    // call hands the caller an object of its own.
    std::unique_ptr<CPDFObject> again = stream->GetObj(0);
    ASSERT_TRUE(again);
    EXPECT_STREQ(static_cast<CPDFString*>(again.get())->GetText(), "one");
}

TEST(CPDFObjStream, IndexOutsideTheTableGivesNullWithoutError)
{
    CPDFDoc doc;
    auto [dict, data] = Packed({{11, "(one)"}, {12, "(two)"}});
    std::unique_ptr<CPDFObjStream> stream = Realized(doc, dict, data);
    ASSERT_TRUE(stream && stream->Parse());
    // With two entries, 2 is the first index past the end. Both bad indexes give null and leave
    // the error code at 0, so a caller cannot tell them from a failure by the null alone.
    EXPECT_FALSE(stream->GetObj(2));
    EXPECT_FALSE(stream->GetObj(-1));
    EXPECT_EQ(doc.GetError().code, 0);
}

TEST(CPDFObjStream, NZeroGivesAnEmptyTable)
{
    CPDFDoc doc;
    // First may be 0 and the data empty when N is 0, as there is no pair to read.
    std::unique_ptr<CPDFObjStream> stream = Realized(doc, "/Type /ObjStm /N 0 /First 0", "");
    ASSERT_TRUE(stream);
    EXPECT_TRUE(stream->Parse());
    EXPECT_EQ(stream->GetEntryCount(), 0);
    EXPECT_FALSE(stream->GetObj(0));
}

// One row of the failure table. The name becomes part of the test's name, so it has to be unique
// among the rows and made of letters and digits without spaces.
struct ParseFailure
{
    const char* name;
    const char* dict;
    const char* data;
    int code;
    const char* message;
};

// Adds nothing to its base; it exists because TEST_P needs a fixture class that carries the
// parameter type.
class ObjStreamParseFailure : public testing::TestWithParam<ParseFailure>
{
};

// Parse reports failure by returning false and leaves the details in the document that the stream
// was realized with, so the class, method, code and message are read from there.
TEST_P(ObjStreamParseFailure, IsRecordedInTheDocument)
{
    const ParseFailure& c = GetParam();
    CPDFDoc doc;
    std::unique_ptr<CPDFObjStream> stream = Realized(doc, c.dict, c.data);
    // The typing accepts even the rows whose N is negative or a name. Those faults come to light
    // in Parse, which is why a stream must exist here.
    ASSERT_TRUE(stream);
    EXPECT_FALSE(stream->Parse());
    const CPDFException& error = doc.GetError();
    EXPECT_STREQ(error.className.GetText(), "CPDFObjStream");
    EXPECT_STREQ(error.methodName.GetText(), "Parse");
    EXPECT_EQ(error.code, c.code);
    EXPECT_STREQ(error.message.GetText(), c.message);
}

// Shared by the two rows whose header ends early, once between pairs and once inside a pair.
const char kHeaderCut[] = "ioerror: the data ends where a pair of numbers of the object stream's header belongs";

// Faults in the header's numbers give code 4 with a message naming the token; an N that cannot be
// used gives code 5 with the getter's name as the message. In FewerPairsThanN the header is
// exactly First = 12 bytes and holds two pairs, so the third is missed at its end rather than read
// from the body. 4294967296 is 2 to the 32nd, one more than 32 bits can hold.
const ParseFailure kParseFailures[] = {
    {"FewerPairsThanN", "/Type /ObjStm /N 3 /First 12", "11 0 12 6   ", 4, kHeaderCut},
    {"PairCutShort", "/Type /ObjStm /N 2 /First 9", "11 0 12      ", 4, kHeaderCut},
    {"NegativeObjectNumber", "/Type /ObjStm /N 1 /First 6", "-3 0  (one)", 4, "invalidtoken: -3: the number -3 where a number of the object stream's header belongs"},
    {"NegativeOffset", "/Type /ObjStm /N 1 /First 6", "3 -1  (one)", 4, "invalidtoken: -1: the number -1 where a number of the object stream's header belongs"},
    {"OffsetThatIsNoNumber", "/Type /ObjStm /N 1 /First 6", "3 (x) (one)", 4, "invalidtoken: (: a string where a number of the object stream's header belongs"},
    {"OffsetBeyondThirtyTwoBits", "/Type /ObjStm /N 1 /First 14", "3 4294967296 (one)", 4,
     "invalidtoken: 4294967296: the number 4294967296 where a number of the object stream's header belongs"},
    {"NegativeN", "/Type /ObjStm /N -1 /First 0", "", 5, "CPDFObjStream::Get_Number()"},
    {"NThatIsNoNumber", "/Type /ObjStm /N /Two /First 0", "", 5, "CPDFObjStream::Get_Number()"},
    {"HugeN", "/Type /ObjStm /N 2000000000 /First 4", "1 0 (one)", 4,
     "ioerror: the data are too short for the pairs of numbers that N counts"},
};

// The last argument names each instance after its row, so a failing case shows up as HugeN, for
// example, instead of as an index.
INSTANTIATE_TEST_SUITE_P(CPDFObjStream, ObjStreamParseFailure, testing::ValuesIn(kParseFailures),
                         [](const testing::TestParamInfo<ParseFailure>& info) { return info.param.name; });

// A huge N is refused from the size of the data, before a table of that
// size exists.
TEST(CPDFObjStream, HugeNAllocatesNothing)
{
    CPDFDoc doc;
    // 2147483647 is the largest signed 32-bit value, so N itself is a valid integer and the
    // refusal has to come from comparing it with the nine bytes of data.
    std::unique_ptr<CPDFObjStream> stream = Realized(doc, "/Type /ObjStm /N 2147483647 /First 4", "1 0 (one)");
    ASSERT_TRUE(stream);
    EXPECT_FALSE(stream->Parse());
    EXPECT_EQ(stream->GetEntryCount(), 0);
}

TEST(CPDFObjStream, MissingFirstFailsTheParse)
{
    CPDFDoc doc;
    std::unique_ptr<CPDFObjStream> stream = Realized(doc, "/Type /ObjStm /N 0 /First 0", "");
    ASSERT_TRUE(stream);
    // First is removed after the typing, because Realize refuses a dictionary without it and Parse
    // would not be reached otherwise.
    stream->RemoveObj(nullptr, "First");
    EXPECT_FALSE(stream->Parse());
    EXPECT_STREQ(doc.GetError().message.GetText(), "CPDFObjStream::Get_First()");
}

TEST(CPDFObjStream, LoadObjFailures)
{
    struct Case
    {
        int64_t offset;
        const char* message;
    };
    // "(one) endobj" behind a four-byte header.
    const Case cases[] = {
        {99, "ioerror: the object's offset lies outside the object stream's data"},
        {-1, "ioerror: the object's offset lies outside the object stream's data"},
        {10, "invalidtoken: endobj: the word endobj where a value belongs"},
        {16, "ioerror: the data ends where a value belongs"},
    };
    // Each case gets a new document, so the error read below cannot be left over from the case
    // before.
    for (const Case& c : cases) {
        CPDFDoc doc;
        std::unique_ptr<CPDFObjStream> stream = Realized(doc, "/Type /ObjStm /N 1 /First 4", "1 0 (one) endobj");
        ASSERT_TRUE(stream && stream->Parse());
        // LoadObj takes an offset from the start of the data, not from First: in the 16 bytes
        // here, 10 is the e of endobj. Offset 16, equal to the length, still passes the range
        // check and fails afterwards for want of a value, whereas 99 and -1 are refused as
        // outside.
        EXPECT_FALSE(stream->LoadObj(CPDFObjRef(1, 0), c.offset)) << c.offset;
        const CPDFException& error = doc.GetError();
        EXPECT_STREQ(error.className.GetText(), "CPDFObjStream");
        EXPECT_STREQ(error.methodName.GetText(), "LoadObj");
        EXPECT_EQ(error.code, 4);
        EXPECT_STREQ(error.message.GetText(), c.message) << c.offset;
    }
}

// The whole stream was decrypted when it was read; its objects are not
// decrypted a second time, whatever key the document holds.
TEST(CPDFObjStream, ObjectsAreNotDecryptedAgain)
{
    CPDFDoc doc;
    const uint8_t key[5] = {1, 2, 3, 4, 5};
    // The key length is given in bits, so 40 stands for the five bytes above. The key is set
    // before the stream is realized, and is thus in place for everything that follows.
    doc.SetDecryptKey(key, 40);
    auto [dict, data] = Packed({{7, "(plain text)"}});
    std::unique_ptr<CPDFObjStream> stream = Realized(doc, dict, data);
    ASSERT_TRUE(stream && stream->Parse());
    std::unique_ptr<CPDFObject> object = stream->GetObj(0);
    ASSERT_TRUE(object && object->IsA(CPDFObject::kString));
    // Had the key been applied to the string, its text would no longer match what was packed.
    EXPECT_STREQ(static_cast<CPDFString*>(object.get())->GetText(), "plain text");
}

TEST(CPDFObjStream, RealizeTypesNAndFirst)
{
    CPDFDoc doc;
    // ReadStream gives the plain stream, before any typing, so that the test can call Realize
    // itself and look at both sides of it.
    std::unique_ptr<CPDFStream> loaded = ReadStream(doc, "/Type /ObjStm /N 1 /First 4", "1 0 (one)");
    ASSERT_TRUE(loaded);
    CPDFObjStream stream;
    ASSERT_TRUE(stream.Realize(&doc, *loaded));
    // Realize takes the contents over from the loaded stream, whose dictionary is left empty. The
    // nine bytes of data are checked on the new stream below.
    EXPECT_TRUE(loaded->IsEmpty());
    EXPECT_EQ(stream.GetStructKind(), CPDFFileStruct::kObjStream);
    EXPECT_EQ(stream.GetDocument(), &doc);
    EXPECT_EQ(stream.Get_Number()->GetType(), CPDFObject::kInteger);
    EXPECT_EQ(stream.Get_First()->GetType(), CPDFObject::kInteger);
    EXPECT_EQ(stream.GetDataLength(), 9);
}

TEST(CPDFObjStream, RealizeNeedsNAndFirst)
{
    // Each dictionary lacks one of the two keys, so neither can be made optional without failing a
    // case.
    for (const char* dict : {"/Type /ObjStm /First 4", "/Type /ObjStm /N 1"}) {
        CPDFDoc doc;
        std::unique_ptr<CPDFStream> loaded = ReadStream(doc, dict, "");
        ASSERT_TRUE(loaded);
        CPDFObjStream stream;
        EXPECT_FALSE(stream.Realize(&doc, *loaded)) << dict;
    }
}

TEST(CPDFObjStream, RecognisesOnlyObjectStreams)
{
    struct Case
    {
        const char* dict;
        bool expected;
    };
    // The first row is the pattern and the others each change or drop one entry. All are read with
    // empty data, so the decision has to come from the dictionary: the first is recognised
    // although its N promises an object that is not there.
    const Case cases[] = {
        {"/Type /ObjStm /N 1 /First 4", true},
        {"/Type /XRef /N 1 /First 4", false},
        {"/N 1 /First 4", false},
        {"/Type /ObjStm /First 4", false},
        {"/Type /ObjStm /N 1", false},
        {"/Type /ObjStm /N 1 /First (4)", false},
    };
    for (const Case& c : cases) {
        CPDFDoc doc;
        std::unique_ptr<CPDFStream> stream = ReadStream(doc, c.dict, "");
        ASSERT_TRUE(stream);
        EXPECT_EQ(CPDFObjStream::IsObjStream(*stream), c.expected) << c.dict;
    }
}

TEST(CPDFObjStream, DuplicateIsAnObjectStreamWithTheSameEntriesAndData)
{
    CPDFDoc doc;
    auto [dict, data] = Packed({{3, "(three)"}});
    std::unique_ptr<CPDFObjStream> stream = Realized(doc, dict, data);
    ASSERT_TRUE(stream);
    CPDFDoc target;
    // The target document comes first and the source second. The copy belongs to the target, so
    // its later errors and lookups go there.
    std::unique_ptr<CPDFObject> copy = stream->Duplicate(&target, &doc);
    auto* typed = dynamic_cast<CPDFObjStream*>(copy.get());
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->GetDocument(), &target);
    // Compares by pointer and length, so that a zero byte within the data would not end the
    // comparison early.
    EXPECT_EQ(std::string(typed->GetData(), static_cast<size_t>(typed->GetDataLength())), data);
    // The source was not parsed, and the copy builds its own table from the copied data.
    ASSERT_TRUE(typed->Parse());
    std::unique_ptr<CPDFObject> object = typed->GetObj(0);
    ASSERT_TRUE(object && object->IsA(CPDFObject::kString));
}

} // namespace

// Extends naming a plain object stream that the registry holds (registered
// rather than loaded): the typing leaves a parsed object stream there.
TEST(CPDFObjStream, ExtendsOfARegisteredStreamIsTypedInTheRegistry)
{
    CPDFDoc doc;
    ASSERT_TRUE(doc.Create(nullptr, 1, 7));
    auto [baseDict, baseData] = Packed({{20, "(base)"}});
    CPDFObjRef baseRef;
    // Ownership of the plain stream goes to the document, which fills in baseRef. The Extends
    // entry below has to be written from that reference, not from an assumed object number.
    ASSERT_TRUE(doc.RegistObj(ReadStream(doc, baseDict, baseData), &baseRef));
    auto [dict, data] = Packed({{21, "(top)"}});
    std::string extends = " /Extends " + std::to_string(baseRef.objNum) + " " + std::to_string(baseRef.genNum) + " R";
    std::unique_ptr<CPDFObjStream> stream = Realized(doc, dict + extends, data);
    ASSERT_TRUE(stream) << doc.GetError().message.GetText();
    // The same reference now leads to an object stream where a plain stream was registered.
    // Pointers to the registered object that were taken before the typing must not be relied on
    // afterwards.
    auto* typed = dynamic_cast<CPDFObjStream*>(doc.GetObj(baseRef));
    ASSERT_TRUE(typed);
    EXPECT_EQ(stream->Get_Extends(), typed);
    // The test does not call Parse on the base, so this entry shows that realizing the extending
    // stream has already done so.
    ASSERT_EQ(typed->GetEntryCount(), 1);
    EXPECT_EQ(typed->GetEntry(0)->objNum, 20);
    // The dictionary keeps the reference although Get_Extends gives the typed object, so the entry
    // is still an indirect one.
    EXPECT_TRUE(stream->GetAtom("Extends")->IsRef());
}

// ---- through the document

namespace {

using filetest::HandOpenedDoc;

// VESK_TEST_FIXTURES has to be defined by the build as a string literal naming the fixture
// directory.
std::string Fixture(const char* name)
{
    return std::string(VESK_TEST_FIXTURES) + "/" + name;
}

// Loads every object that an in-use entry of any revision names; returns the
// number loaded and fails the test at the first that does not load.
int LoadEveryObject(HandOpenedDoc& doc)
{
    int loaded = 0;
    // An object that two revisions both list as in use is counted once for each of them, so the
    // result is a number of entries and not of distinct objects.
    for (int revision = 0; revision < doc.GetRevisionCount(); ++revision) {
        std::vector<CPDFObjRef> references;
        // The references are gathered first and loaded afterwards, so that no object is loaded
        // while the walk over the entries is still running.
        doc.GetXRefAt(revision)->ForEachEntry([&](int32_t number, const CPDFXRef::CPDFXRefEntry& entry) {
            if (entry.inUse)
                references.emplace_back(number, entry.genNum);
        });
        for (const CPDFObjRef& reference : references) {
            CPDFObject* object = doc.GetObj(reference);
            EXPECT_TRUE(object) << reference.objNum << " " << reference.genNum << ": "
                                << doc.GetError().message.GetText();
            loaded += object ? 1 : 0;
        }
    }
    return loaded;
}

TEST(CPDFObjStream, EveryObjectOfTheFixturesLoads)
{
    struct Case
    {
        const char* file;
        int objects;
    };
    // The hybrid file's first revision holds 50 objects, its update 4.
    const Case cases[] = {{"xref-stream-predictor12.pdf", 36}, {"xref-stream-qdf.pdf", 52}, {"xref-hybrid.pdf", 54}};
    // The exact count matters because LoadEveryObject can check only the entries it is given; an
    // entry lost while the cross-reference data was read would otherwise go unnoticed.
    for (const Case& c : cases) {
        HandOpenedDoc doc;
        doc.ReadFile(Fixture(c.file));
        EXPECT_EQ(LoadEveryObject(doc), c.objects) << c.file;
    }
}

TEST(CPDFObjStream, ASecondObjectOfTheSameStreamUsesTheParsedStream)
{
    HandOpenedDoc doc;
    doc.ReadFile(Fixture("xref-stream-predictor12.pdf"));
    // Objects 2 and 3 are stored in object stream 1.
    ASSERT_EQ(doc.GetXRef()->GetEntry(2)->kind, CPDFXRef::CPDFXRefEntry::kCompressed);
    // For a compressed entry, objNum is the number of the object stream that holds the object, not
    // the object's own number.
    ASSERT_EQ(doc.GetXRef()->GetEntry(3)->objNum, 1);
    ASSERT_TRUE(doc.GetObj(CPDFObjRef(2, 0)));
    // FindObj with false looks among the objects already held and does not load, so finding stream
    // 1 here means that loading object 2 left it there.
    auto* stream = dynamic_cast<CPDFObjStream*>(doc.FindObj(CPDFObjRef(1, 0), false));
    ASSERT_TRUE(stream);
    const CPDFObjStream::CPDFObjEntry* firstEntry = stream->GetEntry(0);
    ASSERT_TRUE(doc.GetObj(CPDFObjRef(3, 0)));
    EXPECT_EQ(doc.FindObj(CPDFObjRef(1, 0), false), stream);
    // An unchanged entry address, together with the unchanged stream, shows that the table was not
    // built a second time for object 3.
    EXPECT_EQ(stream->GetEntry(0), firstEntry);
}

TEST(CPDFObjStream, HybridFileTakesObjectsFreeInItsTableFromItsObjectStream)
{
    HandOpenedDoc doc;
    doc.ReadFile(Fixture("xref-hybrid.pdf"));
    ASSERT_EQ(doc.GetRevisionCount(), 2);
    // The trailer dictionary no longer carries XRefStm once the file is read, so the hybrid link
    // cannot be looked up there.
    EXPECT_FALSE(doc.GetTrailer()->GetDict().HasKey("XRefStm"));
    CPDFDict* info = doc.GetTrailer()->Get_Info();
    ASSERT_TRUE(info) << doc.GetError().message.GetText();
    // Either string type is accepted, since a title may be held as a plain string or as a text
    // string.
    auto* title = ObjectCast<CPDFString>(info->GetObj(&doc, "Title"), CPDFObject::kString | CPDFObject::kText);
    ASSERT_TRUE(title);
    EXPECT_STREQ(title->GetText(), "Hybrid update");
    auto* acroForm = ObjectCast<CPDFDict>(doc.GetObj(CPDFObjRef(3, 0)), CPDFObject::kDictionary);
    ASSERT_TRUE(acroForm);
    auto* fields = ObjectCast<CPDFArray>(acroForm->GetObj(&doc, "Fields"), CPDFObject::kArray);
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->GetCount(), 5);
    EXPECT_TRUE(doc.FindObj(CPDFObjRef(2, 0), false));
    // The test has not asked for object 51 by number. It is held as an object stream because the
    // lookups above went through it.
    EXPECT_TRUE(dynamic_cast<CPDFObjStream*>(doc.FindObj(CPDFObjRef(51, 0), false)));
}

// A file whose cross-reference stream stores objects in object streams that
// loop: through Extends (1 and 2), by extending themselves (3), by holding
// themselves (6), and by holding each other (7 and 8); beside them a sound
// chain (12 extends 4, which names a plain dictionary).
std::string LoopingFile()
{
    using filetest::PDFWriter;
    PDFWriter pdf;
    // First is fixed at 5 because each header, such as "10 0 ", has a two-digit number, a
    // one-digit offset and two spaces. A longer number would need another First.
    auto objStm = [](const char* extends, const char* objects) {
        return PDFWriter::Stream("/Type /ObjStm /N 1 /First 5 /Extends " + std::string(extends), objects);
    };
    pdf.Add(1, objStm("2 0 R", "10 0 (a)"));
    pdf.Add(2, objStm("1 0 R", "10 0 (b)"));
    pdf.Add(3, objStm("3 0 R", "10 0 (c)"));
    pdf.Add(4, objStm("5 0 R", "11 0 (d)"));
    pdf.Add(5, "<< /K 1 >>");
    pdf.Add(12, objStm("4 0 R", "13 0 (e)"));
    // The three fields of a cross-reference stream row. Kind 0 is free, kind 1 has a file offset
    // in second, and kind 2 has the number of the holding object stream in second and the index
    // within it in third.
    struct Row
    {
        int kind, second, third;
    };
    // The zero offsets of the kind 1 rows are placeholders that the loop below fills in. Objects
    // 6, 7 and 8 have no body in the file: 6 is said to lie in 6, 7 in 8 and 8 in 7, so the loops
    // exist in this table alone.
    std::map<int, Row> rows = {
        {1, {1, 0, 0}}, {2, {1, 0, 0}}, {3, {1, 0, 0}}, {4, {1, 0, 0}}, {5, {1, 0, 0}}, {6, {2, 6, 0}},
        {7, {2, 8, 0}}, {8, {2, 7, 0}}, {10, {2, 1, 0}}, {11, {2, 4, 0}}, {12, {1, 0, 0}}, {13, {2, 12, 0}},
    };
    const int xrefNumber = 14;
    // Taken before object 14 is added, because the stream has to contain the offset at which it
    // will itself begin.
    int64_t xrefOffset = pdf.Size();
    std::string data;
    // Rows are found by position, so each number from 0 to 14 needs one, in order: 15 rows as Size
    // says. Numbers missing from the map, such as 0 and 9, stay free.
    for (int number = 0; number <= xrefNumber; ++number) {
        Row row = {0, 0, 0};
        if (rows.count(number))
            row = rows[number];
        if (row.kind == 1 && number != xrefNumber)
            row.second = static_cast<int>(pdf.OffsetOf(number));
        // OffsetOf cannot serve here, as object 14 is added only after its data is complete.
        if (number == xrefNumber)
            row = {1, static_cast<int>(xrefOffset), 0};
        data += static_cast<char>(row.kind);
        // W [1 2 1] gives second two bytes, high byte first: an offset of 300 is written as 1 and
        // 44. The file must therefore stay below 65536 bytes.
        data += static_cast<char>(row.second >> 8);
        data += static_cast<char>(row.second & 0xFF);
        data += static_cast<char>(row.third);
    }
    pdf.Add(xrefNumber, PDFWriter::Stream("/Type /XRef /Size 15 /W [1 2 1]", data));
    return pdf.Finish(xrefOffset);
}

TEST(CPDFObjStream, LoopsOfObjectStreamsEndInAnError)
{
    HandOpenedDoc doc;
    doc.ReadFile(filetest::WriteTempFile("objstm-loops.pdf", LoopingFile()));
    // Object 10 is an ordinary string, but it is stored in stream 1 and so fails with that
    // stream's loop. All the numbers are tried on one document, so an earlier failure must not
    // change the outcome of a later one.
    const int loops[] = {1, 2, 3, 6, 7, 8, 10};
    for (int number : loops) {
        EXPECT_FALSE(doc.GetObj(CPDFObjRef(number, 0))) << number;
        const CPDFException& error = doc.GetError();
        EXPECT_EQ(error.code, kInvalidFormat) << number;
        // rfind with position 0 can match only at the start, which makes this a test for the
        // prefix.
        EXPECT_EQ(error.message.ToString().rfind("circularref: ", 0), 0u) << number << ": " << error.message.GetText();
    }
    // Nothing of a failed load stays behind, and sound streams still load.
    EXPECT_FALSE(doc.FindObj(CPDFObjRef(1, 0), false));
    // The chain runs from 12 to 4 to 5. Object 5 is a plain dictionary, and that does not keep 12
    // or 4 from loading.
    auto* extended = dynamic_cast<CPDFObjStream*>(doc.GetObj(CPDFObjRef(12, 0)));
    ASSERT_TRUE(extended);
    CPDFObjStream* base = extended->Get_Extends();
    ASSERT_TRUE(base);
    // The base is the document's own object and not a private copy, and it is already parsed, as
    // the entry count shows.
    EXPECT_EQ(base, doc.FindObj(CPDFObjRef(4, 0), false));
    EXPECT_EQ(base->GetEntryCount(), 1);
    auto* d = ObjectCast<CPDFString>(doc.GetObj(CPDFObjRef(11, 0)), CPDFObject::kString | CPDFObject::kText);
    ASSERT_TRUE(d);
    EXPECT_STREQ(d->GetText(), "d");
}

} // namespace

TEST(CPDFObjStream, TheLastObjectMayEndAtTheEndOfTheData)
{
    // Names and numbers have no closing delimiter, so with the line end gone nothing but the end
    // of the data finishes them. That end has to count as the end of the token, not as an error.
    for (const char* last : {"/Last", "42", "-.5"}) {
        CPDFDoc doc;
        auto [dict, data] = Packed({{11, "(one)"}, {12, last}});
        data.pop_back();  // no line end after the last object
        std::unique_ptr<CPDFObjStream> stream = Realized(doc, dict, data);
        ASSERT_TRUE(stream && stream->Parse()) << last;
        std::unique_ptr<CPDFObject> object = stream->GetObj(1);
        ASSERT_TRUE(object) << last;
        StrStore out;
        out.Open();
        object->Serialize(out);
        // The number -.5 is written back in normal form with a leading zero; the name and the
        // integer come back as they were.
        EXPECT_EQ(std::string(out.GetBuffer(), static_cast<size_t>(out.GetSize())), last[0] == '-' ? "-0.5" : last);
    }
}

namespace {

// A file of count object streams (objects 1 to count), each holding one
// dictionary << /K n >> as object count + n, behind a cross-reference stream.
std::string ManyObjectStreams(int count)
{
    using filetest::PDFWriter;
    PDFWriter pdf;
    for (int n = 1; n <= count; ++n) {
        // For count 40 and n 3 this gives "43 0 << /K 3 >>", and the position of the first < is 5.
        // Finding First this way keeps it right as the numbers gain digits.
        std::string object = std::to_string(count + n) + " 0 << /K " + std::to_string(n) + " >>";
        pdf.Add(n, PDFWriter::Stream("/Type /ObjStm /N 1 /First " + std::to_string(object.find('<')), object));
    }
    // Streams take 1 to count and their dictionaries count + 1 to 2 * count, which leaves this as
    // the next free number.
    const int xrefNumber = 2 * count + 1;
    int64_t xrefOffset = pdf.Size();
    std::string data;
    // Writes the four bytes that W [1 2 1] asks for. Offsets and stream numbers share the two-byte
    // field, so both must stay below 65536.
    auto row = [&data](int kind, int second, int third) {
        data += static_cast<char>(kind);
        data += static_cast<char>(second >> 8);
        data += static_cast<char>(second & 0xFF);
        data += static_cast<char>(third);
    };
    // Rows must follow in order of object number: the free entry, the streams, the dictionaries,
    // then the cross-reference stream. That makes 2 * count + 2 rows, the value written as Size.
    row(0, 0, 0);
    for (int n = 1; n <= count; ++n)
        row(1, static_cast<int>(pdf.OffsetOf(n)), 0);
    for (int n = 1; n <= count; ++n)
        row(2, n, 0);
    row(1, static_cast<int>(xrefOffset), 0);
    pdf.Add(xrefNumber, PDFWriter::Stream("/Type /XRef /Size " + std::to_string(xrefNumber + 1) + " /W [1 2 1]", data));
    return pdf.Finish(xrefOffset);
}

} // namespace

// Every object stream is decoded once while it stays in use, and no more of
// them stay decoded at once than the document's bound; one dropped is decoded
// again when one of its objects is asked for.
TEST(CPDFObjStream, ADocumentKeepsABoundedNumberOfParsedStreams)
{
    // Eight streams more than the bound, so at least eight must be dropped before the first round
    // ends.
    const int count = static_cast<int>(CPDFDoc::kMaxParsedObjStreams) + 8;
    HandOpenedDoc doc;
    doc.ReadFile(filetest::WriteTempFile("objstm-many.pdf", ManyObjectStreams(count)));
    // Counts without loading, since FindObj with false looks only at what is held. A stream that
    // was dropped gives null in the cast and adds nothing.
    auto parsedStreams = [&] {
        int parsed = 0;
        for (int n = 1; n <= count; ++n)
            parsed += dynamic_cast<CPDFObjStream*>(doc.FindObj(CPDFObjRef(n, 0), false)) ? 1 : 0;
        return parsed;
    };
    // The second round asks again for objects whose streams were dropped, so those streams have to
    // be decoded anew.
    for (int round = 0; round < 2; ++round) {
        for (int n = 1; n <= count; ++n) {
            auto* object = ObjectCast<CPDFDict>(doc.GetObj(CPDFObjRef(count + n, 0)), CPDFObject::kDictionary);
            ASSERT_TRUE(object) << n << ": " << doc.GetError().message.GetText();
            auto* k = ObjectCast<CPDFNumber>(object->GetObj(&doc, "K"), CPDFObject::kNumber);
            ASSERT_TRUE(k);
            // Each dictionary holds its own n, so the value shows that the object came from the
            // right stream even after others were dropped.
            EXPECT_EQ(k->GetInt(), n);
            // Checked after each load, because a count taken at the end would miss a moment when
            // the bound was exceeded.
            EXPECT_LE(parsedStreams(), static_cast<int>(CPDFDoc::kMaxParsedObjStreams));
            // Forgotten, so that the next round loads it from its stream again.
            for (int revision = 0; revision < doc.GetRevisionCount(); ++revision)
                doc.GetBodyAt(revision)->RemoveObj(CPDFObjRef(count + n, 0));
        }
    }
    // Equality here rules out a document that keeps fewer streams than it may; one that dropped
    // each stream at once would still pass the check inside the loop.
    EXPECT_EQ(parsedStreams(), static_cast<int>(CPDFDoc::kMaxParsedObjStreams));
}
