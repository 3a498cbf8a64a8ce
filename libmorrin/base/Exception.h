// Error records of the library: the shared four fields and the base library's Exception.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <string>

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

    // Records where the failure was found (empty file, negative numbers: not known;
    // an object of an object stream names the stream, and offset is then a position
    // in its decoded data) and, for a failure of its own, makes this record the
    // thread's innermost one again.
    void SetPlace(const char* file, int64_t objNum, int64_t genNum, int64_t offset, int64_t objStreamNum = -1);
    bool HasPlace() const { return !file.IsEmpty() || objNum >= 0 || offset >= 0 || objStreamNum >= 0; }
    // The same for the failure that started this one: the cause of a code 5 record,
    // else this record; nothing when that one knows its place already.
    void PlaceCause(const char* file, int64_t objNum, int64_t genNum, int64_t offset, int64_t objStreamNum = -1);
    // What a user reads: the place, the message and the innermost cause, as in
    // "CPDFAnnotation::Duplicate(): damaged.pdf: object 11 0 at offset 3558: invalidtoken: g".
    // A place in knownFile leaves the file's name out: the reader has just been told it.
    std::string Describe(const char* knownFile = nullptr) const;
    // For a record of code 5 whose message says in words what its raiser found,
    // with no call failing below it: it names no cause and becomes the thread's
    // innermost failure, as one of codes 1 to 4 does.
    void StartChain();

    TempString className;
    TempString methodName;
    int code = 0;
    TempString message;
    // Where the failure was found, as far as the code that noticed it knew.
    TempString file;
    int64_t objNum = -1;
    int64_t genNum = 0;
    int64_t offset = -1;
    int64_t objStreamNum = -1;
    // For a record that says a called operation failed (code 5): the failure that
    // started it, the last one of codes 1 to 4 (or a code 5 that started the chain)
    // raised on this thread, even when a catcher on the way turned it into a plain
    // false or null.
    std::shared_ptr<const ErrorRecord> cause;
    // Whether the record is a failure of its own, that callers' records name as
    // their cause: codes 1 to 4, and a code 5 that started the chain.
    bool startsChain = false;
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

// Forgets the thread's innermost failure: a new call from outside starts here, and
// a failure it reports never names the cause of an earlier one.
void ClearInnermostFailure();

// Keeps the thread's innermost failure as it stood before the scope, for work whose own
// failures are passed over (a file that a scan of a folder drops): a failure reported
// later never names one of them as its cause.
class InnermostFailureKept
{
public:
    InnermostFailureKept();
    ~InnermostFailureKept();
    InnermostFailureKept(const InnermostFailureKept&) = delete;
    InnermostFailureKept& operator=(const InnermostFailureKept&) = delete;
    // The failures of the scope stand after it: its work failed after all.
    void Release();

private:
    bool released_ = false;
    std::shared_ptr<const ErrorRecord> kept_;
};

// Runs body and returns its result; any exception but an allocation failure
// becomes the value-initialised result (false, null). The failure shape of
// calls that report failure by their result alone; the swallowed failure stays
// the thread's innermost one, so the caller's own failure names it.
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
