// CBrcdITFSymbol: validation, size, bars and digits of Interleaved 2 of 5.
#include "CBrcdITFSymbol.h"

#include <algorithm>

#include "BarcodeTables.h"

// With checkDigit set, an odd length means the check digit is still to be added, and an even
// length means the last digit is one and must match. Without it, an odd length is refused because
// digits are coded in pairs. Empty data passes.
void CBrcdITFSymbol::IsValidData(const char* data, long length) const
{
    if (!data || length < 0)
        Refuse(kBrcdInvalidData);
    if (!param_.checkDigit && length % 2 != 0)
        Refuse(kBrcdInvalidData);
    if (!std::all_of(data, data + length, [](char c) { return c >= '0' && c <= '9'; }))
        Refuse(kBrcdInvalidData);
    if (param_.checkDigit && length > 0 && length % 2 == 0 &&
        data[length - 1] != CheckDigitMod10W3(data, length - 1))
        Refuse(kBrcdIncorrectCheckDigit);
}

float CBrcdITFSymbol::GetNarrowestBar() const
{
    // A wideRatio below 1 makes the "wide" bar the narrower one.
    return std::min(param_.module, param_.wideRatio * param_.module);
}

std::string CBrcdITFSymbol::GetDigits(const char* data, long length) const
{
    std::string digits(data, static_cast<size_t>(length));
    // Makes the count even, which the pair loop in DrawSymbol needs to reach the last digit.
    if (length % 2 != 0)
        digits.push_back(CheckDigitMod10W3(data, length));
    return digits;
}

float CBrcdITFSymbol::GetBarsWidth(long length) const
{
    // Rounds up for the check digit that GetDigits adds. Each pair has 4 wide and 6 narrow
    // elements; start and stop add 1 wide and 6 narrow. Three digits give 2 pairs: with wideRatio
    // 2.5 and module 1, 2.5*9 + 18 = 40.5.
    float pairs = static_cast<float>((std::max(length, 0L) + 1) / 2);
    float u = param_.module;
    return (param_.wideRatio * u * (4 * pairs + 1) + u * (6 * pairs + 6)) * param_.scaleX;
}

void CBrcdITFSymbol::GetSize(BrcdSize& size, const char* /*data*/, long length)
{
    float bearer = 2 * param_.bearerWidth;
    size.width = GetBarsWidth(length) +
                 (param_.quietLeft + param_.quietRight + 2 * param_.margin + bearer) * param_.scaleX;
    size.height = (2 * param_.margin + param_.barHeight + bearer + GetTextZone()) * param_.scaleY;
}

void CBrcdITFSymbol::DrawSymbol(CBrcdWriter& writer, const char* data, long length)
{
    const float sy = param_.scaleY;
    std::string digits = GetDigits(data, length);
    float x0 = (param_.margin + param_.quietLeft + param_.bearerWidth) * param_.scaleX;
    currentX_ = x0;
    barBottom_ = (param_.bearerWidth + param_.margin + GetTextZone()) * sy;
    float bottom = barBottom_ - param_.barExtension * sy;
    float top = barBottom_ + (param_.barHeight + param_.barExtension) * sy;

    DrawWideNarrow(writer, BarcodeTables::kITFStart, true, bottom, top);
    for (size_t pair = 0; pair + 1 < digits.size(); pair += 2) {
        const char* bars = BarcodeTables::kITFDigits[digits[pair] - '0'];
        const char* spaces = BarcodeTables::kITFDigits[digits[pair + 1] - '0'];
        for (int k = 0; k < 5; ++k) {
            // The first digit of a pair sets the bars and the second the spaces between them:
            // "00110" and "10001" are drawn as 01, 00, 10, 10, 01.
            const char element[] = {bars[k], spaces[k], 0};
            DrawWideNarrow(writer, element, true, bottom, top);
        }
    }
    DrawWideNarrow(writer, BarcodeTables::kITFStop, true, bottom, top);
    Space(param_.module);

    if (param_.bearerWidth > 0) {
        BrcdSize size;
        GetSize(size, data, length);
        DrawBearer(writer, size);
    }
    if (param_.dispChar)
        DrawLinearText(writer, x0, x0 + GetBarsWidth(length), digits.data(), static_cast<long>(digits.size()));
}

// A stroke is centred on its path, so each line is inset by half its thickness to keep the frame
// inside its bounds. Horizontal and vertical lines are separate paths because scaleX and scaleY
// can give them different widths.
void CBrcdITFSymbol::DrawBearer(CBrcdWriter& writer, const BrcdSize& size)
{
    const float thickX = param_.bearerWidth * param_.scaleX;
    const float thickY = param_.bearerWidth * param_.scaleY;
    const float left = param_.margin * param_.scaleX;
    const float right = size.width - left;
    const float bottom = (param_.margin + GetTextZone()) * param_.scaleY;
    const float top = bottom + (param_.barHeight + 2 * param_.bearerWidth) * param_.scaleY;
    // Top and bottom across the whole width, the sides between them.
    writer.SetLineWidth(thickY);
    writer.NewPath();
    writer.MoveTo(left, bottom + thickY / 2);
    writer.LineTo(right, bottom + thickY / 2);
    writer.MoveTo(left, top - thickY / 2);
    writer.LineTo(right, top - thickY / 2);
    writer.EndPath();
    writer.SetLineWidth(thickX);
    writer.NewPath();
    // The sides start and stop where the horizontal strokes end, so the corners are not painted
    // twice.
    writer.MoveTo(left + thickX / 2, bottom + thickY);
    writer.LineTo(left + thickX / 2, top - thickY);
    writer.MoveTo(right - thickX / 2, bottom + thickY);
    writer.LineTo(right - thickX / 2, top - thickY);
    writer.EndPath();
}
