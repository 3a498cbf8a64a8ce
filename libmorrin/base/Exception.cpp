// Error records: setting the fields and naming the codes.
#include "Exception.h"

#include <cerrno>
#include <utility>

#include "FileUtil.h"

namespace {

// The last failure of codes 1 to 4 raised on this thread: the cause a later
// "called operation failed" record names.
thread_local std::shared_ptr<const ErrorRecord> innermostFailure;

bool IsOwnFailure(int code)
{
    return code >= kRuntimeLibraryError && code <= kInvalidFormat;
}

bool IsOwnFailure(const ErrorRecord& record)
{
    return IsOwnFailure(record.code) || record.startsChain;
}

// "file: object 11 0 at offset 3558" ("object 12 0 in object stream 7 at offset 40"),
// without the file when it is knownFile.
std::string PlaceText(const ErrorRecord& record, const char* knownFile)
{
    std::string where;
    if (record.objNum >= 0)
        where = "object " + std::to_string(record.objNum) + " " + std::to_string(record.genNum);
    if (record.objStreamNum >= 0)
        where += (where.empty() ? "object stream " : " in object stream ") + std::to_string(record.objStreamNum);
    if (record.offset >= 0)
        where += (where.empty() ? "offset " : " at offset ") + std::to_string(record.offset);
    const bool fileKnown = knownFile && record.file.ToString() == knownFile;
    if (record.file.IsEmpty() || fileKnown)
        return where;
    return where.empty() ? record.file.ToString() : record.file.ToString() + ": " + where;
}

void AppendPart(std::string& text, const std::string& part)
{
    if (part.empty())
        return;
    if (!text.empty())
        text += ": ";
    text += part;
}

}  // namespace

void ClearInnermostFailure()
{
    // Called around every field and page of a merge, where nearly always nothing is
    // recorded: a test costs less than a reset.
    std::shared_ptr<const ErrorRecord>& failure = innermostFailure;
    if (failure)
        failure.reset();
}

InnermostFailureKept::InnermostFailureKept() : kept_(innermostFailure) {}

InnermostFailureKept::~InnermostFailureKept()
{
    if (!released_)
        innermostFailure = std::move(kept_);
}

void InnermostFailureKept::Release()
{
    released_ = true;
}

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
    file.Clear();
    objNum = -1;
    genNum = 0;
    offset = -1;
    objStreamNum = -1;
    cause.reset();
    startsChain = false;
    if (message)
        this->message.AssignCStr(message);
    else if (code == kRuntimeLibraryError || code == kSystemError)
        this->message.AssignString(GetSystemErrorText(lastError));
    else
        this->message.Clear();
    if (IsOwnFailure(code))
        innermostFailure = std::make_shared<const ErrorRecord>(*this);
    else if (code != 0)
        cause = innermostFailure;
}

void ErrorRecord::SetPlace(const char* file, int64_t objNum, int64_t genNum, int64_t offset, int64_t objStreamNum)
{
    this->file.AssignCStr(file);
    this->objNum = objNum;
    this->genNum = genNum;
    this->offset = offset;
    this->objStreamNum = objStreamNum;
    if (IsOwnFailure(*this))
        innermostFailure = std::make_shared<const ErrorRecord>(*this);
}

void ErrorRecord::PlaceCause(const char* file, int64_t objNum, int64_t genNum, int64_t offset, int64_t objStreamNum)
{
    if (!cause) {
        if (!HasPlace())
            SetPlace(file, objNum, genNum, offset, objStreamNum);
        return;
    }
    if (cause->HasPlace())
        return;
    // Records that named the cause before keep it as it was.
    auto placed = std::make_shared<ErrorRecord>(*cause);
    placed->SetPlace(file, objNum, genNum, offset, objStreamNum);
    cause = placed;
}

void ErrorRecord::StartChain()
{
    cause.reset();
    startsChain = true;
    innermostFailure = std::make_shared<const ErrorRecord>(*this);
}

std::string ErrorRecord::Describe(const char* knownFile) const
{
    // A walk cut by its budget names what it walked; the calls on the way add nothing.
    if (cause && cause->className.ToString() == "BoundedWalk")
        return cause->Describe(knownFile);
    std::string text = PlaceText(*this, knownFile);
    AppendPart(text, message.ToString());
    if (!cause)
        return text;
    std::string inner = cause->Describe(knownFile);
    if (inner != message.ToString())
        AppendPart(text, inner);
    return text;
}

void ErrorRecord::Assign(const ErrorRecord& other)
{
    if (this == &other)
        return;
    className = other.className;
    methodName = other.methodName;
    code = other.code;
    message = other.message;
    file = other.file;
    objNum = other.objNum;
    genNum = other.genNum;
    offset = other.offset;
    objStreamNum = other.objStreamNum;
    cause = other.cause;
    startsChain = other.startsChain;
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
