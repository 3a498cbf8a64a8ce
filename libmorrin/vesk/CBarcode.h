// CBarcode: one linear barcode that a BARCODE element draws at its end, with its
// symbology, placement and parameter record; CreateOCRBFont: the built-in text font.
#pragma once

#include <cstdint>
#include <memory>

#include "base/TempString.h"
#include "vesk/barcode/CBrcdParam.h"

class CBrcdException;
class CBrcdFontMetrics;
class CPDFDoc;
class CPDFFont;
class CPDFGraphObjs;
class CPDFMatrix;

class CBarcode
{
public:
    // type: a symbology name (GetBrcdType); any other text makes a barcode that
    // draws nothing. NULL texts count as empty. fontMetrics (borrowed), when given,
    // holds the text font's metrics once looked up.
    CBarcode(const char* type, float x, float y, const char* width, const char* height, int32_t rotation,
             CBrcdFontMetrics* fontMetrics = nullptr);
    virtual ~CBarcode();

    // The first argument that cannot place a symbol as "KEY=value"; null when all can.
    const char* FindInvalidArgument(TempString& found) const;

    // Applies a BRCDPARAM element: 0 or 1 sets the check-digit and text flags, any
    // other value keeps the symbology's default; Postal never shows text or embeds.
    void SetParam(int32_t checkDigit, int32_t dispChar, bool embedFont, bool transparent);
    // The text font's name when the barcode shows text; null otherwise.
    const char* GetFontName();
    bool GetEmbedFont() const { return embedFont_; }

    // False, error filled, when the symbology refuses data; draws on a scratch list only.
    bool Check(const char* data, long length, CBrcdException* error);
    // The first bytes of data that the symbol encodes: all of them, but for a Postal
    // symbol those that fill its 20 places.
    long EncodedLength(const char* data, long length) const;
    // After Check or Draw: the scale text that makes the symbol larger than the largest
    // page as "KEY=value: size"; null when it fits.
    const char* FindOversize(TempString& found) const;
    // Appends q, cm with the barcode matrix, gs with stateName, the symbol drawn with
    // font (null: no text) and Q; nothing for an unknown symbology. False, error
    // filled, when the symbol refuses the data or fails (content is then unfinished).
    bool Draw(CPDFGraphObjs& content, const char* stateName, CPDFFont* font, const char* data, long length,
              CBrcdException* error);
    // The matrix placing a symbol of w by h points at (x, y), scaled and turned.
    void GetMatrix(float w, float h, CPDFMatrix& matrix) const;

private:
    // The record, made with the symbology's defaults on first use; null for an
    // unknown symbology.
    BrcdParamData* GetParam();

    int kind_;
    float x_;
    float y_;
    TempString width_;
    TempString height_;
    int32_t rotation_;
    bool embedFont_ = false;
    CBrcdFontMetrics* fontMetrics_;
    std::unique_ptr<BrcdParamData> param_;
    // The symbol's size as last drawn, scaled, in points.
    float drawnWidth_ = 0;
    float drawnHeight_ = 0;
};

// The non-embedded OCR-B TrueType font of fixed metrics, bound to doc; null on failure.
std::unique_ptr<CPDFFont> CreateOCRBFont(CPDFDoc* doc);
