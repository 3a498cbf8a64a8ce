// The information dictionary: typing its text and date entries in place,
// accessors and copying.
#include <gtest/gtest.h>

#include <string>

#include "../object/ObjectTestUtil.h"
#include "document/CPDFDate.h"
#include "document/CPDFInfo.h"

using objtest::CreatedDoc;
using objtest::Parse;
using objtest::ParseAs;
using objtest::Write;

namespace {

// Fixture for the information dictionary: a test loads info from dictionary text, or fills it
// through setters, and reads the results back through the typed getters or the plain lookup.
class CPDFInfoTest : public ::testing::Test
{
protected:
    // Registers an object parsed from text; returns its reference.
    CPDFObjRef Register(const std::string& text)
    {
        CPDFObjRef reference;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
        // compile in a function that returns one.
        EXPECT_TRUE(doc.RegistObj(Parse(text, &doc), &reference));
        return reference;
    }

    // Loads a CPDFInfo from the dictionary text.
    bool LoadInfo(const std::string& text)
    {
        // Kept in a member so that a test can still look at the source dictionary after the load.
        parsed = ParseAs<CPDFDict>(text, CPDFObject::kDictionary, &doc);
        EXPECT_TRUE(parsed);
        // Text that did not parse gives false here, so Load is not called on a null dictionary.
        return parsed && info.Load(&doc, *parsed);
    }

    // Declared first and so destroyed last: parsed and info are both tied to this document and go
    // before it.
    CreatedDoc doc;
    std::unique_ptr<CPDFDict> parsed;
    CPDFInfo info;
};

} // namespace

TEST_F(CPDFInfoTest, TypesTextsAndDatesAndLeavesTheRestAsRead)
{
    ASSERT_TRUE(LoadInfo("<< /Title (Report) /Author <FEFF0041> /Subject (s) /Keywords (k) /Creator (c) "
                         "/Producer (p) /CreationDate (D:20240131093005+09'00') /ModDate (D:2024) "
                         "/Trapped /False /X (y) >>"));
    // Load takes the entries out of the dictionary it reads, so nothing is left behind in the
    // source.
    EXPECT_TRUE(parsed->IsEmpty());
    EXPECT_EQ(info.GetOwner(), &doc);
    EXPECT_EQ(info.GetStructId(), 22);
    for (CPDFString* text : {info.Get_Title(), info.Get_Author(), info.Get_Subject(), info.Get_Keywords(),
                             info.Get_Creator(), info.Get_Producer()}) {
        ASSERT_TRUE(text);
        EXPECT_EQ(text->GetType(), CPDFObject::kText);
    }
    EXPECT_EQ(info.Get_Title()->ToString(), "Report");
    // Text strings in UTF-16BE keep their bytes and are read as Unicode.
    EXPECT_EQ(info.Get_Author()->ToString(), std::string("\xFE\xFF\x00\x41", 4));
    // The four bytes FE FF 00 41 contain a zero, which is why the expected value above is built
    // with its length. Written out, the string is in hexadecimal form again.
    EXPECT_EQ(Write(*info.Get_Author()), "<FEFF0041>");
    ASSERT_TRUE(info.Get_CreationDate());
    EXPECT_EQ(info.Get_CreationDate()->ToString(), "D:20240131093005+09'00'");
    ASSERT_TRUE(info.Get_ModDate());
    EXPECT_EQ(info.Get_ModDate()->ToString(), "D:2024");
    // Trapped holds a name and X is no key with a typed getter, so both are found only by plain
    // lookup and keep the type they were read with.
    EXPECT_EQ(info.GetObj(&doc, "Trapped")->GetType(), CPDFObject::kName);
    EXPECT_EQ(info.GetObj(&doc, "X")->GetType(), CPDFObject::kString);
}

TEST_F(CPDFInfoTest, ValuesOfTheWrongKindStayAsReadAndTypedGettersGiveNull)
{
    // Each value fails in its own way: a number and a name where text belongs, a date without its
    // prefix, and a prefix in lower case, which does not count as D:.
    ASSERT_TRUE(LoadInfo("<< /Title 12 /CreationDate (20240131) /ModDate (d:2024) /Author /Name >>"));
    EXPECT_FALSE(info.Get_Title());
    EXPECT_FALSE(info.Get_Author());
    EXPECT_FALSE(info.Get_CreationDate());
    EXPECT_FALSE(info.Get_ModDate());
    // A date string without D: is still a string to the text getters' eye.
    auto* creation = ObjectCast<CPDFString>(info.GetObj(&doc, "CreationDate"), CPDFObject::kString);
    ASSERT_TRUE(creation);
    EXPECT_EQ(creation->ToString(), "20240131");
    EXPECT_EQ(info.GetObj(&doc, "Title")->GetType(), CPDFObject::kNumber);
}

TEST_F(CPDFInfoTest, AnIndirectTitleKeepsItsObjectNumber)
{
    CPDFObjRef titleRef = Register("(Indirect title)");
    ASSERT_TRUE(LoadInfo("<< /Title " + std::to_string(titleRef.objNum) + " 0 R >>"));
    CPDFObjRef reference;
    CPDFString* title = info.Get_Title(&reference);
    ASSERT_TRUE(title);
    // The typed text takes the place of the plain string under the same number, so other
    // references to that object stay good and now reach the text.
    EXPECT_EQ(reference, titleRef);
    EXPECT_EQ(title->GetType(), CPDFObject::kText);
    EXPECT_EQ(title->ToString(), "Indirect title");
    EXPECT_EQ(doc.GetObj(titleRef), title);
}

TEST_F(CPDFInfoTest, SettersStoreDirectOrRegisterANewObject)
{
    // Nothing was loaded here, so the owner has to be set by hand; registering the title below
    // needs a document.
    info.SetOwner(&doc);
    auto date = std::make_unique<CPDFDate>();
    date->Assign("D:2020", 6);
    EXPECT_TRUE(info.Set_CreationDate(std::move(date)));
    CPDFObjRef titleRef;
    EXPECT_TRUE(info.Set_Title(CPDFText::CreateFromText("T"), true, &titleRef));
    EXPECT_TRUE(titleRef.IsValid());
    // The direct date is written in place, while the registered title appears only as a reference
    // to its new object.
    EXPECT_EQ(Write(info), "<<\r\n/CreationDate (D:2020)\r\n/Title " + std::to_string(titleRef.objNum) +
                               " 0 R\r\n>>");

    CPDFInfo orphan;
    // Without an owner there is no document to register the text in, so an indirect set fails.
    EXPECT_FALSE(orphan.Set_Producer(CPDFText::CreateFromText("p"), true, nullptr));
}

TEST_F(CPDFInfoTest, DuplicateGivesAnInfoOfTheTargetWithEveryEntry)
{
    ASSERT_TRUE(LoadInfo("<< /Title (T) /CreationDate (D:2024) /Custom [1 2] >>"));
    CreatedDoc target;
    std::unique_ptr<CPDFObject> copy = info.Duplicate(&target, &doc);
    auto* copied = dynamic_cast<CPDFInfo*>(copy.get());
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->GetOwner(), &target);
    // Both dictionaries hold only direct values, so equal output shows that Custom, which has no
    // getter here, was copied along with the typed entries.
    EXPECT_EQ(Write(*copied), Write(info));
    ASSERT_TRUE(copied->Get_CreationDate());
    EXPECT_EQ(copied->Get_CreationDate()->ToString(), "D:2024");
}
