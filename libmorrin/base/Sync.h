// Sync and Locker: the library's re-entrant lock and its scope guard.
#pragma once

#include <memory>
#include <mutex>

class Sync
{
public:
    Sync() = default;
    Sync(const Sync&) = delete;
    Sync& operator=(const Sync&) = delete;
    virtual ~Sync() = default;

    // Makes the lock usable; until then nothing locks through it.
    bool Create();
    bool IsCreated() const { return mutex_ != nullptr; }
    std::recursive_mutex* GetMutex() const { return mutex_.get(); }

private:
    std::unique_ptr<std::recursive_mutex> mutex_;
};

// Holds a Sync for its scope; a null Sync or one never created locks nothing.
class Locker
{
public:
    explicit Locker(Sync* sync);
    Locker(const Locker&) = delete;
    Locker& operator=(const Locker&) = delete;
    virtual ~Locker();

private:
    std::recursive_mutex* mutex_ = nullptr;
};
