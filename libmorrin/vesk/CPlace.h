// CPlace: a page of another PDF file that a PLACE element draws on the current
// page, and the reading of the WIDTH and HEIGHT texts that IMAGE shares.
#pragma once

#include <cstdint>

#include "base/TempString.h"

class CPDFGraphObjs;
class CPDFMatrix;

// The page sizes that PDF viewers show, in points. A blank page keeps within them,
// and nothing drawn is larger than the largest page: a size beyond it could never be
// seen whole, and one far beyond it is no number a viewer computes with.
constexpr float kSmallestPageSize = 3;
constexpr float kLargestPageSize = 14400;

// A WIDTH or HEIGHT text is a number (after blanks and an optional "+", read in the
// "C" locale) and an optional "%", and nothing else: "10mm" or "1,5" would otherwise
// be drawn as 10 or 1 points. False for any other text.
bool ReadSizeText(const char* text, float* number, bool* percent);
// "KEY=text: why" in found for a text that is not empty and not a size text (ReadSizeText).
bool FindMalformedSize(const char* key, const char* text, TempString& found);
// The size that a WIDTH or HEIGHT text asks for, in points: the natural size for a
// NULL or empty text, the number / 100 x natural for a number and "%", else the
// number. False when the text is not a size text or the size is not a number
// above 0 and at most kLargestPageSize (nothing could be drawn with it).
bool SizeFromText(const char* text, float natural, float* size);
// "KEY=text: N points, above kLargestPageSize" in found, for a size text that comes to size.
void FormatOversize(const char* key, const char* text, float size, TempString& found);
// The first of X, Y, WIDTH and HEIGHT that cannot place content of the natural size
// as "KEY=value" in found; null when all can.
const char* FindInvalidPlacement(float x, float y, const char* width, const char* height, float naturalWidth,
                                 float naturalHeight, TempString& found);

// The offset that keeps a box of width w and height h turned by rotation (0, 90, 180
// or 270; none for other angles) in the quadrant above and right of its anchor.
void TurnOffset(int32_t rotation, float w, float h, float* tx, float* ty);

class CPlace
{
public:
    // NULL texts count as empty.
    CPlace(float x, float y, const char* width, const char* height, int32_t rotation);
    virtual ~CPlace();

    // The first argument that cannot place the box (llx, lly, urx, ury) as
    // "KEY=value"; null when all can.
    const char* FindInvalidArgument(const float box[4], TempString& found) const;

    // Moves the box to the origin, scales it to WIDTH and HEIGHT, turns it by the
    // rotation with the lower-left corner of the turned box at (x, y).
    void GetMatrix(const float box[4], CPDFMatrix& matrix) const;
    // Appends q, cm with the place matrix, gs with stateName (when not null), Do with
    // formName and Q to content.
    void Draw(CPDFGraphObjs& content, const char* stateName, const char* formName, const float box[4]) const;

private:
    float x_;
    float y_;
    TempString width_;
    TempString height_;
    int32_t rotation_;
};
