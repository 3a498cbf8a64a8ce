// Content elements: the text the list writer makes and UpdateContents.
#include <gtest/gtest.h>

#include <string>

#include "../object/ObjectTestUtil.h"
#include "base/Store.h"
#include "content/CPDFGraphObj.h"
#include "object/CPDFStream.h"

namespace {

std::string Text(const CPDFGraphObjList& list)
{
    StrStore store;
    EXPECT_TRUE(store.Open());
    list.Serialize(store);
    const char* bytes = store.GetBuffer();
    return std::string(bytes, static_cast<size_t>(store.GetSize()));
}

std::string DataOf(const CPDFStream& stream)
{
    return std::string(stream.GetData(), static_cast<size_t>(stream.GetDataLength()));
}

} // namespace

TEST(CPDFGraphObjs, WritesElementsJoinedBySingleSpacesOnOneLine)
{
    CPDFGraphObjs empty;
    EXPECT_EQ(Text(empty), "");

    CPDFGraphObjs single;
    single.Add_q();
    EXPECT_EQ(Text(single), "q");

    CPDFGraphObjs bracket;
    bracket.Add_q().Add_cm(1, 0, 0, 1, 10, 20).Add_Q();
    EXPECT_EQ(Text(bracket), "q 1 0 0 1 10 20 cm Q");
}

TEST(CPDFGraphObjs, WritesNumbersWithoutTrailingZerosAndLargeOnesAsIntegers)
{
    CPDFGraphObjs list;
    list.Add_cm(1.5f, -0.25f, 0, 2, 40000.7f, -33000.2f);
    EXPECT_EQ(Text(list), "1.5 -0.25 0 2 40000 -33000 cm");
}

TEST(CPDFGraphObjs, ElementsCarryKindCodeAndCategory)
{
    CPDFGraphObjs list;
    list.Add_q().Add_Q().Add_cm(1, 0, 0, 1, 0, 0);
    const char* mnemonics[] = {"q", "Q", "cm"};
    int index = 0;
    for (const CPDFGraphObj* element : list) {
        EXPECT_EQ(element->GetKind(), CPDFGraphObj::kPageDescOp);
        EXPECT_STREQ(element->GetKindName(), "Page-Description Operator");
        EXPECT_EQ(element->GetCategory(), 1u);
        auto* op = static_cast<const CPDFGraphOp*>(element);
        EXPECT_EQ(op->GetCode(), index);
        EXPECT_STREQ(op->GetMnemonic(), mnemonics[index]);
        ++index;
    }
    EXPECT_EQ(index, 3);
}

TEST(CPDFGraphObjs, UpdateContentsReplacesDataAndDropsFilters)
{
    objtest::CreatedDoc doc;
    auto parsed = objtest::Parse("<< /Filter [/ASCIIHexDecode /FlateDecode] /DecodeParms [null << /Predictor 12 >>]"
                                 " /Length 3 >>\nstream\nabc\nendstream\n",
                                 &doc);
    auto* stream = ObjectCast<CPDFStream>(parsed.get(), CPDFObject::kStream);
    ASSERT_TRUE(stream);

    CPDFGraphObjs list;
    list.Add_Q();
    CPDFException error;
    ASSERT_TRUE(list.UpdateContents(&error, *stream));
    EXPECT_EQ(DataOf(*stream), "Q");
    EXPECT_EQ(stream->GetLength(), 1);
    EXPECT_FALSE(stream->HasKey("Filter"));
    EXPECT_FALSE(stream->HasKey("DecodeParms"));
    EXPECT_EQ(stream->GetCount(), 1);
    EXPECT_EQ(error.code, 0);
}

TEST(CPDFGraphObjs, UpdateContentsOfAnEmptyListLeavesEmptyData)
{
    objtest::CreatedDoc doc;
    CPDFStream stream;
    ASSERT_TRUE(stream.SetDoc(&doc));
    ASSERT_TRUE(stream.SetData("old", 3));
    CPDFGraphObjs list;
    ASSERT_TRUE(list.UpdateContents(nullptr, stream));
    EXPECT_EQ(stream.GetDataLength(), 0);
    EXPECT_EQ(stream.GetLength(), 0);
}
