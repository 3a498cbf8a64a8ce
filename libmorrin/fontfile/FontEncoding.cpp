// FontEncoding: the base encodings by name and lookups in both directions.
#include "FontEncoding.h"

#include <cstdio>
#include <cstring>

#include "FontDataTables.h"

namespace {

// Keeps a one-byte encoding as two maps, one from code to glyph name and one back. Loading a base
// encoding feeds its table through Define, which also takes single pairs and fills both maps.
// Lookups fall back on names that spell the code in hexadecimal, so a code without a glyph name
// can still be written as text and read back.
struct NamedTable
{
    const char* name;
    const char* const* glyphs;
};

constexpr NamedTable kBaseEncodings[] = {
    {"StandardEncoding", kStandardEncodingNames},   {"WinAnsiEncoding", kWinAnsiEncodingNames},
    {"MacRomanEncoding", kMacRomanEncodingNames},   {"MacExpertEncoding", kMacExpertEncodingNames},
    {"PDFDocEncoding", kPDFDocEncodingNames},
};

constexpr const char* kLigatures[] = {"AE", "ae", "OE", "oe", "fi", "fl", "ff", "ffi", "ffl"};
constexpr const char* kNotDef = ".notdef";
constexpr int kLastCode = 255;
// "Gxx" or "Kxx": a letter and two hexadecimal digits.
constexpr size_t kCodeNameLength = 3;

// Accepts both letter cases; the -1 for other characters lets GetCode reject a name such as "Gxy".
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

FontEncoding::FontEncoding() = default;

FontEncoding::~FontEncoding()
{
    codeToName_.RemoveAll();
    nameToCode_.RemoveAll();
}

bool FontEncoding::DefineByName(const char* name)
{
    if (!name || !*name)
        return false;
    for (const NamedTable& table : kBaseEncodings) {
        if (std::strcmp(table.name, name) != 0)
            continue;
        // Downwards, so that a name standing at several codes maps back to the lowest.
        for (int code = kLastCode; code >= 0; --code) {
            // Codes without a glyph stay out of both maps, and a pair entered earlier at such a
            // code is kept.
            if (std::strcmp(table.glyphs[code], kNotDef) != 0)
                Define(static_cast<unsigned char>(code), table.glyphs[code]);
        }
        return true;
    }
    return false;
}

bool FontEncoding::Define(unsigned char code, const char* name)
{
    if (!name)
        return false;
    // The scan stops at 256 characters, enough to tell that a name is too long without walking all
    // of it.
    size_t length = strnlen(name, kMaxGlyphNameLength + 1);
    if (length > static_cast<size_t>(kMaxGlyphNameLength))
        return false;
    TempString glyph = TempString::CreateFromChars(name, static_cast<long>(length));
    if (!codeToName_.Insert(code, glyph))
        return false;
    return nameToCode_.Insert(glyph, code);
}

bool FontEncoding::GetGlyphName(unsigned char code, char* out) const
{
    if (!out)
        return false;
    auto found = codeToName_.FindConst(code);
    if (!found.IsEnd()) {
        const TempString& name = found.GetValue();
        // Define admits at most 255 characters, so the name and its zero byte fit the 256 bytes
        // asked of the caller.
        std::memcpy(out, name.GetText(), static_cast<size_t>(name.GetLength()));
        out[name.GetLength()] = 0;
        return true;
    }
    // Code 65 gives "G41"; the text stays in out even when the result is false.
    std::snprintf(out, kGlyphNameBufferSize, "G%02X", code);
    return !nameToCode_.FindConst(TempString::CreateFromCStr(out)).IsEnd();
}

bool FontEncoding::GetCode(const FontEncoding* encoding, const char* name, unsigned char* out)
{
    if (!name || !out)
        return false;
    // The map goes first, so a glyph entered under a name like "G41" keeps its own code. A null
    // encoding leaves just the hexadecimal form.
    if (encoding) {
        auto found = encoding->nameToCode_.FindConst(TempString::CreateFromCStr(name));
        if (!found.IsEnd()) {
            *out = found.GetValue();
            return true;
        }
    }
    if (std::strlen(name) != kCodeNameLength || (name[0] != 'G' && name[0] != 'K'))
        return false;
    // For "K1f" the digits are 1 and 15, giving 1 * 16 + 15 = 31.
    int high = HexDigit(name[1]);
    int low = HexDigit(name[2]);
    if (high < 0 || low < 0)
        return false;
    *out = static_cast<unsigned char>(high * 16 + low);
    return true;
}

bool FontEncoding::IsLigature(const char* name, char* out)
{
    if (!name || !out)
        return false;
    for (const char* ligature : kLigatures) {
        if (std::strcmp(ligature, name) == 0) {
            std::strcpy(out, ligature);
            return true;
        }
    }
    return false;
}
