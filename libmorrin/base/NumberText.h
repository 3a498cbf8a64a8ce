// Locale-independent scanning of number tokens, as the C runtime's "%d" and
// text-to-double conversions read them.
#pragma once

#include <charconv>
#include <cstring>
#include <limits>
#include <type_traits>

namespace NumberText {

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
