// CPDFDriver: the base of the element interface's document driver: the
// library context it owns and the handle's last error.
#pragma once

#include <cstdint>
#include <memory>

#include "base/Log.h"
#include "pdfdoc/CPDFLib.h"

class CPDFDoc;
class CPDFGraphObjs;
class CPDFPage;
class CPDFStream;

class CPDFDriver : public ErrorHandler
{
public:
    // log is the handle's call log, borrowed; null writes no log lines.
    explicit CPDFDriver(Log* log);
    CPDFDriver(const CPDFDriver&) = delete;
    CPDFDriver& operator=(const CPDFDriver&) = delete;
    ~CPDFDriver() override = 0;

    // Creates the library context with the arguments of CPDFLib::Create
    // (replacing an earlier one); false only when it cannot be created.
    virtual bool Initialize(const char* tempDir, const char* cmapDir, const char* afmScanDir, const char* afmDir,
                            const char* fontDir, int32_t streamMemoryLimit);
    // Frees the library context; always true.
    virtual bool Terminate();

    // Writes graphObjs into a new content stream, Flate-encoded, and adds it
    // to page (a page of doc): after its content with atEnd, else in front.
    // True; a failure is recorded as the last error and in the log, and
    // thrown as a CPDFException naming this class (CPDFDriverContents.cpp).
    bool AddContents(CPDFDoc* doc, CPDFPage* page, const CPDFGraphObjs& graphObjs, bool atEnd);
    // The second half of AddContents for a stream that already holds the content.
    bool EncodeAndAddContents(CPDFStream& stream, CPDFDoc* doc, CPDFPage* page, bool atEnd);

    Log* GetLog() const { return log_; }
    // The library context; null before Initialize and after Terminate.
    CPDFLib* GetLib() const { return lib_.get(); }

protected:
    // Records message as the last error, writes the record behind it to the
    // log and throws the driver's failure.
    [[noreturn]] void Fail(const char* method, const char* message, const ErrorRecord& cause);

    Log* log_;
    std::unique_ptr<CPDFLib> lib_;
};
