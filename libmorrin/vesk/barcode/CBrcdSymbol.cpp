// CBrcdSymbol: validation and drawing shared by the barcode symbols, the
// common layout of the linear symbologies, the factory and the check characters.
#include "CBrcdSymbol.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "BarcodeTables.h"
#include "base/Limits.h"
#include "CBrcdCODE128Symbol.h"
#include "CBrcdITFSymbol.h"
#include "CBrcdJANSymbol.h"
#include "CBrcdNW7Symbol.h"
#include "CBrcdPostalSymbol.h"

namespace {

// The position of c in alphabet, 0 for a byte that is not in it.
int ValueIn(const char* alphabet, char c)
{
    // The result 0 is also the position of the alphabet's first character, so a byte outside the
    // alphabet adds nothing to a check sum and is not reported.
    const void* found = c ? std::memchr(alphabet, c, std::strlen(alphabet)) : nullptr;
    return found ? static_cast<int>(static_cast<const char*>(found) - alphabet) : 0;
}

} // namespace

// The record is copied, but className is kept as a pointer, so its text must outlive the symbol.
CBrcdSymbol::CBrcdSymbol(int kind, const BrcdParamData& param, const char* className)
    : kind_(kind), param_(param), className_(className)
{
}

// Although pure virtual, the destructor needs this body because the destructors of derived classes
// call it.
CBrcdSymbol::~CBrcdSymbol() = default;

bool CBrcdSymbol::Draw(CBrcdWriter* writer, const char* data, long length, CBrcdException* error)
{
    try {
        if (length > Limits::kBarcodeData)
            Refuse(kBrcdInvalidData);
        // Data, sizes and writer are checked in this order before Begin, so a refusal leaves the
        // writer untouched.
        IsValidData(data, length);
        IsValidParam();
        if (!writer)
            throw CBrcdException(className_, "Draw", kInternalError);
        BrcdSize size;
        GetSize(size, data, length);
        // The drawing state starts over here, so one symbol can be drawn repeatedly.
        currentX_ = 0;
        barBottom_ = 0;
        writer->Begin(size, param_.transparent);
        // An exception from here skips End, which leaves the writer between its Begin and End.
        DrawSymbol(*writer, data, length);
        writer->End();
        return true;
    } catch (const std::bad_alloc&) {
        // This handler has to stand before the catch-all, which would otherwise turn a lack of
        // memory into kInternalError.
        throw;
    } catch (const CBrcdException& refused) {
        if (error)
            error->Assign(refused);
    } catch (...) {
        if (error)
            error->Set(className_, "Draw", kInternalError, "");
    }
    return false;
}

void CBrcdSymbol::Refuse(int code) const
{
    throw CBrcdException(className_, "IsValidData", code);
}

void CBrcdSymbol::IsValidParam() const
{
    float nominal = GetNarrowestBar() * param_.scaleX;
    float reduced = (GetNarrowestBar() - param_.barReduction) * param_.scaleX;
    // The negated comparisons also refuse NaN, which a plain "<= 0" would let through. A narrowest
    // bar of 0.25 with a reduction of 0.25 leaves 0 and is refused.
    if (!(nominal > 0) || !(reduced > 0) || !std::isfinite(nominal) || !std::isfinite(reduced))
        throw CBrcdException(className_, "Draw", kBrcdInvalidParam);
}

void CBrcdSymbol::GetFontMetrics(float& ascent, float& descent)
{
    // The metrics are kept after the first successful read, so a later UseFontMetrics has no
    // effect on this symbol.
    if (!metricsRead_) {
        CBrcdParam(&param_).GetFontMetrics(ascent_, descent_, knownMetrics_);
        metricsRead_ = true;
    }
    ascent = ascent_;
    descent = descent_;
}

float CBrcdSymbol::GetTextZone()
{
    if (!param_.dispChar || param_.textHeight < 0)
        return 0;
    float ascent, descent;
    GetFontMetrics(ascent, descent);
    return param_.textHeight - descent;
}

void CBrcdSymbol::GetLinearSize(BrcdSize& size, float barsWidth)
{
    // barsWidth is already scaled and so stays outside the product: margin 1, quiet zones of 2,
    // scaleX 2 and bars of 30 give (2 + 4) * 2 + 30 = 42.
    size.width = (2 * param_.margin + param_.quietLeft + param_.quietRight) * param_.scaleX + barsWidth;
    size.height = (2 * param_.margin + param_.barHeight + GetTextZone()) * param_.scaleY;
}

void CBrcdSymbol::DrawBar(CBrcdWriter& writer, float width, float bottom, float top)
{
    // The bar is a stroked line whose left edge lies on currentX_, so the reduction comes off its
    // right side. Width 0.5, reduction 0.1 and scaleX 2 give a line of 0.8 centred 0.4 further on,
    // while currentX_ moves the full 1.0 and the pitch of the elements is kept.
    float lineWidth = (width - param_.barReduction) * param_.scaleX;
    float x = currentX_ + lineWidth / 2;
    // The width has to be set before LineTo, which strokes at once.
    writer.SetLineWidth(lineWidth);
    writer.NewPath();
    writer.MoveTo(x, bottom);
    writer.LineTo(x, top);
    writer.EndPath();
    currentX_ += width * param_.scaleX;
}

void CBrcdSymbol::DrawWideNarrow(CBrcdWriter& writer, const char* pattern, bool startWithBar, float bottom,
                                 float top)
{
    bool bar = startWithBar;
    for (const char* element = pattern; *element; ++element, bar = !bar) {
        float width = *element == '1' ? param_.wideRatio * param_.module : param_.module;
        if (bar)
            DrawBar(writer, width, bottom, top);
        else
            Space(width);
    }
}

void CBrcdSymbol::BeginTextBlock(CBrcdWriter& writer)
{
    writer.BeginText();
    writer.SetTextParam(0, 0);
    writer.SetFont(param_.fontName, param_.fontWidth * param_.scaleX, param_.fontHeight * param_.scaleY);
}

void CBrcdSymbol::DrawLinearText(CBrcdWriter& writer, float x0, float x1, const char* text, long count)
{
    float ascent, descent;
    GetFontMetrics(ascent, descent);
    // Subtracting the descent puts the font's descent line on the margin: margin 1, descent -0.5
    // and scaleY 2 give a baseline of 3.
    float baseline = (param_.margin - descent) * param_.scaleY;
    BeginTextBlock(writer);
    // Position 2 centres the text over bars and quiet zones together, so unequal quiet zones shift
    // it off the middle of the bars. Other values spread it under the bars alone.
    if (param_.textPosition == 2)
        ShowTextCentered(writer, x0 - param_.quietLeft * param_.scaleX, x1 + param_.quietRight * param_.scaleX,
                         baseline, text, count);
    else
        ShowTextSpread(writer, x0, x1, baseline, text, count);
    writer.EndText();
}

void CBrcdSymbol::ShowTextSpread(CBrcdWriter& writer, float x0, float x1, float y, const char* text, long count)
{
    // Leaving here also keeps the division below from meeting a count of 0.
    if (count <= 0)
        return;
    // Four characters from 0 to 40 get a step of 10 and are centred on 5, 15, 25 and 35.
    float step = (x1 - x0) / static_cast<float>(count);
    for (long i = 0; i < count; ++i)
        writer.ShowText(x0 + static_cast<float>(i) * step + step / 2, y, text + i, 1);
}

void CBrcdSymbol::ShowTextCentered(CBrcdWriter& writer, float x0, float x1, float y, const char* text, long count)
{
    if (count <= 0)
        return;
    writer.ShowText(x0 + (x1 - x0) / 2, y, text, count > INT_MAX ? INT_MAX : static_cast<int>(count));
}

std::unique_ptr<CBrcdSymbol> CreateBrcdSymbol(int kind, const BrcdParamData* record, CBrcdException* error)
{
    if (record) {
        switch (kind) {
        case kBrcdJAN:
            return std::make_unique<CBrcdJANSymbol>(*record);
        case kBrcdPostal:
            return std::make_unique<CBrcdPostalSymbol>(*record);
        case kBrcdUPC:
            return std::make_unique<CBrcdUPCSymbol>(*record);
        case kBrcdITF:
            return std::make_unique<CBrcdITFSymbol>(*record);
        case kBrcdNW7:
            return std::make_unique<CBrcdNW7Symbol>(*record);
        case kBrcdCODE39:
            return std::make_unique<CBrcdCODE39Symbol>(*record);
        case kBrcdCODE128:
            return std::make_unique<CBrcdCODE128Symbol>(*record);
        default:
            break;
        }
    }
    // A null record is reported as kBrcdInvalidParam whatever the kind.
    if (error)
        error->Set("CBrcdSymbol", "CreateBrcdSymbol", record ? kBrcdUnknownSymbolType : kBrcdInvalidParam, "");
    return nullptr;
}

char CheckDigitMod10W3(const char* digits, long count)
{
    if (!digits || count <= 0)
        return '0';
    int sum = 0;
    for (long i = 0; i < count; ++i) {
        // Counting from the right gives the last digit weight 3 for odd and even lengths alike.
        // "123" sums to 1 * 3 + 2 * 1 + 3 * 3 = 14, which leaves 4 and gives the check digit 6.
        int weight = (count - 1 - i) % 2 == 0 ? 3 : 1;
        // Reducing at each step keeps the sum small however long the input is. The characters must
        // be digits, as they are not checked here.
        sum = (sum + weight * (digits[i] - '0')) % 10;
    }
    // The outer modulus turns 10 into 0 when the sum is a multiple of 10.
    return static_cast<char>('0' + (10 - sum) % 10);
}

char CheckCharNW7(const char* chars, long count)
{
    if (!chars || count <= 0)
        return '0';
    int remainder = 0;
    for (long i = 0; i < count; ++i)
        remainder = (remainder + ValueIn(BarcodeTables::kNW7Chars, chars[i])) % 16;
    // The check character brings the total to a multiple of 16: remainder 5 takes index 11.
    // Remainder 0 would index 16, beyond the values 0 to 15, and is therefore answered apart.
    return remainder == 0 ? '0' : BarcodeTables::kNW7Chars[16 - remainder];
}

char CheckCharCODE39(const char* chars, long count)
{
    if (!chars || count <= 0)
        return '0';
    int remainder = 0;
    for (long i = 0; i < count; ++i)
        remainder = (remainder + ValueIn(BarcodeTables::kCODE39Chars, chars[i])) % 43;
    // Unlike the NW-7 character, this one is the remainder itself, 0 to 42, not its complement.
    return BarcodeTables::kCODE39Chars[remainder];
}
