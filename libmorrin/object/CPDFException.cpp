// Raising the PDF layers' error records.
#include "CPDFException.h"

#include <cstdarg>

void NoteFailure(const char* className, const char* methodName, int code, const std::string& message)
{
    CPDFException noted(className, methodName, code, message.c_str());
}

void ThrowInternal(const char* className, const char* methodName, const char* failedCall)
{
    throw CPDFException(className, methodName, kInternalError, failedCall);
}

void ThrowInternalBecause(const char* className, const char* methodName, const char* failedCall, const char* reason)
{
    CPDFException failed(className, methodName, kInternalError, failedCall);
    // A failure raised below on the way (a damaged object) is the truer cause.
    if (failed.cause)
        throw failed;
    NoteFailure(className, methodName, kInvalidFormat, reason);
    ThrowInternal(className, methodName, failedCall);
}

void ThrowFormat(const char* className, const char* methodName, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string message = FormatToString(format, args);
    va_end(args);
    throw CPDFException(className, methodName, kInvalidFormat, message.c_str());
}
