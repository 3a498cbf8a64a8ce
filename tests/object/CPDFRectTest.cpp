// Rectangles and the version parser.
#include <gtest/gtest.h>

#include "ObjectTestUtil.h"
#include "object/CPDFRect.h"

using namespace objtest;

static std::vector<float> Coords(const CPDFRect& rect)
{
    float coords[4];
    rect.GetCoords(coords);
    return std::vector<float>(coords, coords + 4);
}

// The width is measured before the corners are in order: 100.5 and 0.25 give 100.25, not a
// negative number. Normalize then swaps the x values because their integer readings, 100 and 0,
// are out of order, and leaves y as it is.
TEST(CPDFRect, MeasuresAndNormalizes)
{
    auto rect = CPDFRect::CreateFromFloats(100.5f, 0, 0.25f, 50);
    EXPECT_FLOAT_EQ(rect->GetWidth(), 100.25f);
    EXPECT_FLOAT_EQ(rect->GetHeight(), 50);
    rect->Normalize();
    EXPECT_EQ(Coords(*rect), (std::vector<float>{0.25f, 0, 100.5f, 50}));
    EXPECT_EQ(rect->GetLowerLeftX()->GetInt(), 0);
    EXPECT_EQ(rect->GetUpperRightX()->GetInt(), 100);

    // Equal integer readings leave the axis alone.
    auto narrow = CPDFRect::CreateFromFloats(10.7f, 0, 10.2f, 1);
    // Both x values read as 10, so nothing is swapped although 10.7 is greater than 10.2.
    narrow->Normalize();
    EXPECT_EQ(Coords(*narrow), (std::vector<float>{10.7f, 0, 10.2f, 1}));
}

// Swap trades contents with a default rectangle, which holds four entries of its own. That is why
// the parsed array still counts four afterwards.
TEST(CPDFRect, LargeIntegerReadingsAreTheValue)
{
    auto rect = ParseAs<CPDFArray>("[40000 0 100 10]", CPDFObject::kArray);
    CPDFRect adopted;
    adopted.Swap(*rect);
    EXPECT_FLOAT_EQ(adopted.GetWidth(), 39900);
    EXPECT_EQ(rect->GetCount(), 4);
}

TEST(CPDFRect, ReadCornersKeepTheirTextThroughCopiesAndNormalizing)
{
    auto parsed = ParseAs<CPDFArray>("[595.303937 0 0 841.889764]", CPDFObject::kArray);
    CPDFRect adopted;
    adopted.Swap(*parsed);
    adopted.Normalize();
    const char written[] = "[0 0 595.303937 841.889764]";
    EXPECT_EQ(Write(adopted), written);
    CPDFRect copy(adopted);
    EXPECT_EQ(Write(copy), written);
    EXPECT_EQ(Write(*adopted.Duplicate(nullptr, nullptr)), written);
    // Corners the library moves are computed values.
    copy.Offset(1, 0);
    // The sum is kept as a float, where 596.303937 becomes about 596.30396. That rounds to
    // 596.3040 and is written without the last zero. The y values moved by 0 and still lost their
    // text.
    EXPECT_EQ(Write(copy), "[1 0 596.304 841.8898]");
}

TEST(CPDFRect, OffsetsAndTestsForZero)
{
    auto rect = CPDFRect::CreateFromFloats(0, 0, 100, 100);
    rect->Offset(10, -5);
    EXPECT_EQ(Write(*rect), "[10 -5 110 95]");
    EXPECT_TRUE(CPDFRect().IsZero());
    // The height 0.5 has the integer reading 0, so this fails if the test for zero looks at
    // integer readings.
    EXPECT_FALSE(CPDFRect::CreateFromFloats(0, 0, 0, 0.5f)->IsZero());
    EXPECT_EQ(Write(*CPDFRect::CreateFromFloats(0, 0, 595.2756f, 841.8898f)), "[0 0 595.2756 841.8898]");
}

TEST(CPDFRect, CopiesAreRectanglesOfTheirDocument)
{
    auto rect = CPDFRect::CreateFromFloats(1, 2, 3, 4.5f);
    CPDFRect assigned;
    assigned = *rect;
    EXPECT_EQ(Write(assigned), "[1 2 3 4.5]");
    std::unique_ptr<CPDFObject> copy = rect->Duplicate(nullptr, nullptr);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetType(), CPDFObject::kArray);
    EXPECT_EQ(Write(*copy), "[1 2 3 4.5]");
}

// Missing entries and entries that are no numbers read as 0. Offset moves the 1 to 2, leaves the
// string alone and adds no entries.
TEST(CPDFRect, ShortOrForeignArraysReadAsZero)
{
    auto parsed = ParseAs<CPDFArray>("[1 (x)]", CPDFObject::kArray);
    CPDFRect rect;
    rect.Swap(*parsed);
    EXPECT_EQ(Coords(rect), (std::vector<float>{1, 0, 0, 0}));
    rect.Offset(1, 1);
    rect.Normalize();
    EXPECT_EQ(Write(rect), "[2 (x)]");
}

// The text must match exactly, blanks included. A refused text leaves the last accepted numbers in
// place, while an empty text is accepted and sets both to -1.
TEST(CPDFVersionParser, AcceptsOneTwoToOneSeven)
{
    CPDFVersionParser parser;
    EXPECT_TRUE(parser.Parse("1.4"));
    EXPECT_EQ(parser.GetMajor(), 1);
    EXPECT_EQ(parser.GetMinor(), 4);
    for (const char* text : {"1.8", "1.0", "1.1", "2.0", " 1.4", "1.4 "}) {
        EXPECT_FALSE(parser.Parse(text)) << text;
        EXPECT_EQ(parser.GetMinor(), 4);
    }
    EXPECT_TRUE(parser.Parse(""));
    EXPECT_EQ(parser.GetMajor(), -1);
    EXPECT_EQ(parser.GetMinor(), -1);
    EXPECT_TRUE(parser.Parse(nullptr));
}
