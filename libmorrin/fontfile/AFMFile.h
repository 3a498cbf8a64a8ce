// AFMFile: the Adobe font metrics of one font, read from an AFM file or taken
// from the built-in metrics of the standard and Japanese CID fonts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/TempArray.h"
#include "base/TempDict.h"
#include "base/TempString.h"

class FontEncoding;
class Load;
struct BuiltInMetrics;

// Filled once, then only read. The fields are read directly by the font classes.
class AFMFile
{
public:
    // The metrics of one character.
    class CharMetric
    {
    public:
        CharMetric(const char* name, int16_t code, int16_t horizontalAdvance, int16_t verticalAdvance,
                   const int16_t verticalOrigin[2], const int16_t bbox[4]);
        virtual ~CharMetric();

        // -1 when the character is not encoded.
        int16_t code;
        int16_t horizontalAdvance;
        int16_t verticalAdvance;
        int16_t verticalOrigin[2];
        TempString glyphName;
        int16_t bbox[4];
    };

    using Cache = TempDict<TempString, AFMFile*>;
    using Aliases = TempDict<TempString, TempString>;
    using CIDMetrics = TempArray<CharMetric*>;

    // Bytes of one line with its zero byte; the rest of a longer line is read as the next line.
    static constexpr long kLineBufferSize = 255;
    // Room of the joined AFM directory, name and extension with the zero byte.
    static constexpr size_t kMaxPathSize = 260;
    // Growth step of the metrics by CID.
    static constexpr int kCIDGrowthStep = 1000;
    static constexpr const char* kExtension = ".afm";

    AFMFile();
    AFMFile(const AFMFile&) = delete;
    AFMFile& operator=(const AFMFile&) = delete;
    virtual ~AFMFile();

    // Indexes every regular file of directory (not its subfolders) by FontName,
    // and FullName as an alias. False when an argument is null.
    static bool ScanDirectory(Cache* cache, Aliases* aliases, const char* directory);
    // Listing callback of ScanDirectory (userData: the two maps); always true.
    static bool ScanFontFile(const char* path, void* maps);
    // The metrics under the font name, else under the font name an alias gives.
    static bool FindByName(Cache* cache, Aliases* aliases, const char* name, AFMFile** out);

    // The process-wide AFM directory ("" or ending in '/') that LoadByName reads.
    static void SetDirectory(const char* directory);
    static std::string GetDirectory();

    // Parses the process-wide AFM directory + name + ".afm" when that file exists.
    bool LoadByName(const char* name);
    // Reads one AFM file; false for every failure (nothing is reset).
    bool Parse(const char* path);
    // The parser proper; throws Exception code 4 ("AFMFile", "DoLoad") on malformed input.
    void DoLoad(Load& in);

    // Built-in metrics of one of the 16 fonts (exact name); false for any other.
    bool DefineByName(const char* name);
    // Enters count built-in character lines.
    void DefineCharMetrics(const char* const* lines, int count);

    bool AddCharMetric(const char* key, int16_t code, int16_t horizontalAdvance, int16_t verticalAdvance,
                       const int16_t verticalOrigin[2], const int16_t bbox[4], const char* glyphName);
    bool AddCIDCharMetric(uint16_t cid, int16_t code, int16_t horizontalAdvance, int16_t verticalAdvance,
                          const int16_t verticalOrigin[2], const int16_t bbox[4], const char* name);

    // The record of a glyph name; null for a null or unknown name.
    CharMetric* GetCharMetric(const char* name) const;
    // The first CID above after (pass 0 to start) that has metrics; -1 when none.
    // CID 0 is never visited.
    int NextCID(int after) const;
    const CIDMetrics& GetCIDMetrics() const { return *metricsByCID; }
    int GetCharMetricCount() const { return metricsByName->GetCount(); }

    TempString fontName;
    TempString fullName;
    TempString familyName;
    TempString weight;
    int16_t fontBBox[4] = {0, 0, 0, 0};
    TempString version;
    TempString notice;
    TempString encodingScheme;
    int16_t mappingScheme = 0;
    int16_t escChar = 0;
    TempString characterSet;
    int16_t characters = 0;
    bool isBaseFont = false;
    int16_t vVector[2] = {0, 0};
    bool isFixedV = false;
    bool isCIDFont = false;
    int16_t capHeight = 0;
    int16_t xHeight = 0;
    int16_t ascender = 0;
    int16_t descender = 0;
    int16_t stdHW = 0;
    int16_t stdVW = 0;
    int16_t underlinePosition = 0;
    int16_t underlineThickness = 0;
    int16_t italicAngle = 0;
    int16_t charWidth[2] = {0, 0};
    bool isFixedPitch = false;
    std::unique_ptr<TempDict<TempString, CharMetric*>> metricsByName;
    std::unique_ptr<CIDMetrics> metricsByCID;
    // Built when the encoding scheme is "FontSpecific": the codes of the encoded characters.
    std::unique_ptr<FontEncoding> fontSpecificEncoding;

private:
    void ReadHeaderLine(const char* line);
    void ReadCharMetricLine(const char* line);
    void SetEncodingScheme(const char* text);
    bool SizeCIDMetrics(int count);
    void FillBuiltIn(const BuiltInMetrics& font);
};
