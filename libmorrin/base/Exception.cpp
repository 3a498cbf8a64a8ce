// Error records: setting the fields and naming the codes.
#include "Exception.h"

#include <cerrno>

#include "FileUtil.h"

const char* ErrorTypeName(int code)
{
    static const char* const names[] = {
        "", "Runtime Library Error", "System Error", "User Error", "Invalid Format", "Internal Error",
    };
    if (code < 1 || code > 5)
        return "";
    return names[code];
}

ErrorRecord::ErrorRecord(const char* className, const char* methodName, int code, const char* message)
{
    Set(className, methodName, code, message);
}

void ErrorRecord::Set(const char* className, const char* methodName, int code, const char* message)
{
    // Read errno before anything here can change it.
    int lastError = errno;
    this->className.AssignCStr(className);
    this->methodName.AssignCStr(methodName);
    this->code = code;
    if (message) {
        this->message.AssignCStr(message);
        return;
    }
    if (code == kRuntimeLibraryError || code == kSystemError)
        this->message.AssignString(GetSystemErrorText(lastError));
    else
        this->message.Clear();
}

void ErrorRecord::Assign(const ErrorRecord& other)
{
    if (this == &other)
        return;
    className = other.className;
    methodName = other.methodName;
    code = other.code;
    message = other.message;
}

const char* ErrorRecord::GetTypeName() const
{
    return ErrorTypeName(code);
}

Exception Exception::CreateCopy(const ErrorRecord& other)
{
    Exception copy;
    copy.Assign(other);
    return copy;
}
