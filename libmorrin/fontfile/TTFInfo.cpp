// TTFInfo: indexing font files, reading a font's names and metrics, the glyphs
// and widths of codes, and the built-in Japanese fonts.
#include "TTFInfo.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "FontFileFailure.h"
#include "FontIndex.h"
#include "OldTTFInfo.h"
#include "TTFFile_glyf.h"
#include "TTFFile_metrics.h"
#include "TTFFile_name.h"
#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/FileUtil.h"

namespace {

// Gathers what a caller needs to know of a font: its names, metrics and code widths, taken from a
// font file or from a table of built-in Japanese fonts. ScanFontFile files each font under its
// normalized full name, with the path and collection member needed to open it again. DefineByFile
// opens that location and DoLoad copies the values out, ending with the width array; DefineBuiltIn
// fills the same fields without a file. GetAdvanceWidth then answers from the array, while
// GetAdvanceWidths reopens the file for codes of any value.
constexpr const char* kClass = "TTFInfo";
constexpr uint16_t kFullNameID = 4;
constexpr uint16_t kFamilyNameID = 1;
constexpr uint16_t kPostScriptNameID = 6;

// The cast is unchecked, so tag and T must name the same table. A missing table becomes an
// exception here, which spares callers a null test.
template <class T>
T* RequireTable(TTFFile* font, const char* tag, const char* method, const char* message)
{
    auto* table = static_cast<T*>(font->GetTable(TTFFile::TagOf(tag)));
    if (!table)
        throw Exception(kClass, method, kInvalidFormat, message);
    return table;
}

// The advance width of a glyph: the last long metric serves every glyph after it.
uint16_t AdvanceOf(const TTFFile::Table_hmtx& hmtx, uint16_t numberOfHMetrics, uint16_t glyph)
{
    // The smaller of the declared and the loaded count bounds the index. With 3 metrics, glyph 1
    // uses entry 1 and glyph 10 uses entry 2.
    size_t count = std::min<size_t>(numberOfHMetrics, hmtx.hMetrics.size());
    if (count == 0)
        return 0;
    return hmtx.hMetrics[std::min<size_t>(glyph, count - 1)].advanceWidth;
}

} // namespace

TTFInfo::FileInfo::FileInfo(const char* filePath, int32_t index)
    : path(TempString::CreateFromCStr(filePath)), collectionIndex(index)
{
}

TTFInfo::TTFInfo() = default;
TTFInfo::~TTFInfo() = default;

// ---- the index of installed fonts

bool TTFInfo::ScanFontFile(const char* path, FileIndex* index)
{
    // Each return here is true: a file that cannot be opened or has no usable name adds nothing to
    // the index and does not count as a failure.
    if (!path || !index)
        return true;
    auto enter = [&](TTFFile* font, int32_t member) {
        const char* name = font ? GetNameString(font, kFullNameID, false) : nullptr;
        if (!name)
            return;
        // The index is keyed by the normalized name, so a lookup key has to be normalized in the
        // same way.
        TempString key = OldTTFInfo::NormalizeFontName(name);
        if (!key.IsEmpty())
            index->Insert(key, new FileInfo(path, member));
    };
    if (IsTTCFile(path)) {
        TTCFile collection;
        if (!collection.Open(path, nullptr))
            return true;
        // Each member is entered under its own name, along with its position, which DoOpen later
        // passes to GetMember.
        for (int i = 0; i < collection.GetMemberCount(); ++i)
            enter(collection.GetMember(i), i);
        return true;
    }
    TTFFile font;
    // Member -1 marks a plain font file; DoOpen tests for this value to choose between TTFFile and
    // TTCFile.
    if (font.Open(path, nullptr))
        enter(&font, -1);
    return true;
}

bool TTFInfo::FindByName(Cache* cache, Aliases* aliases, const char* key, TTFInfo** out)
{
    return FindIndexed(cache, aliases, key, out);
}

// ---- reading a font

TTFFile* TTFInfo::DoOpen(const FileInfo* fileInfo, TTCFile& collection, TTFFile& font)
{
    // The result points into collection or font, both supplied by the caller, so they must outlive
    // each use of the returned pointer. A null fileInfo gives null, and the other failures throw.
    if (!fileInfo)
        return nullptr;
    const char* path = fileInfo->path.GetText();
    // Tested first so that a missing file is reported as a user error with its path, apart from
    // errors in the font data.
    if (!FileExists(path)) {
        TempString message;
        message.Format("file not found: %s", path);
        throw Exception(kClass, "DoOpen", kUserError, message.GetText());
    }
    Exception error;
    if (fileInfo->collectionIndex == -1) {
        if (!font.Open(path, &error))
            throw error;
        return &font;
    }
    if (!collection.Open(path, &error))
        throw error;
    TTFFile* member = collection.GetMember(fileInfo->collectionIndex);
    if (!member) {
        TempString message;
        message.Format("cannot get TTF in TTC: %d", static_cast<int>(fileInfo->collectionIndex));
        throw Exception(kClass, "DoOpen", kInvalidFormat, message.GetText());
    }
    return member;
}

bool TTFInfo::DefineByFile(const FileInfo* fileInfo)
{
    if (!fileInfo)
        return false;
    // The location is kept before loading, because GetAdvanceWidths opens the file again through
    // it.
    file.path = fileInfo->path;
    file.collectionIndex = fileInfo->collectionIndex;
    return FailSoft([&] {
        // Both objects live until DoLoad returns, so the tables it reads stay valid; only one of
        // the two gets opened.
        TTCFile collection;
        TTFFile font;
        DoLoad(DoOpen(fileInfo, collection, font));
        return true;
    });
}

void TTFInfo::DoLoad(TTFFile* font)
{
    if (!font)
        TTFFile::ThrowMisuse("DoLoad");
    // The four tables are fetched before any field is assigned, so a font lacking one of them
    // throws with this object's fields still unchanged.
    auto* head = RequireTable<TTFFile::Table_head>(font, "head", "DoLoad", "cannot get TTF head Table");
    auto* hhea = RequireTable<TTFFile::Table_hhea>(font, "hhea", "DoLoad", "cannot get TTF hhea Table");
    auto* post = RequireTable<TTFFile::Table_post>(font, "post", "DoLoad", "cannot get TTF post Table");
    auto* os2 = RequireTable<TTFFile::Table_OS_2>(font, "OS/2", "DoLoad", "cannot get TTF OS/2 Table");
    const char* name = GetNameString(font, kFullNameID, false);
    if (!name)
        throw Exception(kClass, "DoLoad", kInvalidFormat, "cannot get TTF Full Name");
    fullName.AssignCStr(name);
    // The family name is optional and comes only from a Macintosh Roman record. Without one,
    // familyName keeps its earlier value, whereas a missing full or PostScript name throws.
    if (const char* family = GetNameString(font, kFamilyNameID, true))
        familyName.AssignCStr(family);
    name = GetNameString(font, kPostScriptNameID, false);
    if (!name)
        throw Exception(kClass, "DoLoad", kInvalidFormat, "cannot get TTF Postscript Name");
    postScriptName.AssignCStr(name);
    // A height that cannot be measured, as in a font without a glyf table, becomes 0 and loading
    // goes on.
    if (!GetGlyphHeight(font, kCapHeightCode, &capHeight))
        capHeight = 0;
    if (!GetGlyphHeight(font, kXHeightCode, &xHeight))
        xHeight = 0;
    unitsPerEm = head->unitsPerEm;
    boundingBox[0] = head->xMin, boundingBox[1] = head->yMin, boundingBox[2] = head->xMax, boundingBox[3] = head->yMax;
    ascender = hhea->ascender;
    descender = hhea->descender;
    // The cast restores the sign of the 16.16 angle: 0xFFF40000 becomes -786432, which is -12 *
    // 65536.
    italicAngle = static_cast<int32_t>(post->italicAngle);
    isFixedPitch = post->isFixedPitch;
    weightClass = os2->usWeightClass;
    widthClass = os2->usWidthClass;
    familyClass = os2->sFamilyClass;
    memcpy(panose, os2->panose, sizeof panose);
    firstCharIndex = os2->usFirstCharIndex;
    lastCharIndex = os2->usLastCharIndex;
    codePageRange[0] = os2->ulCodePageRange1;
    codePageRange[1] = os2->ulCodePageRange2;
    CreateAdvanceWidth(font);
}

void TTFInfo::CreateAdvanceWidth(TTFFile* font)
{
    const char* method = "CreateAdvanceWidth";
    auto* hhea = RequireTable<TTFFile::Table_hhea>(font, "hhea", method, "cannot get TTF hhea Table");
    auto* hmtx = RequireTable<TTFFile::Table_hmtx>(font, "hmtx", method, "cannot get TTF hmtx Table");
    // Filled aside and moved into advanceWidths at the end, so an exception leaves the earlier
    // array in place. make_unique zeroes the entries, which gives codes without a glyph the width
    // 0.
    auto widths = std::make_unique<uint16_t[]>(kCodeCount);
    // With no long metrics there is nothing to look up: the widths all stay 0 and the font needs
    // no character map.
    if (hhea->numberOfHMetrics != 0) {
        EncodingTable* unicode = GetUnicodeCmap(font);
        EncodingTable* mac = GetMacCmap(font);
        if (!unicode && !mac)
            throw Exception(kClass, method, kInvalidFormat, "cannot get TTF EncodingTable");
        for (uint16_t code = 0; code < kCodeCount; ++code) {
            uint16_t glyph = 0;
            if (GetGlyphIndex(unicode, mac, code, &glyph))
                widths[code] = AdvanceOf(*hmtx, hhea->numberOfHMetrics, glyph);
        }
    }
    advanceWidths = std::move(widths);
}

// ---- names and glyphs

const char* TTFInfo::GetNameString(TTFFile* font, uint16_t nameID, bool macintoshOnly)
{
    // The text returned belongs to a name record of the font, so it must be used while the font is
    // still open and before that record is converted again.
    auto* name = font ? static_cast<TTFFile::Table_name*>(font->GetTable(TTFFile::MakeTag("name"))) : nullptr;
    if (!name)
        return nullptr;
    // Best non-Japanese match so far. A later match replaces an earlier one: a Macintosh Roman
    // record followed by a Windows 0x409 record yields the Windows string.
    TTFFile::Table_name::NameRecord* candidate = nullptr;
    for (auto& record : name->records) {
        if (record->nameID != nameID)
            continue;
        uint16_t platform = record->platformID, encoding = record->encodingID, language = record->languageID;
        bool macRoman = platform == 1 && encoding == 0 && language == 0;
        // In this mode other platforms are passed over, with no fallback to them.
        if (macintoshOnly) {
            if (macRoman)
                return record->GetString();
            continue;
        }
        // Japanese is language 11 on the Macintosh platform and 0x411 on Windows.
        bool japanese = (platform == 1 && encoding == 1 && language == 11) ||
                        (platform == 3 && encoding == 1 && language == 0x411);
        // A Japanese record ends the search at once, whatever candidates came before it.
        if (japanese)
            return record->GetString();
        // Only remembered, not returned, because a Japanese record may still follow.
        if (macRoman || (platform == 0 && encoding == 3 && language == 0) ||
            (platform == 3 && encoding == 1 && language == 0x409))
            candidate = record.get();
    }
    return candidate ? candidate->GetString() : nullptr;
}

namespace {

// A missing font, cmap table or encoding all give null, so callers need a single test.
TTFInfo::EncodingTable* FindCmap(TTFFile* font, uint16_t platform, uint16_t encoding)
{
    auto* cmap = font ? static_cast<TTFFile::Table_cmap*>(font->GetTable(TTFFile::MakeTag("cmap"))) : nullptr;
    TTFInfo::EncodingTable* table = nullptr;
    return cmap && cmap->GetEncodingTable(platform, encoding, &table) ? table : nullptr;
}

// The UTF-16 code of a code: Windows-1252 below 256 (0 has none), itself above.
bool UnicodeOf(uint16_t code, uint16_t* unicode)
{
    if (code > 0xFF) {
        *unicode = code;
        return true;
    }
    // A code below 256 is converted as one Windows-1252 byte: 0x80 becomes U+20AC, and 0x41 stays
    // U+0041.
    char byte = static_cast<char>(code);
    return WinAnsiToUnicode(unicode, &byte) == 1;
}

} // namespace

TTFInfo::EncodingTable* TTFInfo::GetUnicodeCmap(TTFFile* font)
{
    // Platform 3 encoding 1 is the Windows map keyed by Unicode values.
    return FindCmap(font, 3, 1);
}

TTFInfo::EncodingTable* TTFInfo::GetMacCmap(TTFFile* font)
{
    // Platform 1 encoding 0 is the Macintosh Roman map, keyed by single-byte codes.
    return FindCmap(font, 1, 0);
}

// Either table may be null. The Unicode map is tried first, and the Macintosh map serves when
// there is no such map, the code has no Unicode value or the lookup fails.
bool TTFInfo::GetGlyphIndex(const EncodingTable* unicodeTable, const EncodingTable* macTable, uint16_t code,
                            uint16_t* glyph)
{
    if (!glyph)
        return false;
    uint16_t unicode = 0;
    if (unicodeTable && UnicodeOf(code, &unicode) && unicodeTable->GetGlyphID(unicode, glyph))
        return true;
    // The code goes in unconverted here: 0x80 is looked up as U+20AC in the Unicode map but as
    // 0x80 in this one.
    return macTable && macTable->GetGlyphID(code, glyph);
}

// Measures a character by the top of its outline, so the result is in font units and needs a glyf
// table.
bool TTFInfo::GetGlyphHeight(TTFFile* font, uint16_t code, int16_t* height)
{
    if (!font || !height)
        return false;
    auto* glyf = static_cast<TTFFile::Table_glyf*>(font->GetTable(TTFFile::MakeTag("glyf")));
    if (!glyf)
        return false;
    EncodingTable* unicode = GetUnicodeCmap(font);
    uint16_t glyph = 0;
    // The Macintosh map is used only when the font has no Unicode map. Unlike the width lookup, a
    // code missing from the Unicode map is not tried again there.
    bool found = unicode ? GetGlyphIndex(unicode, nullptr, code, &glyph) : GetGlyphIndex(nullptr, GetMacCmap(font), code, &glyph);
    TTFFile::Table_glyf::Glyph* outline = nullptr;
    if (!found || !glyf->GetGlyph(glyph, &outline))
        return false;
    *height = outline->yMax;
    return true;
}

// ---- widths

bool TTFInfo::GetAdvanceWidth(uint16_t code, uint16_t* width) const
{
    // Only codes below kCodeCount are held in the array. A code without a glyph still succeeds,
    // with width 0, so false means out of range, no array or no place for the result.
    if (!width || code >= kCodeCount || !advanceWidths)
        return false;
    *width = advanceWidths[code];
    return true;
}

// Either sign of fixed pitch is enough to answer false. The built-in fonts set isFixedPitch to 0,
// so for them the panose byte alone decides.
bool TTFInfo::IsProportional() const
{
    return isFixedPitch == 0 && panose[kPanoseProportion] != kPanoseMonospaced;
}

float TTFInfo::ScaleTo1000(float value) const
{
    // Avoids a division by zero before a font is defined. Otherwise 175 units at 256 to the em
    // become 175 * 1000 / 256 = 683.59375.
    if (unitsPerEm == 0)
        return 0;
    return static_cast<float>(value * (1000.0 / unitsPerEm));
}

// Opens the font file on each call, so one call with many codes is much cheaper than many calls
// with one. An object that has no file path gets false.
bool TTFInfo::GetAdvanceWidths(const uint16_t* codes, int count, uint16_t* widths) const
{
    if (!codes || !widths || count < 0 || file.path.IsEmpty())
        return false;
    return FailSoft([&] {
        TTCFile collection;
        TTFFile plain;
        TTFFile* font = DoOpen(&file, collection, plain);
        // Names the other method so that both width lookups report the same failure in the same
        // words.
        const char* method = "CreateAdvanceWidth";
        auto* hhea = RequireTable<TTFFile::Table_hhea>(font, "hhea", method, "cannot get TTF hhea Table");
        auto* hmtx = RequireTable<TTFFile::Table_hmtx>(font, "hmtx", method, "cannot get TTF hmtx Table");
        EncodingTable* unicode = GetUnicodeCmap(font);
        EncodingTable* mac = GetMacCmap(font);
        if (!unicode && !mac)
            throw Exception(kClass, method, kInvalidFormat, "cannot get TTF EncodingTable");
        // Cleared only after the font and its tables have been found, so an earlier failure leaves
        // the caller's array untouched. Codes without a glyph keep this 0.
        std::fill(widths, widths + count, 0);
        for (int i = 0; i < count; ++i) {
            uint16_t glyph = 0;
            if (GetGlyphIndex(unicode, mac, codes[i], &glyph))
                widths[i] = AdvanceOf(*hmtx, hhea->numberOfHMetrics, glyph);
        }
        return true;
    });
}

// ---- font names

bool TTFInfo::SplitFontName(const char* text, char* name, size_t nameSize, char* style, size_t styleSize)
{
    if (!text)
        return false;
    std::string whole = text;
    // Only the first comma splits: "A,B,C" gives the name "A" and the style "B,C". Without a comma
    // the whole text is the name and the style is empty.
    size_t comma = whole.find(',');
    std::string namePart = whole.substr(0, comma);
    std::string stylePart = comma == std::string::npos ? "" : whole.substr(comma + 1);
    // A null output skips that part and counts as success. The size must include the terminator,
    // so "Bold" needs 5 bytes; a part that does not fit is refused, not cut.
    auto put = [](const std::string& part, char* out, size_t size) {
        if (!out)
            return true;
        if (part.size() + 1 > size)
            return false;
        memcpy(out, part.c_str(), part.size() + 1);
        return true;
    };
    // The name is written first, so false may come back with the name already filled in and the
    // style untouched.
    return put(namePart, name, nameSize) && put(stylePart, style, styleSize);
}

char* TTFInfo::MakeBaseFontName(char* out, size_t outSize, const char* name, const char* style)
{
    if (!out || !name || !style)
        return nullptr;
    // An empty style adds no comma, so joining the two parts of "A,B" or of plain "A" from
    // SplitFontName gives the same text again.
    std::string result = *style ? std::string(name) + "," + style : std::string(name);
    // Checked before copying, so a buffer that is too small is left unchanged.
    if (result.size() + 1 > outSize)
        return nullptr;
    memcpy(out, result.c_str(), result.size() + 1);
    return out;
}

// ---- the built-in Japanese fonts

namespace {

// One row stands in for a font file. Heights, box and widths are in the row's own unitsPerEm, so
// 709 of 1000 and 175 of 256 compare only after scaling.
struct BuiltInFont
{
    const char* key; // Shift-JIS
    const char* fullName;
    const char* familyName;
    const char* postScriptName;
    int16_t capHeight, xHeight;
    uint16_t unitsPerEm;
    int16_t boundingBox[4];
    int16_t ascender, descender;
    uint16_t weightClass, widthClass;
    int16_t familyClass;
    uint8_t panose[10];
    uint16_t fullWidth; // advance of a full-width code; half of it for half-width codes
};

// Keys and full names are Shift-JIS: the full names hold one half-width blank.
constexpr BuiltInFont kBuiltInFonts[] = {
    {"HeiseiMin-W3", "\x95\xbd\x90\xac\x96\xbe\x92\xa9\x20\x57\x33", "", "HeiseiMin-W3", 709, 450, 1000,
     {-123, -257, 1001, 910}, 723, -241, 0, 0, 261, {2, 2, 4, 0, 0, 0, 0, 0, 0, 0}, 1000},
    {"HeiseiKakuGo-W5", "\x95\xbd\x90\xac\x8a\x70\x83\x53\x83\x56\x83\x62\x83\x4e\x20\x57\x35", "", "HeiseiKakuGo-W5",
     737, 553, 1000, {-92, -250, 1010, 922}, 752, -221, 0, 0, 2049, {2, 11, 6, 0, 0, 0, 0, 0, 0, 0}, 1000},
    {"\x82\x6c\x82\x72\x96\xbe\x92\xa9", "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9", "MS Mincho", "MS-Mincho", 175, 116,
     256, {0, -35, 256, 220}, 220, -36, 400, 5, 261, {2, 2, 6, 9, 4, 2, 5, 8, 3, 4}, 256},
    {"\x82\x6c\x82\x72\x83\x53\x83\x56\x83\x62\x83\x4e", "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e",
     "MS Gothic", "MS-Gothic", 197, 139, 256, {0, -35, 256, 220}, 220, -36, 400, 5, 2049,
     {2, 11, 6, 9, 7, 2, 5, 8, 2, 4}, 256},
    {"\x82\x6c\x82\x72\x82\x6f\x96\xbe\x92\xa9", "\x82\x6c\x82\x72\x20\x82\x6f\x96\xbe\x92\xa9", "MS PMincho",
     "MS-PMincho", 175, 116, 256, {-21, -35, 255, 220}, 220, -36, 400, 5, 261, {2, 2, 6, 0, 4, 2, 5, 8, 3, 4}, 256},
    {"\x82\x6c\x82\x72\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e",
     "\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e", "MS PGothic", "MS-PGothic", 197, 139, 256,
     {-31, -35, 255, 220}, 220, -36, 400, 5, 2049, {2, 11, 6, 0, 7, 2, 5, 8, 2, 4}, 256},
};

// The character range and code page bits are shared by all the built-in fonts and are therefore
// not in the rows.
constexpr uint16_t kBuiltInFirstChar = 32;
constexpr uint16_t kBuiltInLastChar = 0xFFEE;
constexpr uint32_t kBuiltInCodePageRange[2] = {0x4002009F, 0xDFD70000};
// Codes 160 to 254 drawn full width by the built-in fonts (the others are half width).
constexpr uint8_t kFullWidthLatin[] = {167, 168, 176, 177, 180, 182, 215, 247};

// Derives a width from the code alone, with no glyph lookup. For a full width of 256, code 65
// gives 128, code 10 gives 256 and code 167 gives 256.
uint16_t BuiltInWidth(uint16_t code, uint16_t fullWidth)
{
    // Has to come before the next test, which would otherwise give code 0 the full width.
    if (code == 0 || code == 255)
        return 0;
    if (code < 32 || (code >= 127 && code <= 159))
        return fullWidth;
    for (uint8_t full : kFullWidthLatin) {
        if (code == full)
            return fullWidth;
    }
    return static_cast<uint16_t>(fullWidth / 2);
}

} // namespace

// Copies one row into the fields that DoLoad would fill. An unknown, empty or null key returns
// false before any field is changed.
bool TTFInfo::DefineBuiltIn(const char* key)
{
    if (!key || !*key)
        return false;
    for (const BuiltInFont& font : kBuiltInFonts) {
        // The comparison is byte for byte, so the key must be in Shift-JIS and spelled as in the
        // table, without the blank found in the full names.
        if (strcmp(font.key, key) != 0)
            continue;
        fullName.AssignCStr(font.fullName);
        familyName.AssignCStr(font.familyName);
        postScriptName.AssignCStr(font.postScriptName);
        capHeight = font.capHeight;
        xHeight = font.xHeight;
        unitsPerEm = font.unitsPerEm;
        std::copy(std::begin(font.boundingBox), std::end(font.boundingBox), boundingBox);
        ascender = font.ascender;
        descender = font.descender;
        // The rows hold no slant or pitch flag, so both are set to 0 here to replace values from
        // an earlier definition.
        italicAngle = 0;
        isFixedPitch = 0;
        weightClass = font.weightClass;
        widthClass = font.widthClass;
        familyClass = font.familyClass;
        std::copy(std::begin(font.panose), std::end(font.panose), panose);
        firstCharIndex = kBuiltInFirstChar;
        lastCharIndex = kBuiltInLastChar;
        codePageRange[0] = kBuiltInCodePageRange[0];
        codePageRange[1] = kBuiltInCodePageRange[1];
        // The array is built in full for each definition, so GetAdvanceWidth works the same way
        // for built-in fonts and for those read from a file.
        advanceWidths = std::make_unique<uint16_t[]>(kCodeCount);
        for (uint16_t code = 0; code < kCodeCount; ++code)
            advanceWidths[code] = BuiltInWidth(code, font.fullWidth);
        return true;
    }
    return false;
}
