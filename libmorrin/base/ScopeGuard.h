// ScopeGuard: runs a function when a scope ends, however it ends, so that
// temporary state (a pointer swapped in, a flag set for one call) is
// restored on every path, an exception passing through included.
#pragma once

#include <utility>

template <class Restore>
class ScopeGuard
{
public:
    explicit ScopeGuard(Restore restore) : restore_(std::move(restore)) {}
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;
    // The restore step must not throw: it may run while an exception unwinds.
    ~ScopeGuard() { restore_(); }

private:
    Restore restore_;
};
