// CMyPDFDriver: construction, the frame every handler follows, failure
// recording, character data and the root element VESK.
#include "vesk/CMyPDFDriver.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/CodePage.h"
#include "document/CPDFCatalog.h"
#include "pdfdoc/CPDFDoc.h"
#include "interactive/CPDFAcroForm.h"
#include "file/CPDFFileStruct.h"
#include "file/CPDFStdEncrypter.h"
#include "object/CPDFRect.h"
#include "vesk/CBarcode.h"
#include "vesk/CMyPDFDriverFrame.h"

namespace {

// A message kept or logged holds at most this many bytes.
constexpr size_t kMaxMessage = 4095;

// The elements that collect character data.
constexpr const char* kTextElements[] = {"JSTREEITEM", "AAACTION", "LABEL", "BARCODE"};

// The failure is a refused password; no call of this interface gives a template one.
bool IsRefusedPassword(const ErrorRecord& record)
{
    // A record that wraps a cause is judged by that cause, one level down. Both the code and the
    // exact message must match.
    const ErrorRecord& innermost = record.cause ? *record.cause : record;
    return innermost.code == kUserError && std::strcmp(innermost.message.GetText(), kIncorrectPasswordMessage) == 0;
}

}  // namespace

std::string NameWithCause(const char* path, const ErrorRecord& record)
{
    const std::string name = path ? path : "";
    // A record with code 0 holds no failure, and the name is then returned alone.
    std::string cause = record.code != 0 ? record.Describe(path) : "";
    if (cause.empty())
        return name;
    if (IsRefusedPassword(record))
        cause += "; templates with a user password are not supported";
    // A cause that already starts with the path is not given it twice: for "a.pdf", both "a.pdf:
    // not found" and "not found" come out as "a.pdf: not found".
    if (!name.empty() && cause.compare(0, name.size(), name) == 0)
        return cause;
    return name + ": " + cause;
}

std::unique_ptr<CMyPDFDriver> CMyPDFDriver::Create(Log* log, const char* tempDir)
{
    auto driver = std::make_unique<CMyPDFDriver>(log);
    if (!driver->Initialize(tempDir, nullptr, nullptr, nullptr, nullptr, -1))
        return nullptr;
    return driver;
}

CMyPDFDriver::CMyPDFDriver(Log* log) : CPDFDriver(log)
{
    // VESK_PREPARED_PAGES=0 merges every copy as objects (the slower path both write alike).
    const char* prepared = std::getenv(kPreparedPagesVariable);
    // Only the exact text "0" turns prepared pages off. The variable is read once per driver, so a
    // later change does not reach an existing one.
    usePreparedPages_ = !(prepared && std::strcmp(prepared, "0") == 0);
}

CMyPDFDriver::~CMyPDFDriver()
{
    Close();
}

bool CMyPDFDriver::Close()
{
    // The document goes first because DropDocument hands it to lib_, which is released last. A
    // second Close, such as the destructor's after Terminate, finds nothing left to drop.
    DropDocument();
    currentField_ = nullptr;
    security_.reset();
    label_.reset();
    barcode_.reset();
    lib_.reset();
    return true;
}

void CMyPDFDriver::Characters(const char* text, long length)
{
    const std::vector<const char*>& stack = GetElementStack();
    if (!text || stack.empty())
        return;
    const char* innermost = stack.back();
    for (const char* element : kTextElements) {
        if (std::strcmp(innermost, element) == 0) {
            // Text is appended, so an element's text may arrive in several calls.
            characters_.Append(text, length);
            return;
        }
    }
}

// ---- recording failures

void CMyPDFDriver::Fail(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string message = FormatToString(format, args);
    va_end(args);
    if (message.size() > kMaxMessage) {
        // Cut before a character, never inside one: paths and the program's texts are UTF-8.
        size_t end = kMaxMessage;
        // message[end] is the first byte to be cut off. If a three-byte character starts at index
        // 4094, index 4095 is a continuation byte, so end steps back to 4094 and the whole
        // character goes.
        while (end > 0 && (static_cast<unsigned char>(message[end]) & 0xC0) == 0x80)
            --end;
        message.resize(end);
    }
    // The message is passed as an argument, since a percent sign in a path would otherwise be read
    // as a format.
    SetError(log_, "%s", message.c_str());
}

bool CMyPDFDriver::RefuseMissing(const char* element, std::initializer_list<RequiredArgument> arguments)
{
    for (const RequiredArgument& argument : arguments) {
        if (!argument.value || (!*argument.value && !argument.mayBeEmpty)) {
            // A value that is not null can only be empty here, so the message tells "KEY=" from
            // "KEY=(null)".
            Fail("invalid %s argument: %s=%s", element, argument.key, argument.value ? "" : "(null)");
            return true;
        }
    }
    return false;
}

bool CMyPDFDriver::RefuseNonShiftJIS(const char* element, std::initializer_list<HostTextArgument> arguments)
{
    for (const HostTextArgument& argument : arguments) {
        if (!argument.value)
            continue;
        // Mostly every byte is printable ASCII, a character each: the text is read once.
        const size_t printable = PrintableASCIIPrefix(argument.value);
        // The printable run reached the terminator, so the slower check is not needed.
        if (argument.value[printable] == '\0')
            continue;
        // Only the rest after the printable run is measured, and the sum is capped because the
        // check counts in int.
        const int length =
            static_cast<int>(std::min<size_t>(printable + std::strlen(argument.value + printable), INT_MAX));
        const int at = ShiftJISDroppedAt(argument.value, length);
        if (at < 0 || at >= length)
            continue;
        constexpr char kHexDigits[] = "0123456789ABCDEF";
        std::string bytes;
        for (int i = 0; i < ShiftJISCharacterSize(argument.value, at, length); ++i) {
            const auto byte = static_cast<unsigned char>(argument.value[at + i]);
            bytes += std::string(i == 0 ? "" : " ") + kHexDigits[byte >> 4] + kHexDigits[byte & 0xF];
        }
        // The index counts from 0 and the message from 1, so a character at index 4 is reported at
        // byte 5.
        Fail("invalid %s argument: %s: no Shift-JIS character at byte %d: %s", element, argument.key, at + 1,
             bytes.c_str());
        return true;
    }
    return false;
}

void CMyPDFDriver::FailWithRecord(const ErrorRecord& record, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string message = FormatToString(format, args);
    va_end(args);
    // The message is formatted first and handed over whole; the lines of record are written to the
    // log after it.
    Fail("%s", message.c_str());
    Log::WriteException(log_, record);
}

void CMyPDFDriver::FailWithDocRecord(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string message = FormatToString(format, args);
    va_end(args);
    if (!doc_) {
        Fail("%s", message.c_str());
        return;
    }
    // The record is read from doc_, so this must be called before the document is dropped.
    const ErrorRecord& record = doc_->GetError();
    // A message that ends naming the output file does not name it again for its cause.
    const std::string output = outputPath_.GetText() ? outputPath_.GetText() : "";
    const bool namesOutput = !output.empty() && message.size() > output.size() &&
                             message.compare(message.size() - output.size(), output.size(), output) == 0;
    if (record.code != 0) {
        std::string cause = record.Describe(namesOutput ? output.c_str() : nullptr);
        // With output "out.pdf", the message "cannot save PDF Document: out.pdf" and the cause
        // "out.pdf: disk full" lose the second "out.pdf: " and join as "cannot save PDF Document:
        // out.pdf: disk full".
        if (namesOutput && cause.compare(0, output.size() + 2, output + ": ") == 0)
            cause.erase(0, output.size() + 2);
        message += ": " + cause;
    }
    Fail("%s", message.c_str());
    Log::WriteException(log_, record);
}

void CMyPDFDriver::LogEnd(const char* line, bool withCharacters)
{
    if (!IsLogging())
        return;
    if (withCharacters && !characters_.IsEmpty())
        log_->Info("\t%s", characters_.GetText());
    log_->Info("%s", line);
}

void CMyPDFDriver::LogLine(const char* format, ...)
{
    if (!IsLogging())
        return;
    va_list args;
    va_start(args, format);
    log_->InfoV(format, args);
    va_end(args);
}

// ---- VESK

bool CMyPDFDriver::BeginVesk(const char* pdf, const char* version, bool embedAP, bool embedField)
{
    ClearLastError();
    LogLine("Begin VESK");
    LogLine("\tPDF=%s VERSION=%s EMBEDAP=%s EMBEDFIELD=%s", Text(pdf), Text(version), Flag(embedAP),
            Flag(embedField));
    return RunBegin(nullptr, "VESK", [&] {
        // The path is stored before the document is made because FailWithDocRecord already
        // compares messages with it.
        outputPath_.AssignCStr(Text(pdf));
        embedAP_ = false;
        embedField_ = false;
        return CreateDocument(version);
    });
}

bool CMyPDFDriver::CreateDocument(const char* version)
{
    CPDFVersionParser parser;
    // Both stay -1 when VERSION does not parse; creation is still tried with them.
    int major = -1;
    int minor = -1;
    if (parser.Parse(version)) {
        major = parser.GetMajor();
        minor = parser.GetMinor();
    }
    // A document left by an earlier failing Begin VESK is dropped, never finished.
    DropDocument();
    // The cause belongs to the earlier document and must not explain a failure of the new one.
    droppedCause_.clear();
    Exception error;
    doc_ = lib_ ? lib_->CreateDoc(major, minor, &error) : nullptr;
    if (!doc_) {
        FailWithRecord(error, "cannot create PDF Document");
        return false;
    }
    CPDFTrailer* trailer = doc_->GetTrailer();
    // The catalog is borrowed from doc_, so catalog_ has to be cleared whenever doc_ goes.
    catalog_ = trailer ? dynamic_cast<CPDFCatalog*>(trailer->Get_Root()) : nullptr;
    if (!catalog_) {
        FailWithDocRecord("cannot get PDF Catalog");
        return false;
    }
    return true;
}

bool CMyPDFDriver::EndVesk()
{
    LogEnd("End VESK", false);
    bool finished = false;
    // Whatever happens below, the document and its caches do not outlive this call.
    ScopeGuard drop([&] {
        if (finished)
            return;
        // The error text is saved before the drop so that a repeated End VESK can tell why the
        // document is gone. With no document left, the first cause is kept.
        if (doc_)
            droppedCause_ = GetLastError().GetText();
        DropDocument();
    });
    // The guard reads finished when it leaves scope, so a refused closing check drops the document
    // just as a failed FinishDocument does.
    finished = RunEnd("VESK", [&] { return FinishDocument(); });
    return finished;
}

bool CMyPDFDriver::FinishDocument()
{
    if (!doc_) {
        if (droppedCause_.empty())
            Fail("cannot flush PDF Document: %s", outputPath_.GetText());
        else
            Fail("cannot flush PDF Document: %s: the document was dropped when VeskEndVesk failed: %s",
                 outputPath_.GetText(), droppedCause_.c_str());
        return false;
    }
    // A page left open by a failed element is in the document, as the object path left it.
    if (!MergePendingPage())
        return false;
    if (catalog_ && !SetNeedAppearances()) {
        FailWithDocRecord("cannot flush PDF Document: %s", outputPath_.GetText());
        return false;
    }
    // A streaming document skips Save; Flush below is needed for both kinds.
    if (!doc_->IsStreaming() && !doc_->Save(outputPath_.GetText())) {
        FailWithDocRecord("cannot save PDF Document: %s", outputPath_.GetText());
        return false;
    }
    if (!doc_->Flush()) {
        FailWithDocRecord("cannot flush PDF Document: %s", outputPath_.GetText());
        return false;
    }
    // Reached only when everything is written. Each failure above returns with doc_ still set,
    // which leaves the cleanup to the guard in EndVesk.
    ClearDocumentCaches();
    // Moving the document out makes doc_ null, the state that later calls take to mean no document
    // is open.
    std::unique_ptr<CPDFDoc> finishedDoc = std::move(doc_);
    catalog_ = nullptr;
    finishedDoc->Close();
    return true;
}

void CMyPDFDriver::ClearDocumentCaches()
{
    dupObjHintCache_.RemoveAll();
    scriptLiterals_.clear();
    // This counts the bytes of the texts in scriptLiterals_, so the two are reset together.
    scriptLiteralsBytes_ = 0;
    fontCache_.RemoveAll();
    placeCache_.RemoveAll();
    imageCache_.RemoveAll();
    // The reference names an object of this document and would mean nothing, or something else, in
    // the next one.
    barcodeState_ = CPDFObjRef();
    barcodeFontMetrics_.Clear();
    CloseTemplates();
}

void CMyPDFDriver::DropDocument()
{
    // Caches and page state are cleared even without a document, and before it closes, since they
    // refer to its objects.
    ClearDocumentCaches();
    ResetPage();
    catalog_ = nullptr;
    if (!doc_)
        return;
    std::unique_ptr<CPDFDoc> dropped = std::move(doc_);
    // The library context closes the document when there is one; otherwise the document closes
    // itself.
    if (lib_)
        lib_->CloseDoc(std::move(dropped));
    else
        dropped->Close();
}

bool CMyPDFDriver::SetNeedAppearances()
{
    CPDFAcroForm* form = catalog_->Get_AcroForm();
    // A document without a form has nothing to set and counts as success. The flag asks viewers to
    // build the fields' appearances. The caller checks catalog_ first, as it is used here
    // unchecked.
    return !form || form->Set_NeedAppearances(std::make_unique<CPDFBool>(true));
}
