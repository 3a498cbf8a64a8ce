// CodePage: code-page conversions through the built-in pair tables.
#include "CodePage.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>

namespace
{

// U+2212 (minus sign) shares the Shift-JIS code of U+FF0D, which the table keeps.
const CodePair kUnicodeToShiftJISExtra[] = {{0x2212, 0x817C}, {0, 0}};

constexpr bool IsLeadByte(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xEF) || (byte >= 0xFA && byte <= 0xFC);
}

bool IsGaijiLeadByte(unsigned char byte)
{
    return byte >= 0xF0 && byte <= 0xF9;
}

bool IsTrailByte(unsigned char byte)
{
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// Single bytes that may stand for a character on their own; shift and escape codes,
// bytes outside the code page and stray lead bytes are dropped.
bool IsSingleByteCharacter(unsigned char byte)
{
    return (byte >= 0x01 && byte <= 0x0D) || (byte >= 0x10 && byte <= 0x1A) || (byte >= 0x1C && byte <= 0x7F) ||
           (byte >= 0xA1 && byte <= 0xDF);
}

bool FindInExtra(const CodePair* extra, uint16_t code, uint16_t* out)
{
    for (const CodePair* pair = extra; pair->from != 0; ++pair)
    {
        if (pair->from == code)
        {
            if (out)
                *out = pair->to;
            return true;
        }
    }
    return false;
}

bool FindInTable(uint16_t code, int count, uint16_t* out, const CodePair* table)
{
    int low = 0;
    int high = count - 1;
    while (low <= high)
    {
        int middle = low + (high - low) / 2;
        uint16_t from = table[middle].from;
        if (from == code)
        {
            if (out)
                *out = table[middle].to;
            return true;
        }
        if (from < code)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return false;
}

// The table's Unicode of each single-byte character, 0 for none: looked up once, as
// most text is made of them.
const std::array<uint16_t, 256>& SingleByteUnicode()
{
    static const std::array<uint16_t, 256> table = [] {
        std::array<uint16_t, 256> made{};
        for (int byte = 0; byte < 256; ++byte) {
            uint16_t unicode = 0;
            if (IsSingleByteCharacter(static_cast<unsigned char>(byte)) &&
                FindInTable(static_cast<uint16_t>(byte), kShiftJISToUnicodeCount, &unicode, kShiftJISToUnicodeTable))
                made[static_cast<size_t>(byte)] = unicode;
        }
        return made;
    }();
    return table;
}

// Rows of the double-byte table: one for each lead byte, in order.
constexpr int kLeadRows = (0x9F - 0x81 + 1) + (0xEF - 0xE0 + 1) + (0xFC - 0xFA + 1);
// Columns: every trail byte from 0x40 to 0xFC.
constexpr int kTrailColumns = 0xFC - 0x40 + 1;

// The row of a lead byte (IsLeadByte) in the double-byte table.
constexpr int LeadRow(unsigned char byte)
{
    if (byte <= 0x9F)
        return byte - 0x81;
    if (byte <= 0xEF)
        return (0x9F - 0x81 + 1) + byte - 0xE0;
    return (0x9F - 0x81 + 1) + (0xEF - 0xE0 + 1) + byte - 0xFA;
}

// LeadRow of every byte, -1 for a byte that leads no double-byte character: one
// lookup per character of Japanese text.
constexpr std::array<signed char, 256> kLeadRowOfByte = [] {
    std::array<signed char, 256> rows{};
    for (int value = 0; value < 256; ++value)
    {
        const auto byte = static_cast<unsigned char>(value);
        rows[byte] = static_cast<signed char>(IsLeadByte(byte) ? LeadRow(byte) : -1);
    }
    return rows;
}();

// The table's Unicode of each double-byte code, 0 for none, by lead row and trail
// byte: looked up once, as Japanese text is mostly made of them.
const std::array<uint16_t, kLeadRows * kTrailColumns>& DoubleByteUnicode()
{
    static const std::array<uint16_t, kLeadRows * kTrailColumns> table = [] {
        std::array<uint16_t, kLeadRows * kTrailColumns> made{};
        for (const CodePair& pair : kShiftJISToUnicodeTable) {
            const auto lead = static_cast<unsigned char>(pair.from >> 8);
            const auto trail = static_cast<unsigned char>(pair.from & 0xFF);
            if (IsLeadByte(lead) && IsTrailByte(trail))
                made[static_cast<size_t>(LeadRow(lead) * kTrailColumns + (trail - 0x40))] = pair.to;
        }
        return made;
    }();
    return table;
}

// The Shift-JIS code of each ASCII character, 0 for none, looked up once.
const std::array<uint16_t, 128>& AsciiShiftJIS()
{
    static const std::array<uint16_t, 128> table = [] {
        std::array<uint16_t, 128> made{};
        for (uint16_t code = 1; code < 128; ++code) {
            uint16_t sjis = 0;
            if (LookupCodePair(kUnicodeToShiftJISExtra, code, kUnicodeToShiftJISCount, &sjis, kUnicodeToShiftJISTable))
                made[code] = sjis;
        }
        return made;
    }();
    return table;
}

// Printable ASCII, 0x5C and 0x7E included, stands for itself in the code page (a test
// holds the table to that), so runs of it are copied without table lookups.
bool IsPrintableAscii(unsigned char byte)
{
    return byte >= 0x20 && byte <= 0x7E;
}

// Copies the run of printable ASCII at *position (up to length bytes) to out[written]
// when out is given; moves *position past it and returns the new count.
int CopyPrintableAscii(uint16_t* out, int written, const unsigned char* text, int* position, int length)
{
    const int start = *position;
    int end = start;
    while (end < length && IsPrintableAscii(text[end]))
        ++end;
    *position = end;
    if (!out)
        return written + (end - start);
    for (int at = start; at < end; ++at)
        out[written++] = text[at];
    return written;
}

// The character at text[position], which is not printable ASCII: its UTF-16 code (0 when
// the code page gives it none, so that it is dropped) and its length in bytes. A lead
// byte without its trail byte is a character of its own that has no code.
int DecodeCharacter(const unsigned char* text, int position, int length, uint16_t* unicode)
{
    const unsigned char byte = text[position];
    const int leadRow = kLeadRowOfByte[byte];
    if (leadRow >= 0 && position + 1 < length && IsTrailByte(text[position + 1]))
    {
        *unicode = DoubleByteUnicode()[static_cast<size_t>(leadRow * kTrailColumns + (text[position + 1] - 0x40))];
        return 2;
    }
    *unicode = SingleByteUnicode()[byte];
    return 1;
}

// Writes code into out[written] when out is given; returns the new count.
int PutCode(uint16_t* out, int written, uint16_t code)
{
    if (out)
        out[written] = code;
    return written + 1;
}

constexpr uint32_t kReplacementCharacter = 0xFFFD;

// The bytes the UTF-8 sequence at index takes, its code into code; 1, code untouched,
// when the byte there starts no well-formed sequence.
size_t ReadUTF8(const std::string& bytes, size_t index, uint32_t& code)
{
    const auto lead = static_cast<unsigned char>(bytes[index]);
    if (lead < 0x80)
    {
        code = lead;
        return 1;
    }
    const size_t length = lead >= 0xF8 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || index + length > bytes.size())
        return 1;
    static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    uint32_t value = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i)
    {
        const auto next = static_cast<unsigned char>(bytes[index + i]);
        if ((next & 0xC0) != 0x80)
            return 1;
        value = value << 6 | (next & 0x3F);
    }
    if (value < kLeast[length] || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000))
        return 1;
    code = value;
    return length;
}

} // namespace

bool LookupCodePair(const CodePair* extra, uint16_t code, int count, uint16_t* out, const CodePair* table)
{
    if (extra && FindInExtra(extra, code, out))
        return true;
    if (!table || count < 1)
        return false;
    return FindInTable(code, count, out, table);
}

int UnicodeToShiftJIS(char* out, const uint16_t* text, int size)
{
    if (!text)
        return -1;
    int written = 0;
    for (const uint16_t* character = text; *character != 0; ++character)
    {
        if (out && written >= size)
            return written;
        uint16_t code = *character < 128 ? AsciiShiftJIS()[*character] : 0;
        if (code == 0 && !LookupCodePair(kUnicodeToShiftJISExtra, *character, kUnicodeToShiftJISCount, &code,
                                         kUnicodeToShiftJISTable))
            continue;
        if (code <= 0xFF)
        {
            if (out)
                out[written] = static_cast<char>(code);
            ++written;
            continue;
        }
        if (out && size - written < 2)
            return written;
        if (out)
        {
            out[written] = static_cast<char>(code >> 8);
            out[written + 1] = static_cast<char>(code & 0xFF);
        }
        written += 2;
    }
    if (out && written < size)
        out[written] = 0;
    return written;
}

bool IsShiftJISText(const uint16_t* text)
{
    if (!text)
        return false;
    for (const uint16_t* character = text; *character != 0; ++character)
    {
        if (*character < 128 && AsciiShiftJIS()[*character] != 0)
            continue;
        if (!LookupCodePair(kUnicodeToShiftJISExtra, *character, kUnicodeToShiftJISCount, nullptr,
                            kUnicodeToShiftJISTable))
            return false;
    }
    return true;
}

int ShiftJISToUnicode(uint16_t* out, const char* bytes, int length)
{
    if (!bytes)
    {
        if (out)
            *out = 0;
        return -1;
    }
    const auto* text = reinterpret_cast<const unsigned char*>(bytes);
    int written = 0;
    int position = 0;
    while (position < length && text[position] != 0)
    {
        if (IsPrintableAscii(text[position]))
        {
            written = CopyPrintableAscii(out, written, text, &position, length);
            continue;
        }
        uint16_t unicode = 0;
        position += DecodeCharacter(text, position, length, &unicode);
        if (unicode != 0)
            written = PutCode(out, written, unicode);
    }
    return written;
}

int ShiftJISDroppedAt(const char* bytes, int length)
{
    if (!bytes)
        return -1;
    const auto* text = reinterpret_cast<const unsigned char*>(bytes);
    int position = 0;
    while (position < length)
    {
        if (IsPrintableAscii(text[position]))
        {
            ++position;
            continue;
        }
        uint16_t unicode = 0;
        const int characterLength = DecodeCharacter(text, position, length, &unicode);
        if (unicode == 0)
            return position;
        position += characterLength;
    }
    return length;
}

int ShiftJISCharacterSize(const char* bytes, int position, int length)
{
    const auto* text = reinterpret_cast<const unsigned char*>(bytes);
    const bool lead = IsLeadByte(text[position]) || IsGaijiLeadByte(text[position]);
    return lead && position + 1 < length && IsTrailByte(text[position + 1]) ? 2 : 1;
}

int ShiftJISGaijiToUnicode(uint16_t* out, const char* bytes, int length)
{
    if (!bytes)
    {
        if (out)
            *out = 0;
        return -1;
    }
    const auto* text = reinterpret_cast<const unsigned char*>(bytes);
    int written = 0;
    int position = 0;
    while (position < length && text[position] != 0)
    {
        unsigned char byte = text[position];
        bool isDoubleByte = position + 1 < length && (IsLeadByte(byte) || IsGaijiLeadByte(byte)) &&
                            IsTrailByte(text[position + 1]);
        if (!isDoubleByte)
        {
            ++position;
            continue;
        }
        uint16_t unicode = 0;
        uint16_t sjis = static_cast<uint16_t>(byte << 8 | text[position + 1]);
        if (IsGaijiLeadByte(byte) &&
            LookupCodePair(nullptr, sjis, kShiftJISGaijiToUnicodeCount, &unicode, kShiftJISGaijiToUnicodeTable))
            written = PutCode(out, written, unicode);
        position += 2;
    }
    return written;
}

int UnicodeToCID(uint16_t* out, const uint16_t* text)
{
    if (!text)
    {
        if (out)
            *out = 0;
        return -1;
    }
    int found = 0;
    for (const uint16_t* character = text; *character != 0; ++character)
    {
        uint16_t cid = 0;
        if (!LookupCodePair(nullptr, *character, kUnicodeToCIDCount, &cid, kUnicodeToCIDTable))
            continue;
        if (out)
        {
            *out = cid;
            return 1;
        }
        ++found;
    }
    if (out)
        *out = 0;
    return found;
}

int WinAnsiToUnicode(uint16_t* out, const char* byte)
{
    if (!byte)
    {
        if (out)
            *out = 0;
        return -1;
    }
    uint16_t unicode = 0;
    LookupCodePair(nullptr, static_cast<unsigned char>(*byte), kWinAnsiToUnicodeCount, &unicode,
                   kWinAnsiToUnicodeTable);
    if (out)
        *out = unicode;
    return *byte != 0 ? 1 : 0;
}

int PDFDocToUnicode(uint16_t* out, const char* bytes, int length)
{
    if (!bytes)
        return -1;
    for (int position = 0; position < length; ++position)
    {
        // The table holds every byte, in order.
        out[position] = kPDFDocToUnicodeTable[static_cast<unsigned char>(bytes[position])].to;
    }
    return length;
}

bool IsPrintableASCII(std::string_view bytes)
{
    return !bytes.empty() &&
           std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

size_t PrintableASCIIPrefix(const char* text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t length = 0;
    while (IsPrintableAscii(bytes[length]))
        ++length;
    return length;
}

std::string UnicodeToUTF8(const uint16_t* codes, size_t count)
{
    std::string bytes;
    for (size_t i = 0; codes && i < count; ++i)
    {
        uint32_t code = codes[i];
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < count && codes[i + 1] >= 0xDC00 && codes[i + 1] < 0xE000)
            code = 0x10000 + ((code - 0xD800) << 10) + (codes[++i] - 0xDC00);
        else if (code >= 0xD800 && code < 0xE000)
            code = 0xFFFD;
        if (code < 0x80)
        {
            bytes += static_cast<char>(code);
        }
        else if (code < 0x800)
        {
            bytes += static_cast<char>(0xC0 | (code >> 6));
            bytes += static_cast<char>(0x80 | (code & 0x3F));
        }
        else if (code < 0x10000)
        {
            bytes += static_cast<char>(0xE0 | (code >> 12));
            bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (code & 0x3F));
        }
        else
        {
            bytes += static_cast<char>(0xF0 | (code >> 18));
            bytes += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return bytes;
}

std::vector<uint16_t> UTF8ToUnicode(const std::string& bytes)
{
    std::vector<uint16_t> codes;
    size_t index = 0;
    while (index < bytes.size())
    {
        uint32_t code = kReplacementCharacter;
        index += ReadUTF8(bytes, index, code);
        if (code < 0x10000)
        {
            codes.push_back(static_cast<uint16_t>(code));
            continue;
        }
        codes.push_back(static_cast<uint16_t>(0xD800 + ((code - 0x10000) >> 10)));
        codes.push_back(static_cast<uint16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    }
    return codes;
}

int UTF16BEToWide(const char* bytes, int byteCount, uint16_t* out)
{
    if (!bytes)
    {
        if (out)
            *out = 0;
        return -1;
    }
    if (byteCount % 2 != 0)
        return -1;
    if (byteCount < 1)
        return 0;
    int count = byteCount / 2;
    if (!out)
        return count;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    for (int index = 0; index < count; ++index)
        out[index] = static_cast<uint16_t>(data[2 * index] << 8 | data[2 * index + 1]);
    return count;
}

int WideToUTF16BE(const uint16_t* codes, char* out, int count)
{
    if (!codes)
    {
        if (out)
            *out = 0;
        return -1;
    }
    if (count < 1)
        return 0;
    if (count > INT_MAX / 2)
        return -1;
    if (!out)
        return 2 * count;
    for (int index = 0; index < count; ++index)
    {
        out[2 * index] = static_cast<char>(codes[index] >> 8);
        out[2 * index + 1] = static_cast<char>(codes[index] & 0xFF);
    }
    return 2 * count;
}
