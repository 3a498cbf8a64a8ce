// CLabel: the text operators of a LABEL element and the matrix that aligns,
// rotates and places them.
#include "vesk/CLabel.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "content/CPDFGraphObj.h"
#include "content/CPDFMatrix.h"
#include "content/CPDFTextObj.h"
#include "font/CPDFFont.h"
#include "font/CPDFFontDesc.h"
#include "object/PDFLexical.h"
#include "vesk/CPlace.h"

namespace {

// RenderingMode returns the index of a keyword here and Draw passes it to Tr, so the order is that
// of the PDF rendering modes: FILL is 0 and CLIP is 7. Moving an entry changes what a keyword
// draws.
constexpr const char* kRenderingModes[] = {"FILL",     "STROKE",     "FILLSTROKE",     "NOFILLSTROKE",
                                           "FILLCLIP", "STROKECLIP", "FILLSTROKECLIP", "CLIP"};

// Horizontal offsets in widths of the text, vertical ones in the font's ascent and descent.
struct Alignment
{
    const char* keyword;
    float share;
};
// Shares are zero or negative because text runs to the right from its origin. A text 60 points
// wide moves 30 points left for CENTER and 60 for RIGHT.
constexpr Alignment kHorizontal[] = {{"LEFT", 0}, {"CENTER", -0.5f}, {"MIDDLE", -0.5f}, {"RIGHT", -1}};

float HorizontalShare(const char* keyword)
{
    for (const Alignment& row : kHorizontal) {
        if (std::strcmp(keyword, row.keyword) == 0)
            return row.share;
    }
    // An empty or unknown keyword aligns like LEFT; the comparison is case-sensitive.
    return 0;
}

// The vertical offset in thousandths of the size, from the ascent a and descent d.
float VerticalOffset(const char* keyword, float a, float d)
{
    // The descent is normally negative, so -d raises the text until its lowest part rests on y.
    // With ascent 750 and descent -250, BOTTOM gives 250, CENTER -250 and TOP -750; at size 12
    // that is 3, -3 and -9 points.
    if (std::strcmp(keyword, "BOTTOM") == 0)
        return -d;
    if (std::strcmp(keyword, "CENTER") == 0 || std::strcmp(keyword, "MIDDLE") == 0)
        return -0.5f * (a + d);
    if (std::strcmp(keyword, "TOP") == 0)
        return -a;
    // Any other keyword leaves the baseline itself on y.
    return 0;
}

// The integer reading of a descriptor entry; 0 when it is missing.
float IntegerOf(const CPDFNumber* number)
{
    return number ? static_cast<float>(number->GetInt()) : 0;
}

}  // namespace

CLabel::CLabel(const char* font, float size, float x, float y, const char* align, const char* valign, float angle,
               const char* fillColor, const char* strokeColor, const char* rendering)
    : size_(size), x_(x), y_(y), angle_(angle)
{
    fontName_.AssignCStr(font ? font : "");
    align_.AssignCStr(align ? align : "");
    valign_.AssignCStr(valign ? valign : "");
    fillColor_.AssignCStr(fillColor ? fillColor : "");
    strokeColor_.AssignCStr(strokeColor ? strokeColor : "");
    rendering_.AssignCStr(rendering ? rendering : "");
}

CLabel::~CLabel() = default;

const char* CLabel::FindInvalidNumber(TempString& found) const
{
    struct Argument
    {
        const char* key;
        float value;
    };
    const Argument arguments[] = {{"SIZE", size_}, {"X", x_}, {"Y", y_}, {"ANGLE", angle_}};
    for (const Argument& argument : arguments) {
        // A font size is drawn like any other size: above 0 and no larger than a page.
        bool valid = std::isfinite(argument.value) && (std::strcmp(argument.key, "SIZE") != 0 ||
                                                       (argument.value > 0 && argument.value <= kLargestPageSize));
        if (!valid) {
            found.Format("%s=%f", argument.key, static_cast<double>(argument.value));
            return found.GetText();
        }
    }
    return nullptr;
}

int CLabel::ParseColor(const char* text, float components[4])
{
    if (!text || text[0] != '#')
        return 0;
    const size_t digits = std::strlen(text + 1);
    // These lengths are one, three or four pairs of digits: gray, RGB or CMYK.
    if (digits != 2 && digits != 6 && digits != 8)
        return 0;
    const int count = static_cast<int>(digits / 2);
    for (int i = 0; i < count; ++i) {
        int high = HexDigitValue(text[1 + 2 * i]);
        int low = HexDigitValue(text[2 + 2 * i]);
        // Components before the bad pair are already written by now, so callers must go by the
        // returned count and not by the array.
        if (high < 0 || low < 0)
            return 0;
        int value = high * 16 + low;
        // Adding 1 lets 255 reach exactly 1, while 0 is kept apart so that it stays 0. "#FF8000"
        // gives 1, 129/256 (about 0.504) and 0.
        components[i] = value == 0 ? 0.0f : static_cast<float>(value + 1) / 256.0f;
    }
    return count;
}

int CLabel::RenderingMode(const char* keyword)
{
    for (int mode = 0; mode < static_cast<int>(sizeof kRenderingModes / sizeof kRenderingModes[0]); ++mode) {
        if (keyword && std::strcmp(keyword, kRenderingModes[mode]) == 0)
            return mode;
    }
    return -1;
}

void CLabel::GetMatrix(CPDFFont& font, const TempString& text, CPDFMatrix& matrix) const
{
    float width = font.GetTextWidth(text.GetText(), static_cast<int>(text.GetLength()), 0, 0);
    // An unusable width turns horizontal alignment off instead of spoiling the matrix with a
    // negative or non-finite offset.
    if (width < 0 || !std::isfinite(width))
        width = 0;
    CPDFFontDesc* desc = font.GetFontDescriptor();
    // Without a descriptor both values are 0, so every VALIGN leaves the text on its baseline.
    const float ascent = desc ? IntegerOf(desc->Get_Ascent()) : 0;
    const float descent = desc ? IntegerOf(desc->Get_Descent()) : 0;
    // Width is in thousandths of the font size: 5000 at size 12 is 60 points, and RIGHT makes h
    // -60.
    const float h = HorizontalShare(align_.GetText()) * width / 1000 * size_;
    const float v = VerticalOffset(valign_.GetText(), ascent, descent) * size_ / 1000;
    matrix.SetIdentity();
    // Aligning first puts the anchor at the origin, which is the point that Rotate turns about.
    matrix.Translate(h, v);
    matrix.Rotate(angle_);
    matrix.Translate(x_, y_);
}

void CLabel::Draw(CPDFGraphObjs& content, CPDFFont& font, const char* resourceName, const TempString& text) const
{
    CPDFMatrix matrix;
    GetMatrix(font, text, matrix);
    content.Add_q();
    content.Add_cmFromMatrix(matrix);
    CPDFTextObj* textObj = content.AddTextObj();
    textObj->Add_BT();
    float color[4];
    // The number of components picks the operator. A text that is no colour gives 0 and writes
    // none, so the colour already in force on the page applies.
    switch (ParseColor(fillColor_.GetText(), color)) {
    case 1: textObj->Add_g(color[0]); break;
    case 3: textObj->Add_rg(color[0], color[1], color[2]); break;
    case 4: textObj->Add_k(color[0], color[1], color[2], color[3]); break;
    default: break;
    }
    // The array is reused because the fill operands are already written; the capital operators set
    // the stroke colour.
    switch (ParseColor(strokeColor_.GetText(), color)) {
    case 1: textObj->Add_G(color[0]); break;
    case 3: textObj->Add_RG(color[0], color[1], color[2]); break;
    case 4: textObj->Add_K(color[0], color[1], color[2], color[3]); break;
    default: break;
    }
    textObj->Add_Tf(resourceName, size_);
    int mode = RenderingMode(rendering_.GetText());
    // An unknown or empty keyword writes no Tr and keeps the current mode.
    if (mode >= 0)
        textObj->Add_Tr(mode);
    textObj->Add_Tj(text);
    textObj->Add_ET();
    // Colours, font and rendering mode belong to the graphics state, so Q also undoes them for
    // what follows.
    content.Add_Q();
}
