// Locale-independent scanning of number tokens, as the C runtime's "%d" and
// text-to-double conversions read them, and the writing of whole numbers.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace NumberText {

// The most bytes FormatDecimal writes: a sign and nineteen digits.
constexpr int kDecimalSize = 20;

// "00" to "99", two digits for each number below a hundred.
struct DigitPairs
{
    char text[200];
    constexpr DigitPairs() : text()
    {
        for (int n = 0; n < 100; ++n) {
            text[2 * n] = static_cast<char>('0' + n / 10);
            text[2 * n + 1] = static_cast<char>('0' + n % 10);
        }
    }
};
inline constexpr DigitPairs kDigitPairs;

// Writes the decimal digits of value at text, which has room for kDecimalSize
// bytes, a minus sign first for a negative value, as std::to_chars writes them;
// returns the end. The numbers below ten thousand that most of a file's are (object
// numbers, generations, flags, coordinates) are written two digits at a time
// without a call.
inline char* FormatDecimal(int64_t value, char* text)
{
    if (value < 0 || value >= 10000)
        return std::to_chars(text, text + kDecimalSize, value).ptr;
    const auto number = static_cast<unsigned>(value);
    if (number < 10) {
        *text = static_cast<char>('0' + number);
        return text + 1;
    }
    if (number < 100) {
        memcpy(text, kDigitPairs.text + 2 * number, 2);
        return text + 2;
    }
    const unsigned high = number / 100;
    const unsigned low = number % 100;
    if (high < 10) {
        *text = static_cast<char>('0' + high);
        memcpy(text + 1, kDigitPairs.text + 2 * low, 2);
        return text + 3;
    }
    memcpy(text, kDigitPairs.text + 2 * high, 2);
    memcpy(text + 2, kDigitPairs.text + 2 * low, 2);
    return text + 4;
}

// Splits an optional sign off a number; false when a second sign follows.
inline bool SplitSign(const char*& text, bool& negative)
{
    negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    return *text != '-' && *text != '+';
}

// Decimal integer prefix of text, as the C runtime's "%d" family scans it:
// false when no digit follows the optional sign. Values beyond the target's
// range are clamped; a negative value for an unsigned target wraps, as in C.
template <typename T>
bool ScanInteger(const char* text, T& out)
{
    bool negative = false;
    if (!SplitSign(text, negative))
        return false;
    unsigned long long magnitude = 0;
    auto [end, ec] = std::from_chars(text, text + strlen(text), magnitude);
    if (end == text)
        return false;
    if (ec == std::errc::result_out_of_range)
        magnitude = std::numeric_limits<unsigned long long>::max();
    using Limits = std::numeric_limits<T>;
    if constexpr (std::is_unsigned_v<T>) {
        T value = magnitude > Limits::max() ? Limits::max() : static_cast<T>(magnitude);
        out = negative ? static_cast<T>(T(0) - value) : value;
    } else {
        unsigned long long maxMagnitude = static_cast<unsigned long long>(Limits::max());
        if (!negative)
            out = magnitude > maxMagnitude ? Limits::max() : static_cast<T>(magnitude);
        else if (magnitude > maxMagnitude)
            out = Limits::min();
        else
            out = static_cast<T>(-static_cast<long long>(magnitude));
    }
    return true;
}

// The ScanInteger reading of text; 0 when it does not begin with a number.
template <typename T = long long>
T IntegerValue(const char* text)
{
    T value = 0;
    ScanInteger(text, value);
    return value;
}

// The text converted as the C runtime's text-to-double conversion does it,
// without a locale: 0 when the text does not start with a number.
double ScanReal(const char* text);

// A double narrowed to float, infinite instead of undefined when out of range.
float NarrowToFloat(double value);

}  // namespace NumberText
