// TTFInfo: what the library knows of one TrueType or OpenType font: its file,
// names, font-wide metrics and the advance widths of the codes 0 to 255, read
// from an installed font file or taken from the six built-in Japanese fonts.
#pragma once

#include <cstdint>
#include <memory>

#include "TTFFile_cmap.h"
#include "base/TempDict.h"
#include "base/TempString.h"

class TTCFile;
class TTFFile;

class TTFInfo
{
public:
    // A font file and the member index in a collection (-1 for a plain file).
    class FileInfo
    {
    public:
        FileInfo(const char* path, int32_t index);
        virtual ~FileInfo() = default;

        TempString path;
        int32_t collectionIndex;
    };

    using Cache = TempDict<TempString, TTFInfo*>;
    using Aliases = TempDict<TempString, TempString>;
    using FileIndex = TempDict<TempString, FileInfo*>;
    using EncodingTable = TTFFile::Table_cmap::EncodingTable;

    static constexpr int kCodeCount = 256;
    static constexpr uint16_t kCapHeightCode = 72; // H
    static constexpr uint16_t kXHeightCode = 120;  // x
    // Panose byte of the proportion, and its value of a monospaced font.
    static constexpr int kPanoseProportion = 3;
    static constexpr uint8_t kPanoseMonospaced = 9;
    // Code-page bits of ulCodePageRange1 (index 0) and ulCodePageRange2 (index 1).
    static constexpr uint32_t kCodePageJapanese = 1u << 17;
    static constexpr uint32_t kCodePageChineseSimplified = 1u << 18;
    static constexpr uint32_t kCodePageKoreanWansung = 1u << 19;
    static constexpr uint32_t kCodePageChineseTraditional = 1u << 20;
    static constexpr uint32_t kCodePageKoreanJohab = 1u << 21;
    static constexpr uint32_t kCodePageMacintosh = 1u << 29;
    static constexpr uint32_t kCodePageSymbol = 1u << 31;
    static constexpr uint32_t kCodePageCJK = kCodePageJapanese | kCodePageChineseSimplified | kCodePageKoreanWansung |
                                             kCodePageChineseTraditional | kCodePageKoreanJohab;
    static constexpr uint32_t kCodePage437 = 1u << 31; // of ulCodePageRange2

    TTFInfo();
    TTFInfo(const TTFInfo&) = delete;
    TTFInfo& operator=(const TTFInfo&) = delete;
    virtual ~TTFInfo();

    // Enters the font or fonts of one file into the index under the key of
    // their full names (a later file wins); a file that does not open is
    // passed over. Always true, as a listing callback.
    static bool ScanFontFile(const char* path, FileIndex* index);
    // The information under the key, else under the PostScript name an alias gives.
    static bool FindByName(Cache* cache, Aliases* aliases, const char* key, TTFInfo** out);

    // Fills this object from the font file; false on any failure.
    bool DefineByFile(const FileInfo* fileInfo);
    // Fills this object from the built-in data of the font whose key is key.
    bool DefineBuiltIn(const char* key);

    // Opens the file into collection (its member) or font; throws on failure.
    static TTFFile* DoOpen(const FileInfo* fileInfo, TTCFile& collection, TTFFile& font);
    void DoLoad(TTFFile* font);
    void CreateAdvanceWidth(TTFFile* font);

    // The host text of the chosen name record; owned by the record. Null when none.
    static const char* GetNameString(TTFFile* font, uint16_t nameID, bool macintoshOnly);
    static EncodingTable* GetUnicodeCmap(TTFFile* font);
    static EncodingTable* GetMacCmap(TTFFile* font);
    static bool GetGlyphIndex(const EncodingTable* unicodeTable, const EncodingTable* macTable, uint16_t code,
                              uint16_t* glyph);
    static bool GetGlyphHeight(TTFFile* font, uint16_t code, int16_t* height);

    bool GetAdvanceWidth(uint16_t code, uint16_t* width) const;
    // isFixedPitch is 0 and the panose proportion is not monospaced.
    bool IsProportional() const;
    // value x (1000 / unitsPerEm), the factor in double and the product in single precision.
    float ScaleTo1000(float value) const;
    // Reopens the font file and writes the width of each code; false for a built-in font.
    bool GetAdvanceWidths(const uint16_t* codes, int count, uint16_t* widths) const;

    // Splits name,style at the first comma into buffers of the given sizes
    // (each may be null); false when a part does not fit.
    static bool SplitFontName(const char* text, char* name, size_t nameSize, char* style, size_t styleSize);
    // "name,style" (or "name" for an empty style) into out of outSize bytes; null when it does not fit.
    static char* MakeBaseFontName(char* out, size_t outSize, const char* name, const char* style);

    FileInfo file{"", -1};
    TempString fullName;
    TempString familyName;
    TempString postScriptName;
    int16_t capHeight = 0;
    int16_t xHeight = 0;
    uint16_t unitsPerEm = 0;
    int16_t boundingBox[4] = {0, 0, 0, 0};
    int16_t ascender = 0;
    int16_t descender = 0;
    int32_t italicAngle = 0;
    uint32_t isFixedPitch = 0;
    uint16_t weightClass = 0;
    uint16_t widthClass = 0;
    int16_t familyClass = 0;
    uint8_t panose[10] = {};
    uint16_t firstCharIndex = 0;
    uint16_t lastCharIndex = 0;
    uint32_t codePageRange[2] = {0, 0};
    std::unique_ptr<uint16_t[]> advanceWidths;
};
