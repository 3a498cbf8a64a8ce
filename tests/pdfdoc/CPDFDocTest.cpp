// The document: making one, reading and writing single indirect objects, and
// the registry over the revisions of a file.
#include <optional>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "file/FileStructTestSupport.h"
#include "TestSupport.h"
#include "file/CPDFObjStream.h"
#include "object/CPDFArray.h"
#include "object/CPDFName.h"
#include "object/CPDFStream.h"

using namespace structtest;

namespace {

using testsupport::ErrorOf;
using testsupport::IntOf;

using testsupport::Written;

} // namespace

// ---- a new document

TEST(CPDFDoc, CreateMakesOneRevisionWithACatalogAndAnEmptyPageTree)
{
    CPDFDoc doc;
    ASSERT_TRUE(doc.Create(nullptr, 1, 7)) << ErrorOf(doc);
    EXPECT_EQ(doc.GetRevisionCount(), 1);
    EXPECT_TRUE(doc.HasXRef());
    EXPECT_TRUE(doc.SecurityMayChange());
    ASSERT_TRUE(doc.GetHeader());
    EXPECT_FALSE(doc.GetHeader()->IsFDF());
    ASSERT_TRUE(doc.GetWrittenObjs());
    // The container for written objects exists from the start, but creating a document writes
    // nothing.
    EXPECT_EQ(doc.GetWrittenObjs()->GetCount(), 0);

    CPDFObjRef rootRef;
    CPDFDict* root = doc.GetTrailer()->Get_Root(&rootRef);
    ASSERT_TRUE(root);
    // The page tree is registered first as 1 0 and the catalog as 2 0. The trailer's Size is one
    // more than the highest number, hence the 3 checked at the end.
    EXPECT_EQ(rootRef, CPDFObjRef(2, 0));
    CPDFObjRef pagesRef;
    auto* pages = ObjectCast<CPDFDict>(root->GetObj(&doc, "Pages", &pagesRef), CPDFObject::kDictionary);
    ASSERT_TRUE(pages);
    EXPECT_EQ(pagesRef, CPDFObjRef(1, 0));
    // The comparison is byte for byte: keys in alphabetical order, CR LF line ends, and the page
    // tree as a reference, not written in place.
    EXPECT_EQ(Written(*root), "<<\r\n/Pages 1 0 R\r\n/Type /Catalog\r\n>>");
    EXPECT_EQ(Written(*pages), "<<\r\n/Count 0\r\n/Kids []\r\n/Type /Pages\r\n>>");
    // The catalog must stay in memory for as long as the document needs it, so it may not be
    // marked as releasable.
    EXPECT_FALSE(root->IsReleasable());
    EXPECT_EQ(IntOf(doc.GetTrailer()->Get_Size()), 3);
}

TEST(CPDFDoc, RegistrationsOnANewDocumentTakeTheNextNumbers)
{
    CPDFDoc doc;
    ASSERT_TRUE(doc.Create(nullptr, 1, 7));
    // Create has used 1 and 2, so numbering goes on at 3. With no free entries to reuse, each
    // registration raises Size by one: after object 6 it is 7.
    for (int objNum = 3; objNum <= 6; ++objNum) {
        // A default reference names nothing. That tells RegistObj to choose a number itself and
        // write it back here.
        CPDFObjRef reference;
        ASSERT_TRUE(doc.RegistObj(std::make_unique<CPDFInt>(objNum), &reference)) << ErrorOf(doc);
        EXPECT_EQ(reference, CPDFObjRef(objNum, 0));
        EXPECT_EQ(IntOf(doc.GetTrailer()->Get_Size()), objNum + 1);
        EXPECT_EQ(IntOf(doc.GetObj(reference)), objNum);
        const std::optional<CPDFXRef::CPDFXRefEntry> entry = doc.GetXRef()->GetEntry(objNum);
        ASSERT_TRUE(entry);
        EXPECT_TRUE(entry->inUse);
        EXPECT_EQ(entry->kind, CPDFXRef::CPDFXRefEntry::kClassic);
    }
    // A valid reference replaces the object registered under it.
    CPDFObjRef four(4, 0);
    ASSERT_TRUE(doc.RegistObj(std::make_unique<CPDFInt>(40), &four));
    EXPECT_EQ(IntOf(doc.GetObj(four)), 40);
    // A valid reference must name an object that is already known. Number 40 was never given out,
    // so the call fails instead of leaving a gap in the numbering.
    CPDFObjRef unknown(40, 0);
    EXPECT_FALSE(doc.RegistObj(std::make_unique<CPDFInt>(1), &unknown));
    EXPECT_EQ(ErrorOf(doc), "CPDFDoc/RegistObj/5/CPDFDoc::FindObj()");
}

TEST(CPDFDoc, DeletingAStaleReferenceLeavesTheNumbersNewObject)
{
    CPDFDoc doc;
    ASSERT_TRUE(doc.Create(nullptr, 1, 7));
    CPDFObjRef first;
    ASSERT_TRUE(doc.RegistObj(std::make_unique<CPDFInt>(1), &first));
    // The first registration got 3 0. Deleting it frees the entry and raises its generation, so
    // the next registration must get 3 1.
    doc.DeleteObj(first);
    // The freed number is taken again, one generation on.
    CPDFObjRef second;
    ASSERT_TRUE(doc.RegistObj(std::make_unique<CPDFInt>(2), &second));
    ASSERT_EQ(second, CPDFObjRef(first.objNum, first.genNum + 1));
    // A copy still holding the first reference deletes it again: the new
    // object must survive.
    doc.DeleteObj(first);
    EXPECT_EQ(IntOf(doc.GetObj(second)), 2);
    // The table is looked at as well as the object: a second deletion that went by number alone
    // would have marked the entry free although 3 1 is in use.
    const std::optional<CPDFXRef::CPDFXRefEntry> entry = doc.GetXRef()->GetEntry(second.objNum);
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->inUse);
    // The old reference shares its number with the living object, but the generation differs, so
    // it must find nothing.
    EXPECT_FALSE(doc.GetObj(first));
}

TEST(CPDFDoc, WhatLeavesTheTableUnderAHoldLivesUntilTheOutermostHoldEnds)
{
    CPDFDoc doc;
    ASSERT_TRUE(doc.Create(nullptr, 1, 7));
    CPDFObjRef deleted;
    CPDFObjRef replaced;
    ASSERT_TRUE(doc.RegistObj(std::make_unique<CPDFInt>(1), &deleted));
    ASSERT_TRUE(doc.RegistObj(std::make_unique<CPDFInt>(2), &replaced));
    {
        // Holds nest. While one is open, objects that leave the table are parked instead of freed,
        // so the raw pointers taken next stay usable.
        TableHold outer(&doc);
        CPDFObject* first = doc.GetObj(deleted);
        CPDFObject* second = doc.GetObj(replaced);
        {
            // Both ways of leaving the table are tried under the inner hold, by deletion and by
            // replacement. Its end must not free anything, because the outer hold is still open.
            TableHold inner(&doc);
            doc.DeleteObj(deleted);
            ASSERT_TRUE(doc.RegistObj(std::make_unique<CPDFInt>(20), &replaced));
        }
        // What a walk took before still is what it was (the sanitizer build tells a use
        // after free), and a new object never takes its address.
        EXPECT_EQ(IntOf(first), 1);
        EXPECT_EQ(IntOf(second), 2);
        EXPECT_EQ(IntOf(doc.GetObj(replaced)), 20);
        CPDFObjRef again;
        ASSERT_TRUE(doc.RegistObj(std::make_unique<CPDFInt>(3), &again));
        // The parked object still occupies its memory, so the new one cannot be given the same
        // address. Code that recognises objects by pointer relies on that.
        EXPECT_NE(doc.GetObj(again), first);
        // The two parked objects are the deleted 1 and the replaced 2; the new objects 20 and 3
        // are in the table.
        EXPECT_EQ(doc.GetParkedCount(), 2u);
    }
    EXPECT_EQ(doc.GetParkedCount(), 0u);
    // Outside any hold an object leaving the table is freed at once.
    doc.DeleteObj(replaced);
    // This count would be 1 if the object had been parked although no hold was open to release it
    // later.
    EXPECT_EQ(doc.GetParkedCount(), 0u);
}

TEST(CPDFDoc, AnEmptyDocumentRegistersNothing)
{
    // Create is left out on purpose, so the document has no revision and no body to register into.
    CPDFDoc doc;
    CPDFObjRef reference;
    EXPECT_FALSE(doc.RegistObj(std::make_unique<CPDFNull>(), &reference));
    EXPECT_EQ(ErrorOf(doc), "CPDFDoc/RegistObj/5/CPDFDoc::GetBody()");
    EXPECT_FALSE(doc.UpdateObj(CPDFObjRef(1, 0)));
    EXPECT_EQ(ErrorOf(doc), "CPDFDoc/UpdateObj/3/CPDFDoc::GetBody()");
    // Looking up is more lenient than changing: without a body GetObj returns null and reports no
    // error, while RegistObj and UpdateObj fail. The empty text also shows that the failure before
    // it does not linger.
    EXPECT_EQ(doc.GetObj(CPDFObjRef(1, 0)), nullptr);
    EXPECT_EQ(ErrorOf(doc), "");
}

// ---- single indirect objects

TEST(CPDFDoc, LoadObjChecksTheFrame)
{
    // Bytes before the header shift the whole file, so this shows whether offsets are counted from
    // the header or from byte 0.
    const std::string prefix = "garbage before the header\n";
    // An empty error means the load must succeed. A wrong number, generation or keyword in the
    // object header leads to a search for another header of the same object, and the error speaks
    // of that search. Faults behind the header are reported as they stand, and an undefined
    // reference is refused before reading.
    const struct {
        std::string frame;
        CPDFObjRef reference;
        std::string error;
    } cases[] = {
        {"12 0 obj\n(twelve)\nendobj\n", CPDFObjRef(12, 0), ""},
        {"12 0 obj<</A 1>>endobj", CPDFObjRef(12, 0), ""},
        {"12 1 obj\n(twelve)\nendobj\n", CPDFObjRef(12, 0), "CPDFDoc/LoadObj/4/invalidobjref: 12 0: the object is not at its offset, and the file holds no other header of it"},
        {"13 0 obj\n(twelve)\nendobj\n", CPDFObjRef(12, 0), "CPDFDoc/LoadObj/4/invalidobjref: 12 0: the object is not at its offset, and the file holds no other header of it"},
        {"12 0 obi\n(twelve)\nendobj\n", CPDFObjRef(12, 0), "CPDFDoc/LoadObj/4/invalidobjref: 12 0: the object is not at its offset, and the file holds no other header of it"},
        {"12 0 obj\n(twelve)\nendobi\n", CPDFObjRef(12, 0), "CPDFDoc/LoadObj/4/invalidtoken: endobi: the word endobi where the keyword endobj after the object belongs"},
        {"12 0 obj\n(twelve)\n", CPDFObjRef(12, 0),
         "CPDFDoc/LoadObj/4/ioerror: the data ends where the keyword endobj after the object belongs"},
        {"12 0 obj\nendobj\n", CPDFObjRef(12, 0), "CPDFDoc/LoadObj/4/invalidtoken: endobj: the word endobj where a value belongs"},
        {"12 0", CPDFObjRef(12, 0), "CPDFDoc/LoadObj/4/invalidobjref: 12 0: the object is not at its offset, and the file holds no other header of it"},
        // Another object at the offset, the object itself behind it.
        {"13 0 obj\n(x)\nendobj\n12 0 obj\n(twelve)\nendobj\n", CPDFObjRef(12, 0), ""},
        {"12 0 obj\n(twelve)\nendobj\n", CPDFObjRef(), "CPDFDoc/LoadObj/3/Object reference not defined."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        std::string bytes = prefix + "%PDF-1.4\n" + c.frame;
        CPDFDoc doc;
        doc.SetInput(InputOf(bytes));
        doc.SetHeaderOffset(static_cast<int64_t>(prefix.size()));
        // Offset 9 is the length of "%PDF-1.4" with its line break, counted from the header. With
        // the 26 bytes of garbage the frame begins at byte 35 of the input.
        std::unique_ptr<CPDFObject> object = doc.LoadObj(c.reference, 9);
        EXPECT_EQ(ErrorOf(doc), c.error);
        // Object and error must exclude each other: a failed load returns null, and a successful
        // one leaves no error text.
        EXPECT_EQ(object != nullptr, c.error.empty());
    }
}

TEST(CPDFDoc, LoadObjAtTakesWhateverObjectStandsThere)
{
    const std::string bytes = "%PDF-1.4\n7 2 obj 42 endobj\n-1 0 obj 1 endobj";
    CPDFDoc doc;
    doc.SetInput(InputOf(bytes));
    CPDFObjRef found;
    // At offset 9 stands "7 2 obj". No reference is asked for, so whatever header is found there
    // is accepted and handed back through the second argument.
    std::unique_ptr<CPDFObject> object = doc.LoadObjAt(9, &found);
    EXPECT_EQ(IntOf(object.get()), 42);
    EXPECT_EQ(found, CPDFObjRef(7, 2));
    // An offset past the end and a negative one give the same error. The errors name LoadObj, the
    // method that reports for both ways of loading.
    EXPECT_FALSE(doc.LoadObjAt(100000));
    EXPECT_EQ(ErrorOf(doc), "CPDFDoc/LoadObj/4/ioerror: the object's offset lies outside the file");
    EXPECT_FALSE(doc.LoadObjAt(-1));
    EXPECT_EQ(ErrorOf(doc), "CPDFDoc/LoadObj/4/ioerror: the object's offset lies outside the file");
    // Reading starts at the last "1 endobj", so "1" and "endobj" are taken where number and
    // generation belong, and the data ends where the third word of the header is due.
    EXPECT_FALSE(doc.LoadObjAt(static_cast<int64_t>(bytes.rfind("1 endobj"))));
    EXPECT_EQ(ErrorOf(doc), "CPDFDoc/LoadObj/4/ioerror: the data ends where the keyword obj of an object header belongs");
    // "-1 0 obj" has the form of a header, but an object number may not be negative, so the number
    // itself is refused.
    EXPECT_FALSE(doc.LoadObjAt(static_cast<int64_t>(bytes.find("-1 0 obj"))));
    EXPECT_EQ(ErrorOf(doc), "CPDFDoc/LoadObj/4/invalidtoken: -1: the number -1 where the number of an object belongs");
}

TEST(CPDFDoc, StoreObjFramesTheObjectAndReturnsWhereItBegins)
{
    CPDFDoc doc;
    auto output = std::make_unique<StrStore>();
    output->Open();
    // The document takes over the store in the next line, so this plain pointer is kept to read
    // the bytes back. It is valid while doc holds the output.
    StrStore* out = output.get();
    doc.SetOutput(std::move(output));
    // Ten bytes stand in the output before the first object, which is why the first returned
    // offset is 10.
    out->InsertString("%PDF-1.7\r\n");

    EXPECT_EQ(doc.StoreObj(CPDFObjRef(3, 0), CPDFInt(17)), 10);
    // The first object took 21 bytes: 9 for "3 0 obj", 4 for "17" and 8 for "endobj", each with
    // its CR LF. So the second begins at 10 + 21 = 31.
    EXPECT_EQ(doc.StoreObj(CPDFObjRef(12, 1), CPDFName("N")), 31);
    EXPECT_EQ(Written(*out), "%PDF-1.7\r\n3 0 obj\r\n17\r\nendobj\r\n12 1 obj\r\n/N\r\nendobj\r\n");

    // An offset cannot be negative, so -1 is free to mean failure.
    EXPECT_EQ(doc.StoreObj(CPDFObjRef(), CPDFNull()), -1);
    EXPECT_EQ(ErrorOf(doc), "CPDFDoc/StoreObj/3/Object reference not defined.");
}

// ---- the registry over the revisions of a file

namespace {

// Objects 1 to 4 in the first revision; an update replaces 2, frees 4
// (generation 1) and adds 5. The newest section chains the free entries 3 and 7.
std::string TwoRevisions()
{
    // The order of calls builds the file: objects are added first, and a section can then name
    // their offsets.
    FileBuilder file;
    file.Object(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    file.Object(2, 0, "<< /Type /Pages /Kids [] /Count 0 >>");
    file.Object(3, 0, "(three)");
    file.Object(4, 0, "(four)");
    // The offsets are read here, before object 2 is added again, so this section keeps pointing at
    // the first copy.
    int64_t first = file.Section({{1, {file.OffsetOf(1), 0, true}},
                                  {2, {file.OffsetOf(2), 0, true}},
                                  {3, {file.OffsetOf(3), 0, true}},
                                  {4, {file.OffsetOf(4), 0, true}}},
                                 0, "/Size 5 /Root 1 0 R");
    file.Object(2, 0, "<< /Type /Pages /Kids [] /Count 0 /Updated true >>");
    file.Object(5, 0, "(five)");
    // In a free entry the first number is the next free object, not an offset. The chain starts at
    // 3, goes on to 7 and ends with 0. Entry 4 is free too but hangs on no chain.
    file.Section({{2, {file.OffsetOf(2), 0, true}},
                  {3, {7, 1, false}},
                  {4, {0, 1, false}},
                  {5, {file.OffsetOf(5), 0, true}},
                  {7, {0, 1, false}}},
                 3, "/Size 8 /Root 1 0 R /Prev " + std::to_string(first));
    // Size is 8 because 7 is the highest number listed, and Prev leads back to the first section.
    return file.Bytes();
}

// Every test gets its own newly read document, so a test may delete or move objects without
// affecting the others.
class OpenedDoc : public ::testing::Test
{
protected:
    // A failed assertion here keeps the test body from running on a document that was not read.
    void SetUp() override { ASSERT_TRUE(doc.Read(TwoRevisions())); }

    BytesDoc doc;
};

} // namespace

TEST_F(OpenedDoc, HoldsTheFileRevisionsBehindAFreshOne)
{
    // Index 0 is the fresh revision that takes changes, 1 is the update in the file and 2 the
    // original. The tests below use these indexes.
    ASSERT_EQ(doc.GetRevisionCount(), 3);
    EXPECT_EQ(doc.GetXRef()->GetCount(), 7);
    // The free chain is carried over from the file's newest section, so the fresh revision can
    // give out freed numbers.
    EXPECT_EQ(doc.GetXRef()->GetFirstFree(), 3);
    // The fresh trailer already points back at the file's newest section, so a section written
    // from it continues the chain of revisions.
    EXPECT_EQ(IntOf(doc.GetTrailer()->Get_Prev()), doc.GetTrailerAt(1)->GetStartXRef());
}

TEST_F(OpenedDoc, GetObjLoadsOnceIntoTheRevisionThatListsTheObject)
{
    CPDFObject* pages = doc.GetObj(CPDFObjRef(2, 0));
    ASSERT_TRUE(pages) << ErrorOf(doc);
    // The key Updated exists in the second copy alone, so finding it proves that the newer
    // revision wins.
    EXPECT_TRUE(static_cast<CPDFDict*>(pages)->HasKey("Updated"));
    // Getting the same pointer shows that the object is kept after the first load and not read
    // again.
    EXPECT_EQ(doc.GetObj(CPDFObjRef(2, 0)), pages);
    EXPECT_EQ(doc.GetBodyAt(1)->GetObj(CPDFObjRef(2, 0)), pages);
    // Loading is not changing: the object must not turn up in the fresh revision, which would make
    // it look modified.
    EXPECT_FALSE(doc.GetBodyAt(0)->GetObj(CPDFObjRef(2, 0)));

    CPDFObject* catalog = doc.GetObj(CPDFObjRef(1, 0));
    ASSERT_TRUE(catalog);
    // The update does not list object 1, so the search goes on to the oldest revision, and the
    // object is stored in that body.
    EXPECT_EQ(doc.GetBodyAt(2)->GetObj(CPDFObjRef(1, 0)), catalog);
    EXPECT_TRUE(doc.HasObj(CPDFObjRef(5, 0)));
    // The number alone is not enough; a wrong generation means that the object does not exist.
    EXPECT_FALSE(doc.HasObj(CPDFObjRef(5, 1)));
}

TEST_F(OpenedDoc, AFreeEntryOfANewerRevisionDoesNotHideAnOlderObject)
{
    // The update freed 3 and 4 (generation 1); the first revision still lists them as 0.
    CPDFObject* three = doc.GetObj(CPDFObjRef(3, 0));
    ASSERT_TRUE(three);
    EXPECT_EQ(Written(*three), "(three)");
    // Here the request matches the free entry, which holds no object, and the older entry has
    // generation 0. The result is null, and a miss like this is no error.
    EXPECT_EQ(doc.GetObj(CPDFObjRef(4, 1)), nullptr);
    EXPECT_EQ(ErrorOf(doc), "");
}

TEST_F(OpenedDoc, ReferencesThatNameNothing)
{
    // Three kinds of miss: an undefined reference is a caller's mistake and sets an error, while a
    // number beyond Size and a wrong generation quietly give null.
    EXPECT_EQ(doc.GetObj(CPDFObjRef(-1, -1)), nullptr);
    EXPECT_EQ(ErrorOf(doc), "CPDFDoc/GetObj/3/Object reference not defined.");
    EXPECT_EQ(doc.GetObj(CPDFObjRef(1000, 0)), nullptr);
    EXPECT_EQ(ErrorOf(doc), "");
    EXPECT_EQ(doc.GetObj(CPDFObjRef(2, 5)), nullptr);
    EXPECT_EQ(ErrorOf(doc), "");
}

TEST_F(OpenedDoc, RegistrationsReuseTheFreeEntriesInOrderThenExtendSize)
{
    // The steps run through the chain 3, 7, 0. First 3 is taken with generation 1 and 7 becomes
    // the head, then 7 is taken and the head is 0. With the chain empty, the third gets the old
    // Size 8 as its number and Size grows to 9. Entry 4 is passed over because it is not chained.
    const CPDFObjRef expected[] = {CPDFObjRef(3, 1), CPDFObjRef(7, 1), CPDFObjRef(8, 0)};
    const int sizes[] = {8, 8, 9};
    const int heads[] = {7, 0, 0};
    for (int i = 0; i < 3; ++i) {
        CPDFObjRef reference;
        ASSERT_TRUE(doc.RegistObj(std::make_unique<CPDFInt>(i), &reference)) << ErrorOf(doc);
        EXPECT_EQ(reference, expected[i]);
        EXPECT_EQ(IntOf(doc.GetTrailer()->Get_Size()), sizes[i]);
        EXPECT_EQ(doc.GetXRef()->GetFirstFree(), heads[i]);
        EXPECT_EQ(IntOf(doc.GetObj(reference)), i);
        const std::optional<CPDFXRef::CPDFXRefEntry> entry = doc.GetXRef()->GetEntry(reference.objNum);
        ASSERT_TRUE(entry);
        EXPECT_TRUE(entry->inUse);
        // A registered object has not been written yet, so it has no offset; 0 stands in the entry
        // until then.
        EXPECT_EQ(entry->position, 0);
    }
}

TEST_F(OpenedDoc, UpdateObjMovesAnOlderObjectIntoTheFreshRevision)
{
    CPDFObject* catalog = doc.GetObj(CPDFObjRef(1, 0));
    ASSERT_TRUE(catalog);
    ASSERT_TRUE(doc.UpdateObj(CPDFObjRef(1, 0))) << ErrorOf(doc);
    // The object itself changes bodies and is not copied, so pointers taken before the update stay
    // valid. The old body must let go of it, or two bodies would hold the same object.
    EXPECT_EQ(doc.GetBody()->GetObj(CPDFObjRef(1, 0)), catalog);
    EXPECT_FALSE(doc.GetBodyAt(2)->GetObj(CPDFObjRef(1, 0)));
    const std::optional<CPDFXRef::CPDFXRefEntry> entry = doc.GetXRef()->GetEntry(1);
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->inUse);
    EXPECT_EQ(entry->kind, CPDFXRef::CPDFXRefEntry::kClassic);
    EXPECT_EQ(entry->genNum, 0);
    // The old file offset must not be carried over, because the updated object has still to be
    // written.
    EXPECT_EQ(entry->position, 0);
    EXPECT_EQ(doc.GetObj(CPDFObjRef(1, 0)), catalog);

    // A free entry of the fresh section is taken out of the chain.
    ASSERT_TRUE(doc.GetObj(CPDFObjRef(3, 0)));
    ASSERT_TRUE(doc.UpdateObj(CPDFObjRef(3, 0)));
    EXPECT_EQ(doc.GetXRef()->GetFirstFree(), 7);

    // Number 6 lies below Size 8, but no section lists it, so there is no object to move.
    EXPECT_FALSE(doc.UpdateObj(CPDFObjRef(6, 0)));
    EXPECT_EQ(ErrorOf(doc), "CPDFDoc/UpdateObj/3/CPDFDoc::FindObj()");
    EXPECT_FALSE(doc.UpdateObj(CPDFObjRef()));
    EXPECT_EQ(ErrorOf(doc), "CPDFDoc/UpdateObj/3/Object reference not defined.");
}

TEST_F(OpenedDoc, DeleteObjOfAnOlderEntryFreesACopyInTheFreshSection)
{
    // The object is loaded first, so that the deletion has something to remove from the older
    // body.
    ASSERT_TRUE(doc.GetObj(CPDFObjRef(5, 0)));
    doc.DeleteObj(CPDFObjRef(5, 0));
    EXPECT_FALSE(doc.GetBodyAt(1)->GetObj(CPDFObjRef(5, 0)));
    const std::optional<CPDFXRef::CPDFXRefEntry> fresh = doc.GetXRef()->GetEntry(5);
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(fresh->inUse);
    // The generation goes from 0 to 1, so a later object with number 5 cannot be mistaken for the
    // deleted one.
    EXPECT_EQ(fresh->genNum, 1);
    // The freed entry is put in behind the head, not in front of it. The chain was 3, 7 and is now
    // 3, 5, 7: entry 3 points to 5, and 5 points to 7.
    EXPECT_EQ(doc.GetXRef()->GetFirstFree(), 3);
    EXPECT_EQ(doc.GetXRef()->GetEntry(3)->position, 5);
    EXPECT_EQ(fresh->position, 7);
    // The older revision's entry is left as the file has it.
    EXPECT_TRUE(doc.GetXRefAt(1)->GetEntry(5)->inUse);
}

// ---- loads that would never end

namespace {

// A one-revision file of the given objects (number, body).
std::string FileOf(const std::vector<std::pair<int, std::string>>& objects)
{
    FileBuilder file;
    // The map sorts the lines by object number, so callers may list the objects in any order.
    std::map<int, XRefLine> lines;
    int highest = 0;
    for (const auto& object : objects) {
        // Object returns the offset at which it wrote, which is just what the cross-reference line
        // needs.
        lines[object.first] = {file.Object(object.first, 0, object.second), 0, true};
        highest = std::max(highest, object.first);
    }
    // Numbers may have gaps. Objects 1, 7 and 9 give Size 10, and the numbers between them simply
    // have no line.
    file.Section(lines, 0, "/Size " + std::to_string(highest + 1));
    return file.Bytes();
}

} // namespace

// A Length that cannot be loaded (a cycle, or a chain of loads past the depth
// limit) gives way to "endstream", as a missing one does.
TEST(CPDFDoc, ALengthThatLeadsBackToItsOwnStreamGivesWayToEndstream)
{
    // In the first case the stream's Length is the stream itself; in the second, 4 asks for 5,
    // which asks for 4 again.
    const std::vector<std::pair<int, std::string>> cases[] = {
        {{4, "<< /Length 4 0 R >>\nstream\nabcd\nendstream"}},
        {{4, "<< /Length 5 0 R >>\nstream\nabcd\nendstream"}, {5, "<< /Length 4 0 R >>\nstream\nabcd\nendstream"}},
    };
    for (const auto& objects : cases) {
        BytesDoc doc;
        ASSERT_TRUE(doc.Read(FileOf(objects)));
        auto* stream = dynamic_cast<CPDFStream*>(doc.GetObj(CPDFObjRef(4, 0)));
        ASSERT_TRUE(stream) << ErrorOf(doc);
        // The line break before "endstream" does not belong to the data, so four bytes are
        // expected, not five.
        EXPECT_EQ(std::string(stream->GetData(), static_cast<size_t>(stream->GetDataLength())), "abcd");
    }
}

TEST(CPDFDoc, ALongChainOfNestedLoadsEndsAtTheDepthLimit)
{
    std::vector<std::pair<int, std::string>> objects;
    // Each stream names the next object as its Length, so loading object 1 would nest 200 loads
    // deep if nothing stopped it.
    for (int objNum = 1; objNum <= 200; ++objNum)
        objects.push_back({objNum, "<< /Length " + std::to_string(objNum + 1) + " 0 R >>\nstream\nx\nendstream"});
    objects.push_back({201, "1"});
    BytesDoc doc;
    ASSERT_TRUE(doc.Read(FileOf(objects)));
    // The load at the limit fails, and the stream that asked for it reads to "endstream".
    CPDFObject* first = doc.GetObj(CPDFObjRef(1, 0));
    ASSERT_TRUE(first) << ErrorOf(doc);
    EXPECT_EQ(static_cast<CPDFStream*>(first)->GetDataLength(), 1);
    // From near the end the chain is short enough.
    CPDFObject* last = doc.GetObj(CPDFObjRef(200, 0));
    ASSERT_TRUE(last) << ErrorOf(doc);
    EXPECT_EQ(static_cast<CPDFStream*>(last)->GetDataLength(), 1);
}

// ---- objects stored in object streams

namespace {

// Object stream 7 holds 8 ("eight") and 9 (<< /Nine 9 >>); the entries of 8
// and 9 are set by hand as a cross-reference stream would set them.
class ObjStreamDoc : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The first eight bytes are pairs of number and offset: 8 at 0 and 9 at 8. "(eight)" and
        // its blank take eight bytes, so the dictionary does begin at 8. First must equal the
        // length of the pairs, here also 8.
        const std::string data = "8 0 9 8 (eight) << /Nine 9 >>";
        // Object 9 is also written as a plain null. It brings 9 into the table, and since its
        // entry is replaced below, reading null for 9 would show that the wrong entry was
        // followed.
        ASSERT_TRUE(doc.Read(FileOf({{1, "<< /Type /Catalog >>"},
                                     {7, "<< /Type /ObjStm /N 2 /First 8 /Length " + std::to_string(data.size()) +
                                             " >>\nstream\n" + data + "\nendstream"},
                                     {9, "null"}})));
        // Revision 1 is the one read from the file; 0 is the fresh one. The entries must be in
        // place before the first GetObj.
        CPDFXRef* file = doc.GetXRefAt(1);
        file->SetEntry(8, CPDFXRef::CPDFXRefEntry(CPDFXRef::CPDFXRefEntry::kCompressed, 7, 0, 0, true));
        file->SetEntry(9, CPDFXRef::CPDFXRefEntry(CPDFXRef::CPDFXRefEntry::kCompressed, 7, 0, 1, true));
    }

    // Redirects an entry so that it claims to be stored at the given index of the given stream.
    // Type 2 is what marks a compressed object in a cross-reference stream.
    void Compress(int objNum, int streamNum, int index)
    {
        doc.GetXRefAt(1)->SetEntry(objNum, CPDFXRef::CPDFXRefEntry(2, streamNum, 0, index, true));
    }

    BytesDoc doc;
};

} // namespace

TEST_F(ObjStreamDoc, ObjectsComeFromTheirStreamWhichIsParsedOnce)
{
    CPDFObject* eight = doc.GetObj(CPDFObjRef(8, 0));
    ASSERT_TRUE(eight) << ErrorOf(doc);
    EXPECT_EQ(Written(*eight), "(eight)");
    // Fetching 8 must have loaded stream 7 into the revision that lists it, although nobody asked
    // for 7 itself.
    auto* objStream = dynamic_cast<CPDFObjStream*>(doc.GetBodyAt(1)->GetObj(CPDFObjRef(7, 0)));
    ASSERT_TRUE(objStream) << "the stream is held typed in its revision";
    EXPECT_EQ(objStream->GetEntryCount(), 2);

    CPDFObject* nine = doc.GetObj(CPDFObjRef(9, 0));
    ASSERT_TRUE(nine);
    EXPECT_EQ(Written(*nine), "<<\r\n/Nine 9\r\n>>");
    // Fetching 9 used the same stream object and did not replace it. Object 8 is also still the
    // one handed out earlier.
    EXPECT_EQ(doc.GetBodyAt(1)->GetObj(CPDFObjRef(7, 0)), objStream);
    EXPECT_EQ(doc.GetObj(CPDFObjRef(8, 0)), eight);
}

TEST_F(ObjStreamDoc, FetchesThatCannotBeServedFail)
{
    // An object stream said to be stored in itself.
    const CPDFXRef::CPDFXRefEntry original = *doc.GetXRefAt(1)->GetEntry(7);
    Compress(7, 7, 0);
    EXPECT_EQ(doc.GetObj(CPDFObjRef(7, 0)), nullptr);
    EXPECT_EQ(ErrorOf(doc), "CPDFDoc/GetObj/4/circularref: 7 0");
    doc.GetXRefAt(1)->SetEntry(7, original);

    // The stream holds two objects, so the valid indexes are 0 and 1, and 2 is the first one
    // beyond.
    Compress(8, 7, 2);
    EXPECT_EQ(doc.GetObj(CPDFObjRef(8, 0)), nullptr);
    EXPECT_EQ(ErrorOf(doc), "CPDFDoc/GetObj/5/CPDFObjStream::GetObj()");

    // A stream that is not an object stream serves nothing.
    Compress(8, 1, 0);
    EXPECT_EQ(doc.GetObj(CPDFObjRef(8, 0)), nullptr);
    EXPECT_EQ(ErrorOf(doc), "CPDFDoc/GetObj/5/CPDFObjStream::GetObj()");

    // The file has no object 6, so the fetch already fails on getting the stream. The error names
    // GetObj of the document instead of GetObj of the stream.
    Compress(8, 6, 0);
    EXPECT_EQ(doc.GetObj(CPDFObjRef(8, 0)), nullptr);
    EXPECT_EQ(ErrorOf(doc), "CPDFDoc/GetObj/5/CPDFDoc::GetObj()");
}
