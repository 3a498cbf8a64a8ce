// TempHugeString: a TempString for large data that moves into a mapped
// temporary file once it needs more than 40960 bytes.
#pragma once

#include <memory>
#include <string>

#include "TempString.h"

class FileMap;

class TempHugeString : public TempString
{
public:
    TempHugeString();
    TempHugeString(const TempHugeString&) = delete;
    TempHugeString& operator=(const TempHugeString&) = delete;
    ~TempHugeString() override;

    bool Reserve(long n) override;
    void Free() override;
    long GrowSize(long n) override;

    bool IsMapped() const { return fileMap_ != nullptr; }
    // Why the last growth into a mapped temporary file failed: the folder and
    // the system's error text; empty when none failed.
    const std::string& GetErrorText() const { return errorText_; }
    const FileMap* GetFileMap() const { return fileMap_.get(); }
    long GetThreshold() const { return threshold_; }
    void SetThreshold(long threshold) { threshold_ = threshold; }

    // Process-wide folder and name prefix of the mapped temporary files; the
    // library context sets them.
    static void SetTempDir(const char* directory, const char* prefix);
    static void GetTempDir(std::string* directory, std::string* prefix);

protected:
    bool CanGiveAwayBuffer() const override { return !IsMapped(); }

private:
    bool MoveToMapping(long n);
    bool CreateMapping(long n);
    bool GrowMapping(long n);
    // Gives up all storage and records why (what failed, in which folder).
    bool FailEmpty(const char* what, const char* systemText);

    long heapStep_ = 4096;
    long threshold_ = 40960;
    std::unique_ptr<FileMap> fileMap_;
    std::string errorText_;
};
