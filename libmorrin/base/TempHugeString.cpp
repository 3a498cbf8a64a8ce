// TempHugeString: heap growth in 4096-byte steps, then a mapped temporary file.
#include "TempHugeString.h"

#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "Exception.h"
#include "FileMap.h"
#include "FileUtil.h"

namespace {

std::mutex tempDirMutex;
std::string tempDirectory;
std::string tempPrefix = "mr";

} // namespace

void TempHugeString::SetTempDir(const char* directory, const char* prefix)
{
    std::lock_guard<std::mutex> lock(tempDirMutex);
    tempDirectory = directory ? directory : "";
    tempPrefix = prefix ? prefix : "";
}

// Read under the lock so that a concurrent SetTempDir never hands out a
// half-written value.
void TempHugeString::GetTempDir(std::string* directory, std::string* prefix)
{
    std::lock_guard<std::mutex> lock(tempDirMutex);
    *directory = tempDirectory;
    *prefix = tempPrefix;
}

TempHugeString::TempHugeString() = default;

TempHugeString::~TempHugeString()
{
    Free();
    length_ = 0;
}

bool TempHugeString::Reserve(long n)
{
    if (n <= capacity_)
        return true;
    errorText_.clear();
    if (fileMap_)
        return GrowMapping(n);
    if (threshold_ < 1 || n <= threshold_)
        return ReserveOnHeap(n);
    if (buffer_)
        return MoveToMapping(n);
    return CreateMapping(n);
}

void TempHugeString::Free()
{
    if (fileMap_) {
        fileMap_->Close();
        fileMap_.reset();
        buffer_ = nullptr;
        capacity_ = 0;
        return;
    }
    TempString::Free();
}

long TempHugeString::GrowSize(long n)
{
    if (heapStep_ <= 0 || n > LONG_MAX - heapStep_)
        return 0;
    return ((n + heapStep_ - 1) / heapStep_) * heapStep_;
}

// Makes a mapping of size bytes, or null with the system's text in error.
static std::unique_ptr<FileMap> NewMapping(long size, Exception& error)
{
    std::string directory;
    std::string prefix;
    TempHugeString::GetTempDir(&directory, &prefix);
    auto map = std::make_unique<FileMap>();
    if (!map->Create(directory.c_str(), prefix.c_str(), size, false, &error))
        return nullptr;
    return map;
}

// Moves the heap buffer, whole, to the start of a new mapping.
bool TempHugeString::MoveToMapping(long n)
{
    long size = GrowSize(n);
    Exception error;
    std::unique_ptr<FileMap> map = size >= n ? NewMapping(size, error) : nullptr;
    if (!map)
        return FailEmpty("cannot make a temporary file", error.message.GetText());
    memcpy(map->GetView(), buffer_, static_cast<size_t>(capacity_));
    TempString::Free();
    fileMap_ = std::move(map);
    buffer_ = static_cast<char*>(fileMap_->GetView());
    capacity_ = size;
    return true;
}

// A string without a buffer maps exactly n bytes.
bool TempHugeString::CreateMapping(long n)
{
    Exception error;
    std::unique_ptr<FileMap> map = NewMapping(n, error);
    if (!map)
        return FailEmpty("cannot make a temporary file", error.message.GetText());
    fileMap_ = std::move(map);
    buffer_ = static_cast<char*>(fileMap_->GetView());
    capacity_ = n;
    return true;
}

bool TempHugeString::GrowMapping(long n)
{
    long size = GrowSize(n);
    Exception error;
    if (size < n || !fileMap_->Resize(size, &error))
        return FailEmpty("cannot grow a temporary file", size < n ? "too large" : error.message.GetText());
    buffer_ = static_cast<char*>(fileMap_->GetView());
    capacity_ = size;
    return true;
}

// A failed mapping gives up all storage: no buffer, capacity 0, length 0.
bool TempHugeString::FailEmpty(const char* what, const char* systemText)
{
    Free();
    length_ = 0;
    std::string directory;
    std::string prefix;
    GetTempDir(&directory, &prefix);
    errorText_ = std::string(what) + " in " + GetTempDirectory(directory.c_str()) + ": " +
                 (systemText && *systemText ? systemText : "unknown error");
    return false;
}
