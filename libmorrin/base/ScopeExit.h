// ScopeExit: runs a callable when the scope ends, also when an exception passes.
#pragma once

#include <utility>

template <class Action>
class ScopeExit
{
public:
    explicit ScopeExit(Action action) : action_(std::move(action)) {}
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;
    ~ScopeExit() { action_(); }

private:
    Action action_;
};
