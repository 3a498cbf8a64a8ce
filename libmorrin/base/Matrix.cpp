// Matrix concatenation and rotation in single precision.
#include "Matrix.h"

#include <cmath>

// Composes, rotates and applies affine matrices in float, for row vectors: x' = a*x + c*y + e and
// y' = b*x + d*y + f. Rotate picks a cosine and sine and passes them to Concat, which changes the
// matrix in place.
float SinF(float radians)
{
    return static_cast<float>(std::sin(static_cast<double>(radians)));
}

float CosF(float radians)
{
    return static_cast<float>(std::cos(static_cast<double>(radians)));
}

void Matrix::Concat(float a2, float b2, float c2, float d2, float e2, float f2)
{
    // The old values are copied first because each result needs fields that earlier lines have
    // overwritten.
    const float oa = a, ob = b, oc = c, od = d, oe = e, of = f;
    a = oa * a2 + ob * c2;
    b = oa * b2 + ob * d2;
    c = oc * a2 + od * c2;
    d = oc * b2 + od * d2;
    e = oe * a2 + of * c2 + e2;
    f = oe * b2 + of * d2 + f2;
}

void Matrix::Rotate(float degrees)
{
    float cosine, sine;
    // Quarter turns skip the trigonometry, whose rounded pi would leave tiny nonzero terms.
    if (degrees == 0.0f || degrees == -360.0f) {
        cosine = 1.0f, sine = 0.0f;
    } else if (degrees == 90.0f || degrees == -270.0f) {
        cosine = 0.0f, sine = 1.0f;
    } else if (degrees == 180.0f || degrees == -180.0f) {
        cosine = -1.0f, sine = 0.0f;
    } else if (degrees == 270.0f || degrees == -90.0f) {
        cosine = 0.0f, sine = -1.0f;
    } else {
        // Pi rounded to single precision, as the layout has always used.
        const float radians = static_cast<float>(static_cast<double>(degrees) * 3.1415927410125732 / 180.0);
        cosine = CosF(radians);
        sine = SinF(radians);
    }
    Concat(cosine, sine, -sine, cosine, 0.0f, 0.0f);
}

void Matrix::Transform(float x, float y, float* outX, float* outY) const
{
    // Either output may be null when only one coordinate is wanted.
    if (outX)
        *outX = a * x + c * y + e;
    if (outY)
        *outY = b * x + d * y + f;
}
