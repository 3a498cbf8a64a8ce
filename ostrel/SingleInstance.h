// SingleInstance: the lock that lets one window of the program run at a time.
#pragma once

#include <string>

namespace ostrel {

class SingleInstance
{
public:
    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock; false when another instance holds it (or it cannot be made).
    bool Acquire();

    // $XDG_RUNTIME_DIR/ostrel.lock, else /tmp/ostrel-UID.lock.
    static std::string LockPath();

private:
    int fd_ = -1;
};

}  // namespace ostrel
