// Linearization parameter dictionaries: the recogniser, the typing loader and accessors.
#include <gtest/gtest.h>

#include <string>

#include "../object/ObjectTestUtil.h"
#include "file/CPDFLineaParam.h"

using namespace objtest;

namespace {

// Reports a text that does not parse as a dictionary without stopping the test, and still returns
// the null pointer. Callers therefore assert on the result before they dereference it.
std::unique_ptr<CPDFDict> ParseDict(const std::string& text)
{
    auto dict = ParseAs<CPDFDict>(text, CPDFObject::kDictionary);
    EXPECT_TRUE(dict) << text;
    return dict;
}

// Leaves out P, so the setter test can show a key being added as well as one being replaced.
const char kParams[] = "<</Linearized 1/L 24680/H[1200 340]/O 9/E 6000/N 3/T 24000>>";

} // namespace

TEST(CPDFLineaParam, RecognisesDirectParameterDictionaries)
{
    struct Case
    {
        std::string dict;
        bool recognised;
    };
    // The rejected rows, apart from the catalog at the end, each depart from kParams in one entry:
    // a reference where a direct value belongs, a wrong type, or a missing key. A false result can
    // thus be traced to that entry.
    const Case cases[] = {
        {kParams, true},
        {"<</Linearized 1.0/L 24680/H[1200 340 5000 20]/O 9/E 6000/N 3/T 24000/P 0>>", true},
        {"<</Linearized 1/L 5 0 R/H[1200 340]/O 9/E 6000/N 3/T 24000>>", false},
        {"<</Linearized 1/L 24680/H 7 0 R/O 9/E 6000/N 3/T 24000>>", false},
        {"<</Linearized 1/L 24680/H 1200/O 9/E 6000/N 3/T 24000>>", false},
        {"<</Linearized 1/L 24680/O 9/E 6000/N 3/T 24000>>", false},
        {"<</Linearized 1/L 24680/H[1200 340]/O 9/E 6000/T 24000>>", false},
        {"<</Linearized/yes/L 24680/H[1200 340]/O 9/E 6000/N 3/T 24000>>", false},
        {"<</L 24680/H[1200 340]/O 9/E 6000/N 3/T 24000>>", false},
        {"<</Type/Catalog/Pages 2 0 R>>", false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CPDFDict> dict = ParseDict(c.dict);
        ASSERT_TRUE(dict);
        EXPECT_EQ(CPDFLineaParam::IsLinearized(*dict), c.recognised) << c.dict;
    }
}

TEST(CPDFLineaParam, LoadTypesTheNumbersAndTheHintElements)
{
    std::unique_ptr<CPDFDict> parsed = ParseDict("<</Linearized 1/L 24680/H[1200 340 8 0 R]/O 9/E 6000/N 3/T 24000/P 2>>");
    ASSERT_TRUE(parsed);
    CPDFLineaParam params;
    ASSERT_TRUE(params.Load(*parsed));
    // Loading moves the entries out of the source dictionary, so nothing can be read from parsed
    // after this point.
    EXPECT_TRUE(parsed->IsEmpty());

    struct Value
    {
        CPDFInt* value;
        int32_t expected;
    };
    const Value values[] = {{params.Get_L(), 24680}, {params.Get_O(), 9},   {params.Get_E(), 6000},
                            {params.Get_N(), 3},     {params.Get_T(), 24000}, {params.Get_P(), 2}};
    for (const Value& v : values) {
        ASSERT_TRUE(v.value) << v.expected;
        EXPECT_EQ(v.value->GetInt(), v.expected);
    }
    CPDFArray* hints = params.Get_H();
    ASSERT_TRUE(hints);
    ASSERT_EQ(hints->GetCount(), 3);
    // Stops before index 2, because that hint element was given as 8 0 R and has to stay a
    // reference.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(ObjectCast<CPDFInt>(hints->GetAtom(i), CPDFObject::kInteger)) << i;
    EXPECT_TRUE(hints->GetAtom(2)->IsRef());
    // The version stays the number it was read as.
    EXPECT_TRUE(ObjectCast<CPDFNumber>(params.GetAtom("Linearized"), CPDFObject::kNumber));
}

TEST(CPDFLineaParam, GettersTakeOnlyDirectValues)
{
    std::unique_ptr<CPDFDict> parsed = ParseDict("<</Linearized 1/L 24680/H[1 2]/O 9/E 6000/N 3/T 24000/P 4 0 R>>");
    ASSERT_TRUE(parsed);
    CPDFLineaParam params;
    ASSERT_TRUE(params.Load(*parsed));
    // A null from the getter does not mean that the key is absent: P is still in the dictionary,
    // as a reference the getter does not resolve.
    EXPECT_EQ(params.Get_P(), nullptr);
    EXPECT_TRUE(params.GetAtom("P")->IsRef());

    CPDFLineaParam empty;
    EXPECT_EQ(empty.Get_L(), nullptr);
    EXPECT_EQ(empty.Get_H(), nullptr);
}

TEST(CPDFLineaParam, SettersReplaceTheValueDirectly)
{
    std::unique_ptr<CPDFDict> parsed = ParseDict(kParams);
    ASSERT_TRUE(parsed);
    CPDFLineaParam params;
    ASSERT_TRUE(params.Load(*parsed));
    // N is already present and P is not, so the two calls cover replacing and adding.
    ASSERT_TRUE(params.Set_N(7));
    ASSERT_TRUE(params.Set_P(1));
    EXPECT_EQ(params.Get_N()->GetInt(), 7);
    EXPECT_EQ(params.Get_P()->GetInt(), 1);
    // The written text shows N once, with its new value, and the keys in byte order, which puts L
    // before Linearized.
    EXPECT_EQ(Write(params), "<<\r\n/E 6000\r\n/H [1200 340]\r\n/L 24680\r\n/Linearized 1\r\n/N 7\r\n/O 9\r\n/P 1\r\n/T 24000\r\n>>");
}
