// CBrcdCODE128Symbol: Code 128 in code set C for an even count of digits, else
// in code sets A and B, switching only where a byte needs the other set.
#pragma once

#include <vector>

#include "CBrcdSymbol.h"

class CBrcdCODE128Symbol : public CBrcdSymbol
{
public:
    explicit CBrcdCODE128Symbol(const BrcdParamData& param)
        : CBrcdSymbol(kBrcdCODE128, param, "CBrcdCODE128Symbol") {}

    void GetSize(BrcdSize& size, const char* data, long length) override;

    // The symbol values of data: start, data values and switches, check, stop.
    std::vector<int> GetValues(const char* data, long length);

    static constexpr int kCodeA = 0;
    static constexpr int kCodeB = 1;
    static constexpr int kCodeC = 2;

protected:
    void IsValidData(const char* data, long length) const override;
    void DrawSymbol(CBrcdWriter& writer, const char* data, long length) override;

private:
    float GetBarsWidth(const std::vector<int>& values) const;

    // The code set while the values are chosen.
    int codeSet_ = kCodeA;
};
