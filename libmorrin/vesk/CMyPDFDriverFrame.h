// The frame of the driver's Begin and End handlers: nesting checks, error
// records turned into the last error, the element removed on failure.
#pragma once

#include <string>

#include "base/Exception.h"
#include "base/ScopeGuard.h"
#include "vesk/CMyPDFDriver.h"

// A NULL text argument is written and used as the empty text.
inline const char* Text(const char* text)
{
    return text ? text : "";
}

// An int flag as the call log shows it.
inline const char* Flag(bool value)
{
    return value ? "TRUE" : "FALSE";
}

// A file's name followed by why it failed (a cause that names the file already stands
// alone), so that a user sees which file is at fault and what to do about it.
std::string NameWithCause(const char* path, const ErrorRecord& record);

template <class Work>
bool CMyPDFDriver::Attempt(Work work)
{
    ClearInnermostFailure();
    try {
        return work();
    } catch (const ErrorRecord& error) {
        Fail("%s", error.Describe().c_str());
        return false;
    }
}

template <class Work>
bool CMyPDFDriver::RunBegin(const char* parent, const char* name, Work work)
{
    bool succeeded = false;
    ScopeGuard popOnFailure([&] {
        if (!succeeded)
            PopTag(name);
    });
    succeeded = Attempt([&] {
        CheckBeginTag(parent, name);
        return work();
    });
    return succeeded;
}

template <class Work>
bool CMyPDFDriver::RunEnd(const char* name, Work work)
{
    if (!Attempt([&] {
            CheckEndTag(name);
            return true;
        }))
        return false;
    return Attempt(work);
}
