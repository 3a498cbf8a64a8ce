// CPDFException: the error record of the PDF layers.
#pragma once

#include "base/Exception.h"

class CPDFException : public ErrorRecord
{
public:
    CPDFException() = default;
    CPDFException(const char* className, const char* methodName, int code, const char* message = nullptr)
        : ErrorRecord(className, methodName, code, message) {}
};

// "Class::Method()" names a called operation that failed (code 5).
[[noreturn]] void ThrowInternal(const char* className, const char* methodName, const char* failedCall);
// Throws code 4 with a message made printf-style.
[[noreturn]] void ThrowFormat(const char* className, const char* methodName, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
