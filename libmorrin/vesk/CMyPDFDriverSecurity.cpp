// CMyPDFDriver: the SECURITY and PERMISSION elements, which encrypt the output
// document with the standard security handler and take permissions away.
#include "pdfdoc/CPDFDoc.h"
#include "vesk/CMyPDFDriver.h"
#include "vesk/CMyPDFDriverFrame.h"

namespace {

// What the call log shows for a password: never the password itself.
const char* MaskedPassword(const char* password)
{
    return (password && *password) ? "********" : "";
}

}  // namespace

bool CMyPDFDriver::CheckSecurityInTime()
{
    // Objects already in the file would stay readable in a document that claims to be encrypted.
    if (doc_ && doc_->IsStreaming()) {
        Fail("cannot set PDF Security after the first PAGE: the output is already being written");
        return false;
    }
    return true;
}

bool CMyPDFDriver::BeginSecurity(const char* version, const char* userPassword, const char* ownerPassword)
{
    LogLine("Begin SECURITY");
    LogLine("\tVERSION=%s USERPW=%s OWNERPW=%s", Text(version), MaskedPassword(userPassword),
            MaskedPassword(ownerPassword));
    return RunBegin("VESK", "SECURITY", [&] {
        if (!CheckSecurityInTime())
            return false;
        security_ = std::make_unique<CSecurity>(userPassword, ownerPassword);
        return true;
    });
}

bool CMyPDFDriver::EndSecurity()
{
    LogEnd("End SECURITY", false);
    return RunEnd("SECURITY", [&] {
        if (!security_)
            return true;
        if (!doc_) {
            Fail("cannot set PDF Security");
            return false;
        }
        if (!CheckSecurityInTime())
            return false;
        const CSecurity& security = *security_;
        if (!doc_->SetSecurity(security.GetUserPassword(), security.GetOwnerPassword(), security.GetVersion(),
                               static_cast<int32_t>(security.GetPermission()))) {
            FailWithDocRecord("cannot set PDF Security");
            return false;
        }
        security_.reset();
        return true;
    });
}

bool CMyPDFDriver::BeginPermission(const char* value)
{
    LogLine("Begin PERMISSION");
    LogLine("\tVALUE=%s", Text(value));
    if (RefuseMissing("PERMISSION", {{"VALUE", value}}))
        return false;
    return RunBegin("SECURITY", "PERMISSION", [&] {
        if (security_)
            security_->SetPermission(value);
        return true;
    });
}

bool CMyPDFDriver::EndPermission()
{
    LogEnd("End PERMISSION", false);
    return RunEnd("PERMISSION", [] { return true; });
}
