// Raising the PDF layers' error records.
#include "CPDFException.h"

#include <cstdarg>

void ThrowInternal(const char* className, const char* methodName, const char* failedCall)
{
    throw CPDFException(className, methodName, kInternalError, failedCall);
}

void ThrowFormat(const char* className, const char* methodName, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string message = FormatToString(format, args);
    va_end(args);
    throw CPDFException(className, methodName, kInvalidFormat, message.c_str());
}
