// CPDFRect: the rectangle [llx lly urx ury], and CPDFVersionParser for version texts.
#pragma once

#include <memory>

#include "base/Log.h"
#include "object/CPDFDocStruct.h"
#include "object/CPDFArray.h"

class CPDFNumber;

// An array of four direct numbers, typed as a data structure. Operations on a
// rectangle that holds fewer elements, or an element that is no direct
// number, read it as 0 and skip writes to it.
class CPDFRect : public CPDFDataStruct, public CPDFArray
{
public:
    static constexpr int kStructId = 0;

    // Four numbers 0.
    CPDFRect();
    CPDFRect(const CPDFRect& other);
    ~CPDFRect() override;

    static std::unique_ptr<CPDFRect> CreateFromFloats(float llx, float lly, float urx, float ury);
    // Replaces the elements by four numbers with both readings of other's elements.
    CPDFRect& operator=(const CPDFRect& other);
    // Adopts the elements of a parsed array (the caller checked for four direct numbers).
    bool Swap(CPDFArray& array);
    // A rectangle holding the elements of a parsed array (which is left empty).
    static std::unique_ptr<CPDFRect> CreateFromArray(CPDFArray& array);

    CPDFNumber* GetLowerLeftX() const { return Element(0); }
    CPDFNumber* GetLowerLeftY() const { return Element(1); }
    CPDFNumber* GetUpperRightX() const { return Element(2); }
    CPDFNumber* GetUpperRightY() const { return Element(3); }

    float GetWidth() const;
    float GetHeight() const;
    // True when all four real readings are 0.
    bool IsZero() const;
    void GetCoords(float coords[4]) const;
    void SetCoords(float llx, float lly, float urx, float ury);
    void SetCoordsFromArray(const float coords[4]);
    // Makes the lower-left corner the lower one, axis by axis.
    void Normalize();
    void Offset(float dx, float dy);

    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

private:
    struct NoElements
    {
    };
    // A rectangle without elements, for one that takes its elements from elsewhere.
    explicit CPDFRect(NoElements);

    CPDFNumber* Element(int index) const;
    // The element's value (0 when missing).
    float Value(int index) const;
    void SetValue(int index, float value);
    void NormalizeAxis(int low, int high);
};

// Turns a version text ("1.2" to "1.7") into major and minor numbers.
class CPDFVersionParser : public ErrorHandler
{
public:
    // A null or empty text gives -1 and -1; an unknown text fails and changes nothing.
    bool Parse(const char* text);

    int GetMajor() const { return major_; }
    int GetMinor() const { return minor_; }

private:
    int major_ = 0;
    int minor_ = 0;
};
