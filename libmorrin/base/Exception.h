// Error records of the library: the shared four fields and the base library's Exception.
#pragma once

#include <exception>
#include <new>

#include "TempString.h"

// Error codes shared by every error record of the library.
enum ErrorCode {
    kRuntimeLibraryError = 1,
    kSystemError = 2,
    kUserError = 3,
    kInvalidFormat = 4,
    kInternalError = 5,
};

// Class name, method name, code and message of a failure. Exception and the
// PDF layers' error record both carry these; the log writes either.
class ErrorRecord : public std::exception
{
public:
    ErrorRecord() = default;
    ErrorRecord(const char* className, const char* methodName, int code, const char* message);
    ~ErrorRecord() override = default;

    // Stores the fields; without a message, codes 1 and 2 take the text of the
    // current C runtime error and the others stay empty.
    void Set(const char* className, const char* methodName, int code, const char* message);
    void Assign(const ErrorRecord& other);

    // The name of the code, empty for a code outside 1 to 5.
    virtual const char* GetTypeName() const;
    const char* what() const noexcept override { return message.GetText(); }

    TempString className;
    TempString methodName;
    int code = 0;
    TempString message;
};

class Exception : public ErrorRecord
{
public:
    Exception() = default;
    Exception(const char* className, const char* methodName, int code, const char* message = nullptr)
        : ErrorRecord(className, methodName, code, message) {}
    static Exception CreateEmpty() { return Exception(); }
    static Exception CreateCopy(const ErrorRecord& other);
};

// The name of an error code, empty for an unknown one.
const char* ErrorTypeName(int code);

// Runs body and returns its result; any exception but an allocation failure
// becomes the value-initialised result (false, null). The failure shape of
// calls that report failure by their result alone.
template <class Body>
auto FailSoft(Body body) -> decltype(body())
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        return decltype(body())();
    }
}
