// libtiff's message handlers silenced under one lock.
#include "TIFFSilence.h"

#include <atomic>
#include <cstdarg>

namespace {

// Guards libtiff's process-wide handlers.
std::mutex libtiffMutex;
// libtiff reported an error or a warning since the flag was last cleared.
// Atomic, for a libtiff user elsewhere in the process may call the handlers.
std::atomic<bool> libtiffComplained{false};

void SilentHandler(const char*, const char*, va_list)
{
    libtiffComplained = true;
}

} // namespace

TIFFSilence::TIFFSilence()
    : lock_(libtiffMutex), previousError_(TIFFSetErrorHandler(SilentHandler)),
      previousWarning_(TIFFSetWarningHandler(SilentHandler))
{
    libtiffComplained = false;
}

TIFFSilence::~TIFFSilence()
{
    TIFFSetErrorHandler(previousError_);
    TIFFSetWarningHandler(previousWarning_);
}

bool TIFFSilence::Complained() const
{
    return libtiffComplained;
}

void TIFFSilence::Clear()
{
    libtiffComplained = false;
}
