// Matrix: the affine transformation (a b c d e f) of the element layout.
#pragma once

class Matrix
{
public:
    Matrix() = default;
    Matrix(float a, float b, float c, float d, float e, float f) : a(a), b(b), c(c), d(d), e(e), f(f) {}
    virtual ~Matrix() = default;

    // The new matrix applies the old one first, then (a2 .. f2).
    void Concat(float a2, float b2, float c2, float d2, float e2, float f2);
    // Counter-clockwise rotation; multiples of 90 degrees (but 360) are exact.
    void Rotate(float degrees);
    void Transform(float x, float y, float* outX, float* outY) const;

    float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

float SinF(float radians);
float CosF(float radians);
