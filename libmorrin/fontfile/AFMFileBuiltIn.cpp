// AFMFile: filling an object from the built-in metrics of the 16 known fonts.
#include <cstdio>
#include <cstring>

#include "AFMFile.h"
#include "FontDataTables.h"
#include "FontEncoding.h"
#include "base/Exception.h"

namespace {

// Fills an AFMFile from compiled-in tables in place of a metrics file. DefineByName finds the
// font's entry, FillBuiltIn copies the header values, and DefineCharMetrics parses the character
// lines and passes them to the same Add methods that the file parser uses. The CID flag and the
// encoding scheme have to be set before the character lines are read, so FillBuiltIn leaves that
// call to the end.
constexpr const char* kCIDCharacterSet = "Adobe-Japan1-2";
constexpr int16_t kCIDCharacterCount = 8720;
constexpr const char* kCIDLineKey = "*";
// Room of a key or name field of a built-in line, with its zero byte.
constexpr size_t kFieldSize = 64;
// Must equal the number of conversions in the sscanf format below; otherwise well-formed lines
// would be skipped.
constexpr int kLineFields = 12;

void SetText(TempString& field, const char* value)
{
    if (value)
        field.AssignCStr(value);
}

// A table entry of kNotSet leaves the field at its present value, so an absent number is not
// stored as a measurement.
void SetNumber(int16_t& field, int value)
{
    if (value != kNotSet)
        field = static_cast<int16_t>(value);
}

} // namespace

bool AFMFile::DefineByName(const char* name)
{
    if (!name || !*name)
        return false;
    for (const BuiltInMetrics& font : kBuiltInMetrics) {
        if (std::strcmp(font.fontName, name) != 0)
            continue;
        // An exception from the filling becomes false, but fields copied before it stay in the
        // object.
        try {
            FillBuiltIn(font);
            return true;
        } catch (const ErrorRecord&) {
            return false;
        }
    }
    return false;
}

void AFMFile::FillBuiltIn(const BuiltInMetrics& font)
{
    SetText(fontName, font.fontName);
    SetText(fullName, font.fullName);
    SetText(familyName, font.familyName);
    SetText(weight, font.weight);
    // Copies the size of the destination, four 16-bit numbers, so the table's box must keep the
    // same element type and length.
    std::memcpy(fontBBox, font.fontBBox, sizeof(fontBBox));
    SetText(version, font.version);
    SetText(encodingScheme, font.encodingScheme);
    SetNumber(capHeight, font.capHeight);
    SetNumber(xHeight, font.xHeight);
    SetNumber(ascender, font.ascender);
    SetNumber(descender, font.descender);
    SetNumber(stdHW, font.stdHW);
    SetNumber(stdVW, font.stdVW);
    SetNumber(underlinePosition, font.underlinePosition);
    SetNumber(underlineThickness, font.underlineThickness);
    SetNumber(italicAngle, font.italicAngle);
    if (font.isFixedPitch)
        isFixedPitch = true;
    // The tables carry no character set or count, so those come from the constants above.
    // isCIDFont must be true before DefineCharMetrics, which checks it to size the CID array.
    if (font.isCIDFont) {
        characterSet.AssignCStr(kCIDCharacterSet);
        characters = kCIDCharacterCount;
        isBaseFont = true;
        isCIDFont = true;
    }
    DefineCharMetrics(font.lines, font.lineCount);
}

void AFMFile::DefineCharMetrics(const char* const* lines, int count)
{
    if (!lines)
        throw Exception("AFMFile", "DefineCharMetrics", 5, "");
    if (isCIDFont && !SizeCIDMetrics(count))
        throw Exception("AFMFile", "DefineCharMetrics", 5, "");
    // FillBuiltIn stores the scheme directly and not through SetEncodingScheme, so the encoding
    // object that AddCharMetric fills has to be made here.
    if (TempString::EqualsCStr(encodingScheme, "FontSpecific"))
        fontSpecificEncoding = std::make_unique<FontEncoding>();
    for (int i = 0; i < count; ++i) {
        char key[kFieldSize];
        char name[kFieldSize];
        unsigned cid = 0;
        int code = 0, wx = 0, wy = 0, vx = 0, vy = 0, llx = 0, lly = 0, urx = 0, ury = 0;
        // The width 63 leaves room for the zero byte in the 64-byte buffers. "A 0 65 722 0 0 0 A
        // 15 0 706 674" reads as key A, CID 0, code 65, advances 722 and 0, origin 0 0, glyph name
        // A and the box. A line that yields fewer than twelve values is skipped.
        if (std::sscanf(lines[i], "%63s %u %d %d %d %d %d %63s %d %d %d %d", key, &cid, &code, &wx, &wy, &vx, &vy,
                        name, &llx, &lly, &urx, &ury) != kLineFields)
            continue;
        const int16_t origin[2] = {static_cast<int16_t>(vx), static_cast<int16_t>(vy)};
        const int16_t box[4] = {static_cast<int16_t>(llx), static_cast<int16_t>(lly), static_cast<int16_t>(urx),
                                static_cast<int16_t>(ury)};
        // The key "*" sends the record to its CID. Otherwise the CID field is ignored and the key,
        // which may differ from the glyph name, becomes the lookup name.
        if (std::strcmp(key, kCIDLineKey) == 0)
            AddCIDCharMetric(static_cast<uint16_t>(cid), static_cast<int16_t>(code), static_cast<int16_t>(wx),
                             static_cast<int16_t>(wy), origin, box, name);
        else
            AddCharMetric(key, static_cast<int16_t>(code), static_cast<int16_t>(wx), static_cast<int16_t>(wy), origin,
                          box, name);
    }
}
