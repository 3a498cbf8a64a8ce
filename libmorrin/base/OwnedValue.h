// Value-destroy callbacks that containers call with the address of a stored pointer.
#pragma once

#include <type_traits>

// Deletes the object behind the slot through its (virtual) destructor and clears the slot.
template <class T>
void DeleteOwnedValue(T** slot)
{
    static_assert(!std::is_void<T>::value, "an owned value needs its type to be deleted");
    static_assert(sizeof(T) > 0, "an owned value needs a complete type");
    if (!slot)
        return;
    delete *slot;
    *slot = nullptr;
}

// Deletes the object behind the slot and leaves the slot as it was.
template <class T>
void DeleteValue(T** slot)
{
    static_assert(!std::is_void<T>::value, "an owned value needs its type to be deleted");
    static_assert(sizeof(T) > 0, "an owned value needs a complete type");
    if (slot)
        delete *slot;
}
