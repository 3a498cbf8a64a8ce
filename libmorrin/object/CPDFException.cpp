// Raising the PDF layers' error records.
#include "CPDFException.h"

#include <cstdarg>

// Builds the error records with which the PDF layers report failure; apart from this function,
// which only constructs a record and returns, the Throw functions all leave by exception. Failures
// of a called operation carry kInternalError, and faults in the input carry kInvalidFormat. For
// reader faults, WordsOf looks a ReadFault up in a constant table, and its words go into the
// message that ThrowReadFault composes or that ThrowEndOfData passes through ThrowFormat. Order
// matters where causes are chained: a cause has to be noted before the record that is to name it
// is constructed, as ThrowInternalBecause does.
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
    // Constructed before anything is noted, so that its cause can only be a failure that was
    // already pending on entry.
    CPDFException failed(className, methodName, kInternalError, failedCall);
    // A failure raised below on the way (a damaged object) is the truer cause.
    if (failed.cause)
        throw failed;
    // From here no cause was pending. The reason is noted first, and ThrowInternal then constructs
    // a fresh record; throwing the one above would lose the reason, since it was made before the
    // note.
    NoteFailure(className, methodName, kInvalidFormat, reason);
    ThrowInternal(className, methodName, failedCall);
}

void ThrowFormat(const char* className, const char* methodName, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The text is formatted in full before va_end, after which args may not be read. Arguments
    // must match the format as for printf, so a std::string has to be passed as c_str().
    std::string message = FormatToString(format, args);
    va_end(args);
    throw CPDFException(className, methodName, kInvalidFormat, message.c_str());
}

namespace {

// Decides the message's prefix and how ThrowReadFault reads the found text: as a raw token, as a
// type name, or not at all.
enum class FaultKind { kToken, kType, kRange };

struct FaultWords
{
    ReadFault fault;
    FaultKind kind;
    // What belongs where the reader looked (a token or type fault), or the
    // whole fault (a range fault).
    const char* words;
};

// Each ReadFault needs a row here, and the compiler does not check it: a value without one makes
// WordsOf throw kInternalError in place of the format failure. Token and type words must read well
// between "where" and "belongs"; range words stand alone after the prefix.
constexpr FaultWords kFaultWords[] = {
    {ReadFault::kValue, FaultKind::kToken, "a value"},
    {ReadFault::kKey, FaultKind::kType, "the name of a key"},
    {ReadFault::kObjKeyword, FaultKind::kToken, "the keyword obj of an object header"},
    {ReadFault::kObjNum, FaultKind::kToken, "the number of an object"},
    {ReadFault::kGenNum, FaultKind::kToken, "the generation of an object"},
    {ReadFault::kEndObj, FaultKind::kToken, "the keyword endobj after the object"},
    {ReadFault::kStreamKeyword, FaultKind::kToken, "the keyword stream"},
    {ReadFault::kStreamLineEnd, FaultKind::kToken, "the end of line after the keyword stream"},
    {ReadFault::kDictionary, FaultKind::kToken, "a dictionary"},
    {ReadFault::kArray, FaultKind::kToken, "an array"},
    {ReadFault::kName, FaultKind::kToken, "a name"},
    {ReadFault::kString, FaultKind::kToken, "a string"},
    {ReadFault::kBoolean, FaultKind::kToken, "true or false"},
    {ReadFault::kNull, FaultKind::kToken, "null"},
    {ReadFault::kTrailerKeyword, FaultKind::kToken, "the keyword trailer"},
    {ReadFault::kStartXRef, FaultKind::kToken, "the keyword startxref after the trailer"},
    {ReadFault::kEndOfFile, FaultKind::kToken, "%%EOF at the end of the file"},
    {ReadFault::kXRefKeyword, FaultKind::kToken, "the keyword xref"},
    {ReadFault::kSubsectionStart, FaultKind::kToken, "the first object number of a cross-reference subsection"},
    {ReadFault::kSubsectionCount, FaultKind::kToken, "a count of entries that the rest of the file can hold"},
    {ReadFault::kEntryOffset, FaultKind::kToken, "a cross-reference entry's offset of ten digits"},
    {ReadFault::kEntryGen, FaultKind::kToken, "a cross-reference entry's generation of five digits"},
    {ReadFault::kEntryKind, FaultKind::kToken, "n or f, the kind of a cross-reference entry"},
    {ReadFault::kObjStmNumber, FaultKind::kToken, "a number of the object stream's header"},
    {ReadFault::kFilter, FaultKind::kType, "a filter's name or an array of them"},
    {ReadFault::kDecodeParms, FaultKind::kType, "a dictionary of decode parameters"},
    {ReadFault::kDecodeParmsList, FaultKind::kType, "an array of decode parameters, one per filter"},
    {ReadFault::kColorSpace, FaultKind::kType, "a colour space's name or array"},
    {ReadFault::kFieldBeyond32Bits, FaultKind::kRange,
     "a field of the cross-reference stream holds a value beyond 32 bits"},
    {ReadFault::kContentToken, FaultKind::kToken, "an operator or an operand"},
    {ReadFault::kImageDataSeparator, FaultKind::kToken, "the white space after ID that starts an in-line image's data"},
    {ReadFault::kNumberOperand, FaultKind::kType, "a number operand"},
    {ReadFault::kStringOperand, FaultKind::kType, "a string operand"},
    {ReadFault::kNameOperand, FaultKind::kType, "a name operand"},
    {ReadFault::kArrayOperand, FaultKind::kType, "an array operand"},
    {ReadFault::kColorOperand, FaultKind::kType, "a colour component or a pattern's name"},
    {ReadFault::kPropertiesOperand, FaultKind::kType, "a properties name or dictionary"},
    {ReadFault::kEncoding, FaultKind::kType, "an encoding's name or dictionary"},
    {ReadFault::kNumber, FaultKind::kToken, "a number"},
    {ReadFault::kSubsectionOrTrailer, FaultKind::kToken, "a cross-reference subsection or the keyword trailer"},
    {ReadFault::kObjectOrTrailer, FaultKind::kToken, "an object or the keyword trailer"},
    {ReadFault::kStartXRefOffset, FaultKind::kToken, "the offset after startxref"},
    {ReadFault::kObjStmPair, FaultKind::kToken, "a pair of numbers of the object stream's header"},
    {ReadFault::kDictionaryEnd, FaultKind::kToken, "a key or >> that ends the dictionary"},
    {ReadFault::kArrayEnd, FaultKind::kToken, "an element or ] that ends the array"},
    {ReadFault::kSection, FaultKind::kToken, "the keyword xref or the number of a cross-reference stream"},
};

struct TypeWords
{
    const char* typeName;
    const char* words;
};

// GetTypeName's names.
constexpr TypeWords kTypeWords[] = {
    {"Bool", "a boolean"},  {"Number", "a number"},      {"Integer", "a number"}, {"Real", "a number"},
    {"String", "a string"}, {"Text", "a string"},        {"Name", "a name"},      {"Array", "an array"},
    {"Dictionary", "a dictionary"}, {"Stream", "a stream"}, {"Null", "null"},
};

// Compares the whole name, case included. A name not in the table, the empty one too, gives "an
// object", so an unknown type still yields a readable message.
std::string TypeInWords(const std::string& typeName)
{
    for (const auto& entry : kTypeWords)
        if (typeName == entry.typeName)
            return entry.words;
    return "an object";
}

// What a token is, told from its first byte.
std::string TokenInWords(const std::string& token)
{
    // Has to come first, because the code below reads token[0] as the token's first byte.
    if (token.empty())
        return "the end of the data";
    // Unsigned, so that bytes from 0x80 up compare as large values and reach the 0x7F test below
    // instead of turning negative where char is signed.
    unsigned char first = static_cast<unsigned char>(token[0]);
    // Only the first byte is tested, so "-12", ".5" and even a lone "-" are all called numbers.
    if ((first >= '0' && first <= '9') || first == '+' || first == '-' || first == '.')
        return "the number " + token;
    switch (first) {
    case '/':
        return "the name " + token;
    case '(':
        return "a string";
    case '<':
        // The second byte is read only if there is one: "<<" is surely a dictionary, while a lone
        // "<" could open either.
        return token.size() > 1 && token[1] == '<' ? "a dictionary" : "a dictionary or a hex string";
    case '>':
        return "the end of a dictionary";
    case '[':
        return "an array";
    case ']':
        return "the end of an array";
    case '%':
        return "a comment";
    default:
        break;
    }
    // Control bytes and those from 0x7F up are described without being repeated in this phrase;
    // other bytes not handled above fall through to "the word", so "endobj" gives "the word
    // endobj".
    if (first < 0x20 || first >= 0x7F)
        return "a byte that starts no token";
    return "the word " + token;
}

// Searches the table in order and returns a reference into it, which stays valid because the table
// has static storage. The final call does not return, so no value is needed after the loop.
const FaultWords& WordsOf(const char* className, const char* methodName, ReadFault fault)
{
    for (const auto& candidate : kFaultWords)
        if (candidate.fault == fault)
            return candidate;
    ThrowInternal(className, methodName, "ThrowReadFault()");
}

} // namespace

void ThrowReadFault(const char* className, const char* methodName, ReadFault fault, const std::string& found)
{
    // Looked up before any text is built, so a fault without a row leaves from here with
    // kInternalError.
    const FaultWords* entry = &WordsOf(className, methodName, fault);
    std::string message;
    switch (entry->kind) {
    case FaultKind::kToken:
        // The token appears twice, raw and then in words. With kObjKeyword and "12" the message is
        // "invalidtoken: 12: the number 12 where the keyword obj of an object header belongs".
        message = "invalidtoken: " + found + ": " + TokenInWords(found) + " where " + entry->words + " belongs";
        break;
    case FaultKind::kType:
        // Here found must be a type name, not a token: kFilter with "Integer" gives "typecheck:
        // Integer: a number where a filter's name or an array of them belongs".
        message = "typecheck: " + found + ": " + TypeInWords(found) + " where " + entry->words + " belongs";
        break;
    case FaultKind::kRange:
        message = std::string("rangecheck: ") + entry->words;
        break;
    }
    throw CPDFException(className, methodName, kInvalidFormat, message.c_str());
}

void ThrowEndOfData(const char* className, const char* methodName, ReadFault expected)
{
    // Uses the row's words whatever its kind. They are passed as an argument and not as part of
    // the format, so the two percent signs of "%%EOF" both reach the message.
    ThrowFormat(className, methodName, "ioerror: the data ends where %s belongs",
                WordsOf(className, methodName, expected).words);
}

void ThrowIOError(const char* className, const char* methodName, const char* words)
{
    // Passing words through %s keeps a percent sign in them from being read as a conversion.
    ThrowFormat(className, methodName, "ioerror: %s", words);
}

void ThrowInternalFound(const char* className, const char* methodName, const char* words)
{
    CPDFException found(className, methodName, kInternalError, words);
    // Needs a named record, because the chain has to be started on it before it is thrown;
    // ThrowInternal, which throws its record directly, does not take this step.
    found.StartChain();
    throw found;
}
