// The parts of a file: header search, startxref search, classic tables read
// and written, the free chain, trailers read and written.
#include <optional>
#include <gtest/gtest.h>

#include <string>

#include "FileStructTestSupport.h"
#include "object/CPDFArray.h"
#include "object/CPDFName.h"

using namespace structtest;

namespace {

// What a failed call threw, copied out of the exception so that it can be compared afterwards. A
// code of 0 stands for "nothing was thrown".
struct Thrown
{
    std::string className;
    int code = 0;
    std::string message;
};

template <class Action>
Thrown Catch(Action action)
{
    // Just CPDFException is turned into a result. Any other exception passes through and fails the
    // test by itself.
    try {
        action();
    } catch (const CPDFException& error) {
        return {error.className.ToString(), error.code, error.message.ToString()};
    }
    return {};
}

// A document whose input is bytes.
std::unique_ptr<CPDFDoc> DocOver(const std::string& bytes, bool hasXRef = true)
{
    // With hasXRef false, loading a CPDFXRef from this document rebuilds the table from the
    // objects instead of reading a section; the rebuild tests depend on that.
    auto doc = std::make_unique<CPDFDoc>();
    doc->SetInput(InputOf(bytes));
    doc->SetHasXRef(hasXRef);
    return doc;
}

} // namespace

// ---- header

TEST(CPDFHeader, FindsTheHeaderLineWithinTheFirst1024Bytes)
{
    // The header may start at offset 1024 at the latest: 1024 filler bytes are accepted, 1025 are
    // not. A candidate without digits on both sides of the dot is passed over and the search goes
    // on, so "%PDF-x.y" and its line end (9 bytes) give offset 9, and "%PDF-1" with its line end
    // gives 7.
    const struct {
        std::string bytes;
        int64_t offset;  // -1: not found
        int major, minor;
        bool fdf;
    } cases[] = {
        {"%PDF-1.4\n", 0, 1, 4, false},
        {std::string(1024, 'x') + "%PDF-1.3\n", 1024, 1, 3, false},
        {std::string(1025, 'x') + "%PDF-1.3\n", -1, 0, 0, false},
        {"%!PS-Adobe-3.0\n%PDF-1.4\n", 15, 1, 4, false},
        {"%PDF-1.4a\r\n", 0, 1, 4, false},
        {"%PDF-x.y\n%PDF-1.6\n", 9, 1, 6, false},
        {"%PDF-1\n%PDF-2.0\n", 7, 2, 0, false},
        {"%FDF-1.2\n", 0, 1, 2, true},
        {"no header at all", -1, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 40));
        auto doc = DocOver(c.bytes);
        CPDFHeader header;
        Thrown error = Catch([&] { header.Serialize_Load(doc.get(), *doc->GetInput()); });
        // For these cases the exception itself is the result: its class, code and message are
        // checked, and the header and the document's offset are not looked at.
        if (c.offset < 0) {
            EXPECT_EQ(error.className, "CPDFHeader");
            EXPECT_EQ(error.code, 4);
            EXPECT_EQ(error.message, "PDF Header not found: %PDF-n.m");
            continue;
        }
        ASSERT_EQ(error.code, 0) << error.message;
        // The offset is kept in the document, while version and file kind go to the header object.
        EXPECT_EQ(doc->GetHeaderOffset(), c.offset);
        EXPECT_EQ(header.GetMajorVersion(), c.major);
        EXPECT_EQ(header.GetMinorVersion(), c.minor);
        EXPECT_EQ(header.IsFDF(), c.fdf);
    }
}

// A new header stands for PDF 1.7. SetFDF changes the leading word and SetVersion the numbers; the
// second line, a comment of four bytes above 127 that marks the file as binary, stays the same for
// both kinds.
TEST(CPDFHeader, WritesTheVersionLineAndTheBinaryComment)
{
    CPDFHeader header;
    StrStore out;
    out.Open();
    header.Serialize_Store(out);
    EXPECT_EQ(Written(out), "%PDF-1.7\r\n%\xE2\xE3\xCF\xD3\r\n");

    header.SetFDF(true);
    header.SetVersion(1, 2);
    StrStore fdf;
    fdf.Open();
    header.Serialize_Store(fdf);
    EXPECT_EQ(Written(fdf), "%FDF-1.2\r\n%\xE2\xE3\xCF\xD3\r\n");
}

// ---- startxref

TEST(CPDFDoc, FindStartXRefTakesTheLastKeywordAfterALineEnd)
{
    // tail is 21 bytes long and its keyword starts at its second byte. The expected values follow
    // from that: in the first case 9 bytes of header, 100 blanks and the line end make 110, and
    // with a further tail in front it is 9 + 21 + 100 + 1 = 131.
    const std::string tail = "\nstartxref\n123\n%%EOF\n";
    const std::string padding(100, ' ');
    const struct {
        std::string bytes;
        int64_t expected;
    } cases[] = {
        {"%PDF-1.4\n" + padding + tail, 9 + 100 + 1},
        {"%PDF-1.4\n" + padding + "\rstartxref\r1\r%%EOF\r", 9 + 100 + 1},
        // The later of two properly preceded keywords.
        {"%PDF-1.4\n" + tail + padding + tail, 9 + 21 + 100 + 1},
        // A keyword behind a blank does not count; the earlier one does.
        {"%PDF-1.4\n" + padding + tail + padding + " startxref\n9\n%%EOF\n", 9 + 100 + 1},
        {"%PDF-1.4\n" + padding + " startxref\n9\n%%EOF\n", -1},
        // Only more than 1024 bytes before the end.
        {"%PDF-1.4\n" + tail + std::string(1100, ' '), -1},
        // Shorter than 32 bytes.
        {"\nstartxref\n1\n%%EOF\n", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        auto doc = DocOver(c.bytes);
        // The result is the position of the keyword, not the number behind it, and -1 when no
        // keyword qualifies.
        EXPECT_EQ(doc->FindStartXRef(), c.expected);
    }
}

// ---- reading tables

namespace {

// Reads a section from text (the input at "xref").
std::unique_ptr<CPDFXRef> ReadSection(const std::string& text, Thrown* error = nullptr, CPDFDoc* docOut = nullptr)
{
    // Returns the table, or null when loading threw; error, if given, is filled in both cases and
    // has code 0 after success.
    auto doc = DocOver(text);
    auto xref = std::make_unique<CPDFXRef>();
    Thrown thrown = Catch([&] { xref->Serialize_Load(doc.get(), *doc->GetInput()); });
    if (error)
        *error = thrown;
    if (thrown.code != 0)
        return nullptr;
    // docOut is not written to. Passing one asks for the extra check that the next token is
    // "trailer", which whoever reads the trailer from the same input relies on.
    if (docOut) {
        char token[256];
        EXPECT_TRUE(PSLoadFacade(doc->GetInput()).GetToken(token));
        EXPECT_STREQ(token, "trailer") << "the input stays at the trailer";
    }
    return xref;
}

// "num gen position inUse" of every entry.
std::string Entries(const CPDFXRef& xref)
{
    // Slots without an entry are skipped and object 0 does not appear. An object 1 in use at
    // offset 17 and a free object 2 of generation 2 with next number 81 give "1:0@17n 2:2@81f ",
    // with a blank at the end.
    std::string text;
    xref.ForEachEntry([&](int32_t objNum, const CPDFXRef::CPDFXRefEntry& entry) {
        text += std::to_string(objNum) + ":" + std::to_string(entry.genNum) + "@" + std::to_string(entry.position) +
                (entry.inUse ? "n " : "f ");
    });
    return text;
}

} // namespace

TEST(CPDFXRef, ReadsEntryLinesWithAnyLineEnd)
{
    // The first three line ends make entries of 20 bytes, the last one entries of 19. The reader
    // therefore has to go by tokens and cannot step through the table in fixed widths.
    for (const char* end : {" \r", " \n", "\r\n", "\n"}) {
        SCOPED_TRACE(end);
        std::string text = std::string("xref\n0 3\n0000000000 65535 f") + end + "0000000017 00000 n" + end +
                           "0000000081 00002 f" + end + "trailer\n<<>>";
        CPDFDoc probe;
        auto xref = ReadSection(text, nullptr, &probe);
        ASSERT_TRUE(xref);
        EXPECT_EQ(Entries(*xref), "1:0@17n 2:2@81f ");
        EXPECT_EQ(xref->GetCount(), 2);
        EXPECT_EQ(xref->GetEntry(1)->kind, CPDFXRef::CPDFXRefEntry::kClassic);
    }
}

TEST(CPDFXRef, KeepsEveryKindOfEntryExactly)
{
    using Entry = CPDFXRef::CPDFXRefEntry;
    // The values reach past what a compact form could hold: an offset of 2 to the power of 45, a
    // generation of 2000000 and an object number of 8388607. The object number is data of its own
    // and need not match the slot, as slot 7 with number 99 shows.
    const Entry entries[] = {
        Entry(Entry::kClassic, 1, 0, 17, true),
        Entry(Entry::kClassic, 2, 65535, 0, false),
        Entry(Entry::kInUse, 3, 7, int64_t(1) << 45, true),
        Entry(Entry::kCompressed, 8388607, 0, 3, true),
        Entry(Entry::kCompressed, 9, 0, 123456, true),
        Entry(Entry::kFree, 6, 2000000, 4, false),
        Entry(Entry::kClassic, 99, 1, 5, true),
    };
    // Enough numbers that most of the table's pages leave memory.
    const int32_t count = 2000000;
    CPDFXRef xref;
    ASSERT_TRUE(xref.Create(nullptr, nullptr, 0));
    ASSERT_TRUE(xref.SetCount(count));
    // Slots 8 and up are filled first and the seven special ones afterwards, so the start of the
    // table is written and read again after the far end was in use.
    for (int32_t objNum = 8; objNum <= count; ++objNum)
        ASSERT_TRUE(xref.SetEntry(objNum, Entry(Entry::kClassic, objNum, 0, objNum * int64_t(3), true)));
    for (int32_t i = 0; i < 7; ++i)
        ASSERT_TRUE(xref.SetEntry(i + 1, entries[i]));
    for (int32_t i = 0; i < 7; ++i) {
        std::optional<Entry> held = xref.GetEntry(i + 1);
        ASSERT_TRUE(held) << i;
        EXPECT_EQ(held->kind, entries[i].kind) << i;
        EXPECT_EQ(held->objNum, entries[i].objNum) << i;
        EXPECT_EQ(held->genNum, entries[i].genNum) << i;
        EXPECT_EQ(held->position, entries[i].position) << i;
        EXPECT_EQ(held->inUse, entries[i].inUse) << i;
    }
    for (int32_t objNum : {8, 4096, 4097, 1234567, count})
        EXPECT_EQ(xref.GetEntry(objNum)->position, objNum * int64_t(3)) << objNum;
    int32_t visited = 0;
    xref.ForEachEntry([&visited](int32_t, const Entry&) { ++visited; });
    // Each of the two million slots holds an entry, so the walk must meet exactly that many, with
    // the unusual ones neither left out nor met twice.
    EXPECT_EQ(visited, count);
}

// A writer notes each object it wrote with SetInUseEntry: whatever the slot held before
// (nothing, a packed entry, one kept aside), the table must then read as SetEntry leaves it.
TEST(CPDFXRef, AnInUseEntrySetStraightReadsAsTheSameEntrySetInFull)
{
    using Entry = CPDFXRef::CPDFXRefEntry;
    const int64_t beyondAWord = int64_t(1) << 41;
    // before is what slot 5 holds at first, if anything; genNum and position are what is then set.
    // The cases cover the changes between an empty slot, a packed entry and one kept aside, in
    // both directions.
    const struct
    {
        const char* what;
        std::optional<Entry> before;
        int32_t genNum;
        int64_t position;
    } cases[] = {
        {"empty slot", std::nullopt, 0, 1234},
        {"empty slot, offset 0", std::nullopt, 0, 0},
        {"over a packed entry", Entry(Entry::kClassic, 5, 0, 99, true), 0, 4321},
        {"over a free entry", Entry(Entry::kClassic, 5, 3, 0, false), 3, 77},
        {"over an entry kept aside", Entry(Entry::kClassic, 5, 0, beyondAWord, true), 0, 10},
        {"an offset beyond a word", Entry(Entry::kClassic, 5, 0, 99, true), 0, beyondAWord},
        {"a generation beyond a word", std::nullopt, 2000000, 10},
        {"aside over aside", Entry(Entry::kCompressed, 40000000, 0, 2, true), 0, beyondAWord + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CPDFXRef straight;
        CPDFXRef full;
        // Both tables get the same start. One is then set through the short call and the other
        // through SetEntry with kClassic, number 5 and in use, which is what the short call has to
        // amount to.
        for (CPDFXRef* xref : {&straight, &full}) {
            ASSERT_TRUE(xref->Create(nullptr, nullptr, 0));
            ASSERT_TRUE(xref->SetCount(8));
            if (c.before) {
                ASSERT_TRUE(xref->SetEntry(5, *c.before));
            }
        }
        ASSERT_TRUE(straight.SetInUseEntry(5, c.genNum, c.position));
        ASSERT_TRUE(full.SetEntry(5, Entry(Entry::kClassic, 5, c.genNum, c.position, true)));
        std::optional<Entry> held = straight.GetEntry(5);
        ASSERT_TRUE(held);
        EXPECT_EQ(held->kind, Entry::kClassic);
        EXPECT_EQ(held->objNum, 5);
        EXPECT_EQ(held->genNum, c.genNum);
        EXPECT_EQ(held->position, c.position);
        EXPECT_TRUE(held->inUse);
        int visited = 0;
        straight.ForEachEntry([&visited](int32_t, const Entry&) { ++visited; });
        // One slot must be visited once. An entry left behind in the other kind of storage would
        // turn up here as a second visit or in the comparison that follows.
        EXPECT_EQ(visited, 1);
        EXPECT_EQ(Entries(straight), Entries(full));
        // Cut off and grown again, the slot holds nothing, as any entry's slot.
        ASSERT_TRUE(straight.SetCount(4));
        ASSERT_TRUE(straight.SetCount(8));
        // Cutting the count to 4 must also drop what was kept aside for slot 5; otherwise the
        // entry would come back when the table grows again.
        EXPECT_FALSE(straight.GetEntry(5));
        EXPECT_TRUE(straight.HasNoEntry());
    }
    CPDFXRef xref;
    ASSERT_TRUE(xref.Create(nullptr, nullptr, 0));
    ASSERT_TRUE(xref.SetCount(3));
    // With a count of 3 the valid numbers are 1 to 3. Object 0, a negative number and 4 are
    // refused, and the table neither grows nor keeps anything.
    for (int64_t outside : {int64_t(0), int64_t(-1), int64_t(4)})
        EXPECT_FALSE(xref.SetInUseEntry(outside, 0, 10)) << outside;
    EXPECT_TRUE(xref.HasNoEntry());
}

TEST(CPDFXRef, SubsectionsFillTheirNumbers)
{
    const struct {
        const char* body;
        const char* entries;
        int32_t count;
        int32_t firstFree;
    } cases[] = {
        {"0 1\n0000000007 65535 f\r\n", "", 0, 7},
        {"1 1\n0000000009 00000 n\r\n", "1:0@9n ", 1, 0},
        // Descending subsections keep the entries of both.
        {"5 2\n0000000050 00000 n\r\n0000000060 00000 n\r\n1 2\n0000000010 00000 n\r\n0000000020 00000 n\r\n",
         "1:0@10n 2:0@20n 5:0@50n 6:0@60n ", 6, 0},
        {"7 0\n1 1\n0000000009 00000 n\r\n", "1:0@9n ", 1, 0},
        // The later of two lines for one number wins.
        {"3 1\n0000000030 00000 n\r\n3 1\n0000000031 00001 n\r\n", "3:1@31n ", 3, 0},
        // A count smaller than the lines: the rest reads as a subsection header.
        {"1 1\n0000000009 00000 n\r\n", "1:0@9n ", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        auto xref = ReadSection(std::string("xref\n") + c.body + "trailer\n<<>>");
        ASSERT_TRUE(xref);
        EXPECT_EQ(Entries(*xref), c.entries);
        EXPECT_EQ(xref->GetCount(), c.count);
        EXPECT_EQ(xref->GetFirstFree(), c.firstFree);
    }
}

TEST(CPDFXRef, MalformedTablesFailWithTheOffendingToken)
{
    // The messages name the token that did not fit and what was expected in its place, or say that
    // the data ended. The case "1 2" with a single line has a long trailer behind it so that two
    // entries could fit in the rest of the input: the count passes, and the reader fails at the
    // word trailer. In "8388607 2" the first number is allowed, but the second entry would be
    // 8388608, so the count is refused.
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"xref\n1 1\n000000009 00000 n\r\ntrailer", "invalidtoken: 000000009: the number 000000009 where a cross-reference entry's offset of ten digits belongs"},
        {"xref\n1 1\n0000000009 0000 n\r\ntrailer", "invalidtoken: 0000: the number 0000 where a cross-reference entry's generation of five digits belongs"},
        {"xref\n1 1\n0000000009 00000 x\r\ntrailer", "invalidtoken: x: the word x where n or f, the kind of a cross-reference entry belongs"},
        {"xref\n1 2\n0000000009 00000 n\r\ntrailer\n<< /Size 3 /Root 1 0 R /Info 2 0 R >>", "invalidtoken: trailer: the word trailer where a cross-reference entry's offset of ten digits belongs"},
        {"xref\n-1 1\n0000000009 00000 n\r\ntrailer",
         "invalidtoken: -1: the number -1 where the first object number of a cross-reference subsection belongs"},
        {"xref\n1 -1\ntrailer", "invalidtoken: -1: the number -1 where a count of entries that the rest of the file can hold belongs"},
        {"xref\n1 1\n-000000009 00000 n\r\ntrailer", "invalidtoken: -000000009: the number -000000009 where a cross-reference entry's offset of ten digits belongs"},
        {"table\n", "invalidtoken: table: the word table where the keyword xref belongs"},
        {"trailer\n", "invalidtoken: trailer: the word trailer where the keyword xref belongs"},
        {"xref\n1 1\n0000000009 00000 n\r\n",
         "ioerror: the data ends where a cross-reference subsection or the keyword trailer belongs"},
        {"xref\n1", "ioerror: the data ends where a count of entries that the rest of the file can hold belongs"},
        {"xref\n", "ioerror: the data ends where a cross-reference subsection or the keyword trailer belongs"},
        {"", "ioerror: the data ends where the keyword xref belongs"},
        // Counts the rest of the input cannot hold are refused before anything grows.
        {"xref\n1 2000000000\n0000000009 00000 n\r\ntrailer", "invalidtoken: 2000000000: the number 2000000000 where a count of entries that the rest of the file can hold belongs"},
        {"xref\n1 99999999999999999999\ntrailer", "invalidtoken: 99999999999999999999: the number 99999999999999999999 where a count of entries that the rest of the file can hold belongs"},
        {"xref\n2147483647 1\n0000000009 00000 n\r\ntrailer", "invalidtoken: 2147483647: the number 2147483647 where the first object number of a cross-reference subsection belongs"},
        {"xref\n8388607 2\n0000000009 00000 n\r\n0000000009 00000 n\r\ntrailer",
         "invalidtoken: 2: the number 2 where a count of entries that the rest of the file can hold belongs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Thrown error;
        EXPECT_FALSE(ReadSection(c.text, &error));
        // Bad tokens and data that ends too early carry the same class and code; the message alone
        // tells them apart.
        EXPECT_EQ(error.className, "CPDFXRef");
        EXPECT_EQ(error.code, 4);
        EXPECT_EQ(error.message, c.message);
    }
}

TEST(CPDFXRef, TheHighestNumberASectionMayCoverIsAccepted)
{
    auto xref = ReadSection("xref\n8388607 1\n0000000009 00000 n\r\ntrailer\n<<>>");
    ASSERT_TRUE(xref);
    EXPECT_EQ(xref->GetCount(), CPDFXRef::kMaxObjNum);
    EXPECT_EQ(Entries(*xref), "8388607:0@9n ");
    // One more than the highest number is refused even though the table already reaches that
    // number.
    EXPECT_FALSE(xref->SetCount(int64_t(CPDFXRef::kMaxObjNum) + 1));
}

TEST(CPDFXRef, ANewEntryTakesTheNextNumberUntilTheHighest)
{
    auto xref = ReadSection("xref\n8388606 1\n0000000009 00000 n\r\ntrailer\n<<>>");
    ASSERT_TRUE(xref);
    int32_t objNum = 0;
    // AddEntry continues after the count and not after the number of entries: the table holds a
    // single entry, at 8388606, and the new one becomes 8388607. It starts in use with generation
    // 0 and offset 0.
    EXPECT_TRUE(xref->AddEntry(&objNum));
    EXPECT_EQ(objNum, CPDFXRef::kMaxObjNum);
    EXPECT_EQ(Entries(*xref), "8388606:0@9n 8388607:0@0n ");
    // Reset to 0 so that the check below can tell that a refused AddEntry leaves the caller's
    // number alone and the table unchanged.
    objNum = 0;
    EXPECT_FALSE(xref->AddEntry(&objNum));
    EXPECT_EQ(objNum, 0);
    EXPECT_EQ(xref->GetCount(), CPDFXRef::kMaxObjNum);
    EXPECT_EQ(Entries(*xref), "8388606:0@9n 8388607:0@0n ");
}

TEST(CPDFXRef, WithoutCrossReferenceDataTheTableIsRebuiltFromTheObjects)
{
    // The file has objects 1 and 4 and no table. The rebuilt one must fill the gap with free
    // entries: 2 points to 3, and 3 ends the chain with 0, both with generation 1.
    FileBuilder file("", "%FDF-1.2");
    file.Object(1, 0, "<< /FDF << >> >>");
    file.Object(4, 2, "(four)");
    file.Append("trailer\n<< /Root 1 0 R >>\n");
    auto doc = DocOver(file.Bytes(), false);
    Load& in = *doc->GetInput();
    CPDFHeader header;
    // The header is read first because rebuilding starts where the input stands, and that must be
    // behind the header line.
    header.Serialize_Load(doc.get(), in);
    CPDFXRef xref;
    xref.Serialize_Load(doc.get(), in);
    EXPECT_EQ(Entries(xref), "1:0@" + std::to_string(file.OffsetOf(1)) + "n 2:1@3f 3:1@0f 4:2@" +
                                 std::to_string(file.OffsetOf(4)) + "n ");
    EXPECT_EQ(xref.GetFirstFree(), 2);
    char token[256];
    // Rebuilding reads up to the trailer but leaves the keyword in the input, just as reading a
    // section does.
    ASSERT_TRUE(PSLoadFacade(&in).GetToken(token));
    EXPECT_STREQ(token, "trailer");
}

TEST(CPDFXRef, RebuildingRefusesWhatTheFileCannotHold)
{
    // In order: an object number above the highest allowed, a header without the keyword obj, a
    // file that ends without a trailer, and an object that is not closed by endobj, so that the
    // reader goes on looking for values and runs into the trailer.
    const struct {
        std::string objects;
        const char* message;
    } cases[] = {
        {"99999999 0 obj\nnull\nendobj\ntrailer\n<<>>", "invalidtoken: 99999999: the number 99999999 where the number of an object belongs"},
        {"1 0 job\nnull\nendobj\ntrailer\n<<>>", "invalidtoken: job: the word job where the keyword obj of an object header belongs"},
        {"1 0 obj\nnull\nendobj\n", "ioerror: the data ends where an object or the keyword trailer belongs"},
        {"1 0 obj\nnull\nnull\ntrailer\n<<>>", "invalidtoken: trailer: the word trailer where a value belongs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.objects);
        auto doc = DocOver("%FDF-1.2\n" + c.objects, false);
        Load& in = *doc->GetInput();
        CPDFHeader header;
        header.Serialize_Load(doc.get(), in);
        CPDFXRef xref;
        Thrown error = Catch([&] { xref.Serialize_Load(doc.get(), in); });
        EXPECT_EQ(error.code, 4);
        EXPECT_EQ(error.message, c.message);
    }
}

// ---- writing tables

TEST(CPDFXRef, WritesOneSubsectionPerRunOfEntries)
{
    // Number 4 gets no entry, which splits the output into two subsections: "0 4" covers 0 to 3,
    // and "5 1" covers 5.
    CPDFXRef xref;
    ASSERT_TRUE(xref.SetCount(5));
    for (int objNum : {1, 2, 3, 5})
        ASSERT_TRUE(xref.SetEntry(objNum, CPDFXRef::CPDFXRefEntry(-1, objNum, 0, objNum * 100, true)));
    xref.DeleteEntry(2);
    StrStore out;
    out.Open();
    xref.Serialize_Store(out);
    EXPECT_EQ(Written(out), "xref\r\n"
                            "0 4\r\n"
                            "0000000002 65535 f\r\n"
                            "0000000100 00000 n\r\n"
                            "0000000000 00001 f\r\n"
                            "0000000300 00000 n\r\n"
                            "5 1\r\n"
                            "0000000500 00000 n\r\n");

    CPDFXRef empty;
    StrStore emptyOut;
    emptyOut.Open();
    empty.Serialize_Store(emptyOut);
    EXPECT_EQ(Written(emptyOut), "xref\r\n0 1\r\n0000000000 65535 f\r\n");

    // The same empty table, now tied to a document that has no cross-reference data, writes
    // nothing at all, not even the keyword.
    CPDFDoc withoutTable;
    empty.SetDocument(&withoutTable);
    StrStore nothing;
    nothing.Open();
    empty.Serialize_Store(nothing);
    EXPECT_EQ(Written(nothing), "");
}

TEST(CPDFXRef, AFinishedTableTakesItsLinesFromWhereTheObjectsWentNotFromTheEntries)
{
    // Entries 1-4 and 6-7 (5 is a gap), each in use at a stale input offset.
    CPDFXRef xref;
    ASSERT_TRUE(xref.SetCount(7));
    for (int objNum : {1, 2, 3, 4, 6, 7})
        ASSERT_TRUE(xref.SetEntry(objNum, CPDFXRef::CPDFXRefEntry(-1, objNum, objNum == 4 ? 3 : 0, 999, true)));
    // Made for the table's count, with no line set yet. Every entry of the table needs either
    // SetWritten or AddFree before the table can be stored.
    CPDFXRef::FinishedLines lines(nullptr, xref.GetCount());
    lines.SetWritten(1, 15);
    // Free lines chain in the order they are added: 2, 6 and 7 give lines that point to 6, 7 and
    // 0. Their generations come from AddFree, while a line in use takes its generation from the
    // table, as the 3 of object 4 shows.
    lines.AddFree(2, 1);
    // An offset of more than ten digits and a generation of more than five
    // are written whole.
    lines.SetWritten(3, 12345678901);
    // Offset 0 is a line like any other and does not mean that none was set.
    lines.SetWritten(4, 0);
    lines.AddFree(6, 100000);
    lines.AddFree(7, 2);
    EXPECT_EQ(lines.GetFirstFree(), 2);
    xref.SetFirstFree(lines.GetFirstFree());
    StrStore out;
    out.Open();
    xref.Serialize_Store(out, lines);
    EXPECT_EQ(Written(out), "xref\r\n"
                            "0 5\r\n"
                            "0000000002 65535 f\r\n"
                            "0000000015 00000 n\r\n"
                            "0000000006 00001 f\r\n"
                            "12345678901 00000 n\r\n"
                            "0000000000 00003 n\r\n"
                            "6 2\r\n"
                            "0000000007 100000 f\r\n"
                            "0000000000 00002 f\r\n");

    // An entry left without a line fails the table instead of writing a stale offset.
    CPDFXRef::FinishedLines partial(nullptr, xref.GetCount());
    // Number 7 is left out although the table has an entry for it, which is what must fail below.
    for (int objNum : {1, 2, 3, 4, 6})
        partial.SetWritten(objNum, objNum);
    StrStore failed;
    failed.Open();
    Thrown thrown = Catch([&] { xref.Serialize_Store(failed, partial); });
    EXPECT_EQ(thrown.className, "CPDFXRef");
    EXPECT_EQ(thrown.code, kInternalError);
}

// ---- the free chain

namespace {

// The chain from the head: "head next next ... 0".
std::string Chain(const CPDFXRef& xref)
{
    // Follows the position field, which in a free entry is the next free number. With 3 and 7 free
    // the result is "3 7 0". The limit of 20 steps ends a chain that loops. Each number in the
    // chain must have an entry, since GetEntry is used without a check.
    std::string text = std::to_string(xref.GetFirstFree());
    for (int64_t next = xref.GetFirstFree(), steps = 0; next != 0 && steps < 20; ++steps) {
        next = xref.GetEntry(next)->position;
        text += " " + std::to_string(next);
    }
    return text;
}

// Entries 1 to count, all in use with generation 0 at ten times their number, so that a position
// which has turned into a chain link is easy to tell from an offset.
std::unique_ptr<CPDFXRef> SectionInUse(int count)
{
    auto xref = std::make_unique<CPDFXRef>();
    xref->SetCount(count);
    for (int objNum = 1; objNum <= count; ++objNum)
        xref->SetEntry(objNum, CPDFXRef::CPDFXRefEntry(-1, objNum, 0, objNum * 10, true));
    return xref;
}

} // namespace

TEST(CPDFXRef, DeletedEntriesJoinTheChainInAscendingOrder)
{
    auto xref = SectionInUse(8);
    // The order 7, 3, 5 covers the first entry of an empty chain, a new head in front of the old
    // one, and an insertion between two links.
    xref->DeleteEntry(7);
    EXPECT_EQ(Chain(*xref), "7 0");
    xref->DeleteEntry(3);
    EXPECT_EQ(Chain(*xref), "3 7 0");
    xref->DeleteEntry(5);
    EXPECT_EQ(Chain(*xref), "3 5 7 0");
    for (int objNum : {3, 5, 7}) {
        // Deleting raises the generation from 0 to 1, so references to the old object no longer
        // fit the number.
        EXPECT_EQ(xref->GetEntry(objNum)->genNum, 1);
        EXPECT_FALSE(xref->GetEntry(objNum)->inUse);
    }
    // Deleting a free entry again changes nothing.
    xref->DeleteEntry(5);
    EXPECT_EQ(xref->GetEntry(5)->genNum, 1);

    // Puts a free entry to use again: it leaves the chain, 3 is linked to 7, and the offset
    // becomes 0. The generation stays at the 1 it got when it was deleted.
    EXPECT_TRUE(xref->UpdateEntry(5));
    EXPECT_EQ(Chain(*xref), "3 7 0");
    EXPECT_TRUE(xref->GetEntry(5)->inUse);
    EXPECT_EQ(xref->GetEntry(5)->position, 0);
    EXPECT_EQ(xref->GetEntry(5)->genNum, 1);
    // An entry already in use counts as success, while 9 lies beyond the table's 8 entries and is
    // refused.
    EXPECT_TRUE(xref->UpdateEntry(5));
    EXPECT_FALSE(xref->UpdateEntry(9));
}

TEST(CPDFXRef, ABrokenOrLoopingChainChangesNothing)
{
    // 3 and 5 name each other: walking the chain would never end. 8 is free
    // but not reachable.
    auto looping = SectionInUse(8);
    looping->SetFirstFree(3);
    looping->SetEntry(3, CPDFXRef::CPDFXRefEntry(-1, 3, 1, 5, false));
    looping->SetEntry(5, CPDFXRef::CPDFXRefEntry(-1, 5, 1, 3, false));
    looping->SetEntry(8, CPDFXRef::CPDFXRefEntry(-1, 8, 1, 0, false));
    // To place 7 the chain must be walked from 3, which goes 3, 5, 3 and so on. The deletion has
    // to give up without touching the entry: it stays in use with generation 0.
    looping->DeleteEntry(7);
    EXPECT_TRUE(looping->GetEntry(7)->inUse);
    EXPECT_EQ(looping->GetEntry(7)->genNum, 0);
    // Entry 8 cannot be unlinked because the chain does not lead to it, so it stays free.
    EXPECT_FALSE(looping->UpdateEntry(8));
    EXPECT_FALSE(looping->GetEntry(8)->inUse);

    // The head names a number without an entry.
    auto broken = SectionInUse(8);
    broken->SetEntry(8, CPDFXRef::CPDFXRefEntry(-1, 8, 1, 0, false));
    broken->SetFirstFree(-1);
    broken->DeleteEntry(4);
    EXPECT_TRUE(broken->GetEntry(4)->inUse);
    EXPECT_FALSE(broken->UpdateEntry(8));
    EXPECT_FALSE(broken->GetEntry(8)->inUse);
    EXPECT_EQ(broken->GetFirstFree(), -1);
}

TEST(CPDFXRef, CreateFromAPreviousSectionCopiesOnlyFreeEntries)
{
    auto previous = SectionInUse(8);
    previous->DeleteEntry(3);
    previous->DeleteEntry(7);
    CPDFXRef fresh;
    CPDFDoc doc;
    // The free entries come over with their links and the head; entries in use leave empty slots,
    // which the new section fills just for the objects it writes itself.
    ASSERT_TRUE(fresh.Create(&doc, previous.get(), 8));
    EXPECT_EQ(fresh.GetDocument(), &doc);
    EXPECT_EQ(fresh.GetCount(), 8);
    EXPECT_EQ(Entries(fresh), "3:1@7f 7:1@0f ");
    EXPECT_EQ(fresh.GetFirstFree(), 3);
    EXPECT_FALSE(fresh.Create(&doc, previous.get(), int64_t(CPDFXRef::kMaxObjNum) + 1));
    // A refused Create does not keep the table's earlier state: the count of 8 is gone.
    EXPECT_EQ(fresh.GetCount(), 0);
}

// ---- bodies

TEST(CPDFBody, HoldsObjectsUnderNumberAndGeneration)
{
    CPDFBody body;
    CPDFObjRef first;
    // AddObj picks the next number and grows the table for it. SetObj does neither, which is why
    // SetCount has to come before the object at number 4.
    ASSERT_TRUE(body.AddObj(std::make_unique<CPDFInt>(1), &first));
    EXPECT_EQ(first, CPDFObjRef(1, 0));
    EXPECT_EQ(body.GetCount(), 1);
    EXPECT_FALSE(body.SetObj(CPDFObjRef(2, 0), std::make_unique<CPDFInt>(2))) << "the table does not grow";
    ASSERT_TRUE(body.SetCount(4));
    ASSERT_TRUE(body.SetObj(CPDFObjRef(4, 3), std::make_unique<CPDFInt>(4)));
    EXPECT_TRUE(body.GetObj(CPDFObjRef(4, 3)));
    // Number and generation must both match. The object sits at 4 with generation 3, so asking for
    // generation 0 finds nothing.
    EXPECT_FALSE(body.GetObj(CPDFObjRef(4, 0)));
    EXPECT_FALSE(body.GetObj(CPDFObjRef(-1, -1)));
    EXPECT_FALSE(body.GetObj(CPDFObjRef(5, 0)));

    // Setting the same object again keeps it; another one replaces it.
    CPDFObject* held = body.GetObj(CPDFObjRef(4, 3));
    // held still belongs to the body, so for the length of this call it has two owners. SetObj
    // must notice that it is the same object and not destroy it; otherwise the body would be left
    // with a dangling pointer.
    ASSERT_TRUE(body.SetObj(CPDFObjRef(4, 3), std::unique_ptr<CPDFObject>(held)));
    EXPECT_EQ(body.GetObj(CPDFObjRef(4, 3)), held);
    // A number holds one object at a time: setting generation 4 pushes out the one with generation
    // 3.
    ASSERT_TRUE(body.SetObj(CPDFObjRef(4, 4), std::make_unique<CPDFInt>(44)));
    EXPECT_FALSE(body.GetObj(CPDFObjRef(4, 3)));

    // RemoveObj hands the object to the caller, so it can still be read after the body has let go
    // of it.
    std::unique_ptr<CPDFObject> taken = body.RemoveObj(CPDFObjRef(4, 4));
    ASSERT_TRUE(taken);
    EXPECT_EQ(static_cast<CPDFNumber*>(taken.get())->GetInt(), 44);
    EXPECT_FALSE(body.GetObj(CPDFObjRef(4, 4)));
    EXPECT_FALSE(body.RemoveObj(CPDFObjRef(1, 1)));
    // What is not held under exactly that reference stays where it is.
    EXPECT_TRUE(body.GetObj(CPDFObjRef(1, 0)));
    // References with a matching number but a wrong generation, and numbers outside the table,
    // remove nothing; object 1 0 is still there to be removed afterwards.
    for (const CPDFObjRef& absent : {CPDFObjRef(-1, -1), CPDFObjRef(1, -1), CPDFObjRef(0, 0), CPDFObjRef(9, 0)})
        EXPECT_FALSE(body.RemoveObj(absent)) << absent.objNum << " " << absent.genNum;
    EXPECT_TRUE(body.RemoveObj(CPDFObjRef(1, 0)));
    EXPECT_FALSE(body.GetObj(CPDFObjRef(1, 0)));
}

// ---- trailers

namespace {

// A document whose header is that of an FDF file.
class FDFDoc : public CPDFDoc
{
public:
    FDFDoc()
    {
        // The header has to be set first, since SetFDF works on the header that the document
        // holds.
        SetHeader(std::make_unique<CPDFHeader>());
        GetHeader()->SetFDF(true);
    }
};

std::unique_ptr<CPDFTrailer> ReadTrailer(const std::string& text, Thrown* error, CPDFDoc* doc = nullptr)
{
    // Unlike in ReadSection, error must not be null. doc may be, and Serialize_Load then gets no
    // document.
    auto trailer = std::make_unique<CPDFTrailer>();
    StrLoad in;
    in.Open(text.data(), static_cast<int64_t>(text.size()));
    *error = Catch([&] { trailer->Serialize_Load(doc, in); });
    // After success with a document, the message is used to report the token that follows the
    // trailer, which shows how far the reader went. It stays empty when no token follows.
    if (error->code == 0 && doc) {
        char token[256];
        if (PSLoadFacade(&in).GetToken(token))
            error->message = std::string("left before ") + token;
    }
    // The conditional expression would otherwise try to copy the pointer, so the move has to be
    // written out.
    return error->code ? nullptr : std::move(trailer);
}

} // namespace

TEST(CPDFTrailer, ReadsTheDictionaryAndTheSectionOffset)
{
    Thrown error;
    auto trailer = ReadTrailer("trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n123\n%%EOF\n", &error);
    ASSERT_TRUE(trailer) << error.message;
    EXPECT_EQ(trailer->GetStartXRef(), 123);
    ASSERT_TRUE(trailer->Get_Size());
    EXPECT_EQ(trailer->Get_Size()->GetInt(), 3);

    // A following "xref" ends a trailer without startxref.
    trailer = ReadTrailer("trailer<</Size 3>>xref", &error);
    ASSERT_TRUE(trailer) << error.message;
    // -1 stands for "no offset given", which keeps this trailer apart from one whose offset is 0.
    EXPECT_EQ(trailer->GetStartXRef(), -1);

    // An FDF trailer ends with its dictionary.
    FDFDoc fdf;
    trailer = ReadTrailer("trailer\n<< /Root 1 0 R >>\nrest", &error, &fdf);
    ASSERT_TRUE(trailer);
    EXPECT_EQ(error.message, "left before rest") << "the trailer reader stops behind the dictionary";
}

TEST(CPDFTrailer, MalformedTrailersFail)
{
    // The end mark must be exactly %%EOF, so both "%%EOX" and the cut-off "%%EO" fail. The other
    // cases stop at the first place where the expected keyword, dictionary or offset is missing.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"trailor\n<<>>", "invalidtoken: trailor: the word trailor where the keyword trailer belongs"},
        {"trailer\n<< /Size 3 >>\nstartxref\n123\n%%EOX\n", "invalidtoken: %%EOX: a comment where %%EOF at the end of the file belongs"},
        {"trailer\n<< /Size 3 >>\nstartxref\n123\n%%EO", "invalidtoken: %%EO: a comment where %%EOF at the end of the file belongs"},
        {"trailer\n<< /Size 3 >>\nendobj\n", "invalidtoken: endobj: the word endobj where the keyword startxref after the trailer belongs"},
        {"trailer\n<< /Size 3 >>\n", "ioerror: the data ends where the keyword startxref after the trailer belongs"},
        {"trailer", "ioerror: the data ends where a dictionary belongs"},
        {"trailer\n<< /Size 3 >>\nstartxref\n", "ioerror: the data ends where the offset after startxref belongs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Thrown error;
        EXPECT_FALSE(ReadTrailer(c.text, &error));
        EXPECT_EQ(error.className, "CPDFTrailer");
        EXPECT_EQ(error.code, 4);
        EXPECT_EQ(error.message, c.message);
    }
}

TEST(CPDFTrailer, WritesDictionaryOffsetAndEndMark)
{
    CPDFDoc doc;
    // Size and startxref are written just for a document with cross-reference data, so the flag is
    // set here and cleared for the second half.
    doc.SetHasXRef(true);
    CPDFTrailer trailer;
    trailer.SetDocument(&doc);
    ASSERT_TRUE(trailer.Set_Size(std::make_unique<CPDFInt>(3)));
    trailer.SetStartXRef(55);
    StrStore out;
    out.Open();
    trailer.Serialize_Store(out);
    EXPECT_EQ(Written(out), "trailer\r\n<<\r\n/Size 3\r\n>>\r\nstartxref\r\n55\r\n%%EOF\r\n");

    // Without cross-reference data: no Size and no startxref, and Size stays held.
    doc.SetHasXRef(false);
    StrStore fdf;
    fdf.Open();
    trailer.Serialize_Store(fdf);
    EXPECT_EQ(Written(fdf), "trailer\r\n<<\r\n>>\r\n%%EOF\r\n");
    // Leaving out Size affects the output alone; the trailer must not lose its entry by being
    // written.
    EXPECT_TRUE(trailer.Get_Size());
}

TEST(CPDFTrailer, ANewRevisionCarriesThePreviousEntriesAndPointsBack)
{
    CPDFDoc doc;
    Thrown error;
    auto previous = ReadTrailer("trailer\n<< /Size 9 /Root 1 0 R /ID [<01> <02>] >>\nstartxref\n700\n%%EOF", &error);
    ASSERT_TRUE(previous);
    CPDFTrailer fresh;
    // Create takes over ID, Root and Size from the previous trailer and adds /Prev with that
    // trailer's startxref, here 700, which links the new section to the old one.
    ASSERT_TRUE(fresh.Create(&doc, previous.get()));
    StrStore out;
    out.Open();
    fresh.GetDict().Serialize(out);
    EXPECT_EQ(Written(out), "<<\r\n/ID [<01> <02>]\r\n/Prev 700\r\n/Root 1 0 R\r\n/Size 9\r\n>>");
    CPDFObjRef root;
    // The reference is the result of interest. The new document has no object 1, but the trailer
    // still says where the root would be.
    fresh.Get_Root(&root);
    EXPECT_EQ(root, CPDFObjRef(1, 0));
}

TEST(CPDFTrailer, RealizeTypesTheNumbersAndNeedsSize)
{
    CPDFDoc doc;
    Thrown error;
    auto trailer = ReadTrailer("trailer\n<< /Size 9 /Prev 40 /XRefStm 90 >>\nstartxref\n700\n%%EOF", &error);
    ASSERT_TRUE(trailer);
    // Realize turns the three numbers into integers in place. /Prev and /XRefStm may be missing,
    // but without /Size it returns false, as the second trailer shows.
    ASSERT_TRUE(trailer->Realize(&doc));
    for (auto* number : {trailer->Get_Size(), trailer->Get_Prev(), trailer->Get_XRefStm()}) {
        ASSERT_TRUE(number);
        EXPECT_EQ(number->GetType(), CPDFObject::kInteger);
    }
    auto withoutSize = ReadTrailer("trailer\n<< /Prev 40 >>\nstartxref\n700\n%%EOF", &error);
    ASSERT_TRUE(withoutSize);
    EXPECT_FALSE(withoutSize->Realize(&doc));
}
