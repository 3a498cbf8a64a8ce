// The layout matrix: concatenation order and exact quarter turns.
#include <gtest/gtest.h>

#include "base/Matrix.h"

TEST(Matrix, QuarterTurnsAreExact)
{
    struct Case { float degrees; float a, b, c, d; };
    const Case cases[] = {
        {90, 0, 1, -1, 0}, {-90, 0, -1, 1, 0}, {180, -1, 0, 0, -1}, {-270, 0, 1, -1, 0}, {0, 1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        Matrix m;
        m.Rotate(c.degrees);
        // EXPECT_EQ compares floats exactly, so a tiny remainder from a computed cosine fails
        // here, though -0 would equal 0.
        EXPECT_EQ(m.a, c.a) << c.degrees;
        EXPECT_EQ(m.b, c.b) << c.degrees;
        EXPECT_EQ(m.c, c.c) << c.degrees;
        EXPECT_EQ(m.d, c.d) << c.degrees;
    }
}

TEST(Matrix, FullTurnIsNotExact)
{
    Matrix m;
    m.Rotate(360);
    EXPECT_NE(m.b, 0.0f);
    EXPECT_NEAR(m.b, 0.0f, 1e-6f);
}

TEST(Matrix, TranslateThenRotate)
{
    Matrix m;
    m.Concat(1, 0, 0, 1, 10, 20);
    m.Rotate(90);
    float x, y;
    // The origin first moves to (10, 20), then the turn maps (x, y) to (-y, x), giving (-20, 10).
    // The opposite order would give (10, 20).
    m.Transform(0, 0, &x, &y);
    EXPECT_FLOAT_EQ(x, -20);
    EXPECT_FLOAT_EQ(y, 10);
}
