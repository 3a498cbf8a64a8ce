// Rectangles of four numbers, and the parser of version texts.
#include "CPDFRect.h"

#include <cmath>
#include <cstring>

#include "CPDFCopyScope.h"

// Implements a rectangle as an array of numbers that tolerates odd contents. Reads go through
// Value, which takes an element without a number as 0; writes go through Element and SetValue,
// which skip it. A rectangle starts either with four zeros or, through the NoElements constructor,
// with nothing, so that elements can be pushed or swapped in without first making zeros. The
// parser of version texts at the end shares no state with rectangles.
CPDFRect::CPDFRect() : CPDFDataStruct(kStructId)
{
    for (int i = 0; i < 4; ++i)
        PushAtom(std::make_unique<CPDFNumber>(0));
}

CPDFRect::CPDFRect(NoElements) : CPDFDataStruct(kStructId) {}

// Starts without elements because the assignment removes whatever is there before it pushes its
// own four.
CPDFRect::CPDFRect(const CPDFRect& other) : CPDFRect(NoElements())
{
    *this = other;
}

CPDFRect::~CPDFRect() = default;

std::unique_ptr<CPDFRect> CPDFRect::CreateFromFloats(float llx, float lly, float urx, float ury)
{
    auto rect = std::make_unique<CPDFRect>();
    rect->SetCoords(llx, lly, urx, ury);
    return rect;
}

CPDFRect& CPDFRect::operator=(const CPDFRect& other)
{
    if (this == &other)
        return *this;
    RemoveAll();
    for (int i = 0; i < 4; ++i) {
        // The fresh 0 stays when other has no number at this position, so the result has four
        // elements even if other holds fewer.
        auto number = std::make_unique<CPDFNumber>(0);
        CPDFNumber unpacked;
        if (const CPDFNumber* source = other.GetNumber(i, unpacked))
            number->CopyValueFrom(*source);
        PushAtom(std::move(number));
    }
    return *this;
}

bool CPDFRect::Swap(CPDFArray& array)
{
    SwapElements(array);
    return true;
}

std::unique_ptr<CPDFRect> CPDFRect::CreateFromArray(CPDFArray& array)
{
    // Uses new directly because the constructor without elements is private and std::make_unique
    // cannot reach it.
    std::unique_ptr<CPDFRect> rect(new CPDFRect(NoElements()));
    rect->SwapElements(array);
    return rect;
}

CPDFNumber* CPDFRect::Element(int index) const
{
    return ObjectCast<CPDFNumber>(GetAtom(index), kNumber | kInteger | kReal);
}

float CPDFRect::Value(int index) const
{
    // Gives GetNumber a place to unpack a number the array holds in its word; it must live as long
    // as the returned pointer is used.
    CPDFNumber unpacked;
    const CPDFNumber* number = GetNumber(index, unpacked);
    return number ? number->GetReal() : 0.0f;
}

void CPDFRect::SetValue(int index, float value)
{
    CPDFNumber* number = Element(index);
    if (!number)
        return;
    // A temporary number derives both readings from one value: 612.5 gives the integer 612 and the
    // real 612.5. SetReadings also ends the as-read state of the element.
    CPDFNumber readings(static_cast<double>(value));
    number->SetReadings(readings.GetInt(), readings.GetRealReading());
}

float CPDFRect::GetWidth() const
{
    // The absolute value makes the order of the corners irrelevant: x values 100 and 20 give a
    // width of 80.
    return std::fabs(Value(2) - Value(0));
}

float CPDFRect::GetHeight() const
{
    return std::fabs(Value(3) - Value(1));
}

bool CPDFRect::IsZero() const
{
    CPDFNumber unpacked;
    for (int i = 0; i < 4; ++i) {
        const CPDFNumber* number = GetNumber(i, unpacked);
        if (number && number->GetRealReading() != 0.0f)
            return false;
    }
    return true;
}

void CPDFRect::GetCoords(float coords[4]) const
{
    for (int i = 0; i < 4; ++i)
        coords[i] = Value(i);
}

void CPDFRect::SetCoords(float llx, float lly, float urx, float ury)
{
    SetValue(0, llx);
    SetValue(1, lly);
    SetValue(2, urx);
    SetValue(3, ury);
}

void CPDFRect::SetCoordsFromArray(const float coords[4])
{
    SetCoords(coords[0], coords[1], coords[2], coords[3]);
}

void CPDFRect::NormalizeAxis(int low, int high)
{
    CPDFNumber* lower = Element(low);
    CPDFNumber* upper = Element(high);
    if (!lower || !upper)
        return;
    // Both readings must agree that the corners are the wrong way round.
    if (lower->GetInt() <= upper->GetInt() || upper->GetRealReading() >= lower->GetRealReading())
        return;
    // Exchanges values and as-read marks, not the objects, so each number object stays at its
    // index. With 300 at low and 100 at high, low ends as 100 and high as 300.
    CPDFNumber lowerValue;
    lowerValue.CopyValueFrom(*lower);
    lower->CopyValueFrom(*upper);
    upper->CopyValueFrom(lowerValue);
}

void CPDFRect::Normalize()
{
    NormalizeAxis(0, 2);
    NormalizeAxis(1, 3);
}

void CPDFRect::Offset(float dx, float dy)
{
    SetValue(0, Value(0) + dx);
    SetValue(1, Value(1) + dy);
    SetValue(2, Value(2) + dx);
    SetValue(3, Value(3) + dy);
}

std::unique_ptr<CPDFObject> CPDFRect::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    // Four or more direct numbers that copy (the usual rectangle) are each
    // copied into a rectangle without elements; anything else replaces the
    // numbers 0 of a new rectangle position by position.
    bool numbers = GetCount() >= 4;
    // Numbers held in their words need no look each.
    const bool plain = numbers && HoldsPlainNumbers();
    CPDFNumber unpacked;
    for (int index = 0; numbers && !plain && index < GetCount(); ++index) {
        const CPDFNumber* number = GetNumber(index, unpacked);
        numbers = number && number->IsCopyable();
    }
    std::unique_ptr<CPDFRect> copy(numbers ? new CPDFRect(NoElements()) : new CPDFRect());
    copy->SetOwner(target);
    // Known plain already: DuplicateTo's first step taken straight.
    if (plain && CPDFCopyScope::HasRoom()) {
        CopyPlainNumbersTo(*copy);
        return copy;
    }
    if (!DuplicateTo(*copy, target, source, true))
        return nullptr;
    return copy;
}

// ---- CPDFVersionParser

bool CPDFVersionParser::Parse(const char* text)
{
    if (!text || !*text) {
        major_ = -1;
        minor_ = -1;
        return true;
    }
    static const char* const kVersions[] = {"1.2", "1.3", "1.4", "1.5", "1.6", "1.7"};
    for (int i = 0; i < 6; ++i) {
        if (strcmp(text, kVersions[i]) == 0) {
            major_ = 1;
            // The table holds consecutive minor versions from 2 upward, so the index gives the
            // number: "1.5" stands at index 3 and yields 5. A new entry must keep that order and
            // raise the loop's bound.
            minor_ = 2 + i;
            return true;
        }
    }
    return false;
}
