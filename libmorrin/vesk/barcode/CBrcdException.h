// CBrcdException: the barcode engine's error record, with the engine's own codes.
#pragma once

#include "base/Exception.h"

// Codes of the barcode engine, below the library's codes 1 to 5.
enum BrcdErrorCode {
    kBrcdUnknownSymbolType = -1,
    kBrcdInvalidParam = -2,
    kBrcdInvalidData = -3,
    kBrcdIncorrectCheckDigit = -4,
};

class CBrcdException : public Exception
{
public:
    CBrcdException() = default;
    CBrcdException(const char* className, const char* methodName, int code, const char* message = "")
        : Exception(className, methodName, code, message) {}

    // The engine's codes -1 to -4 and the library's 1 to 5 by name; empty otherwise.
    const char* GetTypeName() const override;
};
