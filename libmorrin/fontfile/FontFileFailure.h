// The one failure shape of the font-file readers' public operations.
#pragma once

#include <new>

#include "base/Exception.h"

// Called inside a catch block: copies a caught error record into err (when
// given), anything else as (className, method, code 5, no message). Memory
// exhaustion passes on.
inline void RecordCaughtFailure(Exception* err, const char* className, const char* method)
{
    try {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const ErrorRecord& error) {
        if (err)
            err->Assign(error);
    } catch (...) {
        if (err)
            err->Set(className, method, kInternalError, "");
    }
}
