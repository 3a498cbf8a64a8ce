// Transformation matrices: composition, rotation and point transforms in
// single precision over the six numbers of a PDF array.
#include "CPDFMatrix.h"

#include "base/Matrix.h"

namespace {

// Keeps a transformation as six number objects in the inherited array and computes in double,
// rounding to float when a result is stored. Translate, Scale and Rotate each build a second
// matrix and hand it to Concat, which reads the old values through Value and writes the product
// through StoreValues. StoreValues changes number objects in place, so the elements must have been
// put there first by the constructor, operator= or Load.
constexpr int kValueCount = 6;
constexpr uint32_t kNumberTypes = CPDFObject::kNumber | CPDFObject::kInteger | CPDFObject::kReal;

// A number with the float reading value and its truncation as the integer reading.
std::unique_ptr<CPDFNumber> NewNumber(float value)
{
    return std::make_unique<CPDFNumber>(static_cast<double>(value));
}

} // namespace

CPDFMatrix::CPDFMatrix() : CPDFDataStruct(kStructId)
{
    const float identity[kValueCount] = {1, 0, 0, 1, 0, 0};
    // The elements must exist from construction on, because StoreValues overwrites numbers and
    // adds none.
    for (float value : identity)
        PushAtom(NewNumber(value));
}

CPDFMatrix::~CPDFMatrix() = default;

std::unique_ptr<CPDFMatrix> CPDFMatrix::CreateFromNumbers(float a, float b, float c, float d, float e, float f)
{
    auto matrix = std::make_unique<CPDFMatrix>();
    const double values[kValueCount] = {a, b, c, d, e, f};
    matrix->StoreValues(values);
    return matrix;
}

bool CPDFMatrix::IsMatrix(CPDFDoc*, const CPDFObject* object)
{
    if (!object || !object->IsA(kArray))
        return false;
    const auto* array = static_cast<const CPDFArray*>(object);
    if (array->GetCount() != kValueCount)
        return false;
    CPDFNumber unpacked;
    for (int i = 0; i < kValueCount; ++i) {
        if (!array->GetNumber(i, unpacked))
            return false;
    }
    return true;
}

CPDFMatrix& CPDFMatrix::operator=(const CPDFMatrix& other)
{
    // Without this test RemoveAll would empty the source before its values are read.
    if (this == &other)
        return *this;
    RemoveAll();
    for (int i = 0; i < kValueCount; ++i) {
        // Starting from 0 means that an element of other that is no number arrives as 0, and the
        // array still gets six elements.
        auto number = std::make_unique<CPDFNumber>(0);
        CPDFNumber unpacked;
        if (const CPDFNumber* source = other.GetNumber(i, unpacked))
            number->CopyValueFrom(*source);
        PushAtom(std::move(number));
    }
    return *this;
}

bool CPDFMatrix::Load(CPDFDoc* doc, CPDFArray& parsed)
{
    if (!IsMatrix(doc, &parsed))
        return false;
    SetOwner(doc);
    // Emptied before the swap, so that parsed receives an empty list and not the old elements.
    RemoveAll();
    SwapElements(parsed);
    parsed.SetRaw(false);
    return true;
}

CPDFNumber* CPDFMatrix::Element(int index) const
{
    return ObjectCast<CPDFNumber>(GetAtom(index), kNumberTypes);
}

float CPDFMatrix::Value(int index) const
{
    CPDFNumber unpacked;
    const CPDFNumber* number = GetNumber(index, unpacked);
    return number ? number->GetReal() : 0.0f;
}

void CPDFMatrix::GetValues(float values[6]) const
{
    for (int i = 0; i < kValueCount; ++i)
        values[i] = Value(i);
}

// Each value is rounded once to single precision; its integer reading is the
// truncation of that float, not of the double.
void CPDFMatrix::StoreValues(const double values[6])
{
    for (int i = 0; i < kValueCount; ++i) {
        CPDFNumber* number = Element(i);
        if (!number)
            continue;
        // For example 2.99999999 rounds to the float 3.0, so its integer reading is 3; truncating
        // the double would give 2.
        float value = static_cast<float>(values[i]);
        // A negative zero would be written as "-0".
        if (value == 0.0f)
            value = 0.0f;
        // A temporary number works out both readings, which are then copied into the existing
        // element.
        CPDFNumber readings(static_cast<double>(value));
        number->SetReadings(readings.GetInt(), readings.GetRealReading());
    }
}

void CPDFMatrix::SetIdentity()
{
    const double identity[kValueCount] = {1, 0, 0, 1, 0, 0};
    StoreValues(identity);
}

CPDFMatrix& CPDFMatrix::Concat(float A, float B, float C, float D, float E, float F)
{
    // The old values are read before any is overwritten, since each result needs several of them.
    // Order matters: Translate(10, 0) then Scale(2, 2) on the identity gives e = 10 * 2 = 20,
    // while the reverse order gives e = 0 * 1 + 10 = 10.
    const double a = Value(0), b = Value(1), c = Value(2), d = Value(3), e = Value(4), f = Value(5);
    const double result[kValueCount] = {
        a * A + b * C,     a * B + b * D,     c * A + d * C,
        c * B + d * D,     e * A + f * C + E, e * B + f * D + F,
    };
    StoreValues(result);
    return *this;
}

CPDFMatrix& CPDFMatrix::Translate(float tx, float ty)
{
    return Concat(1, 0, 0, 1, tx, ty);
}

CPDFMatrix& CPDFMatrix::Scale(float sx, float sy)
{
    return Concat(sx, 0, 0, sy, 0, 0);
}

CPDFMatrix& CPDFMatrix::Rotate(float angle)
{
    // The base matrix holds the table of exact angles; from the identity its
    // rotation leaves exactly cos, sin, -sin, cos.
    Matrix rotation;
    rotation.Rotate(angle);
    // On the identity, 90 degrees gives [0 1 -1 0 0 0], which takes the point (1, 0) to (0, 1). An
    // existing translation is turned as well.
    return Concat(rotation.a, rotation.b, rotation.c, rotation.d, 0, 0);
}

void CPDFMatrix::Transform(float* x, float* y) const
{
    if (!x || !y)
        return;
    // Both coordinates are saved because the second result needs the old x. With [2 0 0 3 10 20]
    // the point (1, 1) becomes (12, 23).
    const double px = *x, py = *y;
    *x = static_cast<float>(Value(0) * px + Value(2) * py + Value(4));
    *y = static_cast<float>(Value(1) * px + Value(3) * py + Value(5));
}

void CPDFMatrix::TransformVector(float* x, float* y) const
{
    if (!x || !y)
        return;
    // E and F are left out, since moving the origin does not change a distance: with [2 0 0 3 10
    // 20] the vector (1, 1) becomes (2, 3).
    const double px = *x, py = *y;
    *x = static_cast<float>(Value(0) * px + Value(2) * py);
    *y = static_cast<float>(Value(1) * px + Value(3) * py);
}

std::unique_ptr<CPDFObject> CPDFMatrix::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    auto copy = std::make_unique<CPDFMatrix>();
    copy->SetOwner(target);
    if (!DuplicateTo(*copy, target, source, true))
        return nullptr;
    return copy;
}
