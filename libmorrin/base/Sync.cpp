// Sync and Locker over a recursive mutex.
#include "Sync.h"

#include <new>

bool Sync::Create()
{
    // A repeated call keeps the mutex, because a live Locker holds its raw pointer.
    if (mutex_)
        return true;
    mutex_.reset(new (std::nothrow) std::recursive_mutex);
    return mutex_ != nullptr;
}

Locker::Locker(Sync* sync)
{
    if (sync && sync->GetMutex()) {
        // Stays null when nothing was locked, which the destructor tests.
        mutex_ = sync->GetMutex();
        mutex_->lock();
    }
}

Locker::~Locker()
{
    if (mutex_)
        mutex_->unlock();
}
