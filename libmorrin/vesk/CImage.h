// CImage: an image file that an IMAGE element draws on the current page, with its
// position, size and rotation.
#pragma once

#include <cstdint>

#include "base/TempString.h"

class CPDFGraphObjs;
class CPDFMatrix;

class CImage
{
public:
    // NULL texts count as empty.
    CImage(float x, float y, const char* width, const char* height, int32_t rotation);
    virtual ~CImage();

    // The first argument that cannot size an image of the natural width and height
    // (points) as "KEY=value"; null when all can.
    const char* FindInvalidArgument(float naturalWidth, float naturalHeight, TempString& found) const;

    // Scales the unit square of the image to WIDTH by HEIGHT and turns it by the
    // rotation with the lower-left corner of the turned box at (x, y).
    void GetMatrix(float naturalWidth, float naturalHeight, CPDFMatrix& matrix) const;
    // Appends q, cm with the image matrix, Do with resourceName and Q to content;
    // geometry is the import's matrix (a and d the natural size).
    void Draw(CPDFGraphObjs& content, const char* resourceName, const float geometry[6]) const;

private:
    float x_;
    float y_;
    TempString width_;
    TempString height_;
    int32_t rotation_;
};
