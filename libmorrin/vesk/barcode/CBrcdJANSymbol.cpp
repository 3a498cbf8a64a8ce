// CBrcdJANSymbol and CBrcdUPCSymbol: validation, size, bars and digits of the
// EAN-13, EAN-8, UPC-A and UPC-E forms.
#include "CBrcdJANSymbol.h"

#include <algorithm>
#include <cmath>

#include "BarcodeTables.h"

namespace {

using BarcodeTables::kEANSetA;
using BarcodeTables::kEANSetB;
using BarcodeTables::kEANSetC;

// Digits of the standard text layout: count digits from first, either
// centred at evenly stepped places from start to end (in modules from the
// first bar) or spread over start to end.
struct TextGroup
{
    // Index into the digits with the check digit included, as GetDigits returns them.
    int first;
    int count;
    // Negative values lie left of the first bar: -8 places a digit 8 modules before it.
    float start;
    float end;
    bool spread;
};

// What differs between the forms.
struct FormInfo
{
    // Guards included: 95 is 3 + 42 + 5 + 42 + 3, 67 is 3 + 28 + 5 + 28 + 3, and 51 is 3 + 42 + 6.
    int modules;
    int dataDigits; // without the check digit
    bool upc;       // room for an outside digit on the right too
    // Only this many entries of groups are filled; the rest are zero and must not be drawn.
    int groupCount;
    TextGroup groups[4];
};

// By CBrcdJANSymbol::Form.
constexpr FormInfo kForms[] = {
    {95, 12, false, 3, {{0, 1, -8, -8, false}, {1, 6, 7, 42, false}, {7, 6, 53, 88, false}}},
    {67, 7, false, 2, {{0, 4, 7, 28, false}, {4, 4, 39, 60, false}}},
    {95, 11, true, 4, {{0, 1, -8, -8, false}, {1, 5, 11, 45, true}, {6, 5, 50, 84, true}, {11, 1, 103, 103, false}}},
    {51, 7, true, 3, {{0, 1, -8, -8, false}, {1, 6, 3, 45, true}, {7, 1, 59, 59, false}}},
};

// The set A or B pattern of digit, as parity ("A" or "B") says.
const char* ParityPattern(char parity, char digit)
{
    // digit indexes the table directly, so it must already be known to be "0" to "9".
    return (parity == 'A' ? kEANSetA : kEANSetB)[digit - '0'];
}

bool AllDigits(const char* data, long length)
{
    return std::all_of(data, data + length, [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

// ---------------------------------------------------------------------------
// Validation and check digits

void CBrcdJANSymbol::IsValidData(const char* data, long length) const
{
    if (!data)
        Refuse(kBrcdInvalidData);
    // Length alone decides whether a check digit is present: 8 or 13 digits include it, while 7 or
    // 12 lack it and are accepted only when checkDigit asks for one to be added.
    bool withCheck = length == 8 || length == 13;
    if (!withCheck && !(param_.checkDigit && (length == 7 || length == 12)))
        Refuse(kBrcdInvalidData);
    if (!AllDigits(data, length))
        Refuse(kBrcdInvalidData);
    if (withCheck && data[length - 1] != GetCheckDigit(GetForm(length), data))
        Refuse(kBrcdIncorrectCheckDigit);
}

void CBrcdUPCSymbol::IsValidData(const char* data, long length) const
{
    if (!data)
        Refuse(kBrcdInvalidData);
    bool withCheck = length == 8 || length == 12;
    if (!withCheck && !(param_.checkDigit && (length == 7 || length == 11)))
        Refuse(kBrcdInvalidData);
    // Has to come before the check digit comparison, because GetCheckDigit uses a UPC-E digit as a
    // table index.
    if (!AllDigits(data, length))
        Refuse(kBrcdInvalidData);
    if (withCheck && data[length - 1] != GetCheckDigit(GetForm(length), data))
        Refuse(kBrcdIncorrectCheckDigit);
    // The expansion in GetCheckDigit starts with "0" whatever the first digit is, so a UPC-E is
    // limited to that number system.
    if (GetForm(length) == kUPCE && data[0] != '0')
        Refuse(kBrcdInvalidData);
}

char CBrcdJANSymbol::GetCheckDigit(Form form, const char* data) const
{
    // Reads just the data digits, so it works the same whether or not a check digit follows them.
    return CheckDigitMod10W3(data, kForms[form].dataDigits);
}

char CBrcdUPCSymbol::GetCheckDigit(Form form, const char* data) const
{
    if (form == kUPCA)
        return CheckDigitMod10W3(data, kForms[form].dataDigits);
    // The UPC-A number that the six digits of a UPC-E stand for (zero suppression).
    std::string expanded = "0";
    // The seventh digit picks the expansion. In it, "2" to "7" stand for data[1] to data[6], since
    // '2' - '1' is 1, and "0" inserts a zero. With the leading "0" this makes 11 digits, the same
    // count as a UPC-A without its check digit.
    for (const char* place = BarcodeTables::kUPCEExpansion[data[6] - '0']; *place; ++place)
        expanded.push_back(*place == '0' ? '0' : data[*place - '1']);
    return CheckDigitMod10W3(expanded.data(), static_cast<long>(expanded.size()));
}

std::string CBrcdJANSymbol::GetDigits(Form form, const char* data, long length) const
{
    std::string digits(data, static_cast<size_t>(length));
    // A length equal to dataDigits means the check digit is missing. The result therefore has a
    // fixed length for each form, and DrawBars can index it without testing.
    if (length == kForms[form].dataDigits)
        digits.push_back(GetCheckDigit(form, data));
    return digits;
}

// ---------------------------------------------------------------------------
// Size

CBrcdJANSymbol::Layout CBrcdJANSymbol::GetLayout(long length)
{
    const float sx = param_.scaleX;
    const float sy = param_.scaleY;
    Layout layout{};
    layout.form = GetForm(length);
    layout.guardExtension = param_.guardHeight - param_.barHeight;
    // The standard layout sets digits between the lengthened guards, so it needs guards that
    // differ from the bars by more than 0.01 after scaling, and textPosition 1. Otherwise DrawText
    // writes one line of text.
    layout.standardText = param_.dispChar && std::fabs(param_.barHeight * sy - param_.guardHeight * sy) > 0.01f &&
                          param_.textHeight * sy >= 0 && param_.textPosition == 1;
    if (layout.standardText && layout.form != kEAN8) {
        // An outside digit is centred 8 modules from the bars, so it reaches half a character
        // further. With module 1, fontWidth 6 and quietLeft 7 it needs 11, and 4 are added to the
        // left. EAN-8 has no outside digit.
        float outside = 8 * param_.module + param_.fontWidth / 2;
        if (outside > param_.quietLeft)
            layout.leftExtra = (outside - param_.quietLeft) * sx;
        if (kForms[layout.form].upc && outside > param_.quietRight)
            layout.rightExtra = (outside - param_.quietRight) * sx;
    }
    layout.textZone = layout.guardExtension;
    if (param_.dispChar && param_.textHeight >= 0) {
        float ascent, descent;
        GetFontMetrics(ascent, descent);
        float digits = param_.textHeight - descent;
        // At position 1 text and guards share the space below the bars, so the larger need counts;
        // elsewhere the text lies below the guards and both add up. With an extension of 5 and
        // digits of 10, the zone is 10 or 15.
        layout.textZone = param_.textPosition == 1 ? std::max(digits, layout.guardExtension)
                                                   : layout.guardExtension + digits;
    }
    return layout;
}

void CBrcdJANSymbol::GetSize(BrcdSize& size, const char* /*data*/, long length)
{
    Layout layout = GetLayout(length);
    // leftExtra and rightExtra are already scaled, so they stay outside the product with scaleX.
    size.width = static_cast<float>(kForms[layout.form].modules) * param_.module * param_.scaleX + layout.leftExtra +
                 layout.rightExtra + (2 * param_.margin + param_.quietLeft + param_.quietRight) * param_.scaleX;
    size.height = (layout.textZone + 2 * param_.margin + param_.barHeight) * param_.scaleY;
}

// ---------------------------------------------------------------------------
// Drawing

void CBrcdJANSymbol::DrawSymbol(CBrcdWriter& writer, const char* data, long length)
{
    Layout layout = GetLayout(length);
    std::string digits = GetDigits(layout.form, data, length);
    float x0 = layout.leftExtra + (param_.margin + param_.quietLeft) * param_.scaleX;
    // The start position and barBottom_ must be set before DrawBars, as DrawModules takes its
    // heights from barBottom_.
    currentX_ = x0;
    barBottom_ = (param_.margin + layout.textZone) * param_.scaleY;
    DrawBars(writer, layout, digits);
    if (param_.dispChar)
        DrawText(writer, layout, x0, digits);
}

void CBrcdJANSymbol::DrawBars(CBrcdWriter& writer, const Layout& layout, const std::string& digits)
{
    const char* guard = BarcodeTables::kEANStartGuard;
    const char* centre = BarcodeTables::kEANCentreGuard;
    auto digit = [&](size_t i) { return digits[i] - '0'; };
    DrawModules(writer, guard, true, layout);
    switch (layout.form) {
    case kEAN13:
        // The first digit gets no bars of its own. It selects the A and B sets of the next six,
        // which is how a reader recovers it.
        for (size_t i = 1; i <= 6; ++i)
            DrawModules(writer, ParityPattern(BarcodeTables::kEAN13Parity[digit(0)][i - 1], digits[i]), false, layout);
        DrawModules(writer, centre, true, layout);
        for (size_t i = 7; i <= 12; ++i)
            DrawModules(writer, kEANSetC[digit(i)], false, layout);
        DrawModules(writer, guard, true, layout);
        break;
    case kEAN8:
        for (size_t i = 0; i <= 3; ++i)
            DrawModules(writer, kEANSetA[digit(i)], false, layout);
        DrawModules(writer, centre, true, layout);
        for (size_t i = 4; i <= 7; ++i)
            DrawModules(writer, kEANSetC[digit(i)], false, layout);
        DrawModules(writer, guard, true, layout);
        break;
    case kUPCA:
        // The first and last digits of a UPC-A are drawn as tall as the guards, matching their
        // place outside the two text groups.
        for (size_t i = 0; i <= 5; ++i)
            DrawModules(writer, kEANSetA[digit(i)], i == 0, layout);
        DrawModules(writer, centre, true, layout);
        for (size_t i = 6; i <= 11; ++i)
            DrawModules(writer, kEANSetC[digit(i)], i == 11, layout);
        DrawModules(writer, guard, true, layout);
        break;
    case kUPCE:
        // The leading 0 and the check digit have no bars; the check digit, digit(7), selects the
        // sets of the six between. There is no centre guard.
        for (size_t i = 1; i <= 6; ++i)
            DrawModules(writer, ParityPattern(BarcodeTables::kUPCEParity[digit(7)][i - 1], digits[i]), false, layout);
        DrawModules(writer, BarcodeTables::kUPCEEndGuard, true, layout);
        break;
    }
}

void CBrcdJANSymbol::DrawModules(CBrcdWriter& writer, const char* modules, bool tall, const Layout& layout)
{
    float top = barBottom_ + param_.barHeight * param_.scaleY;
    // Tall patterns grow downwards only, so the tops of guards and digits stay level.
    float bottom = tall ? barBottom_ - layout.guardExtension * param_.scaleY : barBottom_;
    for (const char* run = modules; *run;) {
        int count = 1;
        // Joins equal modules into one element: "0001101" becomes a space of 3, a bar of 2, a
        // space of 1 and a bar of 1. The scan stops at the terminating NUL, which differs from the
        // current character.
        while (run[count] == *run)
            ++count;
        float width = static_cast<float>(count) * param_.module;
        if (*run == '1')
            DrawBar(writer, width, bottom, top);
        else
            Space(width);
        run += count;
    }
}

void CBrcdJANSymbol::DrawText(CBrcdWriter& writer, const Layout& layout, float x0, const std::string& digits)
{
    const float sx = param_.scaleX;
    const float m = param_.module * sx;
    const float barsWidth = static_cast<float>(kForms[layout.form].modules) * m;
    // When the text is not at position 1, the baseline drops by the guard extension so the text
    // clears the long guards.
    float shift = param_.textPosition == 1 ? 0 : layout.guardExtension;
    float baseline = (param_.margin + layout.textZone - param_.textHeight - shift) * param_.scaleY;
    BeginTextBlock(writer);
    if (layout.standardText) {
        const FormInfo& info = kForms[layout.form];
        for (int g = 0; g < info.groupCount; ++g) {
            const TextGroup& group = info.groups[g];
            const char* text = digits.data() + group.first;
            if (group.spread) {
                ShowTextSpread(writer, x0 + group.start * m, x0 + group.end * m, baseline, text, group.count);
                continue;
            }
            // Six digits from 7 to 42 are 35 / 5 = 7 modules apart, one digit width. A single
            // digit takes step 0, which avoids dividing by zero.
            float step = group.count > 1 ? (group.end - group.start) / static_cast<float>(group.count - 1) : 0;
            for (int i = 0; i < group.count; ++i)
                writer.ShowText(x0 + (group.start + static_cast<float>(i) * step) * m, baseline, text + i, 1);
        }
    } else {
        std::string text = digits;
        // The prefix appears only in this one-line layout and only for the JAN kind; a zero
        // prefixChar means none.
        if (kind_ == kBrcdJAN && param_.prefixChar)
            text.insert(text.begin(), param_.prefixChar);
        long count = static_cast<long>(text.size());
        // Position 2 centres the text over bars and quiet zones together, while the other
        // positions spread it over the bars alone.
        if (param_.textPosition == 2)
            ShowTextCentered(writer, x0 - param_.quietLeft * sx, x0 + barsWidth + param_.quietRight * sx, baseline,
                             text.data(), count);
        else
            ShowTextSpread(writer, x0, x0 + barsWidth, baseline, text.data(), count);
    }
    // Closes the block opened by BeginTextBlock; both layouts must reach this line.
    writer.EndText();
}
