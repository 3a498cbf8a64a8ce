// CBrcdNW7Symbol and CBrcdCODE39Symbol: NW-7 (Codabar) and Code 39, discrete
// symbologies of narrow and wide elements with a gap after every character.
#pragma once

#include <string>

#include "CBrcdSymbol.h"

// What NW7 and CODE39 share: the drawn character sequence is laid out
// character by character from a table of element patterns.
class CBrcdDiscreteSymbol : public CBrcdSymbol
{
public:
    void GetSize(BrcdSize& size, const char* data, long length) override;

protected:
    using CBrcdSymbol::CBrcdSymbol;

    void DrawSymbol(CBrcdWriter& writer, const char* data, long length) override;
    float GetNarrowestBar() const override;

    // The characters drawn, start and stop included.
    virtual std::string GetSequence(const char* data, long length) const = 0;
    // The characters shown as text.
    virtual std::string GetShownText(const char* data, long length, const std::string& sequence) const = 0;
    // The element pattern of a character of the sequence ("1" wide).
    virtual const char* GetPattern(char c) const = 0;

private:
    float GetBarsWidth(const std::string& sequence) const;
};

class CBrcdNW7Symbol : public CBrcdDiscreteSymbol
{
public:
    explicit CBrcdNW7Symbol(const BrcdParamData& param) : CBrcdDiscreteSymbol(kBrcdNW7, param, "CBrcdNW7Symbol") {}

protected:
    void IsValidData(const char* data, long length) const override;
    std::string GetSequence(const char* data, long length) const override;
    std::string GetShownText(const char* data, long length, const std::string& sequence) const override;
    const char* GetPattern(char c) const override;
};

class CBrcdCODE39Symbol : public CBrcdDiscreteSymbol
{
public:
    explicit CBrcdCODE39Symbol(const BrcdParamData& param)
        : CBrcdDiscreteSymbol(kBrcdCODE39, param, "CBrcdCODE39Symbol") {}

protected:
    void IsValidData(const char* data, long length) const override;
    std::string GetSequence(const char* data, long length) const override;
    std::string GetShownText(const char* data, long length, const std::string& sequence) const override;
    const char* GetPattern(char c) const override;
};
