// CSecurity: the settings that a SECURITY element and its PERMISSION elements
// collect before they are applied to the output document.
#pragma once

#include <cstdint>

#include "base/TempString.h"

class CSecurity
{
public:
    // Every permission granted: all bits but the two lowest.
    static constexpr uint32_t kAllPermissions = 0xFFFFFFFC;
    // The standard security handler's algorithm 1: RC4 with a 40-bit key (revision 2).
    static constexpr int kAlgorithmVersion = 1;

    // NULL passwords count as empty. An empty owner password is replaced by a random
    // one, which nobody learns: without it the restrictions could be lifted by anyone.
    CSecurity(const char* userPassword, const char* ownerPassword);
    virtual ~CSecurity();

    // Takes away the permission that keyword names ("NOPRINT", "NOEDIT", "NOCOPY",
    // "NOEDITNOTES", exact case); any other text changes nothing.
    void SetPermission(const char* keyword);

    int GetVersion() const { return version_; }
    const char* GetUserPassword() const { return userPassword_.GetText(); }
    const char* GetOwnerPassword() const { return ownerPassword_.GetText(); }
    uint32_t GetPermission() const { return permission_; }

private:
    int version_ = kAlgorithmVersion;
    TempString userPassword_;
    TempString ownerPassword_;
    uint32_t permission_ = kAllPermissions;
};
