// The driver base: creation and release of the library context.
#include "CPDFDriver.h"

CPDFDriver::CPDFDriver(Log* log) : log_(log) {}

// A context still held (Terminate never ran) is freed here too.
CPDFDriver::~CPDFDriver() = default;

bool CPDFDriver::Initialize(const char* tempDir, const char* cmapDir, const char* afmScanDir, const char* afmDir,
                            const char* fontDir, int32_t streamMemoryLimit)
{
    lib_.reset();
    lib_ = CPDFLib::Create(tempDir, cmapDir, afmScanDir, afmDir, fontDir, streamMemoryLimit);
    return lib_ != nullptr;
}

bool CPDFDriver::Terminate()
{
    lib_.reset();
    return true;
}
