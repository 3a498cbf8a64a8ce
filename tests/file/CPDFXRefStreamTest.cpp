// Tests of CPDFXRefStream: typing, decoding entries into a section, the
// checks that come before any allocation, and the trailer's entries.
#include <optional>
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FileStructTestSupport.h"
#include "HandOpenedDoc.h"
#include "TestSupport.h"
#include "StreamTestSupport.h"
#include "base/Load.h"
#include "pdfdoc/CPDFDoc.h"
#include "file/CPDFEncrypt.h"
#include "file/CPDFXRefStream.h"
#include "object/CPDFArray.h"

namespace {

using Entry = CPDFXRef::CPDFXRefEntry;

using filetest::ReadStream;

std::unique_ptr<CPDFXRefStream> RealizedXRefStream(CPDFDoc& doc, const std::string& dict, const std::string& data)
{
    return filetest::Realized<CPDFXRefStream>(doc, dict, data);
}

// Builds the data byte by byte, so zero bytes survive; a string made from a plain literal would
// end at the first of them. Each int keeps only its low eight bits, so a wider field has to be
// split by hand: offset 15 in two bytes is 0, 15.
std::string Bytes(std::initializer_list<int> bytes)
{
    std::string text;
    for (int byte : bytes)
        text.push_back(static_cast<char>(byte));
    return text;
}

// What one object number must look like after decoding. The meaning of objNum and position depends
// on kind: a compressed entry has the object stream's number in objNum and the index within it in
// position, a used one has its own number and byte offset, and a free one has the next free number
// in position.
struct ExpectedEntry
{
    int32_t number;
    int32_t kind;
    int32_t objNum;
    int32_t genNum;
    int64_t position;
    bool inUse;
};

struct DecodeCase
{
    const char* name;
    const char* dict;
    std::string data;
    // The highest object number the section reaches, not the number of entries: three entries for
    // 3, 4 and 10 give 10, and object 0 alone adds nothing.
    int32_t count;
    // Head of the free list, 0 when it is empty.
    int32_t firstFree;
    // Listed in ascending object number, whatever order the stream uses, because the test compares
    // the numbers as one sequence. Object 0 is left out, since it yields no entry of its own.
    std::vector<ExpectedEntry> entries;
};

class XRefStreamDecode : public testing::TestWithParam<DecodeCase>
{
};

// Parses one stream into an empty section and compares count, free head and each entry. A
// difference in a single field names the object it belongs to.
TEST_P(XRefStreamDecode, MakesTheEntriesOfTheTable)
{
    const DecodeCase& c = GetParam();
    CPDFDoc doc;
    std::unique_ptr<CPDFXRefStream> stream = RealizedXRefStream(doc, c.dict, c.data);
    ASSERT_TRUE(stream);
    CPDFXRef xref;
    ASSERT_TRUE(stream->Parse(xref)) << doc.GetError().message.GetText();
    EXPECT_EQ(xref.GetCount(), c.count);
    EXPECT_EQ(xref.GetFirstFree(), c.firstFree);
    std::vector<int32_t> present;
    // Gathers the numbers that are really there, so that an entry nobody expected, such as one in
    // a gap between Index pairs, fails the comparison at the end. Looking up the expected numbers
    // alone would miss it.
    xref.ForEachEntry([&](int32_t number, const Entry&) { present.push_back(number); });
    std::vector<int32_t> expectedNumbers;
    for (const ExpectedEntry& e : c.entries) {
        expectedNumbers.push_back(e.number);
        const std::optional<Entry> entry = xref.GetEntry(e.number);
        // Stops here when the entry is absent, as the lines below dereference the optional.
        ASSERT_TRUE(entry) << "object " << e.number;
        EXPECT_EQ(entry->kind, e.kind) << "object " << e.number;
        EXPECT_EQ(entry->objNum, e.objNum) << "object " << e.number;
        EXPECT_EQ(entry->genNum, e.genNum) << "object " << e.number;
        EXPECT_EQ(entry->position, e.position) << "object " << e.number;
        EXPECT_EQ(entry->inUse, e.inUse) << "object " << e.number;
    }
    EXPECT_EQ(present, expectedNumbers);
}

// The free list is rebuilt while decoding. In FreeEntriesChainInStreamOrder the Index visits 0, 5,
// 2 and 8, so the head is 5 and the links run 5 to 2 to 8 to 0; the 9 stored for object 0 is
// dropped. That stored head counts only when no free entry follows, as with the 7 two cases
// further down. An entry of unknown kind reads as free but is skipped by the chain: 1 links to 3,
// past 2.
const DecodeCase kDecodeCases[] = {
    {"WithoutIndexCoversZeroToSize", "/Type /XRef /Size 3 /W [1 2 1]",
     Bytes({0, 0, 0, 0xFF, 1, 0, 15, 0, 2, 0, 7, 3}), 2, 0,
     {{1, Entry::kInUse, 1, 0, 15, true}, {2, Entry::kCompressed, 7, 0, 3, true}}},
    {"IndexPairsMakeOnlyTheirEntries", "/Type /XRef /Size 11 /Index [3 2 10 1] /W [1 2 1]",
     Bytes({1, 0, 30, 0, 1, 0, 40, 2, 2, 0, 9, 0}), 10, 0,
     {{3, Entry::kInUse, 3, 0, 30, true}, {4, Entry::kInUse, 4, 2, 40, true}, {10, Entry::kCompressed, 9, 0, 0, true}}},
    {"AbsentFieldsTakeTheirDefaults", "/Type /XRef /Size 3 /Index [1 2] /W [0 2 0]", Bytes({0, 16, 1, 0}), 2, 0,
     {{1, Entry::kInUse, 1, 0, 16, true}, {2, Entry::kInUse, 2, 0, 256, true}}},
    {"FourByteFieldsAreBigEndian", "/Type /XRef /Size 2 /Index [1 1] /W [1 4 2]", Bytes({1, 0x80, 0, 0, 1, 0, 4}),
     1, 0, {{1, Entry::kInUse, 1, 4, 0x80000001LL, true}}},
    {"UnknownKindIsFreeButNotChained", "/Type /XRef /Size 4 /W [1 1 1]",
     Bytes({0, 0, 0, 0, 9, 0, 3, 5, 5, 0, 0, 1}), 3, 1,
     {{1, Entry::kFree, 1, 0, 3, false}, {2, Entry::kFree, 2, 0, 0, false}, {3, Entry::kFree, 3, 1, 0, false}}},
    {"FreeEntriesChainInStreamOrder", "/Type /XRef /Size 9 /Index [0 1 5 1 2 1 8 1] /W [1 1 1]",
     Bytes({0, 9, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0}), 8, 5,
     {{2, Entry::kFree, 2, 4, 8, false}, {5, Entry::kFree, 5, 0, 2, false}, {8, Entry::kFree, 8, 0, 0, false}}},
    {"HeadFromObjectZeroSurvivesWithoutFreeEntries", "/Type /XRef /Size 2 /W [1 1 1]", Bytes({0, 7, 0, 1, 20, 0}),
     1, 7, {{1, Entry::kInUse, 1, 0, 20, true}}},
    {"EmptySubsectionChangesNothing", "/Type /XRef /Size 8 /Index [7 0] /W [1 1 1]", "", 0, 0, {}},
    {"LaterEntryForTheSameNumberWins", "/Type /XRef /Size 2 /Index [1 1 1 1] /W [1 1 1]", Bytes({1, 10, 0, 1, 20, 0}),
     1, 0, {{1, Entry::kInUse, 1, 0, 20, true}}},
};

// The case's name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(CPDFXRefStream, XRefStreamDecode, testing::ValuesIn(kDecodeCases),
                         [](const testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

// One malformed stream with the code and message it must leave in the document. In the table, code
// 5 goes with an entry of the dictionary that is refused and names its getter, code 4 with data
// too short for the entries declared.
struct FailureCase
{
    const char* name;
    const char* dict;
    std::string data;
    int code;
    const char* message;
};

class XRefStreamFailure : public testing::TestWithParam<FailureCase>
{
};

// Every failure is recorded in the document, and none of them lets the
// section's table grow first: the counts are checked against the data before.
TEST_P(XRefStreamFailure, IsRecordedBeforeTheTableGrows)
{
    const FailureCase& c = GetParam();
    CPDFDoc doc;
    std::unique_ptr<CPDFXRefStream> stream = RealizedXRefStream(doc, c.dict, c.data);
    ASSERT_TRUE(stream);
    CPDFXRef xref;
    EXPECT_FALSE(stream->Parse(xref));
    // Parse only returns false; the reason has to be read from the document the stream was
    // realized with.
    const CPDFException& error = doc.GetError();
    EXPECT_STREQ(error.className.GetText(), "CPDFXRefStream");
    EXPECT_STREQ(error.methodName.GetText(), "Parse");
    EXPECT_EQ(error.code, c.code);
    EXPECT_STREQ(error.message.GetText(), c.message);
    // A count still at 0 shows that the refusal came before the section was sized.
    EXPECT_EQ(xref.GetCount(), 0);
}

const char kShortData[] = "ioerror: the stream's data hold fewer entries than its Index names";

// Several cases pin one check apart from the others. EntriesOfNoBytes declares a million entries
// that need no data, so a comparison with the data length could not stop it. Two counts of
// 2147483647 add up to 4294967294, which would wrap to -2 in 32 bits and pass as small.
// NumberBeyondWhatASectionCovers supplies its full three bytes, so only the object number itself
// can be the cause.
const FailureCase kFailureCases[] = {
    {"WidthAboveFour", "/Type /XRef /Size 2 /W [1 2 5]", std::string(16, '\0'), 5, "CPDFXRefStream::Get_Width()"},
    {"TwoWidths", "/Type /XRef /Size 2 /W [1 2]", std::string(6, '\0'), 5, "CPDFXRefStream::Get_Width()"},
    {"NegativeWidth", "/Type /XRef /Size 2 /W [1 -1 1]", std::string(6, '\0'), 5, "CPDFXRefStream::Get_Width()"},
    {"WidthThatIsNoInteger", "/Type /XRef /Size 2 /W [1 /Two 1]", std::string(6, '\0'), 5,
     "CPDFXRefStream::Get_Width()"},
    {"EntriesOfNoBytes", "/Type /XRef /Size 1000000 /W [0 0 0]", "", 5, "CPDFXRefStream::Get_Width()"},
    {"OddIndex", "/Type /XRef /Size 4 /Index [0 4 7] /W [1 1 1]", std::string(12, '\0'), 5,
     "CPDFXRefStream::Get_Index()"},
    {"NegativeFirstNumber", "/Type /XRef /Size 4 /Index [-1 2] /W [1 1 1]", std::string(6, '\0'), 5,
     "CPDFXRefStream::Get_Index()"},
    {"NegativeCount", "/Type /XRef /Size 4 /Index [1 -2] /W [1 1 1]", std::string(6, '\0'), 5,
     "CPDFXRefStream::Get_Index()"},
    {"IndexThatIsNoInteger", "/Type /XRef /Size 4 /Index [1 (2)] /W [1 1 1]", std::string(6, '\0'), 5,
     "CPDFXRefStream::Get_Index()"},
    {"NegativeSize", "/Type /XRef /Size -4 /W [1 1 1]", std::string(6, '\0'), 5, "CPDFXRefStream::Get_Size()"},
    {"DataShorterThanTheEntries", "/Type /XRef /Size 3 /W [1 2 1]", Bytes({0, 0, 0, 0, 1, 0, 15, 0, 1, 0}), 4,
     kShortData},
    {"HugeSize", "/Type /XRef /Size 2000000000 /W [1 4 2]", std::string(7, '\0'), 4, kShortData},
    {"HugeIndexCount", "/Type /XRef /Size 3 /Index [0 2147483647] /W [1 1 1]", std::string(6, '\0'), 4, kShortData},
    {"CountsThatOverflowThirtyTwoBits", "/Type /XRef /Size 3 /Index [1 2147483647 1 2147483647] /W [1 1 1]",
     std::string(6, '\0'), 4, kShortData},
    {"NumberBeyondWhatASectionCovers", "/Type /XRef /Size 3 /Index [2147483000 1] /W [1 1 1]", Bytes({1, 1, 0}), 5,
     "CPDFXRefStream::Get_Index()"},
};

INSTANTIATE_TEST_SUITE_P(CPDFXRefStream, XRefStreamFailure, testing::ValuesIn(kFailureCases),
                         [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// Object numbers, generations and stream numbers are 32-bit: a 4-byte field
// above that range is refused rather than wrapped.
TEST(CPDFXRefStream, FieldBeyondThirtyTwoBitsFails)
{
    // The first holds a compressed entry whose object stream number is 0xFFFFFFFF, the second a
    // used entry with that value as its generation. Offsets are exempt, being 64-bit: the decode
    // table accepts 0x80000001 as a position.
    const char* const cases[] = {"\x02\xFF\xFF\xFF\xFF\x00", "\x01\x00\xFF\xFF\xFF\xFF"};
    for (const char* data : cases) {
        CPDFDoc doc;
        // The leading kind byte selects the widths, so that the four FF bytes fall into the second
        // field or the third. Both layouts take 6 bytes an entry.
        const char* dict = data[0] == 2 ? "/Type /XRef /Size 2 /Index [1 1] /W [1 4 1]"
                                        : "/Type /XRef /Size 2 /Index [1 1] /W [1 1 4]";
        // The explicit length is needed because both literals contain zero bytes, the second one
        // already at index 1.
        std::unique_ptr<CPDFXRefStream> stream = RealizedXRefStream(doc, dict, std::string(data, 6));
        ASSERT_TRUE(stream);
        CPDFXRef xref;
        EXPECT_FALSE(stream->Parse(xref));
        EXPECT_STREQ(doc.GetError().message.GetText(), "rangecheck: a field of the cross-reference stream holds a value beyond 32 bits");
    }
}

TEST(CPDFXRefStream, MissingSizeFailsTheParse)
{
    CPDFDoc doc;
    std::unique_ptr<CPDFXRefStream> stream = RealizedXRefStream(doc, "/Type /XRef /Size 1 /W [1 1 1]", Bytes({0, 0, 0}));
    ASSERT_TRUE(stream);
    // Size is taken away only now, since Realize refuses a dictionary without it and Parse would
    // never be reached.
    stream->RemoveObj(nullptr, "Size");
    CPDFXRef xref;
    EXPECT_FALSE(stream->Parse(xref));
    EXPECT_STREQ(doc.GetError().message.GetText(), "CPDFXRefStream::Get_Size()");
}

// A hybrid file's stream is parsed into the section its table filled: for a
// number both list, the stream's entry replaces the table's.
TEST(CPDFXRefStream, ParsedOverAClassicTableReplacesItsEntries)
{
    CPDFDoc doc;
    CPDFXRef xref;
    ASSERT_TRUE(xref.SetCount(3));
    ASSERT_TRUE(xref.SetEntry(1, Entry(Entry::kClassic, 1, 0, 100, true)));
    ASSERT_TRUE(xref.SetEntry(2, Entry(Entry::kClassic, 2, 0, 0, false)));
    // Object 2 becomes entry 1 of object stream 4, and object 5 lies at offset 50. Object 1 is not
    // in the Index and must keep its classic entry, while the count grows from 3 to 5 to take in
    // the new number.
    std::unique_ptr<CPDFXRefStream> stream =
        RealizedXRefStream(doc, "/Type /XRef /Size 6 /Index [2 1 5 1] /W [1 1 1]", Bytes({2, 4, 1, 1, 50, 0}));
    ASSERT_TRUE(stream);
    ASSERT_TRUE(stream->Parse(xref));
    EXPECT_EQ(xref.GetCount(), 5);
    EXPECT_EQ(xref.GetEntry(1)->kind, Entry::kClassic);
    EXPECT_EQ(xref.GetEntry(2)->kind, Entry::kCompressed);
    EXPECT_EQ(xref.GetEntry(2)->objNum, 4);
    EXPECT_EQ(xref.GetEntry(2)->position, 1);
    EXPECT_EQ(xref.GetEntry(5)->position, 50);
}

TEST(CPDFXRefStream, RealizeTypesNumbersAndTakesTheLoadedStream)
{
    CPDFDoc doc;
    std::unique_ptr<CPDFStream> loaded = ReadStream(doc, "/Type /XRef /Size 3 /Prev 77 /Index [0 3] /W [1 2 1]", "");
    ASSERT_TRUE(loaded);
    CPDFXRefStream stream;
    ASSERT_TRUE(stream.Realize(&doc, *loaded));
    // Realize takes the contents over, so the loaded stream is left empty and is of no further use
    // to the caller.
    EXPECT_TRUE(loaded->IsEmpty());
    EXPECT_EQ(stream.GetDocument(), &doc);
    EXPECT_EQ(stream.GetDoc(), &doc);
    EXPECT_EQ(stream.GetStructKind(), CPDFFileStruct::kXRefStream);
    ASSERT_TRUE(stream.Get_Size());
    EXPECT_EQ(stream.Get_Size()->GetType(), CPDFObject::kInteger);
    EXPECT_EQ(stream.Get_Prev()->GetType(), CPDFObject::kInteger);
    EXPECT_EQ(stream.Get_Prev()->GetInt(), 77);
    // The elements must be typed as well as the arrays, since decoding reads them as integers.
    for (CPDFArray* array : {stream.Get_Index(), stream.Get_Width()}) {
        ASSERT_TRUE(array);
        for (int i = 0; i < array->GetCount(); ++i)
            EXPECT_EQ(array->GetObj(&doc, i)->GetType(), CPDFObject::kInteger);
    }
}

TEST(CPDFXRefStream, RealizeTypesTheEncryptDictionary)
{
    // The data can stay empty although Size is 1, because the entries are counted against the data
    // in Parse, which is not called here.
    CPDFDoc doc;
    std::unique_ptr<CPDFXRefStream> stream = RealizedXRefStream(
        doc, "/Type /XRef /Size 1 /W [1 2 1] /Encrypt << /Filter /Standard /V 1 /R 2 /O (o) /U (u) /P -4 >>", "");
    ASSERT_TRUE(stream);
    CPDFEncrypt* encrypt = stream->Get_Encrypt();
    ASSERT_TRUE(encrypt);
    EXPECT_EQ(encrypt->Get_P()->GetType(), CPDFObject::kInteger);
}

TEST(CPDFXRefStream, RealizeNeedsSizeAndW)
{
    // Each dictionary lacks one of the two required entries. Index is absent from both and is not
    // what fails them, as it defaults to the range from 0 to Size.
    for (const char* dict : {"/Type /XRef /W [1 2 1]", "/Type /XRef /Size 3"}) {
        CPDFDoc doc;
        std::unique_ptr<CPDFStream> loaded = ReadStream(doc, dict, "");
        ASSERT_TRUE(loaded);
        CPDFXRefStream stream;
        EXPECT_FALSE(stream.Realize(&doc, *loaded)) << dict;
    }
}

TEST(CPDFXRefStream, RecognisesOnlyCrossReferenceStreams)
{
    struct Case
    {
        const char* dict;
        bool expected;
    };
    // Each refused case spoils one thing: the Type is another or missing, or Size or W is missing
    // or of the wrong type. A matching Type alone is therefore not enough.
    const Case cases[] = {
        {"/Type /XRef /Size 3 /W [1 2 1]", true},
        {"/Type /ObjStm /Size 3 /W [1 2 1]", false},
        {"/Size 3 /W [1 2 1]", false},
        {"/Type /XRef /W [1 2 1]", false},
        {"/Type /XRef /Size /Three /W [1 2 1]", false},
        {"/Type /XRef /Size 3 /W 1", false},
    };
    for (const Case& c : cases) {
        CPDFDoc doc;
        std::unique_ptr<CPDFStream> stream = ReadStream(doc, c.dict, "");
        ASSERT_TRUE(stream);
        EXPECT_EQ(CPDFXRefStream::IsXRefStream(*stream), c.expected) << c.dict;
    }
}

TEST(CPDFXRefStream, TrailerDictTakesEveryEntryButTypeIndexAndW)
{
    CPDFDoc doc;
    std::unique_ptr<CPDFXRefStream> stream =
        RealizedXRefStream(doc, "/Type /XRef /Size 3 /Index [0 3] /W [1 2 1] /Root 1 0 R /Prev 9 /ID [(a) (b)]", "");
    ASSERT_TRUE(stream);
    CPDFDict trailer;
    // The entries are moved, not copied: Size leaves the stream too. Parse needs Size, so a
    // section has to be parsed before its trailer is taken.
    ASSERT_TRUE(stream->GetTrailerDict(trailer));
    std::vector<std::string> keys;
    for (const auto& entry : trailer.GetEntries())
        keys.push_back(entry.first.ToString());
    EXPECT_EQ(keys, (std::vector<std::string>{"ID", "Length", "Prev", "Root", "Size"}));
    // Root stays a reference; no object 1 exists in this document for it to lead to.
    EXPECT_TRUE(trailer.GetAtom("Root")->IsRef());
    std::vector<std::string> left;
    for (const auto& entry : stream->GetEntries())
        left.push_back(entry.first.ToString());
    EXPECT_EQ(left, (std::vector<std::string>{"Index", "Type", "W"}));
}

TEST(CPDFXRefStream, ReadSectionRefusesAnObjectThatIsNoCrossReferenceStream)
{
    CPDFDoc doc;
    CPDFXRef xref;
    std::unique_ptr<CPDFStream> loaded = ReadStream(doc, "/Type /ObjStm /N 0 /First 0", "");
    try {
        // Unlike Parse, ReadSection reports failure by throwing, and the exception names CPDFDoc
        // and Open as its origin. The null last argument asks for no trailer.
        CPDFXRefStream::ReadSection(&doc, std::move(loaded), xref, nullptr);
        FAIL() << "no exception";
    } catch (const CPDFException& error) {
        EXPECT_STREQ(error.className.GetText(), "CPDFDoc");
        EXPECT_STREQ(error.methodName.GetText(), "Open");
        EXPECT_STREQ(error.message.GetText(), "CPDFXRefStream::IsXRefStream()");
    }
}

TEST(CPDFXRefStream, ReadSectionDecodesFiltersFirst)
{
    CPDFDoc doc;
    // 01 000F 00 as ASCIIHex.
    std::unique_ptr<CPDFStream> loaded =
        ReadStream(doc, "/Type /XRef /Size 2 /Index [1 1] /W [1 2 1] /Filter /ASCIIHexDecode /Root 1 0 R",
                   "01000F00>");
    CPDFXRef xref;
    CPDFDict trailer;
    // Decoded, the text gives the four bytes of one entry: kind 1, offset 0x000F, which is 15, and
    // generation 0. Filter is gone from the trailer because it described the encoded data.
    CPDFXRefStream::ReadSection(&doc, std::move(loaded), xref, &trailer);
    ASSERT_TRUE(xref.GetEntry(1));
    EXPECT_EQ(xref.GetEntry(1)->position, 15);
    EXPECT_TRUE(trailer.HasKey("Root"));
    EXPECT_FALSE(trailer.HasKey("Filter"));
}

} // namespace

// ---- the fixtures, judged by qpdf

namespace {

TEST(CPDFXRefStream, FixturesReadAsQpdfReadsThem)
{
    // Without qpdf the test passes without checking anything.
    if (!testsupport::HasTool("qpdf"))
        return;
    for (const char* name : {"xref-stream-predictor12.pdf", "xref-stream-qdf.pdf", "xref-hybrid.pdf"}) {
        std::string path = std::string(VESK_TEST_FIXTURES) + "/" + name;
        filetest::HandOpenedDoc doc;
        doc.ReadFile(path);
        std::string expected = testsupport::RunCommand("qpdf --show-xref '" + path + "' 2>/dev/null");
        // Guards against a qpdf run that fails and prints nothing, which would leave no reference
        // to compare with.
        ASSERT_FALSE(expected.empty()) << name;
        EXPECT_EQ(structtest::OurXRef(doc), expected) << name;
    }
}

} // namespace

namespace {

// A file whose cross-reference stream declares entries of extra bytes and
// holds Flate data that inflates to inflated bytes: the entries (object 1,
// the catalog, and the stream itself), then zeros.
std::string InflatingXRefFile(size_t inflated)
{
    filetest::PDFWriter pdf;
    pdf.Add(1, "<< /Type /Catalog >>");
    // Taken before object 2 is added, so it is the offset at which the stream object will start.
    int64_t xrefOffset = pdf.Size();
    // Three entries of 1 + 2 + 1 bytes. The catalog's offset is written into the low byte alone
    // and must stay below 256, which holds while it is the first object; the stream's offset uses
    // both bytes.
    std::string plain = Bytes({0, 0, 0, 0}) + Bytes({1, 0, static_cast<int>(pdf.OffsetOf(1)), 0}) +
                        Bytes({1, static_cast<int>(xrefOffset >> 8), static_cast<int>(xrefOffset & 0xFF), 0});
    // Pads with zeros up to the wanted size. A size below 12 would cut into the entries
    // themselves.
    plain.resize(inflated, '\0');
    uLongf packedLength = compressBound(static_cast<uLong>(plain.size()));
    std::string packed(packedLength, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(&packed[0]), &packedLength,
                        reinterpret_cast<const Bytef*>(plain.data()), static_cast<uLong>(plain.size()), 9),
              Z_OK);
    // compress2 has replaced the upper bound in packedLength with the length really written; the
    // unused tail must not get into the file.
    packed.resize(packedLength);
    pdf.Add(2, filetest::PDFWriter::Stream("/Type /XRef /Size 3 /W [1 2 1] /Root 1 0 R /Filter /FlateDecode", packed));
    return pdf.Finish(xrefOffset);
}

} // namespace

// Decoding stops a little beyond what the declared entries take: a small
// stream cannot inflate into a large allocation. Such a stream is no table:
// the file opens by rebuilding its table from its objects (the catalog, object
// 1, standing for the trailer), as other readers open it, and fails where the
// file's objects name no catalog.
TEST(CPDFXRefStream, DecodingIsBoundedByTheDeclaredEntries)
{
    // Size 3 times the 4 bytes that the widths add up to.
    const size_t declared = 3 * 4;
    struct Case
    {
        size_t inflated;
        bool withinBound;
    };
    // The slack is inclusive: the last size allowed and the first one refused differ by one byte.
    // The final case is 64 MiB of zeros, which Flate packs into a small file.
    const Case cases[] = {
        {declared, true},
        {declared + CPDFXRefStream::kDecodeSlack, true},
        {declared + CPDFXRefStream::kDecodeSlack + 1, false},
        {64 << 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inflated);
        CPDFDoc doc;
        std::string path = filetest::WriteTempFile("xref-inflating.pdf", InflatingXRefFile(c.inflated));
        EXPECT_TRUE(doc.Open("", nullptr, path.c_str())) << doc.GetError().message.GetText();
        // Open succeeds on both sides of the bound, so only this flag tells whether the stream was
        // used or the table was rebuilt.
        EXPECT_EQ(doc.WasTableRebuilt(), !c.withinBound);
        if (c.withinBound)
            continue;
        std::string unnamed = InflatingXRefFile(c.inflated);
        // The replacement has the same 14 characters, so every offset in the file stays right and
        // only the catalog's Type key is lost to the rebuild.
        unnamed.replace(unnamed.find("/Type /Catalog"), 14, "/Tipe /Catalog");
        path = filetest::WriteTempFile("xref-inflating.pdf", unnamed);
        EXPECT_FALSE(doc.Open("", nullptr, path.c_str()));
        // A search limited to position 0 tests for a prefix. The error reported is the exceeded
        // decoding limit.
        EXPECT_EQ(doc.GetError().message.ToString().rfind("limitcheck", 0), 0u) << doc.GetError().message.GetText();
    }
}
