// CBrcdException: the names of the barcode engine's error codes.
#include "CBrcdException.h"

namespace {

// By -code, from kBrcdUnknownSymbolType down to kBrcdIncorrectCheckDigit.
const char* const kEngineTypeNames[] = {"Unknown Symbol Type", "Invalid Param", "Invalid Data",
                                        "Incorrect Check Digit"};
constexpr int kEngineCodes = sizeof kEngineTypeNames / sizeof kEngineTypeNames[0];

} // namespace

const char* CBrcdException::GetTypeName() const
{
    if (code < 0 && code >= -kEngineCodes)
        return kEngineTypeNames[-code - 1];
    return ErrorTypeName(code);
}
