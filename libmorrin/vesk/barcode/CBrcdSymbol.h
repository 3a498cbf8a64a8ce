// CBrcdSymbol: the base of the barcode symbols (validation, size, drawing
// through a CBrcdWriter), the factory of symbols and the check characters.
#pragma once

#include <memory>

#include "CBrcdException.h"
#include "CBrcdParam.h"
#include "CBrcdWriter.h"

class CBrcdSymbol
{
public:
    CBrcdSymbol(const CBrcdSymbol&) = delete;
    CBrcdSymbol& operator=(const CBrcdSymbol&) = delete;

    // Width and height of the whole symbol rectangle in millimetres, for data
    // of length bytes; validates nothing.
    virtual void GetSize(BrcdSize& size, const char* data, long length) = 0;
    virtual ~CBrcdSymbol() = 0;
    // Validates the data, then draws it from writer's Begin to its End.
    // False when the data or the sizes are refused (nothing drawn) or the
    // drawing fails; error, when given, then holds the failure. Allocation
    // failures pass through as std::bad_alloc.
    virtual bool Draw(CBrcdWriter* writer, const char* data, long length, CBrcdException* error);

    int GetKind() const { return kind_; }
    // Text-font metrics are looked up in known (borrowed) rather than anew.
    void UseFontMetrics(CBrcdFontMetrics* known) { knownMetrics_ = known; }
    const BrcdParamData& GetParam() const { return param_; }

protected:
    CBrcdSymbol(int kind, const BrcdParamData& param, const char* className);

    // Throws a CBrcdException with code kBrcdInvalidData or
    // kBrcdIncorrectCheckDigit when the symbology cannot encode the data.
    virtual void IsValidData(const char* data, long length) const = 0;
    // The bars and the text, between the writer's Begin and End.
    virtual void DrawSymbol(CBrcdWriter& writer, const char* data, long length) = 0;
    // The narrowest bar the symbology draws, in millimetres before reduction and scaling.
    virtual float GetNarrowestBar() const { return param_.module; }

    [[noreturn]] void Refuse(int code) const;
    // Ascent and descent of the text font (CBrcdParam::GetFontMetrics), read once.
    void GetFontMetrics(float& ascent, float& descent);
    // The text zone under the bars of the common layout: textHeight less the
    // descent with text, else 0.
    float GetTextZone();
    // The size of the common layout for bars barsWidth wide (scaled).
    void GetLinearSize(BrcdSize& size, float barsWidth);

    // A bar of width millimetres (before scaling) at the current x, from
    // bottom to top (scaled); the current x moves past it.
    void DrawBar(CBrcdWriter& writer, float width, float bottom, float top);
    void Space(float width) { currentX_ += width * param_.scaleX; }
    // Elements alternating bar, space, bar ... from pattern: "1" wide, "0" narrow.
    void DrawWideNarrow(CBrcdWriter& writer, const char* pattern, bool startWithBar, float bottom, float top);

    // BeginText, SetTextParam (0, 0) and SetFont with the record's font.
    void BeginTextBlock(CBrcdWriter& writer);
    // The text of the common layout below bars from x0 to x1 (scaled), then EndText.
    void DrawLinearText(CBrcdWriter& writer, float x0, float x1, const char* text, long count);
    // Each of count characters alone, centred in its share of x0 to x1.
    static void ShowTextSpread(CBrcdWriter& writer, float x0, float x1, float y, const char* text, long count);
    // The whole text once, centred between x0 and x1.
    static void ShowTextCentered(CBrcdWriter& writer, float x0, float x1, float y, const char* text, long count);

    int kind_;
    BrcdParamData param_;
    const char* className_;
    // The left edge of the next element and the bottom of the bars while drawing.
    float currentX_ = 0;
    float barBottom_ = 0;

private:
    // Refuses sizes that leave the narrowest bar no width.
    void IsValidParam() const;

    CBrcdFontMetrics* knownMetrics_ = nullptr;
    bool metricsRead_ = false;
    float ascent_ = 0;
    float descent_ = 0;
};

// A symbol of kind holding a copy of record; null for a kind outside 0 to 6
// (error, when given: "CBrcdSymbol", "CreateBrcdSymbol", kBrcdUnknownSymbolType).
std::unique_ptr<CBrcdSymbol> CreateBrcdSymbol(int kind, const BrcdParamData* record, CBrcdException* error);

// The modulus-10 check digit, weights 3 and 1 from the rightmost digit; "0" for no digits.
char CheckDigitMod10W3(const char* digits, long count);
// The NW-7 modulus-16 check character over start, data and stop; "0" for none.
char CheckCharNW7(const char* chars, long count);
// The CODE39 modulus-43 check character; "0" for no characters.
char CheckCharCODE39(const char* chars, long count);
