// CBrcdITFSymbol: Interleaved 2 of 5, digits coded in pairs of bars and spaces.
#pragma once

#include <string>

#include "CBrcdSymbol.h"

class CBrcdITFSymbol : public CBrcdSymbol
{
public:
    explicit CBrcdITFSymbol(const BrcdParamData& param) : CBrcdSymbol(kBrcdITF, param, "CBrcdITFSymbol") {}

    void GetSize(BrcdSize& size, const char* data, long length) override;

protected:
    void IsValidData(const char* data, long length) const override;
    void DrawSymbol(CBrcdWriter& writer, const char* data, long length) override;
    float GetNarrowestBar() const override;

private:
    // The width of the bars from the start pattern to the stop pattern (scaled).
    float GetBarsWidth(long length) const;
    // The data, with its check digit when it has an odd number of digits.
    std::string GetDigits(const char* data, long length) const;
    // A frame of bearerWidth around quiet zones and bars.
    void DrawBearer(CBrcdWriter& writer, const BrcdSize& size);
};
