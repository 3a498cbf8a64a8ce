// ScopedValue: sets a variable for one scope and restores it on every way out.
#pragma once

#include <utility>

// Gives variable a value for the guard's lifetime; the old value comes back
// when the scope is left, by return or by exception.
template <class T>
class ScopedValue
{
public:
    ScopedValue(T& variable, T value) : variable_(variable), old_(std::move(variable))
    {
        variable_ = std::move(value);
    }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;
    ~ScopedValue() { variable_ = std::move(old_); }

private:
    T& variable_;
    T old_;
};
