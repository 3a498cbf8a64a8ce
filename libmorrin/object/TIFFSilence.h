// TIFFSilence: libtiff's process-wide message handlers silenced for one
// operation, under one lock that every user of libtiff in the library takes.
#pragma once

#include <mutex>
#include <tiffio.h>

// While it lives, libtiff's error and warning handlers only note that they
// were called; its end puts the previous handlers back, on every path. The
// lock is not recursive: an operation under one must not start another.
class TIFFSilence
{
public:
    TIFFSilence();
    ~TIFFSilence();
    TIFFSilence(const TIFFSilence&) = delete;
    TIFFSilence& operator=(const TIFFSilence&) = delete;

    // Whether libtiff reported an error or a warning since the last Clear
    // (or since the silence began).
    bool Complained() const;
    void Clear();

private:
    std::lock_guard<std::mutex> lock_;
    TIFFErrorHandler previousError_;
    TIFFErrorHandler previousWarning_;
};
