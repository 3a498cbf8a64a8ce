// TextCodec: UTF-8 checks and decoding, and Shift-JIS conversions through the system's
// iconv with code page 932 (the program links only the PDF library, whose tables are
// not exported).
#include "TextCodec.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <memory>

namespace ostrel {
namespace {

constexpr unsigned char kASCIILimit = 0x80;
constexpr char32_t kMaxCodePoint = 0x10FFFF;
constexpr char32_t kSurrogateFirst = 0xD800;
constexpr char32_t kSurrogateLast = 0xDFFF;
// Serves twice: the least code a four-byte UTF-8 form may hold, and the first code that UTF-16
// writes as a pair of units.
constexpr char32_t kFirstSupplementary = 0x10000;
const char* const kShiftJISCharset = "CP932";

// The range takes in ASCII letters and the backslash (0x5C), so Shift-JIS text has to be stepped
// through character by character, not searched byte by byte.
bool IsShiftJISTrailByte(unsigned char byte)
{
    return byte >= 0x40 && byte <= 0xFC && byte != 0x7F;
}

}  // namespace

bool IsShiftJISLeadByte(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Writes *out and moves *pos only on success. ValidUTF8Length relies on this: after a failure its
// pos still stands at the start of the malformed character.
bool DecodeUTF8(std::string_view text, size_t* pos, char32_t* out)
{
    const auto lead = static_cast<unsigned char>(text[*pos]);
    size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;
    if (lead < kASCIILimit) {
        *out = lead;
        ++*pos;
        return true;
    }
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII; leads
    // above 0xF4 would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, least = kFirstSupplementary;
    } else {
        return false;
    }
    // The subtraction cannot wrap, since *pos lies inside text.
    if (text.size() - *pos < length)
        return false;
    // Each trail byte adds six bits: E3 81 82 goes from 0x3 to 0xC1 to 0x3042.
    for (size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[*pos + i]);
        if ((byte & 0xC0) != 0x80)
            return false;
        code = (code << 6) | (byte & 0x3F);
    }
    // The lead byte alone does not rule these out: E0 80 80 gives 0, below the least of 0x800, and
    // ED A0 80 gives the surrogate 0xD800.
    if (code < least || code > kMaxCodePoint || (code >= kSurrogateFirst && code <= kSurrogateLast))
        return false;
    *out = code;
    *pos += length;
    return true;
}

namespace {

struct IconvCloser
{
    void operator()(void* handle) const { iconv_close(static_cast<iconv_t>(handle)); }
};

// Converts text between two charsets; false on any character without a mapping.
bool Convert(const char* to, const char* from, std::string_view text, std::string* out)
{
    iconv_t raw = iconv_open(to, from);
    if (raw == reinterpret_cast<iconv_t>(-1))
        return false;
    // Closes the converter on every return below.
    std::unique_ptr<void, IconvCloser> handle(raw);
    std::string result;
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char buffer[1024];
    // Each pass yields at most one buffer of output. E2BIG only means that the buffer is full:
    // iconv has moved in and inLeft past what it converted, so the next pass goes on from there.
    // Any other error, such as a character cut off at the end, fails and leaves *out as it was.
    // Empty text skips the loop and gives an empty result.
    while (inLeft > 0) {
        char* outPos = buffer;
        size_t outLeft = sizeof buffer;
        const size_t done = iconv(raw, &in, &inLeft, &outPos, &outLeft);
        result.append(buffer, outPos - buffer);
        if (done == static_cast<size_t>(-1) && errno != E2BIG)
            return false;
    }
    *out = std::move(result);
    return true;
}

}  // namespace

size_t ShiftJISCharLength(std::string_view text, size_t pos)
{
    // A lead byte that ends the text counts alone, as does 0x81 before a comma, because 0x2C is
    // below the trail range.
    if (pos + 1 < text.size() && IsShiftJISLeadByte(static_cast<unsigned char>(text[pos])) &&
        IsShiftJISTrailByte(static_cast<unsigned char>(text[pos + 1])))
        return 2;
    return 1;
}

size_t CharacterCount(std::string_view text, bool utf8)
{
    size_t count = 0;
    for (size_t pos = 0; pos < text.size(); ++count) {
        char32_t code = 0;
        // A malformed UTF-8 byte is counted and stepped over singly, so the loop always advances:
        // 41 FF 42 counts 3.
        const size_t start = pos;
        if (!utf8)
            pos += ShiftJISCharLength(text, pos);
        else if (!DecodeUTF8(text, &pos, &code))
            pos = start + 1;
    }
    return count;
}

size_t ValidUTF8Length(std::string_view text)
{
    size_t pos = 0;
    char32_t code = 0;
    while (pos < text.size()) {
        if (static_cast<unsigned char>(text[pos]) < kASCIILimit)
            ++pos;
        else if (!DecodeUTF8(text, &pos, &code))
            break;
    }
    return pos;
}

bool IsValidUTF8(std::string_view text)
{
    return ValidUTF8Length(text) == text.size();
}

bool IsASCII(std::string_view text)
{
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= kASCIILimit)
            return false;
    }
    return true;
}

bool IsValidShiftJIS(std::string_view text)
{
    std::string ignored;
    return ShiftJISToUTF8(text, &ignored);
}

bool UTF8ToUTF16(std::string_view text, std::u16string* out)
{
    // Never more UTF-16 code units than UTF-8 bytes: the units are written in place.
    out->resize(text.size());
    size_t units = 0;
    size_t pos = 0;
    char32_t code = 0;
    while (pos < text.size()) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (byte < kASCIILimit) {
            (*out)[units++] = byte;
            ++pos;
            continue;
        }
        if (!DecodeUTF8(text, &pos, &code)) {
            out->clear();
            return false;
        }
        if (code < kFirstSupplementary) {
            (*out)[units++] = static_cast<char16_t>(code);
            continue;
        }
        // U+1F600 leaves 0xF600: its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200,
        // give 0xDE00.
        code -= kFirstSupplementary;
        (*out)[units++] = static_cast<char16_t>(kSurrogateFirst + (code >> 10));
        (*out)[units++] = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    }
    // Drops the unused tail: a three-byte character filled one unit, a four-byte one two.
    out->resize(units);
    return true;
}

bool UTF8ToShiftJIS(std::string_view text, std::string* out)
{
    if (!IsValidUTF8(text))
        return false;
    return Convert(kShiftJISCharset, "UTF-8", text, out);
}

std::string UnconvertibleCharacter(std::string_view text)
{
    std::string ignored;
    for (size_t pos = 0; pos < text.size();) {
        const size_t start = pos;
        char32_t code = 0;
        if (!DecodeUTF8(text, &pos, &code))
            return "";
        // Converting each character separately shows which one fails, at the price of opening a
        // converter for each.
        if (!UTF8ToShiftJIS(text.substr(start, pos - start), &ignored)) {
            // Room for the longest name and its terminating null, as DecodeUTF8 yields no code
            // above U+10FFFF.
            char name[sizeof "U+10FFFF"];
            snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
            return name;
        }
    }
    return "";
}

bool ShiftJISToUTF8(std::string_view text, std::string* out)
{
    return Convert("UTF-8", kShiftJISCharset, text, out);
}

}  // namespace ostrel
