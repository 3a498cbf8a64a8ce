// CPDFDriver: the base of the element interface's document driver: the
// library context it owns and the handle's last error.
#pragma once

#include <cstdint>
#include <memory>

#include "base/Log.h"
#include "file/CPDFLib.h"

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

    Log* GetLog() const { return log_; }
    // The library context; null before Initialize and after Terminate.
    CPDFLib* GetLib() const { return lib_.get(); }

protected:
    Log* log_;
    std::unique_ptr<CPDFLib> lib_;
};
