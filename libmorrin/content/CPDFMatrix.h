// CPDFMatrix: the transformation matrix [a b c d e f], stored as a PDF array.
#pragma once

#include <memory>

#include "object/CPDFDocStruct.h"
#include "object/CPDFArray.h"

class CPDFNumber;

// Stands for the 3 by 3 matrix with rows (a b 0), (c d 0), (e f 1); points
// are row vectors, so (x' y' 1) = (x y 1) times the matrix. Each value is
// read as a number's real reading (its integer reading outside -32767..32767)
// and stored with both readings; an element that is no number reads as 0.
class CPDFMatrix : public CPDFDataStruct, public CPDFArray
{
public:
    static constexpr int kStructId = 1;

    // The identity [1 0 0 1 0 0].
    CPDFMatrix();
    ~CPDFMatrix() override;

    static std::unique_ptr<CPDFMatrix> CreateFromNumbers(float a, float b, float c, float d, float e, float f);
    // True for an array of exactly six direct numbers.
    static bool IsMatrix(CPDFDoc* doc, const CPDFObject* object);

    // Replaces the elements by six numbers with both readings of other's elements.
    CPDFMatrix& operator=(const CPDFMatrix& other);
    // Adopts the elements of a parsed array (left empty); false, nothing
    // taken, when it is no matrix.
    bool Load(CPDFDoc* doc, CPDFArray& parsed);

    float GetA() const { return Value(0); }
    float GetB() const { return Value(1); }
    float GetC() const { return Value(2); }
    float GetD() const { return Value(3); }
    float GetE() const { return Value(4); }
    float GetF() const { return Value(5); }
    void GetValues(float values[6]) const;

    void SetIdentity();
    // Replaces the matrix M by M times (A B C D E F): the old transformation
    // applies first, the new one after it.
    CPDFMatrix& Concat(float A, float B, float C, float D, float E, float F);
    CPDFMatrix& Translate(float tx, float ty);
    CPDFMatrix& Scale(float sx, float sy);
    // Counter-clockwise, in degrees; multiples of 90 from -360 to 270 are exact.
    CPDFMatrix& Rotate(float angle);

    // Transforms the point in place; nothing when either pointer is null.
    void Transform(float* x, float* y) const;
    // Transforms a distance in place with the linear part (a b c d) only.
    void TransformVector(float* x, float* y) const;

    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

private:
    CPDFNumber* Element(int index) const;
    float Value(int index) const;
    void StoreValues(const double values[6]);
};
