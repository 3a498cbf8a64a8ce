// Reading content text: each operator family, the operand stack, in-line
// images, malformed sequences, hostile nesting and content streams.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../object/ObjectTestUtil.h"
#include "TestSupport.h"
#include "base/Load.h"
#include "base/Store.h"
#include "content/CPDFGraphObj.h"
#include "content/CPDFILImage.h"
#include "content/CPDFILImageOp.h"
#include "content/CPDFOpStack.h"
#include "content/CPDFPageDescOp.h"
#include "object/CPDFStream.h"

namespace {

using testsupport::Text;

// Parses text into list; the error record as text, empty when it parsed.
std::string ParseInto(CPDFGraphObjs& list, const std::string& text)
{
    StrLoad in;
    in.Open(text.data(), static_cast<int64_t>(text.size()));
    try {
        // Malformed content is reported by an exception. A false return without one would fail the
        // test here instead of passing as a clean parse.
        EXPECT_TRUE(list.Parse(in, nullptr));
    } catch (const ErrorRecord& error) {
        // The record becomes class/method/code/message, so a test can compare the whole error as
        // one string. What the list took in before the throw stays there for the caller to look
        // at.
        return testsupport::ErrorText(error);
    }
    return "";
}

// Counts the index down while walking the list, so 0 meets the first element. The result is null
// when the list is too short and also when the element is not a single operator, so callers check
// it before use.
const CPDFGraphOp* OpAt(const CPDFGraphObjs& list, int index)
{
    for (const CPDFGraphObj* element : list)
        if (index-- == 0)
            return dynamic_cast<const CPDFGraphOp*>(element);
    return nullptr;
}

using testsupport::DataOf;

// The image of the ID element of a parsed in-line image (BI, ID, EI).
const CPDFILImage* ImageOf(const CPDFGraphObjs& list)
{
    // BI, ID and EI are separate elements, which puts ID at index 1 if the image opens the list.
    // The cast gives null for another kind of element and for a missing one.
    const auto* id = dynamic_cast<const CPDFILImageOp*>(OpAt(list, 1));
    return id ? id->GetImage() : nullptr;
}

} // namespace

// One operator of each kind: what the parser makes of it and what the writer writes back.
TEST(CPDFGraphObjsParse, EveryOperatorReadsAndWritesBack)
{
    struct Case
    {
        const char* text;
        uint32_t kind;
        // Codes start again at 0 for each kind, so an operator is identified by kind and code
        // together: q, m and BT all have code 0.
        int32_t code;
        uint32_t category;
        // This is the number of operands the element reports, which can differ from the tokens in
        // the text. Three colour components and a pattern name before scn give 2, a pattern name
        // alone gives 2 as well, and the double quote operator gives 4 for three written operands.
        int operands;
        const char* written; // null: the text itself
    };
    const uint32_t pd = CPDFGraphObj::kPageDescOp, path = CPDFGraphObj::kPathOp, text = CPDFGraphObj::kTextOp;
    // The category is one bit for each family and does not follow the kind: q has 1, a colour
    // operator 4 and marked content 16, although all three are page description operators. In the
    // same way the path operators split into 64 for building, 128 for clipping and 256 for
    // painting.
    const Case cases[] = {
        {"q", pd, 0, 1, 0, nullptr},
        {"Q", pd, 1, 1, 0, nullptr},
        {"1 0 0 1 50 100 cm", pd, 2, 1, 6, nullptr},
        {"0.5 i", pd, 3, 2, 1, nullptr},
        {"1 J", pd, 4, 2, 1, nullptr},
        {"[3 2] 0 d", pd, 5, 2, 2, nullptr},
        {"2 j", pd, 6, 2, 1, nullptr},
        {"1.5 w", pd, 7, 2, 1, nullptr},
        {"10 M", pd, 8, 2, 1, nullptr},
        {"/GS1 gs", pd, 9, 2, 1, nullptr},
        {"0.5 g", pd, 10, 4, 1, nullptr},
        {"0.25 G", pd, 11, 4, 1, nullptr},
        {"1 0 0 rg", pd, 12, 4, 3, nullptr},
        {"0 1 0 RG", pd, 13, 4, 3, nullptr},
        {"0 0 0 1 k", pd, 14, 4, 4, nullptr},
        {"0.1 0.2 0.3 0.4 K", pd, 15, 4, 4, nullptr},
        {"/DeviceRGB cs", pd, 16, 4, 1, nullptr},
        {"/CS0 CS", pd, 17, 4, 1, nullptr},
        {"1 0 0 sc", pd, 18, 4, 3, nullptr},
        {"0.5 sc", pd, 18, 4, 1, nullptr},
        {"0 0 0 1 SC", pd, 19, 4, 4, nullptr},
        {"0.1 0.2 0.3 /P1 scn", pd, 20, 4, 2, nullptr},
        {"/P1 SCN", pd, 21, 4, 2, nullptr},
        {"0.5 SCN", pd, 21, 4, 1, nullptr},
        {"/Perceptual ri", pd, 22, 4, 1, nullptr},
        {"BX", pd, 23, 8, 0, nullptr},
        {"EX", pd, 24, 8, 0, " EX"},
        {"/Tag BMC", pd, 25, 16, 1, nullptr},
        {"/OC /MC0 BDC", pd, 26, 16, 2, nullptr},
        {"/Span << /ActualText (x) >> BDC", pd, 26, 16, 2, "/Span <<\r\n/ActualText (x)\r\n>> BDC"},
        {"EMC", pd, 27, 16, 0, nullptr},
        {"/Tag MP", pd, 28, 16, 1, nullptr},
        {"/Tag /P0 DP", pd, 29, 16, 2, nullptr},
        {"1000 0 d0", pd, 30, 32, 2, nullptr},
        {"1000 0 0 0 750 750 d1", pd, 31, 32, 6, nullptr},
        {"10 20 m", path, 0, 64, 2, nullptr},
        {"30 40 l", path, 1, 64, 2, nullptr},
        {"1 2 3 4 5 6 c", path, 2, 64, 6, nullptr},
        {"1 2 3 4 v", path, 3, 64, 4, nullptr},
        {"1 2 3 4 y", path, 4, 64, 4, nullptr},
        {"0 0 100 50 re", path, 5, 64, 4, nullptr},
        {"h", path, 6, 64, 0, nullptr},
        {"W", path, 7, 128, 0, nullptr},
        {"W*", path, 8, 128, 0, nullptr},
        {"n", path, 9, 256, 0, nullptr},
        {"S", path, 10, 256, 0, nullptr},
        {"s", path, 11, 256, 0, nullptr},
        {"f", path, 12, 256, 0, nullptr},
        {"F", path, 13, 256, 0, nullptr},
        {"f*", path, 14, 256, 0, nullptr},
        {"B", path, 15, 256, 0, nullptr},
        {"b", path, 16, 256, 0, nullptr},
        {"B*", path, 17, 256, 0, nullptr},
        {"b*", path, 18, 256, 0, nullptr},
        {"BT", text, 0, 512, 0, nullptr},
        {"ET", text, 1, 512, 0, nullptr},
        {"0.5 Tc", text, 2, 1024, 1, nullptr},
        {"2 Tw", text, 3, 1024, 1, nullptr},
        {"110 Tz", text, 4, 1024, 1, nullptr},
        {"14.5 TL", text, 5, 1024, 1, nullptr},
        {"/F1 12 Tf", text, 6, 1024, 2, nullptr},
        {"1 Tr", text, 7, 1024, 1, nullptr},
        {"-3 Ts", text, 8, 1024, 1, nullptr},
        {"10 20 Td", text, 9, 2048, 2, nullptr},
        {"0 -14 TD", text, 10, 2048, 2, nullptr},
        {"1 0 0 1 72 700 Tm", text, 11, 2048, 6, nullptr},
        {"T*", text, 12, 2048, 0, nullptr},
        {"(abc) Tj", text, 13, 4096, 1, nullptr},
        {"<00ff> '", text, 14, 4096, 1, "<00FF> '"},
        {"1 2 (x) \"", text, 15, 4096, 4, nullptr},
        {"[(a) -120 (b)] TJ", text, 16, 4096, 2, nullptr},
        {"/Sh1 sh", CPDFGraphObj::kShOp, 0, 8192, 1, nullptr},
        {"/Im1 Do", CPDFGraphObj::kExtOp, 0, 16384, 1, nullptr},
        {"(1 0 moveto) PS", CPDFGraphObj::kExtOp, 1, 16384, 1, nullptr},
    };
    for (const Case& c : cases) {
        CPDFGraphObjs list;
        ASSERT_EQ(ParseInto(list, c.text), "") << c.text;
        ASSERT_EQ(list.GetCount(), 1) << c.text;
        const CPDFGraphOp* op = OpAt(list, 0);
        // A content object in place of a single operator would give null here, so this check has
        // to come before the calls on op.
        ASSERT_TRUE(op) << c.text;
        EXPECT_EQ(op->GetKind(), c.kind) << c.text;
        EXPECT_EQ(op->GetCode(), c.code) << c.text;
        EXPECT_EQ(op->GetCategory(), c.category) << c.text;
        EXPECT_EQ(op->GetOperandCount(), c.operands) << c.text;
        // Three rows do not come back byte for byte: EX gains a leading space, the BDC dictionary
        // is spread over lines, and hexadecimal digits turn to capitals.
        EXPECT_EQ(Text(list), c.written ? c.written : c.text) << c.text;
    }
}

TEST(CPDFGraphObjsParse, OperandsLeftOnTheStackGoToLaterOperators)
{
    struct Case
    {
        const char* text;
        const char* written;
    };
    // Operators take what they need from the top and leave the rest. In the first row m takes 2
    // and 3, so the 1 waits and l gets 1 and 4. In the second, sc takes four numbers and leaves
    // the 7 for w. In "9 8 7 m" the 9 is still waiting at the end of the text and is dropped
    // without an error.
    const Case cases[] = {
        {"1 2 3 m 4 l", "2 3 m 1 4 l"},
        {"7 0 0 0 1 sc w", "0 0 0 1 sc 7 w"},
        {"5 BT w", "BT 5 w"},
        {"1 2 0.5 /P1 scn", "1 2 0.5 /P1 scn"},
        {"9 8 7 m", "8 7 m"},
        {"1 2 (x) \" 3 4 5 6 7 8 Tm", "1 2 (x) \" 3 4 5 6 7 8 Tm"},
    };
    for (const Case& c : cases) {
        CPDFGraphObjs list;
        ASSERT_EQ(ParseInto(list, c.text), "") << c.text;
        EXPECT_EQ(Text(list), c.written) << c.text;
    }
}

TEST(CPDFGraphObjsParse, TextWithoutOperatorsLeavesTheListAlone)
{
    // The last two texts are valid operands with no operator to take them, so they end like blank
    // text or comments: no error and no new element.
    for (const char* text : {"", "  \r\n\t ", "% only a comment\n% and another", "true false", "1 2 /N (s)"}) {
        CPDFGraphObjs list;
        // The element added beforehand shows that a parse that finds nothing does not clear the
        // list either.
        list.Add_q();
        EXPECT_EQ(ParseInto(list, text), "") << text;
        EXPECT_EQ(Text(list), "q") << text;
    }
}

TEST(CPDFGraphObjsParse, MalformedSequencesAreRefusedWithTheirMessages)
{
    struct Case
    {
        const char* text;
        const char* error; // class/method/code/message
    };
    // The reporting class shows where reading stopped. The word foo is tried as a boolean and nope
    // as null, while abc fits neither and is refused by the list. Operands are popped from last to
    // first, so "1 [2] d" fails on the array where the number on top should be. A bare d0 is
    // refused by the operator itself, whereas "5 d0" pops one number and underflows on the second.
    const Case cases[] = {
        {"/F1 m", "CPDFOpStack/operator>>/4/typecheck: Name: a name where a number operand belongs"},
        {"m", "CPDFOpStack/operator>>/4/stackunderflow: an operator has fewer operands than it takes"},
        {"abc", "CPDFGraphObjs/Serialize/4/invalidtoken: abc: the word abc where an operator or an operand belongs"},
        {"foo", "CPDFBool/Serialize/4/invalidtoken: foo: the word foo where true or false belongs"},
        {"nope", "CPDFNull/Serialize/4/invalidtoken: nope: the word nope where null belongs"},
        {"1 0 R", "CPDFGraphObjs/Serialize/4/invalidtoken: R: the word R where an operator or an operand belongs"},
        {"0 1 sc", "CPDFPageDescOp/Serialize/4/stackunderflow: an operator has fewer operands than it takes"},
        {"sc", "CPDFPageDescOp/Serialize/4/stackunderflow: an operator has fewer operands than it takes"},
        {"(x) scn", "CPDFPageDescOp/Serialize/4/typecheck: String: a string where a colour component or a pattern's name belongs"},
        {"scn", "CPDFPageDescOp/Serialize/4/stackunderflow: an operator has fewer operands than it takes"},
        {"1 (x) 2 scn", "CPDFOpStack/operator>>/4/typecheck: String: a string where a number operand belongs"},
        {"/Tag 5 BDC", "CPDFPageDescOp/Serialize/4/typecheck: Number: a number where a properties name or dictionary belongs"},
        {"BDC", "CPDFPageDescOp/Serialize/4/stackunderflow: an operator has fewer operands than it takes"},
        {"5 << >> DP", "CPDFOpStack/operator>>/4/typecheck: Number: a number where a name operand belongs"},
        {"d0", "CPDFPageDescOp/Serialize/4/stackunderflow: an operator has fewer operands than it takes"},
        {"d1", "CPDFPageDescOp/Serialize/4/stackunderflow: an operator has fewer operands than it takes"},
        {"5 d0", "CPDFOpStack/operator>>/4/stackunderflow: an operator has fewer operands than it takes"},
        {"1 [2] d", "CPDFOpStack/operator>>/4/typecheck: Array: an array where a number operand belongs"},
        {"12 /F1 Tf", "CPDFOpStack/operator>>/4/typecheck: Name: a name where a number operand belongs"},
        {"5 Tj", "CPDFOpStack/operator>>/4/typecheck: Number: a number where a string operand belongs"},
        {"5 sh", "CPDFOpStack/operator>>/4/typecheck: Number: a number where a name operand belongs"},
        {"/Im1 PS", "CPDFOpStack/operator>>/4/typecheck: Name: a name where a string operand belongs"},
        {"Do", "CPDFOpStack/operator>>/4/stackunderflow: an operator has fewer operands than it takes"},
        {"(unclosed Tj", "CPDFString/Serialize/4/ioerror: the data ends inside a string"},
    };
    for (const Case& c : cases) {
        CPDFGraphObjs list;
        EXPECT_EQ(ParseInto(list, c.text), c.error) << c.text;
        // An operator joins the list only after its operands were read, so a failed one leaves no
        // half-filled element behind.
        EXPECT_TRUE(list.IsEmpty()) << c.text;
    }
}

TEST(CPDFGraphObjsParse, ElementsBeforeAnErrorStay)
{
    CPDFGraphObjs list;
    // Reading stops at the bad word: q and cm stay and the Q after it is not read. A caller that
    // catches the error is left with a partial list and an open q.
    EXPECT_EQ(ParseInto(list, "q 1 0 0 1 0 0 cm abc Q"),
              "CPDFGraphObjs/Serialize/4/invalidtoken: abc: the word abc where an operator or an operand belongs");
    EXPECT_EQ(Text(list), "q 1 0 0 1 0 0 cm");
}

// Brackets, the operand stack and nested operands of hostile content are bounded.
TEST(CPDFGraphObjsParse, HostileNestingAndStacksAreBounded)
{
    auto repeat = [](const std::string& piece, int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += piece;
        return text;
    };
    // The limits come from the class, so the cases below and their messages follow when a constant
    // changes.
    const int brackets = CPDFGraphObjs::kMaxBracketNesting;
    const int operands = CPDFGraphObjs::kMaxStackedOperands;
    struct Case
    {
        std::string text;
        std::string error;
    };
    const std::string nested = "CPDFGraphObjs/Serialize/4/limitcheck: q, BT or marked content nests deeper than " +
                               std::to_string(brackets);
    const std::string stacked = "CPDFGraphObjs/Serialize/4/limitcheck: more operands wait for their operator than " +
                                std::to_string(operands);
    // Each limit is tried at its exact value, which must pass, and at one more, which must fail.
    // Pairs of q and Q may repeat beyond the limit because the depth returns to 0 each time. Q
    // operators without a q are accepted and use up none of the depth. BMC and BDC count towards
    // the same depth. Arrays nested too deep are refused by the array reader and not by the
    // operand count.
    const Case cases[] = {
        {repeat("q ", brackets) + repeat("Q ", brackets), ""},
        {repeat("q ", brackets + 1), nested},
        {repeat("q Q ", brackets + 1), ""},
        {repeat("Q ", 3) + repeat("q ", brackets), ""},
        {repeat("BT ", brackets + 1), nested},
        {repeat("/Tag BMC ", brackets) + "/Tag /P BDC", nested},
        {repeat("1 ", operands), ""},
        {repeat("1 ", operands + 1), stacked},
        {repeat("[", CPDFObject::kMaxNesting + 1) + "0" + repeat("]", CPDFObject::kMaxNesting + 1) + " 0 d",
         "CPDFArray/Serialize/4/limitcheck: arrays and dictionaries stand more than " +
             std::to_string(CPDFObject::kMaxNesting) + " levels deep inside one object"},
    };
    for (const Case& c : cases) {
        CPDFGraphObjs list;
        // The repeated texts can be very long, so only their start goes into a failure message.
        EXPECT_EQ(ParseInto(list, c.text), c.error) << c.text.substr(0, 40);
    }
}

// Where the data of an in-line image ends, by the examples that decide it.
TEST(CPDFGraphObjsParse, InLineImageDataEndsAtEIBetweenWhiteSpace)
{
    struct Case
    {
        const char* text;
        // The expected bytes are held as a string so that their size can be checked against the
        // length the image reports.
        std::string data;
    };
    // With an unknown length a line end before EI, be it \n, \r or \r\n, is dropped as one
    // separator, but a space is kept as data: "x EI" gives "x ". The \r\n right after ID likewise
    // counts as one white space and not as the first data byte. An EI inside a word, as in "aEIx"
    // or "a EIx", does not end the data.
    const Case cases[] = {
        // No colour space: the length is unknown and the data ends before the line end.
        {"BI /W 1 /H 1 /BPC 8 ID x\nEI", "x"},
        {"BI /W 1 /H 1 /BPC 8 ID x\r\nEI", "x"},
        {"BI /W 1 /H 1 /BPC 8 ID x\rEI", "x"},
        {"BI /W 1 /H 1 /BPC 8 ID x EI", "x "},
        {"BI /W 1 /H 1 /BPC 8 ID\r\nx\nEI", "x"},
        {"BI /W 1 /H 1 /BPC 8 ID aEIx\nEI", "aEIx"},
        {"BI /W 1 /H 1 /BPC 8 ID a EIx\nEI\n", "a EIx"},
        {"BI /W 1 /H 1 /BPC 8 ID \nEI", ""},
        {"BI /W 1 /H 1 /BPC 8 ID EI", ""},
        // A described length (no filter, a device colour space) is taken when EI follows it.
        {"BI /W 2 /H 1 /BPC 8 /CS /G ID EI EI", "EI"},
        {"BI /W 4 /H 1 /BPC 8 /CS /G ID a EI\nEI", "a EI"},
        {"BI /W 1 /H 1 /BPC 8 /CS /RGB ID \n\r\n\nEI", "\n\r\n"},
        {"BI /W 2 /H 1 /BPC 8 /CS /RGB ID \n\r\n\r\n\nEI", "\n\r\n\r\n\n"},
        {"BI /W 3 /H 2 /BPC 1 /IM true ID \xff\xfe\nEI", "\xff\xfe"},
        {"BI /W 1 /H 1 /BPC 8 /CS [/I /RGB 1 <000000ffffff>] ID \x01 EI", "\x01"},
        // A filter leaves the length unknown; so does a described length that EI does not follow.
        {"BI /W 4 /H 1 /BPC 8 /CS /G /F /AHx ID 00ff>\nEI", "00ff>"},
        {"BI /W 2 /H 1 /BPC 8 /CS /G ID abc\nEI", "abc"},
    };
    for (const Case& c : cases) {
        CPDFGraphObjs list;
        ASSERT_EQ(ParseInto(list, c.text), "") << c.text;
        // The image gives three elements, BI, ID and EI; ImageOf relies on this when it looks at
        // index 1.
        ASSERT_EQ(list.GetCount(), 3) << c.text;
        const CPDFILImage* image = ImageOf(list);
        ASSERT_TRUE(image) << c.text;
        EXPECT_EQ(DataOf(*image), c.data) << c.text;
        // A described length is the bits of a row rounded up to whole bytes, times the height. One
        // RGB pixel of 8 bits has 3 bytes, so "\n\r\n" is data and not line ends. A mask of 3 by 2
        // pixels takes one byte for each row, 2 in all. With an indexed space a pixel is one index
        // byte, although its base is RGB. If W is 2 but "abc" stands before EI, the 2 does not fit
        // and the search for EI gives three bytes.
        EXPECT_EQ(image->GetLength(), static_cast<long>(c.data.size())) << c.text;
        EXPECT_EQ(OpAt(list, 2)->GetCode(), CPDFILImageOp::kEI) << c.text;
    }
}

TEST(CPDFGraphObjsParse, InLineImagesKeepTheirDictionaryAndWriteItInKeyOrder)
{
    CPDFGraphObjs list;
    // W is given twice on purpose; both the dictionary and the written text must hold it once.
    ASSERT_EQ(ParseInto(list, "q BI /W 2 /H 1 /BPC 8 /CS /G /W 2 ID ab\nEI Q"), "");
    ASSERT_EQ(list.GetCount(), 5);
    // The three parts of the image share one category, while q and Q around them keep theirs.
    const uint32_t categories[] = {1, 32768, 32768, 32768, 1};
    int index = 0;
    for (const CPDFGraphObj* element : list)
        EXPECT_EQ(element->GetCategory(), categories[index++]);
    const auto* id = dynamic_cast<const CPDFILImageOp*>(OpAt(list, 2));
    ASSERT_TRUE(id && id->GetImage());
    const CPDFILImage& image = *id->GetImage();
    for (const char* key : {"W", "H", "BPC"})
        EXPECT_EQ(image.GetObj(nullptr, key)->GetType(), CPDFObject::kInteger) << key;
    EXPECT_EQ(image.Get_W()->GetInt(), 2);
    EXPECT_TRUE(static_cast<CPDFName*>(image.GetObj(nullptr, "CS"))->Is("G"));
    // The keys come out sorted, BPC, CS, H, W, and not in the order read. The line end before EI
    // is replaced by spaces.
    EXPECT_EQ(Text(list), "q BI /BPC 8 /CS /G /H 1 /W 2 ID ab  EI Q");

    // Written and read back, the described length keeps the data as it was.
    CPDFGraphObjs back;
    // This works because W, H, BPC and CS give a length of 2 bytes, so the spaces before EI stay
    // outside the data. With an unknown length they would be read as part of it.
    ASSERT_EQ(ParseInto(back, Text(list)), "");
    EXPECT_EQ(Text(back), Text(list));

    CPDFGraphObjs later;
    // The first W would describe one byte and the later one describes the three that are there.
    ASSERT_EQ(ParseInto(later, "BI /W 1 /H 1 /BPC 8 /W 3 /CS /G ID abc\nEI"), "");
    EXPECT_EQ(ImageOf(later)->Get_W()->GetInt(), 3) << "a key given twice keeps the later value";
}

TEST(CPDFGraphObjsParse, BrokenInLineImagesAreRefused)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    // Missing keys, full key names such as /Width and a value that is not a number all end in this
    // message.
    const char* const kNoSize = "CPDFILImageOp/Serialize/4/the in-line image's dictionary lacks W, H or BPC as a number";
    // The dictionary is read as pairs when ID arrives: "/BPC ID" leaves a key without a value, and
    // in "BI 5 /W 2 ID" a number stands where a key should be. A single \r after ID is taken as
    // the white space, so no data follows it. The last row describes 9 * 9 * 3 = 243 bytes but
    // holds one, so the length is given up and the search for EI fails too.
    const Case cases[] = {
        {"BI /Width 2 /Height 1 /BitsPerComponent 8 ID ab\nEI", kNoSize},
        {"BI /W 2 /H 1 ID ab\nEI", kNoSize},
        {"BI ID ab\nEI", kNoSize},
        {"BI /W 2 /H (1) /BPC 8 ID ab\nEI", kNoSize},
        {"BI /W 2 /H 1 /BPC ID", "CPDFILImageOp/Serialize/4/stackunderflow: an operator has fewer operands than it takes"},
        {"BI 5 /W 2 ID", "CPDFILImageOp/Serialize/4/typecheck: Number: a number where the name of a key belongs"},
        {"BI /W 1 /H 1 /BPC 8 ID/x\nEI", "CPDFGraphObjs/Serialize/4/invalidtoken: /: the name / where the white space after ID that starts an in-line image's data belongs"},
        {"BI /W 1 /H 1 /BPC 8 ID", "CPDFGraphObjs/Serialize/4/ioerror: the content stream ends after ID, before its in-line image's data"},
        {"BI /W 1 /H 1 /BPC 8 ID\r", "CPDFGraphObjs/Serialize/4/ioerror: the content stream ends after ID, before its in-line image's data"},
        {"BI /W 1 /H 1 /BPC 8 ID x", "CPDFGraphObjs/Serialize/4/ioerror: the content stream ends inside an in-line image, with no EI after its data"},
        // EI that touches the data or is followed by more than white space ends nothing.
        {"BI /W 1 /H 1 /BPC 8 ID xEI", "CPDFGraphObjs/Serialize/4/ioerror: the content stream ends inside an in-line image, with no EI after its data"},
        {"BI /W 1 /H 1 /BPC 8 ID x EIQ", "CPDFGraphObjs/Serialize/4/ioerror: the content stream ends inside an in-line image, with no EI after its data"},
        {"BI /W 9 /H 9 /BPC 8 /CS /RGB ID x", "CPDFGraphObjs/Serialize/4/ioerror: the content stream ends inside an in-line image, with no EI after its data"},
    };
    for (const Case& c : cases) {
        CPDFGraphObjs list;
        EXPECT_EQ(ParseInto(list, c.text), c.error) << c.text;
    }
}

TEST(CPDFGraphObjsParse, TypedPopsTakeTheTopAndLeaveAMismatchInPlace)
{
    CPDFOpStack stack;
    // The number goes in first and the name lies on top, so a pop meets the name first.
    stack.Push(std::make_unique<CPDFNumber>(1));
    stack.Push(std::make_unique<CPDFName>("N"));
    std::unique_ptr<CPDFNumber> number;
    try {
        stack >> number;
        FAIL() << "a name popped as a number";
    } catch (const CPDFException& error) {
        EXPECT_EQ(testsupport::ErrorText(error), "CPDFOpStack/operator>>/4/typecheck: Name: a name where a number operand belongs");
    }
    // The type is checked before anything is removed. A pop that throws leaves both operands on
    // the stack, and the right pop can still follow.
    EXPECT_EQ(stack.GetCount(), 2);
    std::unique_ptr<CPDFName> name;
    // The operator returns the stack, so the pops run from left to right and the targets stand in
    // the reverse order of the pushes.
    stack >> name >> number;
    EXPECT_TRUE(name->Is("N"));
    EXPECT_EQ(number->GetInt(), 1);
    EXPECT_TRUE(stack.IsEmpty());
    stack.Push(std::make_unique<CPDFInt>(3));
    // The pop asks for the exact class a parsed number has; a CPDFInt is refused although it holds
    // a number.
    EXPECT_THROW(stack >> number, CPDFException) << "an in-memory integer is no parsed number";
}

TEST(CPDFGraphObjsParse, OperatorCodesPackTheKeywordBytes)
{
    EXPECT_EQ(PackOperatorCode("m"), 0x6Du);
    // The first letter lands in the highest byte: r is 0x72 and e is 0x65, which gives 0x7265.
    // Keywords of different length therefore cannot collide.
    EXPECT_EQ(PackOperatorCode("re"), 0x7265u);
    EXPECT_EQ(PackOperatorCode("BDC"), 0x424443u);
    EXPECT_EQ(PackOperatorCode("T*"), 0x542Au);
    EXPECT_EQ(PackOperatorCode("\""), 0x22u);
    // Five bytes do not fit into a 32-bit code. The result 0 is free to mean no operator, since no
    // keyword letter is a zero byte.
    EXPECT_EQ(PackOperatorCode("abcde"), 0u);
}

TEST(CPDFGraphObjsParse, ParseAppendsAndParseContentsReplaces)
{
    CPDFGraphObjs list;
    ASSERT_EQ(ParseInto(list, "q"), "");
    // The second parse adds to the list, so the earlier q stays in front.
    ASSERT_EQ(ParseInto(list, "Q"), "");
    EXPECT_EQ(Text(list), "q Q");

    objtest::CreatedDoc doc;
    CPDFStream stream;
    ASSERT_TRUE(stream.SetDoc(&doc));
    const std::string content = "0.123456 0 0 1 0 0 cm 10 20 m 30.5 40 l S";
    ASSERT_TRUE(stream.SetData(content.data(), static_cast<long>(content.size())));
    // Encoding the data first makes ParseContents go through a filter, and the bytes kept below
    // let the test see that decoding does not write back into the stream.
    ASSERT_TRUE(stream.EncodeFlate());
    const std::string encoded = DataOf(stream);
    ASSERT_TRUE(list.ParseContents(stream));
    // The four are cm, m, l and S; the q and Q from before are gone, which sets this call apart
    // from Parse.
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(DataOf(stream), encoded) << "the stream given is not changed";
    EXPECT_TRUE(stream.HasKey("Filter"));

    // Written into a stream and read back: the same operators and numbers.
    CPDFException error;
    ASSERT_TRUE(list.UpdateContents(&error, stream)) << testsupport::ErrorText(error);
    // UpdateContents stores plain text, so the second ParseContents below reads without a filter.
    EXPECT_FALSE(stream.HasKey("Filter"));
    CPDFGraphObjs back;
    ASSERT_TRUE(back.ParseContents(stream));
    EXPECT_EQ(Text(back), Text(list));
    const auto* cm = OpAt(back, 0);
    ASSERT_TRUE(cm);
    // Writing a number limits its decimals, so 0.123456 comes back only nearly the same. The cast
    // relies on the first operand of cm being a number.
    EXPECT_NEAR(static_cast<const CPDFNumber*>(cm->GetOperand(0))->GetReal(), 0.123456, 0.00005);
}

TEST(CPDFGraphObjsParse, ParseContentsReportsUndecodableData)
{
    objtest::CreatedDoc doc;
    CPDFStream stream;
    ASSERT_TRUE(stream.SetDoc(&doc));
    ASSERT_TRUE(stream.SetData("not flate", 9));
    // The filter entry claims an encoding the nine bytes do not have, so the failure comes from
    // decoding and not from reading operators.
    ASSERT_TRUE(stream.Set_Filter(std::make_unique<CPDFName>("FlateDecode")));
    CPDFGraphObjs list;
    list.Add_q();
    // Decoding has to finish before the old elements are dropped; otherwise the q added above
    // would be lost with the failed call.
    EXPECT_THROW(list.ParseContents(stream), CPDFException);
    EXPECT_EQ(Text(list), "q") << "a stream that does not decode leaves the list alone";
    EXPECT_EQ(DataOf(stream), "not flate");
}

TEST(CPDFPageDescOp, SettersReplaceTheOperatorInPlace)
{
    CPDFGraphObjs list;
    ASSERT_EQ(ParseInto(list, "0.5 g"), "");
    // OpAt gives a pointer to const for reading. The list itself is not const, so changing the
    // element through the cast is allowed.
    auto* op = const_cast<CPDFPageDescOp*>(dynamic_cast<const CPDFPageDescOp*>(OpAt(list, 0)));
    ASSERT_TRUE(op);
    // The setter changes the operator code along with the operands, from one grey value to three
    // components, while the element keeps its place in the list.
    op->Set_rg(1, 0.5f, 0);
    EXPECT_EQ(Text(list), "1 0.5 0 rg");
    // A null dash array with a count of 0 is valid and writes an empty array, which also shows
    // that the three operands of rg are gone.
    op->Set_d(0, nullptr, 0);
    EXPECT_EQ(Text(list), "[] 0 d");
    op->Set_k(0, 0, 0, 1);
    EXPECT_EQ(Text(list), "0 0 0 1 k");
    // Clearing takes away the operator as well as its operands. The element remains in the list,
    // writes nothing and reports category 0 until a setter fills it again.
    op->ClearOperands();
    EXPECT_EQ(Text(list), "") << "an unset operator writes nothing";
    EXPECT_EQ(op->GetCategory(), 0u);
}
