// Content elements: the text the list writer makes and UpdateContents.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../object/ObjectTestUtil.h"
#include "base/Store.h"
#include "TestSupport.h"
#include "content/CPDFExtObj.h"
#include "content/CPDFGraphObj.h"
#include "content/CPDFMatrix.h"
#include "content/CPDFPathObj.h"
#include "content/CPDFTextObj.h"
#include "object/CPDFStream.h"

namespace {

using testsupport::Text;
using testsupport::DataOf;

} // namespace

TEST(CPDFGraphObjs, WritesElementsJoinedBySingleSpacesOnOneLine)
{
    // The space stands between elements and not after each one, so an empty list writes nothing
    // and a single element has no blank around it.
    CPDFGraphObjs empty;
    EXPECT_EQ(Text(empty), "");

    CPDFGraphObjs single;
    single.Add_q();
    EXPECT_EQ(Text(single), "q");

    CPDFGraphObjs bracket;
    // Each of these calls returns the list, so the chain appends to one list from left to right.
    bracket.Add_q().Add_cm(1, 0, 0, 1, 10, 20).Add_Q();
    EXPECT_EQ(Text(bracket), "q 1 0 0 1 10 20 cm Q");
}

TEST(CPDFGraphObjs, WritesNumbersWithoutTrailingZerosAndLargeOnesAsIntegers)
{
    CPDFGraphObjs list;
    // The large values lose their fraction by cutting and not by rounding: 40000.7 becomes 40000
    // and not 40001, and -33000.2 becomes -33000. The small values keep their fraction without
    // padding zeros.
    list.Add_cm(1.5f, -0.25f, 0, 2, 40000.7f, -33000.2f);
    EXPECT_EQ(Text(list), "1.5 -0.25 0 2 40000 -33000 cm");
}

TEST(CPDFGraphObjs, ElementsCarryKindCodeAndCategory)
{
    CPDFGraphObjs list;
    list.Add_q().Add_Q().Add_cm(1, 0, 0, 1, 0, 0);
    const char* mnemonics[] = {"q", "Q", "cm"};
    // The index serves as the expected code as well as the position in the table, which works
    // because q, Q and cm have the codes 0, 1 and 2 and are added in that order.
    int index = 0;
    for (const CPDFGraphObj* element : list) {
        EXPECT_EQ(element->GetKind(), CPDFGraphObj::kPageDescOp);
        EXPECT_STREQ(element->GetKindName(), "Page-Description Operator");
        EXPECT_EQ(element->GetCategory(), 1u);
        // The downcast is unchecked and relies on the list holding nothing but operators, which
        // the kind compared above stands for.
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
    // The stream starts with two filters and their parameters, so the test can see that entries
    // describing the old encoding go away with the old data.
    auto parsed = objtest::Parse("<< /Filter [/ASCIIHexDecode /FlateDecode] /DecodeParms [null << /Predictor 12 >>]"
                                 " /Length 3 >>\nstream\nabc\nendstream\n",
                                 &doc);
    // This pointer looks into the object that parsed owns, so it must not be used after parsed is
    // gone.
    auto* stream = ObjectCast<CPDFStream>(parsed.get(), CPDFObject::kStream);
    ASSERT_TRUE(stream);

    CPDFGraphObjs list;
    list.Add_Q();
    CPDFException error;
    ASSERT_TRUE(list.UpdateContents(&error, *stream));
    EXPECT_EQ(DataOf(*stream), "Q");
    EXPECT_EQ(stream->GetLength(), 1);
    // The new data is plain operator text. A filter left in the dictionary would make a reader
    // decode bytes that were never encoded.
    EXPECT_FALSE(stream->HasKey("Filter"));
    EXPECT_FALSE(stream->HasKey("DecodeParms"));
    // Only /Length remains of the three entries, now 1 for the single byte "Q".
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
    // An empty list still replaces the data, so the three old bytes must not survive. The error
    // record is optional: null is passed here.
    ASSERT_TRUE(list.UpdateContents(nullptr, stream));
    EXPECT_EQ(stream.GetDataLength(), 0);
    EXPECT_EQ(stream.GetLength(), 0);
}

TEST(CPDFGraphObjs, BuildersWriteTheirOperators)
{
    struct Case
    {
        // The builders that use the arrays below capture them and the others capture nothing;
        // std::function lets both kinds stand in one table.
        std::function<void(CPDFGraphObjs&)> build;
        const char* written;
    };
    // The two arrays are captured by reference, so they have to live until the loop has run the
    // builders.
    const float dashes[] = {3, 2};
    const float six[] = {2, 0, 0, 2, 5.5f, -7};
    // A few rows need a reason. Add_reFromRect takes two corners and writes width and height: 110
    // - 10 = 100 and 70 - 20 = 50. Add_Stroke(true) writes s, which closes the path first, and
    // false writes S. An empty path object writes nothing, but the separators on both sides of it
    // remain, hence the two spaces in "q  Q".
    const Case cases[] = {
        {[](CPDFGraphObjs& l) { l.Add_i(0.5f); }, "0.5 i"},
        {[](CPDFGraphObjs& l) { l.Add_J(); }, "0 J"},
        {[](CPDFGraphObjs& l) { l.Add_j(); }, "0 j"},
        {[](CPDFGraphObjs& l) { l.Add_d(0, nullptr, 0); }, "[] 0 d"},
        {[&](CPDFGraphObjs& l) { l.Add_d(1.5f, dashes, 2); }, "[3 2] 1.5 d"},
        {[](CPDFGraphObjs& l) { l.Add_w(1.5f).Add_w(2); }, "1.5 w 2 w"},
        {[](CPDFGraphObjs& l) { l.Add_M(4); }, "4 M"},
        {[](CPDFGraphObjs& l) { l.Add_gs("GS1"); }, "/GS1 gs"},
        {[](CPDFGraphObjs& l) { l.Add_g(0.25f).Add_G(1); }, "0.25 g 1 G"},
        {[](CPDFGraphObjs& l) { l.Add_rg(1, 0, 0).Add_RG(0, 0.5f, 1); }, "1 0 0 rg 0 0.5 1 RG"},
        {[](CPDFGraphObjs& l) { l.Add_BMC().Add_EMC(); }, "/Tx BMC EMC"},
        {[](CPDFGraphObjs& l) { l.Add_cmTranslate(10, 20); }, "1 0 0 1 10 20 cm"},
        {[&](CPDFGraphObjs& l) { l.Add_cmFromArray(six); }, "2 0 0 2 5.5 -7 cm"},
        {[](CPDFGraphObjs& l) { l.Add_cmFromMatrix(*CPDFMatrix::CreateFromNumbers(1, 0, 0, 1, 40000.7f, 3)); },
         "1 0 0 1 40000 3 cm"},
        {[](CPDFGraphObjs& l) { l.AddExtObj("Im1"); }, "/Im1 Do"},
        {[](CPDFGraphObjs& l) { l.Add_q().AddPathObj()->Add_re(0, 0, 100, 50)->Add_f(); l.Add_Q(); },
         "q 0 0 100 50 re f Q"},
        {[](CPDFGraphObjs& l) { l.AddPathObj()->Add_reFromRect(10, 20, 110, 70)->Add_W()->Add_n(); },
         "10 20 100 50 re W n"},
        {[](CPDFGraphObjs& l) { l.AddPathObj()->Add_m(1, 2)->Add_l(3, 4)->Add_Stroke(true)->Add_Stroke(false); },
         "1 2 m 3 4 l s S"},
        {[](CPDFGraphObjs& l) { l.Add_q(); l.AddPathObj(); l.Add_Q(); }, "q  Q"},
        {[](CPDFGraphObjs& l) {
             // AddTextObj returns the new text object and not the list, so the operators chained
             // to it land inside that object; the closing Q has to be added through the list
             // again.
             l.Add_q();
             l.AddTextObj()->Add_BT()->Add_Tf("F1", 12)->Add_Td(10, 20)->Add_Tj(TempString::CreateFromCStr("abc"))->Add_ET();
             l.Add_Q();
         },
         "q BT /F1 12 Tf 10 20 Td (abc) Tj ET Q"},
        {[](CPDFGraphObjs& l) { l.AddTextObj()->Add_Tr(2)->Add_g(0.5f)->Add_G(0)->Add_TL(14); }, "2 Tr 0.5 g 0 G 14 TL"},
        {[](CPDFGraphObjs& l) { l.AddTextObj()->Add_rg(1, 0, 0)->Add_RG(0, 1, 0)->Add_k(0, 0, 0, 1)->Add_K(1, 0, 0, 0); },
         "1 0 0 rg 0 1 0 RG 0 0 0 1 k 1 0 0 0 K"},
        {[](CPDFGraphObjs& l) { l.AddTextObj()->Add_TmFromMatrix(CPDFMatrix()); }, "1 0 0 1 0 0 Tm"},
        {[](CPDFGraphObjs& l) { l.AddTextObj()->Add_Tm(1, 0, 0, 1, 72, 700)->Add_Apostrophe(TempString::CreateFromCStr("a(b")); },
         "1 0 0 1 72 700 Tm (a\\(b) '"},
    };
    for (const Case& c : cases) {
        CPDFGraphObjs list;
        c.build(list);
        EXPECT_EQ(Text(list), c.written);
    }
}

TEST(CPDFGraphObjs, ContentObjectsGroupTheirOperators)
{
    CPDFGraphObjs list;
    // The chained calls return the content object itself, so each pointer names the element
    // standing in the list and can be compared with its kind below.
    CPDFTextObj* text = list.AddTextObj()->Add_BT()->Add_g(0.5f)->Add_ET();
    CPDFPathObj* path = list.AddPathObj()->Add_re(0, 0, 1, 1);
    CPDFExtObj* external = list.AddExtObj("Fm1");
    const struct
    {
        const CPDFGraphObj* object;
        uint32_t kind;
        const char* kindName;
    } cases[] = {
        {text, CPDFGraphObj::kTextObj, "Text Object"},
        {path, CPDFGraphObj::kPathObj, "Path Object"},
        {external, CPDFGraphObj::kExtObj, "External Object"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.object->GetKind(), c.kind);
        EXPECT_STREQ(c.object->GetKindName(), c.kindName);
        // A content object has no category of its own; the categories belong to the operators
        // inside it.
        EXPECT_EQ(c.object->GetCategory(), 0u);
    }
    EXPECT_EQ(text->GetCount(), 3);
    // The colour operator g keeps its category 4 inside a text object; only BT and ET carry 512.
    const uint32_t categories[] = {512, 4, 512};
    int index = 0;
    for (const CPDFGraphObj* element : *text)
        EXPECT_EQ(element->GetCategory(), categories[index++]);
    // The list counts its three direct elements and not the operators inside them, while the
    // written text is flat and shows no trace of the grouping.
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(Text(list), "BT 0.5 g ET 0 0 1 1 re /Fm1 Do");
}

TEST(CPDFGraphObjs, StoreErrorsSurfaceFromTheElementWriters)
{
    struct FullStore : StrStore
    {
        // The store reports a failure whenever it is asked, so the first writer that checks after
        // writing has to raise the error.
        bool HasError() const override { return true; }
        const char* GetErrorText() override { return "disk full"; }
    };
    CPDFGraphObjs list;
    list.AddPathObj()->Add_n();
    FullStore store;
    store.Open();
    try {
        list.Serialize(store);
        FAIL() << "a failing store went unnoticed";
    } catch (const CPDFException& error) {
        // The class named is the operator that was writing and not the list, so the error has to
        // pass up through the path object and the list unchanged. The last part is the text given
        // by the store.
        EXPECT_EQ(testsupport::ErrorText(error), "CPDFPathOp/Serialize/1/disk full");
    }
}

TEST(CPDFGraphObjs, ExecuteReplaysEveryOperatorInOrder)
{
    struct Recorder : CPDFContentHandler
    {
        std::string calls;
        void Operator(void*, CPDFResDict*, const char* mnemonic, CPDFObject* const*, int count) override
        {
            // Noting the number of operands shows that they arrive with their operator: Tf comes
            // with a font name and a size, Do with a name.
            calls += std::string(mnemonic) + "/" + std::to_string(count) + " ";
        }
    };
    CPDFGraphObjs list;
    list.Add_q();
    list.AddTextObj()->Add_BT()->Add_Tf("F1", 9)->Add_ET();
    list.AddExtObj("Im1");
    list.Add_Q();
    Recorder recorder;
    list.Execute(nullptr, nullptr, recorder);
    // Four list elements give six calls, because the replay goes into the text object and the
    // external object in their place between q and Q.
    EXPECT_EQ(recorder.calls, "q/0 BT/0 Tf/2 ET/0 Do/1 Q/0 ");
}
