// CBrcdPDFWriter: barcode drawing calls as content operators, millimetres as points.
#include "CBrcdPDFWriter.h"

#include "base/NumberText.h"
#include "base/Store.h"
#include "base/TempString.h"
#include "content/CPDFPathObj.h"
#include "content/CPDFTextObj.h"
#include "font/CPDFFont.h"

namespace {

// Points per millimetre as the barcode geometry has always used it (not 72 / 25.4).
constexpr float kPointsPerMM = 2.8347f;

} // namespace

// Rounds by printing with three decimals and reading the text back: 1 mm is 2.8347 points and
// becomes 2.835.
float CBrcdPDFWriter::MMToPoint(float mm)
{
    return NumberText::NarrowToFloat(NumberText::ScanReal(FormatReal(mm * kPointsPerMM, "%#.3f").c_str()));
}

void CBrcdPDFWriter::Begin(const BrcdSize& size, bool transparent)
{
    float width = MMToPoint(size.width);
    float height = MMToPoint(size.height);
    // The white background has its own q and Q, so its fill gray does not carry over to the bars.
    if (!transparent) {
        drawing_.Add_q().Add_g(1);
        drawing_.AddPathObj()->Add_re(0, 0, width, height)->Add_f();
        drawing_.Add_Q();
    }
    // This q stays open while the bars are drawn, clipped to the symbol's rectangle. Its Q comes
    // from BeginText or, when there is no text, from End.
    drawing_.Add_q().Add_i(1);
    drawing_.AddPathObj()->Add_re(0, 0, width, height)->Add_W()->Add_n();
    drawing_.Add_G(0).Add_J().Add_j().Add_M(10).Add_d(0, nullptr, 0);
}

void CBrcdPDFWriter::SetLineWidth(float width)
{
    drawing_.Add_w(MMToPoint(width));
}

void CBrcdPDFWriter::NewPath()
{
    // MoveTo, LineTo and FillRect dereference path, so they may be called only between NewPath and
    // EndPath.
    path = drawing_.AddPathObj();
}

void CBrcdPDFWriter::MoveTo(float x, float y)
{
    path->Add_m(MMToPoint(x), MMToPoint(y));
}

void CBrcdPDFWriter::LineTo(float x, float y)
{
    path->Add_l(MMToPoint(x), MMToPoint(y))->Add_Stroke(false);
}

void CBrcdPDFWriter::FillRect(float x, float y, float width, float height)
{
    path->Add_re(MMToPoint(x), MMToPoint(y), MMToPoint(width), MMToPoint(height))->Add_f();
}

void CBrcdPDFWriter::EndPath()
{
    path = nullptr;
}

void CBrcdPDFWriter::BeginText()
{
    // Only the first text closes the clip, because a second Q would unbalance the operators. Text
    // is thus not cut at the symbol's rectangle, and its fill gray is set anew.
    if (!clipClosed) {
        clipClosed = true;
        drawing_.Add_Q().Add_g(0);
    }
    text = drawing_.AddTextObj();
    text->Add_BT();
}

void CBrcdPDFWriter::SetFont(const char* name, float sizeX, float sizeY)
{
    // The font is selected at size 1 and the real size goes into the text matrix, which lets width
    // and height differ.
    text->Add_Tf(name, 1);
    textSizeX = MMToPoint(sizeX);
    textSizeY = MMToPoint(sizeY);
}

void CBrcdPDFWriter::SetTextParam(int32_t value1, int32_t value2)
{
    textParam1 = value1;
    textParam2 = value2;
}

void CBrcdPDFWriter::ShowText(float x, float y, const char* chars, int count)
{
    float width = font ? font->GetTextWidth(chars, count, 0, 0) : 0;
    if (width == -1)
        width = 0;
    // Centres the text on x: a width of 2000 thousandths at size 10 gives a shift of 10 points to
    // the left. A width of 0 makes the text start at x.
    float half = width * 0.5f / 1000 * textSizeX;
    text->Add_Tm(textSizeX, 0, 0, textSizeY, MMToPoint(x) - half, MMToPoint(y));
    text->Add_Tj(TempString::CreateFromChars(chars, count));
}

void CBrcdPDFWriter::EndText()
{
    text->Add_ET();
    text = nullptr;
}

void CBrcdPDFWriter::End()
{
    // With text drawn, BeginText has already written this Q.
    if (!clipClosed)
        drawing_.Add_Q();
    // Each element joins graphObjs before drawing_ lets it go, so a failure
    // on the way leaves it owned by one of the two.
    while (!drawing_.IsEmpty()) {
        graphObjs->Push_Back(drawing_.GetHead()->GetValue());
        drawing_.Pop_Front();
    }
}
