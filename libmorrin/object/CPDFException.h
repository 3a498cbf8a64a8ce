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

// Makes a failure that its raiser reports by a false or null result the thread's
// innermost one, so that the caller's failure of code 5 names it as its cause.
void NoteFailure(const char* className, const char* methodName, int code, const std::string& message);
// "Class::Method()" names a called operation that failed (code 5).
[[noreturn]] void ThrowInternal(const char* className, const char* methodName, const char* failedCall);
// The same when the raiser found the cause itself: unless a failure raised below
// is pending, reason becomes the innermost failure (code 4), named after the call.
[[noreturn]] void ThrowInternalBecause(const char* className, const char* methodName, const char* failedCall,
                                       const char* reason);
// Throws code 4 with a message made printf-style.
[[noreturn]] void ThrowFormat(const char* className, const char* methodName, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// What a reader expected where it met a token or value it cannot use. The
// failure keeps the standard message ("invalidtoken: T", "typecheck: Type",
// "rangecheck") and appends, in words, what it found and what belongs there.
enum class ReadFault
{
    kValue,
    kKey,
    kObjKeyword,
    kObjNum,
    kGenNum,
    kEndObj,
    kStreamKeyword,
    kStreamLineEnd,
    kDictionary,
    kArray,
    kName,
    kString,
    kBoolean,
    kNull,
    kTrailerKeyword,
    kStartXRef,
    kEndOfFile,
    kXRefKeyword,
    kSubsectionStart,
    kSubsectionCount,
    kEntryOffset,
    kEntryGen,
    kEntryKind,
    kObjStmNumber,
    kFilter,
    kDecodeParms,
    kDecodeParmsList,
    kColorSpace,
    kFieldBeyond32Bits,
    // content streams and fonts
    kContentToken,
    kImageDataSeparator,
    kNumberOperand,
    kStringOperand,
    kNameOperand,
    kArrayOperand,
    kColorOperand,
    kPropertiesOperand,
    kEncoding,
    // what a reader may find the data ending before
    kNumber,
    kSubsectionOrTrailer,
    kObjectOrTrailer,
    kStartXRefOffset,
    kObjStmPair,
    kDictionaryEnd,
    kArrayEnd,
    kSection,
};
// Throws code 4: "invalidtoken: token", "typecheck: typeName" or "rangecheck" as
// fault's kind is, then ": " and the words. found is the token met for a token
// fault, the type name (GetTypeName) for a type fault, unused for a range fault.
[[noreturn]] void ThrowReadFault(const char* className, const char* methodName, ReadFault fault,
                                 const std::string& found = std::string());
// Throws code 4 "ioerror: the data ends where <what expected names> belongs": the
// input ran out before what the reader was about to read.
[[noreturn]] void ThrowEndOfData(const char* className, const char* methodName, ReadFault expected);
// Throws code 4 "ioerror: " and what went wrong in words.
[[noreturn]] void ThrowIOError(const char* className, const char* methodName, const char* words);
// Throws code 5 whose message says in words what the raiser found wrong, with no
// call failing below it: the record starts the chain of causes, so that the
// failures of code 5 of its callers name its words.
[[noreturn]] void ThrowInternalFound(const char* className, const char* methodName, const char* words);
