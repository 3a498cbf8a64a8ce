// Escapes and unescapes of PDF names and strings, and ASCII85 groups.
#include "PDFLexical.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

int HexValue(int c)
{
    int value = HexDigitValue(c);
    return value < 0 ? 0 : value;
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Names and strings are written for every key and value of a document: their
// bytes are classed by table, not by searching a list per byte.
struct ByteForms
{
    // True: the byte stands for itself in a name; else it is written "#XX".
    bool nameRegular[256] = {};
    // 0: the byte stands for itself in a literal string; kOctal: written "\ooo";
    // else the letter written after a backslash.
    char literal[256] = {};
};
constexpr char kOctal = 1;

constexpr ByteForms MakeByteForms()
{
    ByteForms forms;
    const char delimiters[] = "#%()/<>[]{}";
    for (int c = 33; c <= 126; ++c) {
        forms.nameRegular[c] = true;
        for (const char* d = delimiters; *d; ++d)
            forms.nameRegular[c] = forms.nameRegular[c] && *d != c;
    }
    for (int c = 0; c < 256; ++c)
        forms.literal[c] = c >= 32 && c <= 126 ? 0 : kOctal;
    const char escaped[] = "\b\t\n\f\r()\\";
    const char letters[] = "btnfr()\\";
    for (int i = 0; escaped[i]; ++i)
        forms.literal[static_cast<unsigned char>(escaped[i])] = letters[i];
    return forms;
}
constexpr ByteForms kByteForms = MakeByteForms();

bool IsNameRegular(unsigned char c)
{
    return kByteForms.nameRegular[c];
}

// length -1 stands for the bytes up to the first zero byte.
long ResolveLength(const char* text, long length)
{
    if (!text)
        return 0;
    return length < 0 ? static_cast<long>(strlen(text)) : length;
}

// open, the bytes through encode (at most form bytes each), then close; empty for null bytes.
std::string EncodeEnclosed(const char* bytes, long length, char* (*encode)(const char*, size_t, char*), size_t form,
                           char open, const char* close)
{
    if (!bytes)
        return std::string();
    const auto count = static_cast<size_t>(ResolveLength(bytes, length));
    const size_t closeLength = strlen(close);
    std::string out(1 + count * form + closeLength, open);
    char* end = encode(bytes, count, &out[1]);
    memcpy(end, close, closeLength);
    out.resize(static_cast<size_t>(end + closeLength - out.data()));
    return out;
}

// Appends the short escape of c (\b \t \n \f \r, or a backslash before
// a parenthesis or backslash); false when c has none.
bool AppendShortEscape(std::string& out, char c)
{
    static const char kEscaped[] = "\b\t\n\f\r()\\";
    static const char kLetters[] = "btnfr()\\";
    const char* found = c ? strchr(kEscaped, c) : nullptr;
    if (!found)
        return false;
    out += '\\';
    out += kLetters[found - kEscaped];
    return true;
}

bool IsOctalDigit(int c)
{
    return c >= '0' && c <= '7';
}

// Decodes the bytes between the parentheses of a literal string.
std::string DecodeLiteral(const char* text, long length)
{
    std::string out;
    out.reserve(static_cast<size_t>(length));
    long i = 0;
    while (i < length) {
        char c = text[i++];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i >= length)
            break;
        char next = text[i++];
        switch (next) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case '\r':
            // A line continuation: CR, LF or CR LF vanish.
            if (i < length && text[i] == '\n')
                ++i;
            break;
        case '\n':
            break;
        default:
            if (IsOctalDigit(next)) {
                int value = next - '0';
                for (int digits = 1; digits < 3 && i < length && IsOctalDigit(text[i]); ++digits)
                    value = value * 8 + (text[i++] - '0');
                out += static_cast<char>(value & 0xFF);
            } else {
                // Also "(", ")" and "\": the byte itself.
                out += next;
            }
        }
    }
    return out;
}

// Decodes the digits between the angle brackets of a hexadecimal string.
std::string DecodeHex(const char* text, long length)
{
    std::string out;
    out.reserve(static_cast<size_t>(length / 2 + 1));
    int high = -1;
    for (long i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0 || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f')
            continue;
        if (high < 0) {
            high = c;
            continue;
        }
        out += static_cast<char>(HexPairToByte(high, c));
        high = -1;
    }
    if (high >= 0)
        out += static_cast<char>(HexPairToByte(high, '0'));
    return out;
}

} // namespace

int HexDigitValue(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

int HexPairToByte(int high, int low)
{
    return HexValue(high) * 16 + HexValue(low);
}

char* EncodePDFNameBytes(const char* bytes, size_t length, char* out)
{
    for (size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (IsNameRegular(c)) {
            *out++ = static_cast<char>(c);
            continue;
        }
        *out++ = '#';
        *out++ = kHexDigits[c >> 4];
        *out++ = kHexDigits[c & 15];
    }
    return out;
}

bool IsPlainPDFName(const char* bytes, size_t length)
{
    // Every byte is looked at, without a branch per byte: names are short.
    bool plain = true;
    for (size_t i = 0; i < length; ++i)
        plain &= IsNameRegular(static_cast<unsigned char>(bytes[i]));
    return plain;
}

std::string EncodePDFName(const char* text, long length)
{
    return EncodeEnclosed(text, length, EncodePDFNameBytes, kNameByteForm, '/', "");
}

std::string DecodePDFName(const char* text, long length)
{
    length = ResolveLength(text, length);
    if (length < 2 || text[0] != '/')
        return std::string();
    std::string out;
    out.reserve(static_cast<size_t>(length));
    for (long i = 1; i < length; ++i) {
        bool escape = text[i] == '#' && length - i >= 3 && IsHexDigit(text[i + 1]) && IsHexDigit(text[i + 2]);
        if (!escape) {
            out += text[i];
            continue;
        }
        out += static_cast<char>(HexPairToByte(text[i + 1], text[i + 2]));
        i += 2;
    }
    return out;
}

std::string EscapePDFLiteral(const char* text)
{
    if (!text)
        return std::string();
    std::string out("(");
    for (const char* p = text; *p; ++p) {
        if (!AppendShortEscape(out, *p))
            out += *p;
    }
    out += ')';
    return out;
}

std::string EncodePDFHexString(const char* bytes, long length)
{
    if (!bytes)
        return std::string();
    return EncodeEnclosed(bytes, length, EncodePDFHexBytes, kHexByteForm, '<', ">");
}

// The two upper-case hexadecimal digits of each byte, one after the other: a
// text string's hexadecimal form takes one look-up a byte.
struct HexPairs
{
    char text[512];
    constexpr HexPairs() : text()
    {
        for (int c = 0; c < 256; ++c) {
            text[2 * c] = kHexDigits[c >> 4];
            text[2 * c + 1] = kHexDigits[c & 15];
        }
    }
};
constexpr HexPairs kHexPairs;

char* EncodePDFHexBytes(const char* bytes, size_t length, char* out)
{
    // Two bytes a step: a text string's value is UTF-16, an even count.
    size_t i = 0;
    for (; i + 2 <= length; i += 2, out += 4) {
        memcpy(out, kHexPairs.text + 2 * static_cast<unsigned char>(bytes[i]), 2);
        memcpy(out + 2, kHexPairs.text + 2 * static_cast<unsigned char>(bytes[i + 1]), 2);
    }
    if (i < length) {
        memcpy(out, kHexPairs.text + 2 * static_cast<unsigned char>(bytes[i]), 2);
        out += 2;
    }
    return out;
}

// The bytes through the literal escape table, one at a time.
static char* EncodeLiteralRun(const char* bytes, size_t length, char* out)
{
    for (size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        const char form = kByteForms.literal[c];
        if (form == 0) {
            *out++ = static_cast<char>(c);
            continue;
        }
        *out++ = '\\';
        if (form != kOctal) {
            *out++ = form;
            continue;
        }
        *out++ = static_cast<char>('0' + (c >> 6));
        *out++ = static_cast<char>('0' + ((c >> 3) & 7));
        *out++ = static_cast<char>('0' + (c & 7));
    }
    return out;
}

// True when one of the eight bytes of word is not written as itself in a literal
// string: a byte below 32 or from 127 on, "(", ")" or a backslash. Each test is
// exact for the word as a whole (a borrow or carry only ever follows a byte already
// found), so their high bits are gathered before one mask. Inline: it is the whole
// cost of a plain word.
__attribute__((always_inline)) static inline bool HasLiteralEscape(uint64_t word)
{
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHighs = 0x8080808080808080ULL;
    // The high bit of a byte from 127 on, once one is added: only FF carries, and it is found itself.
    const uint64_t from127 = word | (word + kOnes);
    const uint64_t below32 = (word - 0x20 * kOnes) & ~word;
    // "(" and ")" differ in their lowest bit only.
    const uint64_t parenthesis = (word ^ (0x28 * kOnes)) & ~kOnes;
    const uint64_t backslash = word ^ (0x5C * kOnes);
    return ((from127 | below32 | ((parenthesis - kOnes) & ~parenthesis) | ((backslash - kOnes) & ~backslash)) &
            kHighs) != 0;
}

char* EncodePDFLiteralBytes(const char* bytes, size_t length, char* out)
{
    // Most strings of a form (appearance strings, field names and values) hold no
    // byte to escape: eight of their bytes are tested and copied at a time.
    constexpr size_t kWord = sizeof(uint64_t);
    size_t start = 0;
    for (; start + kWord <= length; start += kWord) {
        uint64_t word;
        memcpy(&word, bytes + start, kWord);
        if (HasLiteralEscape(word)) {
            out = EncodeLiteralRun(bytes + start, kWord, out);
            continue;
        }
        memcpy(out, &word, kWord);
        out += kWord;
    }
    const size_t rest = length - start;
    if (rest == 0 || length < kWord)
        return EncodeLiteralRun(bytes + start, rest, out);
    // The rest is tested as the last eight bytes. When none of them is escaped, those
    // before the rest were written as themselves and end the output: the eight are
    // copied over them.
    uint64_t last;
    memcpy(&last, bytes + length - kWord, kWord);
    if (HasLiteralEscape(last))
        return EncodeLiteralRun(bytes + start, rest, out);
    memcpy(out - (kWord - rest), &last, kWord);
    return out + rest;
}

std::string EncodePDFOctalLiteral(const char* bytes, long length)
{
    return EncodeEnclosed(bytes, length, EncodePDFLiteralBytes, kLiteralByteForm, '(', ")");
}

std::string DecodePDFString(const char* text, long length)
{
    length = ResolveLength(text, length);
    if (length < 2)
        return std::string();
    if (text[0] == '(' && text[length - 1] == ')')
        return DecodeLiteral(text + 1, length - 2);
    if (text[0] == '<' && text[length - 1] == '>')
        return DecodeHex(text + 1, length - 2);
    return std::string();
}

int ASCII85EncodeGroup(const uint8_t* bytes, int count, char* out, int capacity)
{
    if (!bytes)
        return -1;
    if (count == -1)
        count = static_cast<int>(strnlen(reinterpret_cast<const char*>(bytes), 5));
    if (count < 1 || count > 4)
        return -1;
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | (i < count ? bytes[i] : 0);
    int needed = count == 4 && value == 0 ? 1 : count + 1;
    if (!out)
        return needed;
    if (capacity < needed)
        return -1;
    if (needed == 1) {
        out[0] = 'z';
        return 1;
    }
    char digits[5];
    for (int i = 4; i >= 0; --i) {
        digits[i] = static_cast<char>(value % 85 + 33);
        value /= 85;
    }
    memcpy(out, digits, static_cast<size_t>(needed));
    return needed;
}

int ASCII85DecodeGroup(const char* chars, int count, uint8_t* out, int capacity)
{
    if (!chars || count < 2 || count > 5)
        return -1;
    uint64_t value = 0;
    for (int i = 0; i < 5; ++i) {
        int digit = 84;
        if (i < count) {
            digit = static_cast<unsigned char>(chars[i]) - 33;
            if (digit < 0 || digit > 84)
                return -1;
        }
        value = value * 85 + static_cast<uint64_t>(digit);
    }
    if (value > 0xFFFFFFFFu)
        return -1;
    if (!out)
        return count - 1;
    if (capacity < count - 1)
        return -1;
    for (int i = 0; i < count - 1; ++i)
        out[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    return count - 1;
}
