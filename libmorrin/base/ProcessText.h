// ProcessText: a text setting shared by the whole process (a directory the
// loaders read where no context is at hand), set and read under its own lock.
#pragma once

#include <mutex>
#include <string>

class ProcessText
{
public:
    // Null sets the empty text.
    void Set(const char* text)
    {
        std::lock_guard<std::mutex> guard(mutex_);
        text_ = text ? text : "";
    }

    // A copy, so that a concurrent Set never hands out a half-written value.
    std::string Get() const
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return text_;
    }

private:
    mutable std::mutex mutex_;
    std::string text_;
};
