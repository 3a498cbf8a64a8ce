// BrcdParamData: the parameter record of one barcode; CBrcdParam: the view that
// clears it, applies a kind's defaults and measures its text font; the kinds.
#pragma once

#include <cstdint>
#include <map>
#include <string>

// The symbologies by kind number.
enum BrcdKind {
    kBrcdJAN = 0,
    kBrcdPostal = 1,
    kBrcdUPC = 2,
    kBrcdITF = 3,
    kBrcdNW7 = 4,
    kBrcdCODE39 = 5,
    kBrcdCODE128 = 6,
};

// Lengths in millimetres before scaling; a length in modules is a multiple of module.
struct BrcdParamData
{
    static constexpr int kFontNameSize = 256;

    float module;        // narrow module width; postal: bar width and half the bar pitch
    float wideRatio;     // wide element in modules (ITF, NW7, CODE39)
    float charGap;       // gap after every character in modules (NW7, CODE39)
    float barHeight;     // height of the ordinary bars
    float guardHeight;   // JAN and UPC guard bars; equal to barHeight for no extension
    float quietLeft;
    float quietRight;
    bool checkDigit;     // add (or expect) the check character
    bool dispChar;       // draw the human-readable text
    char fontName[kFontNameSize]; // text font; also its resource name in the page content
    bool dispStartStop;  // NW7 and CODE39 text shows the start and stop characters
    int textPosition;    // 2 centred over the symbol, 1 standard JAN/UPC layout, else spread
    float textHeight;    // digit height used for the layout
    float fontWidth;     // horizontal font size
    float fontHeight;    // vertical font size; also the size of the measured ascent and descent
    float margin;        // on all four sides
    float bearerWidth;   // ITF bearer bar thickness
    float barExtension;  // ITF: bars reach this far below their bottom and above their top
    float barReduction;  // subtracted from the width of every bar (print gain)
    float scaleX;
    float scaleY;
    bool transparent;    // no white background under the symbol
    char prefixChar;     // JAN: the letter taken from the front of the data, 0 for none
};

// The ascent and descent of installed text fonts in thousandths of an em, each font
// looked up once by name: a lookup lists every installed face.
class CBrcdFontMetrics
{
public:
    // False when no installed family has the name or its metrics cannot be read.
    bool Find(const char* fontName, int32_t& ascent, int32_t& descent);
    void Clear() { known_.clear(); }

private:
    struct Metrics
    {
        bool found;
        int32_t ascent;
        int32_t descent;
    };
    std::map<std::string, Metrics> known_;
};

// A view on one record; owns nothing.
class CBrcdParam
{
public:
    explicit CBrcdParam(BrcdParamData* data) : data_(data) {}
    virtual ~CBrcdParam() = default;

    // Every field 0, false or empty.
    void Clear();
    // Clears the record and applies kind's defaults; false, the record
    // untouched, for a kind outside 0 to 6.
    bool SetDefaults(int kind);
    // Ascent and descent in millimetres of the installed family fontName at
    // the size fontHeight (the descent negative below the baseline); both 0
    // without dispChar or when no installed family has that name. Looked up in
    // known when given, else anew.
    void GetFontMetrics(float& ascent, float& descent, CBrcdFontMetrics* known = nullptr) const;

private:
    BrcdParamData* data_;
};

// The kind named by name ("JAN", "Postal", "UPC", "ITF", "NW7", "CODE39",
// "CODE128", exact bytes); -1 for null, empty or any other text.
int GetBrcdType(const char* name);
// Clears record and applies kind's defaults; false, the record untouched, for
// a kind outside 0 to 6 or a null record.
bool InitBrcdParam(int kind, BrcdParamData* record);
