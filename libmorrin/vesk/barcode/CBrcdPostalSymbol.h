// CBrcdPostalSymbol: the Japanese postal customer barcode, a four-state code of
// 67 bars for a postal code and an address indication.
#pragma once

#include <array>

#include "CBrcdSymbol.h"

class CBrcdPostalSymbol : public CBrcdSymbol
{
public:
    static constexpr int kPlaces = 20;
    static constexpr int kCheckModulus = 19;

    explicit CBrcdPostalSymbol(const BrcdParamData& param)
        : CBrcdSymbol(kBrcdPostal, param, "CBrcdPostalSymbol") {}

    void GetSize(BrcdSize& size, const char* data, long length) override;

    // How many bytes of valid data fill the 20 places: a letter takes two, and one that
    // does not fit whole ends the data encoded.
    static long EncodedLength(const char* data, long length);
    // The code values of the 20 places and the check character, from valid data; what
    // goes beyond EncodedLength is not encoded.
    static std::array<int, kPlaces + 1> Encode(const char* data, long length);

protected:
    void IsValidData(const char* data, long length) const override;
    void DrawSymbol(CBrcdWriter& writer, const char* data, long length) override;
};
