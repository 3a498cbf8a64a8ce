// FoundObject: what a look-up found, either held by its document or read apart and owned here.
#pragma once

#include <memory>
#include <utility>

#include "object/CPDFObject.h"

// A value read apart from its document (an entry of a dictionary that stays
// unread) is the caller's: it lives as long as this, and no longer, where one
// the document holds lives as long as the document keeps it.
template <class T>
class FoundObject
{
public:
    FoundObject() = default;
    // An object the document holds, or null.
    explicit FoundObject(T* held) : object_(held) {}
    // An object read apart.
    explicit FoundObject(std::unique_ptr<T> read) : object_(read.get()), owned_(std::move(read)) {}
    // object, which lives inside what found owns (or is held by the document),
    // kept alive by taking over found's ownership.
    template <class U>
    FoundObject(T* object, FoundObject<U>&& found) : object_(object), owned_(std::move(found.owned_))
    {
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    template <class>
    friend class FoundObject;

    T* object_ = nullptr;
    std::unique_ptr<CPDFObject> owned_;
};
