// Locale-independent scanning of reals.
#include "NumberText.h"

#include <cmath>

namespace NumberText {

namespace {

// The value of a number that is too large or too small for a double: its
// magnitude is infinite unless a negative exponent or a zero integer part made it tiny.
double OutOfRangeValue(const char* text, const char* end)
{
    const char* exponent = static_cast<const char*>(memchr(text, 'e', static_cast<size_t>(end - text)));
    if (!exponent)
        exponent = static_cast<const char*>(memchr(text, 'E', static_cast<size_t>(end - text)));
    bool tiny = exponent ? exponent[1] == '-' : (*text == '0' || *text == '.');
    return tiny ? 0.0 : HUGE_VAL;
}

}  // namespace

double ScanReal(const char* text)
{
    bool negative = false;
    if (!SplitSign(text, negative))
        return 0.0;
    double value = 0.0;
    const char* textEnd = text + strlen(text);
    auto [end, ec] = std::from_chars(text, textEnd, value);
    if (ec == std::errc::invalid_argument)
        return 0.0;
    if (ec == std::errc::result_out_of_range)
        value = OutOfRangeValue(text, end);
    return negative ? -value : value;
}

float NarrowToFloat(double value)
{
    if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max())
        return value < 0 ? -HUGE_VALF : HUGE_VALF;
    return static_cast<float>(value);
}

}  // namespace NumberText
