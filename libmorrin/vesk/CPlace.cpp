// CPlace: the matrix and operators of a placed page, and the size texts of the
// elements that draw file contents.
#include "vesk/CPlace.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "content/CPDFGraphObj.h"
#include "content/CPDFMatrix.h"

namespace {

// Works for corners in either order: 612 to 0 and 0 to 612 both give 612.
float Extent(float from, float to)
{
    return std::fabs(to - from);
}

// "KEY=text" of a size that cannot be drawn, with the size it comes to when that is
// too large (the text alone may not show it: a natural size, a share of one).
bool FindInvalidSize(const char* key, const char* text, float natural, TempString& found)
{
    float size = 0;
    if (SizeFromText(text, natural, &size))
        return false;
    // Asked first because its message says why the text is refused. Past this test the text was
    // empty or readable, so size holds what it came to.
    if (FindMalformedSize(key, text, found))
        return true;
    // Zero, negative and non-finite sizes take the plain form below.
    if (std::isfinite(size) && size > kLargestPageSize)
        FormatOversize(key, text, size, found);
    else
        found.Format("%s=%s", key, text);
    return true;
}

}  // namespace

// The text must not be null, since it is read at once. Blanks and "+" are skipped by hand because
// from_chars accepts neither.
bool ReadSizeText(const char* text, float* number, bool* percent)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    if (*text == '+')
        ++text;
    const char* end = text + std::strlen(text);
    // Reads without regard to the locale, so "1,5" stops at the comma. A number too large for a
    // float comes back as an error.
    auto [stop, error] = std::from_chars(text, end, *number, std::chars_format::general);
    if (error != std::errc() || stop == text)
        return false;
    *percent = *stop == '%';
    // The whole text must be used up: in "50%" the stop plus 1 is the end, in "10mm" the stop is
    // at the first "m".
    return stop + (*percent ? 1 : 0) == end;
}

// True means that a fault was found; an empty text passes, as it stands for the natural size.
bool FindMalformedSize(const char* key, const char* text, TempString& found)
{
    float number = 0;
    bool percent = false;
    if (!text || !*text || ReadSizeText(text, &number, &percent))
        return false;
    found.Format("%s=%s: not a number, or a number and %%", key, text);
    return true;
}

// "50%" of a natural 612 gives 306. An unreadable text leaves *size untouched, but a size out of
// range is stored before false is returned, and FindInvalidSize reads it to report an oversize.
bool SizeFromText(const char* text, float natural, float* size)
{
    if (!text || !*text) {
        *size = natural;
    } else {
        float number = 0;
        bool percent = false;
        if (!ReadSizeText(text, &number, &percent))
            return false;
        *size = percent ? number / 100 * natural : number;
    }
    return std::isfinite(*size) && *size > 0 && *size <= kLargestPageSize;
}

void FormatOversize(const char* key, const char* text, float size, TempString& found)
{
    found.Format("%s=%s: %g points, above %g", key, text, static_cast<double>(size),
                 static_cast<double>(kLargestPageSize));
}

// A turn by 90 takes (x, y) to (-y, x), so a box from 0 to h in y would land left of the anchor.
// Moved down by h beforehand, it lands between 0 and h.
void TurnOffset(int32_t rotation, float w, float h, float* tx, float* ty)
{
    *tx = 0;
    *ty = 0;
    if (rotation == 90) {
        *ty = -h;
    } else if (rotation == 180) {
        *tx = -w;
        *ty = -h;
    } else if (rotation == 270) {
        *tx = -w;
    }
}

const char* FindInvalidPlacement(float x, float y, const char* width, const char* height, float naturalWidth,
                                 float naturalHeight, TempString& found)
{
    if (!std::isfinite(x) || !std::isfinite(y)) {
        found.Format("%s=%f", std::isfinite(x) ? "Y" : "X", static_cast<double>(std::isfinite(x) ? y : x));
        return found.GetText();
    }
    if (FindInvalidSize("WIDTH", width, naturalWidth, found) || FindInvalidSize("HEIGHT", height, naturalHeight, found))
        return found.GetText();
    return nullptr;
}

CPlace::CPlace(float x, float y, const char* width, const char* height, int32_t rotation)
    : x_(x), y_(y), rotation_(rotation)
{
    width_.AssignCStr(width ? width : "");
    height_.AssignCStr(height ? height : "");
}

CPlace::~CPlace() = default;

const char* CPlace::FindInvalidArgument(const float box[4], TempString& found) const
{
    return FindInvalidPlacement(x_, y_, width_.GetText(), height_.GetText(), Extent(box[0], box[2]),
                                Extent(box[1], box[3]), found);
}

void CPlace::GetMatrix(const float box[4], CPDFMatrix& matrix) const
{
    const float bw = Extent(box[0], box[2]);
    const float bh = Extent(box[1], box[3]);
    float width = bw;
    float height = bh;
    // Both sizes are preset to the box's own, which stays when the text cannot be read.
    // FindInvalidArgument is what reports a bad text.
    SizeFromText(width_.GetText(), bw, &width);
    SizeFromText(height_.GetText(), bh, &height);
    float tx = 0;
    float ty = 0;
    // The offset is in unscaled box units because it is applied before the scaling, which shrinks
    // or stretches it along with the box.
    TurnOffset(rotation_, bw, bh, &tx, &ty);
    matrix.SetIdentity();
    // The steps apply in this order. A 200 x 100 box at the origin, sized 100 x 50 and turned by
    // 90, has its corner (200, 100) moved to (200, 0), scaled to (100, 0) and turned to (0, 100),
    // then shifted by (x, y).
    matrix.Translate(-box[0], -box[1]);
    matrix.Translate(tx, ty);
    // A box without extent is left unscaled instead of dividing by zero.
    matrix.Scale(bw > 0 ? width / bw : 1, bh > 0 ? height / bh : 1);
    matrix.Rotate(static_cast<float>(rotation_));
    matrix.Translate(x_, y_);
}

void CPlace::Draw(CPDFGraphObjs& content, const char* stateName, const char* formName, const float box[4]) const
{
    CPDFMatrix matrix;
    GetMatrix(box, matrix);
    // q and Q keep the matrix and the graphics state from reaching content that follows.
    content.Add_q();
    content.Add_cmFromMatrix(matrix);
    if (stateName)
        content.Add_gs(stateName);
    content.AddExtObj(formName);
    content.Add_Q();
}
