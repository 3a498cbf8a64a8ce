// CBarcode: the parameters, matrix and drawing of a BARCODE element's symbol, and
// the built-in OCR-B font for its text.
#include "vesk/CBarcode.h"

#include <cmath>
#include <cstring>

#include "content/CPDFGraphObj.h"
#include "content/CPDFMatrix.h"
#include "font/CPDFTrueTypeFont.h"
#include "fontfile/FontDesc.h"
#include "object/CPDFArray.h"
#include "vesk/CPlace.h"
#include "vesk/barcode/CBrcdPDFWriter.h"
#include "vesk/barcode/CBrcdPostalSymbol.h"
#include "vesk/barcode/CBrcdSymbol.h"

namespace {

// Turns a barcode's type, placement and parameters into a symbol on a page's content list, and
// builds the OCR-B font for its text. GetParam makes the parameter record with the symbology's
// defaults on first use, so SetParam has to run before Check, Draw or GetFontName to affect them.
// Check is a Draw on a throwaway list, and both leave the scaled size that FindOversize reads. An
// unknown symbology has no record, and Draw then succeeds without adding anything.
constexpr float kMillimetresPerInch = 25.4f;
constexpr float kPointsPerInch = 72;

// The built-in OCR-B metrics: every code from 32 on is one fixed width.
constexpr int32_t kOCRBFirstChar = 30;
constexpr int32_t kOCRBFirstPrinting = 32;
constexpr int32_t kOCRBLastChar = 255;
constexpr int32_t kOCRBWidth = 602;
constexpr int32_t kOCRBFontBBox[4] = {-19, -165, 622, 711};
constexpr const char* kOCRBName = "OCRB";

// 25.4 mm make 72 points, so a symbol 50.8 mm wide comes out at 144.
float PointsOf(float millimetres)
{
    return millimetres / kMillimetresPerInch * kPointsPerInch;
}

// A WIDTH or HEIGHT ending in "%" scales the symbol; a plain number (or nothing) keeps its size.
bool IsPercent(const TempString& text)
{
    return text.GetLength() > 0 && text.GetText()[text.GetLength() - 1] == '%';
}

// A to Z or a to z, whatever the C locale says of other bytes.
bool IsAsciiLetter(char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

// False only for a percent text that SizeFromText refuses. A plain or empty text succeeds with
// scale 1, whatever number it holds.
bool ScaleOf(const TempString& text, float* scale)
{
    *scale = 1;
    return !IsPercent(text) || SizeFromText(text.GetText(), 1, scale);
}

}  // namespace

CBarcode::CBarcode(const char* type, float x, float y, const char* width, const char* height, int32_t rotation,
                   CBrcdFontMetrics* fontMetrics)
    : kind_(GetBrcdType(type)), x_(x), y_(y), rotation_(rotation), fontMetrics_(fontMetrics)
{
    width_.AssignCStr(width ? width : "");
    height_.AssignCStr(height ? height : "");
}

CBarcode::~CBarcode() = default;

const char* CBarcode::FindInvalidArgument(TempString& found) const
{
    float scale = 1;
    if (!std::isfinite(x_) || !std::isfinite(y_)) {
        found.Format("%s=%f", std::isfinite(x_) ? "Y" : "X", static_cast<double>(std::isfinite(x_) ? y_ : x_));
        return found.GetText();
    }
    if (FindMalformedSize("WIDTH", width_.GetText(), found) || FindMalformedSize("HEIGHT", height_.GetText(), found))
        return found.GetText();
    if (!ScaleOf(width_, &scale)) {
        found.Format("WIDTH=%s", width_.GetText());
        return found.GetText();
    }
    if (!ScaleOf(height_, &scale)) {
        found.Format("HEIGHT=%s", height_.GetText());
        return found.GetText();
    }
    return nullptr;
}

// Compares the sizes the last Draw stored. They are 0 until a Draw has measured a symbol, so an
// earlier call returns null.
const char* CBarcode::FindOversize(TempString& found) const
{
    if (drawnWidth_ > kLargestPageSize)
        FormatOversize("WIDTH", width_.GetText(), drawnWidth_, found);
    else if (drawnHeight_ > kLargestPageSize)
        FormatOversize("HEIGHT", height_.GetText(), drawnHeight_, found);
    else
        return nullptr;
    return found.GetText();
}

BrcdParamData* CBarcode::GetParam()
{
    // A negative kind_ is an unknown symbology. When InitBrcdParam fails param_ stays null too,
    // and the next call tries again.
    if (param_ || kind_ < 0)
        return param_.get();
    auto record = std::make_unique<BrcdParamData>();
    if (InitBrcdParam(kind_, record.get()))
        param_ = std::move(record);
    return param_.get();
}

void CBarcode::SetParam(int32_t checkDigit, int32_t dispChar, bool embedFont, bool transparent)
{
    BrcdParamData* record = GetParam();
    if (!record)
        return;
    // The customer barcode has no human-readable text.
    if (kind_ == kBrcdPostal) {
        // 0 passes the range test below and so switches the text off, whatever the caller asked
        // for.
        dispChar = 0;
        embedFont = false;
    }
    // A value such as 2 leaves the flag as it is: the default, or what an earlier call set.
    if (checkDigit == 0 || checkDigit == 1)
        record->checkDigit = checkDigit == 1;
    if (dispChar == 0 || dispChar == 1)
        record->dispChar = dispChar == 1;
    embedFont_ = embedFont;
    record->transparent = transparent;
}

long CBarcode::EncodedLength(const char* data, long length) const
{
    return kind_ == kBrcdPostal ? CBrcdPostalSymbol::EncodedLength(data, length) : length;
}

const char* CBarcode::GetFontName()
{
    BrcdParamData* record = GetParam();
    return record && record->dispChar ? record->fontName : nullptr;
}

void CBarcode::GetMatrix(float w, float h, CPDFMatrix& matrix) const
{
    float scaleX = 1;
    float scaleY = 1;
    ScaleOf(width_, &scaleX);
    ScaleOf(height_, &scaleY);
    float tx = 0;
    float ty = 0;
    TurnOffset(rotation_, w, h, &tx, &ty);
    matrix.SetIdentity();
    // TurnOffset works from the unscaled w and h, so its offset goes in before the scale; the move
    // to x_ and y_ comes last and is neither scaled nor turned.
    matrix.Translate(tx, ty);
    matrix.Scale(scaleX, scaleY);
    matrix.Rotate(static_cast<float>(rotation_));
    matrix.Translate(x_, y_);
}

bool CBarcode::Check(const char* data, long length, CBrcdException* error)
{
    CPDFGraphObjs scratch;
    return Draw(scratch, "", nullptr, data, length, error);
}

bool CBarcode::Draw(CPDFGraphObjs& content, const char* stateName, CPDFFont* font, const char* data, long length,
                    CBrcdException* error)
{
    const BrcdParamData* param = GetParam();
    if (!param)
        return true;
    // A copy, because the JAN case below changes it for this data only and param_ must keep its
    // values for the next Draw. The symbol gets its address, so it is declared first and outlives
    // the symbol.
    BrcdParamData record = *param;
    // JAN data led by a letter shows the letter before the symbol and encodes the rest.
    if (kind_ == kBrcdJAN && length > 0 && IsAsciiLetter(data[0])) {
        // For "A4912345" the prefix is A, data moves on to "4912345" and length drops from 8 to 7.
        record.guardHeight = record.barHeight;
        record.prefixChar = data[0];
        ++data;
        --length;
    }
    std::unique_ptr<CBrcdSymbol> symbol = CreateBrcdSymbol(kind_, &record, error);
    if (!symbol)
        return false;
    symbol->UseFontMetrics(fontMetrics_);
    BrcdSize size;
    symbol->GetSize(size, data, length);
    CPDFMatrix matrix;
    GetMatrix(PointsOf(size.width), PointsOf(size.height), matrix);
    float scaleX = 1;
    float scaleY = 1;
    ScaleOf(width_, &scaleX);
    ScaleOf(height_, &scaleY);
    // Stored before the symbol draws, so data refused by the symbol's Draw still leaves a size. A
    // failure in CreateBrcdSymbol leaves the previous size standing.
    drawnWidth_ = PointsOf(size.width) * scaleX;
    drawnHeight_ = PointsOf(size.height) * scaleY;
    content.Add_q();
    content.Add_cmFromMatrix(matrix);
    content.Add_gs(stateName);
    CBrcdPDFWriter writer(&content, font);
    // Returning here leaves the q above without its Q, so after false the caller must not use
    // content as it stands.
    if (!symbol->Draw(&writer, data, length, error))
        return false;
    content.Add_Q();
    return true;
}

std::unique_ptr<CPDFFont> CreateOCRBFont(CPDFDoc* doc)
{
    FontDesc metrics;
    metrics.ascent = 706;
    metrics.capHeight = 648;
    metrics.descent = -164;
    metrics.flags = CPDFFontDesc::kNonsymbolic;
    std::copy(kOCRBFontBBox, kOCRBFontBBox + 4, metrics.fontBBox);
    metrics.fontName.AssignCStr(kOCRBName);
    metrics.italicAngle = 0;
    metrics.stemV = 94;
    metrics.xHeight = 486;
    std::unique_ptr<CPDFFontDesc> desc = CPDFFontDesc::CreateFromFontDesc(doc, &metrics);
    auto widths = std::make_unique<CPDFArray>();
    for (int32_t code = kOCRBFirstChar; code <= kOCRBLastChar; ++code) {
        // Codes 30 and 31 get width 0 and codes 32 to 255 get 602, which makes 226 entries, one
        // for each code in the range passed to Create.
        if (!widths->PushAtom(std::make_unique<CPDFInt>(code < kOCRBFirstPrinting ? 0 : kOCRBWidth)))
            return nullptr;
    }
    auto font = std::make_unique<CPDFTrueTypeFont>();
    if (!desc ||
        !font->Create(doc, kOCRBName, kOCRBFirstChar, kOCRBLastChar, std::move(widths), std::move(desc)) ||
        !font->Set_Encoding("WinAnsiEncoding"))
        return nullptr;
    return font;
}
