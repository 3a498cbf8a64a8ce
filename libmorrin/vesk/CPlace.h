// CPlace: a page of another PDF file that a PLACE element draws on the current
// page, and the reading of the WIDTH and HEIGHT texts that IMAGE shares.
#pragma once

#include <cstdint>

#include "base/TempString.h"

class CPDFGraphObjs;
class CPDFMatrix;

// The size that a WIDTH or HEIGHT text asks for, in points: the natural size for a
// NULL or empty text, the leading number / 100 x natural for a text ending in "%",
// else the leading number. False when the text holds no number or the size is not
// a finite number above 0 (nothing could be drawn with it).
bool SizeFromText(const char* text, float natural, float* size);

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
