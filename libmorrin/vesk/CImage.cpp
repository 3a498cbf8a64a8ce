// CImage: the matrix and operators of an image drawn by an IMAGE element.
#include "vesk/CImage.h"

#include "content/CPDFGraphObj.h"
#include "content/CPDFMatrix.h"
#include "vesk/CPlace.h"

CImage::CImage(float x, float y, const char* width, const char* height, int32_t rotation)
    : x_(x), y_(y), rotation_(rotation)
{
    width_.AssignCStr(width ? width : "");
    height_.AssignCStr(height ? height : "");
}

CImage::~CImage() = default;

const char* CImage::FindInvalidArgument(float naturalWidth, float naturalHeight, TempString& found) const
{
    // The position and both size texts are checked together; rotation_ takes no part, so a result
    // of null says nothing about it.
    return FindInvalidPlacement(x_, y_, width_.GetText(), height_.GetText(), naturalWidth, naturalHeight, found);
}

void CImage::GetMatrix(float naturalWidth, float naturalHeight, CPDFMatrix& matrix) const
{
    // Start from the natural size, so that a text for which SizeFromText writes nothing leaves
    // that side as it is.
    float width = naturalWidth;
    float height = naturalHeight;
    SizeFromText(width_.GetText(), naturalWidth, &width);
    SizeFromText(height_.GetText(), naturalHeight, &height);
    float tx = 0;
    float ty = 0;
    // The offset is taken for a 1 by 1 box because it is applied before Scale, which stretches it
    // together with the image.
    TurnOffset(rotation_, 1, 1, &tx, &ty);
    matrix.SetIdentity();
    matrix.Translate(tx, ty);
    matrix.Scale(width, height);
    matrix.Rotate(static_cast<float>(rotation_));
    matrix.Translate(x_, y_);
}

void CImage::Draw(CPDFGraphObjs& content, const char* resourceName, const float geometry[6]) const
{
    CPDFMatrix matrix;
    GetMatrix(geometry[0], geometry[3], matrix);
    // q and Q confine the matrix to this image.
    content.Add_q();
    content.Add_cmFromMatrix(matrix);
    content.AddExtObj(resourceName);
    content.Add_Q();
}
