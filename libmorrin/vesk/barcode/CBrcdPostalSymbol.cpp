// CBrcdPostalSymbol: validation, encoding into 20 places and a check character,
// size and the bars of the postal customer barcode.
#include "CBrcdPostalSymbol.h"

#include <string>

#include "BarcodeTables.h"

namespace {

constexpr long kPostalCodeDigits = 7;
constexpr int kHyphen = 10;
constexpr int kFirstControlCode = 11;
constexpr int kPadding = 14; // CC4
constexpr int kPlacesPerLetter = 2;
constexpr int kBarsPerCharacter = 3;
constexpr float kBarPitch = 2;     // modules from one bar to the next
constexpr float kBarTop = 6;       // modules above the foot of the bars
constexpr float kTimingBottom = 2; // where ascenders and timing bars begin
constexpr float kTimingTop = 4;    // where descenders and timing bars end

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsCapital(char c)
{
    return c >= 'A' && c <= 'Z';
}

} // namespace

void CBrcdPostalSymbol::IsValidData(const char* data, long length) const
{
    if (!data || length < kPostalCodeDigits)
        Refuse(kBrcdInvalidData);
    for (long i = 0; i < length; ++i) {
        char c = data[i];
        bool valid = i < kPostalCodeDigits ? IsDigit(c) : IsDigit(c) || c == '-' || IsCapital(c);
        if (!valid)
            Refuse(kBrcdInvalidData);
    }
}

long CBrcdPostalSymbol::EncodedLength(const char* data, long length)
{
    int used = 0;
    for (long i = 0; i < length; ++i) {
        const int places = IsCapital(data[i]) ? kPlacesPerLetter : 1;
        if (used + places > kPlaces)
            return i;
        used += places;
    }
    return length;
}

std::array<int, CBrcdPostalSymbol::kPlaces + 1> CBrcdPostalSymbol::Encode(const char* data, long length)
{
    std::array<int, kPlaces + 1> values;
    values.fill(kPadding);
    int used = 0;
    // A letter is a control code and a digit: one that would not fit whole is left out
    // with the rest, never cut to its control code alone.
    const long encoded = EncodedLength(data, length);
    for (long i = 0; i < encoded; ++i) {
        char c = data[i];
        if (IsDigit(c)) {
            values[used++] = c - '0';
        } else if (c == '-') {
            values[used++] = kHyphen;
        } else if (IsCapital(c)) {
            int letter = c - 'A';
            values[used++] = kFirstControlCode + letter / 10;
            values[used++] = letter % 10;
        }
    }
    int sum = 0;
    for (int place = 0; place < kPlaces; ++place)
        sum += values[place];
    values[kPlaces] = (kCheckModulus - sum % kCheckModulus) % kCheckModulus;
    return values;
}

void CBrcdPostalSymbol::GetSize(BrcdSize& size, const char* /*data*/, long /*length*/)
{
    constexpr float kModules = 133; // 67 bars and 66 spaces
    size.width = (kModules * param_.module + param_.quietLeft + param_.quietRight + 2 * param_.margin) * param_.scaleX;
    size.height = (2 * param_.margin + param_.barHeight) * param_.scaleY;
}

void CBrcdPostalSymbol::DrawSymbol(CBrcdWriter& writer, const char* data, long length)
{
    const float sx = param_.scaleX;
    const float u = param_.module * param_.scaleY;
    std::string bars = BarcodeTables::kPostalStart;
    for (int value : Encode(data, length))
        bars += BarcodeTables::kPostalBars[value];
    bars += BarcodeTables::kPostalStop;

    float lineWidth = (param_.module - param_.barReduction) * sx;
    float foot = param_.margin * param_.scaleY;
    float x = (param_.quietLeft + param_.margin) * sx + lineWidth / 2;
    writer.SetLineWidth(lineWidth);
    writer.NewPath();
    // Each bar is a move and a stroked line: no move is left that nothing paints.
    for (char bar : bars) {
        bool fromFoot = bar == 'F' || bar == 'D';
        bool toTop = bar == 'F' || bar == 'A';
        writer.MoveTo(x, foot + (fromFoot ? 0 : kTimingBottom * u));
        writer.LineTo(x, foot + (toTop ? kBarTop : kTimingTop) * u);
        x += kBarPitch * param_.module * sx;
    }
    writer.EndPath();
}
