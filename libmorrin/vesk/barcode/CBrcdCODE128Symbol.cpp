// CBrcdCODE128Symbol: validation, code-set choice and values, size, bars and text of Code 128.
#include "CBrcdCODE128Symbol.h"

#include <algorithm>
#include <string>

#include "BarcodeTables.h"

namespace {

// What a switch value means depends on the set in force: 100 selects set B when read in set A, and
// 101 selects set A when read in set B.
constexpr int kSwitchToB = 100;
constexpr int kSwitchToA = 101;
constexpr int kStartA = 103;
constexpr int kStartC = 105;
constexpr int kStop = 106;
constexpr int kCheckModulus = 103;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

// An empty text passes. The later steps use data and length unchecked, so they rely on Refuse not
// returning.
void CBrcdCODE128Symbol::IsValidData(const char* data, long length) const
{
    if (!data || length < 0)
        Refuse(kBrcdInvalidData);
    if (std::any_of(data, data + length, [](char c) { return static_cast<unsigned char>(c) > 0x7F; }))
        Refuse(kBrcdInvalidData);
}

// "1234" gives 105, 12, 34, then check 82 and stop 106. Empty data also counts as an even run of
// digits and gives 105, 2, 106.
std::vector<int> CBrcdCODE128Symbol::GetValues(const char* data, long length)
{
    length = data ? std::max(length, 0L) : 0;
    std::vector<int> values;
    if (length % 2 == 0 && std::all_of(data, data + length, IsDigit)) {
        codeSet_ = kCodeC;
        values.push_back(kStartC);
        for (long i = 0; i < length; i += 2)
            values.push_back(10 * (data[i] - '0') + (data[i + 1] - '0'));
    } else {
        codeSet_ = kCodeA;
        values.push_back(kStartA);
        for (long i = 0; i < length; ++i) {
            int byte = static_cast<unsigned char>(data[i]);
            // Bytes 0x20 to 0x5F have the same value in sets A and B, so they cause no switch.
            // "aB" becomes 103, 100, 65, 34: one switch for "a", none for "B".
            if (codeSet_ == kCodeA && byte >= 0x60) {
                values.push_back(kSwitchToB);
                codeSet_ = kCodeB;
            } else if (codeSet_ == kCodeB && byte < 0x20) {
                values.push_back(kSwitchToA);
                codeSet_ = kCodeA;
            }
            // Set A places the control characters after the printable ones, so a tab (9) becomes
            // 73.
            values.push_back(byte < 0x20 ? byte + 0x40 : byte - 0x20);
        }
    }
    // The start value has weight 1, as does the value after it. For "1234": 105 + 1*12 leaves 14
    // modulo 103, and 14 + 2*34 is 82.
    long sum = values[0];
    for (size_t position = 1; position < values.size(); ++position)
        sum = (sum + static_cast<long>(position) * values[position]) % kCheckModulus;
    values.push_back(static_cast<int>(sum % kCheckModulus));
    values.push_back(kStop);
    return values;
}

// The count includes start, check and stop: "1234" has 5 values and takes 57 modules.
float CBrcdCODE128Symbol::GetBarsWidth(const std::vector<int>& values) const
{
    // 11 modules a value, 13 for the stop.
    float modules = 11 * static_cast<float>(values.size()) + 2;
    return modules * param_.module * param_.scaleX;
}

void CBrcdCODE128Symbol::GetSize(BrcdSize& size, const char* data, long length)
{
    GetLinearSize(size, GetBarsWidth(GetValues(data, length)));
}

void CBrcdCODE128Symbol::DrawSymbol(CBrcdWriter& writer, const char* data, long length)
{
    std::vector<int> values = GetValues(data, length);
    float x0 = (param_.margin + param_.quietLeft) * param_.scaleX;
    currentX_ = x0;
    barBottom_ = (param_.margin + GetTextZone()) * param_.scaleY;
    float top = barBottom_ + param_.barHeight * param_.scaleY;
    for (int value : values) {
        // Each value begins with a bar; the stop's seventh element makes the symbol end with one
        // too.
        bool bar = true;
        for (const char* width = BarcodeTables::kCODE128Widths[value]; *width; ++width, bar = !bar) {
            float modules = static_cast<float>(*width - '0') * param_.module;
            if (bar)
                DrawBar(writer, modules, barBottom_, top);
            else
                Space(modules);
        }
    }
    if (!param_.dispChar)
        return;
    std::string text(data, static_cast<size_t>(length));
    // Control characters become spaces one for one, so length still fits the text.
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            c = ' ';
    }
    DrawLinearText(writer, x0, x0 + GetBarsWidth(values), text.data(), length);
}
