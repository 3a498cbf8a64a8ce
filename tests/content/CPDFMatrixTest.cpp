// The transformation matrix: composition, rotation, transforms, the number
// readings it stores, typing from a parsed array and copying.
#include <gtest/gtest.h>

#include <cmath>

#include "../object/ObjectTestUtil.h"
#include "base/Matrix.h"
#include "content/CPDFMatrix.h"

using objtest::CreatedDoc;
using objtest::ParseAs;
using objtest::Write;

namespace {

// Lets a test compare all six values at once as written text, where whole numbers have no decimal
// point.
std::string Values(const CPDFMatrix& matrix)
{
    return Write(matrix);
}

} // namespace

TEST(CPDFMatrix, ANewMatrixIsTheIdentity)
{
    CPDFMatrix matrix;
    EXPECT_EQ(Values(matrix), "[1 0 0 1 0 0]");
    EXPECT_EQ(matrix.GetStructId(), 1);
    EXPECT_EQ(matrix.GetOwner(), nullptr);
    auto* a = ObjectCast<CPDFNumber>(matrix.GetAtom(0), CPDFObject::kNumber);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetInt(), 1);
    // Each element holds an integer and a real reading, and a new matrix has to set both.
    EXPECT_EQ(a->GetRealReading(), 1.0f);
}

TEST(CPDFMatrix, AccessorsReadTheSixValuesInOrder)
{
    // 1.5 and -6.25 have exact binary forms, so the plain equality checks below need no tolerance.
    auto matrix = CPDFMatrix::CreateFromNumbers(1.5f, 2, 3, 4, 5, -6.25f);
    EXPECT_EQ(matrix->GetA(), 1.5f);
    EXPECT_EQ(matrix->GetB(), 2.0f);
    EXPECT_EQ(matrix->GetC(), 3.0f);
    EXPECT_EQ(matrix->GetD(), 4.0f);
    EXPECT_EQ(matrix->GetE(), 5.0f);
    EXPECT_EQ(matrix->GetF(), -6.25f);
    float values[6];
    matrix->GetValues(values);
    EXPECT_EQ(values[5], -6.25f);
    EXPECT_EQ(Values(*matrix), "[1.5 2 3 4 5 -6.25]");
}

TEST(CPDFMatrix, ConcatAppliesTheArgumentAfterTheMatrix)
{
    auto matrix = CPDFMatrix::CreateFromNumbers(1, 2, 3, 4, 5, 6);
    // The matrix is the left factor: a = 1*7 + 2*9 = 25, b = 1*8 + 2*10 = 28, e = 5*7 + 6*9 + 11 =
    // 100. In the other order a would be 7*1 + 8*3 = 31.
    matrix->Concat(7, 8, 9, 10, 11, 12);
    EXPECT_EQ(Values(*matrix), "[25 28 57 64 100 112]");

    CPDFMatrix placed;
    // Scaling comes after the move and so scales it too: 10*2 = 20 and 20*3 = 60.
    placed.Translate(10, 20).Scale(2, 3);
    EXPECT_EQ(Values(placed), "[2 0 0 3 20 60]");
}

TEST(CPDFMatrix, ConcatRoundsEachValueOnceFromDoublePrecision)
{
    // (1 + 2^-12)^2 = 1 + 2^-11 + 2^-24 rounds down in single precision;
    // only with the 2^-30 added before rounding does it round up.
    const float x = 1.0f + std::ldexp(1.0f, -12);
    auto matrix = CPDFMatrix::CreateFromNumbers(x, std::ldexp(1.0f, -30), 0, 1, 0, 0);
    // The new a is x*x + 2^-30*1. The product alone lies halfway between two floats, and rounding
    // it before the addition would lose the small term.
    matrix->Concat(x, 0, 1, 1, 0, 0);
    // The float just above 1 + 2^-11, as the step between floats in this range is 2^-23.
    EXPECT_EQ(matrix->GetA(), 1.0f + std::ldexp(1.0f, -11) + std::ldexp(1.0f, -23));
}

TEST(CPDFMatrix, RotationsByTableAnglesAreExact)
{
    struct Case
    {
        float angle;
        const char* expected;
    } cases[] = {
        {0, "[1 0 0 1 0 0]"},   {-360, "[1 0 0 1 0 0]"}, {90, "[0 1 -1 0 0 0]"},  {-270, "[0 1 -1 0 0 0]"},
        {180, "[-1 0 0 -1 0 0]"}, {-180, "[-1 0 0 -1 0 0]"}, {270, "[0 -1 1 0 0 0]"}, {-90, "[0 -1 1 0 0 0]"},
    };
    for (const Case& c : cases) {
        CPDFMatrix matrix;
        matrix.Rotate(c.angle);
        // Quarter turns must give whole numbers, so the written text can be compared exactly; a
        // sine of 180 degrees taken in floats would leave a small remainder.
        EXPECT_EQ(Values(matrix), c.expected) << c.angle;
        float values[6];
        matrix.GetValues(values);
        for (float value : values)
            EXPECT_TRUE(value == 0.0f || std::fabs(value) == 1.0f) << c.angle;
    }
}

TEST(CPDFMatrix, OtherAnglesGoThroughSineAndCosine)
{
    CPDFMatrix full;
    // 360 is not among the exact angles although -360 is, so its sine is computed and comes out
    // near zero but not zero.
    full.Rotate(360);
    // Computed in double and narrowed once. The checks below are for equality, so the expected
    // angle has to be rounded the same way as in Rotate.
    const float radians = static_cast<float>(360.0 * 3.1415927410125732 / 180.0);
    EXPECT_EQ(full.GetB(), SinF(radians));
    EXPECT_NE(full.GetB(), 0.0f);
    EXPECT_EQ(full.GetA(), CosF(radians));

    CPDFMatrix thirty;
    thirty.Rotate(30);
    EXPECT_NEAR(thirty.GetA(), std::sqrt(3.0) / 2, 1e-6);
    EXPECT_NEAR(thirty.GetB(), 0.5, 1e-6);
    EXPECT_NEAR(thirty.GetC(), -0.5, 1e-6);
}

TEST(CPDFMatrix, TransformMapsPointsAndVectors)
{
    CPDFMatrix rotated;
    rotated.Rotate(90);
    float x = 1, y = 0;
    // The matrix is [0 1 -1 0 0 0], so x = 0*1 + -1*0 = 0 and y = 1*1 + 0*0 = 1.
    rotated.Transform(&x, &y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 1.0f);

    auto matrix = CPDFMatrix::CreateFromNumbers(2, 0, 0, 2, 100, 100);
    x = 1, y = 1;
    // A vector has no position, so the translation by 100 is left out: 2 here, against 102 for the
    // point below.
    matrix->TransformVector(&x, &y);
    EXPECT_EQ(x, 2.0f);
    EXPECT_EQ(y, 2.0f);
    x = 1, y = 1;
    matrix->Transform(&x, &y);
    EXPECT_EQ(x, 102.0f);
    EXPECT_EQ(y, 102.0f);

    // Both coordinates come from the point as given.
    auto shear = CPDFMatrix::CreateFromNumbers(1, 1, 1, 1, 0, 0);
    x = 3, y = 5;
    // Both sums are 3 + 5 = 8. Had y been computed from the x already replaced, it would be 8 + 5
    // = 13.
    shear->Transform(&x, &y);
    EXPECT_EQ(x, 8.0f);
    EXPECT_EQ(y, 8.0f);

    y = 7;
    // With one coordinate missing, the other is left as it was: y keeps 7, and x keeps the 8 from
    // the shear.
    matrix->Transform(nullptr, &y);
    matrix->TransformVector(&x, nullptr);
    EXPECT_EQ(y, 7.0f);
    EXPECT_EQ(x, 8.0f);
}

TEST(CPDFMatrix, LargeValuesAreReadByTheirIntegerReading)
{
    auto matrix = CPDFMatrix::CreateFromNumbers(40000.5f, 0, 0, 1, -40000.75f, 0);
    auto* a = ObjectCast<CPDFNumber>(matrix->GetAtom(0), CPDFObject::kNumber);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetInt(), 40000);
    EXPECT_EQ(a->GetRealReading(), 40000.5f);
    // The fraction is still stored in the real reading, but the accessor answers from the integer
    // one. The negative value is cut towards zero, so -40000.75 reads as -40000.
    EXPECT_EQ(matrix->GetA(), 40000.0f);
    EXPECT_EQ(matrix->GetE(), -40000.0f);
}

TEST(CPDFMatrix, AssignmentAndIdentityResetCopyBothReadings)
{
    // 40000.5 is chosen because its two readings differ; a copy that carried only one of them
    // would show.
    auto source = CPDFMatrix::CreateFromNumbers(40000.5f, 2, 3, 4, 5, 6);
    CPDFMatrix copy;
    copy = *source;
    auto* a = ObjectCast<CPDFNumber>(copy.GetAtom(0), CPDFObject::kNumber);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetInt(), 40000);
    EXPECT_EQ(a->GetRealReading(), 40000.5f);
    EXPECT_EQ(copy.GetCount(), 6);
    EXPECT_EQ(copy.GetF(), 6.0f);

    copy.SetIdentity();
    EXPECT_EQ(Values(copy), "[1 0 0 1 0 0]");
    // Resetting the copy leaves the source alone, so assignment must not share the number objects.
    EXPECT_EQ(source->GetF(), 6.0f);
}

TEST(CPDFMatrix, OnlyArraysOfSixNumbersAreTyped)
{
    struct Case
    {
        const char* text;
        bool isMatrix;
    } cases[] = {
        {"[1 0 0 1 10 20]", true},  {"[0.5 0 0 0.5 0 0]", true}, {"[1 0 0 1 0]", false},
        {"[1 0 0 1 0 0 0]", false}, {"[1 0 0 1 0 /x]", false},   {"[]", false},
    };
    for (const Case& c : cases) {
        auto parsed = ParseAs<CPDFArray>(c.text, CPDFObject::kArray);
        ASSERT_TRUE(parsed) << c.text;
        // Taken before Load, which empties an array it adopts.
        int count = parsed->GetCount();
        EXPECT_EQ(CPDFMatrix::IsMatrix(nullptr, parsed.get()), c.isMatrix) << c.text;
        CPDFMatrix matrix;
        // Load and IsMatrix have to agree on each text: a wrong count or a single element that is
        // no number refuses the whole array.
        EXPECT_EQ(matrix.Load(nullptr, *parsed), c.isMatrix) << c.text;
        // A refused array keeps its elements; an adopted one is left empty.
        EXPECT_EQ(parsed->GetCount(), c.isMatrix ? 0 : count) << c.text;
        if (c.isMatrix) {
            EXPECT_EQ(Write(matrix), c.text);
        }
    }
    CPDFName name("x");
    EXPECT_FALSE(CPDFMatrix::IsMatrix(nullptr, &name));
    EXPECT_FALSE(CPDFMatrix::IsMatrix(nullptr, nullptr));
}

TEST(CPDFMatrix, DuplicateIsAMatrixOfTheTargetDocument)
{
    CreatedDoc source, target;
    auto matrix = CPDFMatrix::CreateFromNumbers(1, 2, 3, 4, 5, 6);
    matrix->SetOwner(&source);
    std::unique_ptr<CPDFObject> copy = matrix->Duplicate(&target, &source);
    auto* typed = TypedCast<CPDFMatrix>(copy.get());
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->GetOwner(), &target);
    EXPECT_EQ(Write(*typed), "[1 2 3 4 5 6]");
    // Changes the copy to show that the original does not follow.
    typed->Scale(2, 2);
    EXPECT_EQ(matrix->GetA(), 1.0f);
}
