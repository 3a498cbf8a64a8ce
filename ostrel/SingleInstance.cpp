// SingleInstance: an exclusive flock on a lock file held for the life of the window.
#include "SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

namespace ostrel {
namespace {
constexpr mode_t kLockMode = 0600;
}

SingleInstance::~SingleInstance()
{
    if (fd_ >= 0)
        close(fd_);
}

std::string SingleInstance::LockPath()
{
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
        return std::string(runtime) + "/ostrel.lock";
    return "/tmp/ostrel-" + std::to_string(getuid()) + ".lock";
}

bool SingleInstance::Acquire()
{
    // O_NOFOLLOW: a link planted in a shared folder must not redirect the lock file.
    fd_ = open(LockPath().c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kLockMode);
    if (fd_ < 0)
        return false;
    return flock(fd_, LOCK_EX | LOCK_NB) == 0;
}

}  // namespace ostrel
