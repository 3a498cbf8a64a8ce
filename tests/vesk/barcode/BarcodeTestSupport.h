// Helpers of the barcode engine tests: a writer that records the drawing, the
// bars read back from it, and records made from a kind's defaults.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "vesk/barcode/CBrcdParam.h"
#include "vesk/barcode/CBrcdSymbol.h"
#include "vesk/barcode/CBrcdWriter.h"

namespace barcodetest {

// A stroked line as the symbol drew it, in millimetres.
struct Bar
{
    float left;
    float right;
    float bottom;
    float top;
};

// A piece of text as the symbol showed it.
struct Shown
{
    float x;
    float y;
    std::string text;
};

// Keeps every call: the calls by name in order, the bars and the texts.
class RecordingWriter : public CBrcdWriter
{
public:
    void Begin(const BrcdSize& s, bool transparent) override
    {
        calls.push_back(transparent ? "Begin transparent" : "Begin");
        size = s;
    }
    void SetLineWidth(float width) override
    {
        calls.push_back("SetLineWidth");
        lineWidth = width;
    }
    void NewPath() override { calls.push_back("NewPath"); }
    void MoveTo(float x, float y) override
    {
        calls.push_back("MoveTo");
        atX = x;
        atY = y;
    }
    void LineTo(float x, float y) override
    {
        calls.push_back("LineTo");
        bars.push_back({atX - lineWidth / 2, atX + lineWidth / 2, std::min(atY, y), std::max(atY, y)});
        EXPECT_FLOAT_EQ(x, atX) << "bars are vertical";
        atY = y;
    }
    void FillRect(float, float, float, float) override { calls.push_back("FillRect"); }
    void EndPath() override { calls.push_back("EndPath"); }
    void BeginText() override { calls.push_back("BeginText"); }
    void SetFont(const char* name, float sizeX, float sizeY) override
    {
        calls.push_back("SetFont");
        font = name;
        fontSizeX = sizeX;
        fontSizeY = sizeY;
    }
    void SetTextParam(int32_t, int32_t) override { calls.push_back("SetTextParam"); }
    void ShowText(float x, float y, const char* chars, int count) override
    {
        calls.push_back("ShowText");
        shown.push_back({x, y, std::string(chars, static_cast<size_t>(count))});
    }
    void EndText() override { calls.push_back("EndText"); }
    void End() override { calls.push_back("End"); }

    // The shown pieces joined.
    std::string ShownText() const
    {
        std::string text;
        for (const Shown& piece : shown)
            text += piece.text;
        return text;
    }

    std::vector<std::string> calls;
    std::vector<Bar> bars;
    std::vector<Shown> shown;
    BrcdSize size;
    std::string font;
    float fontSizeX = 0;
    float fontSizeY = 0;

private:
    float lineWidth = 0;
    float atX = 0;
    float atY = 0;
};

// A record of kind's defaults; checkDigit and dispChar changed when given (0 or 1).
inline BrcdParamData Defaults(int kind, int checkDigit = -1, int dispChar = -1)
{
    BrcdParamData record;
    EXPECT_TRUE(InitBrcdParam(kind, &record));
    if (checkDigit >= 0)
        record.checkDigit = checkDigit != 0;
    if (dispChar >= 0)
        record.dispChar = dispChar != 0;
    return record;
}

// Draws data with record into writer; the error's text ("" on success).
inline std::string DrawInto(RecordingWriter& writer, int kind, const BrcdParamData& record, const std::string& data)
{
    CBrcdException error;
    std::unique_ptr<CBrcdSymbol> symbol = CreateBrcdSymbol(kind, &record, &error);
    if (!symbol)
        return "no symbol";
    if (symbol->Draw(&writer, data.data(), static_cast<long>(data.size()), &error))
        return "";
    return error.className.ToString() + "/" + error.methodName.ToString() + "/" + error.GetTypeName();
}

// The symbol's size for data.
inline BrcdSize SizeOf(int kind, const BrcdParamData& record, const std::string& data)
{
    BrcdSize size;
    std::unique_ptr<CBrcdSymbol> symbol = CreateBrcdSymbol(kind, &record, nullptr);
    EXPECT_TRUE(symbol);
    if (symbol)
        symbol->GetSize(size, data.data(), static_cast<long>(data.size()));
    return size;
}

// The widths of bars and spaces from the first bar's left edge to the last
// bar's right edge, in modules of module millimetres, as a text of digits
// when every width is a whole number of modules.
inline std::string ModuleWidths(const std::vector<Bar>& bars, float module)
{
    std::string widths;
    for (size_t i = 0; i < bars.size(); ++i) {
        if (i > 0)
            widths += std::to_string(std::lround((bars[i].left - bars[i - 1].right) / module));
        widths += std::to_string(std::lround((bars[i].right - bars[i].left) / module));
    }
    return widths;
}

}  // namespace barcodetest
