// SmallBlocks: per-thread lists of freed small memory blocks, handed out again
// to the objects, dictionary entries and array words a merge row makes and frees
// by the hundred.
#pragma once

#include <cstddef>
#include <limits>
#include <new>

// A merge row frees hundreds of blocks of a few sizes at once, more than the C
// library's per-thread cache of freed blocks holds, so most of them would go
// through its general free path and come back through its general allocation
// path on the next row. Here a block of up to kLargest bytes is rounded up to
// its size class and, when freed, kept on the freeing thread's list of that
// class, from which the same thread takes it again.
//
// Every block is an ordinary heap block of its class's size, which is also one
// of the heap's own block sizes (16 k + 8 bytes, so no room is lost to the
// rounding): a block freed by another thread than the one that took it (a
// document made in a worker thread and closed by the window's thread) is kept by
// the freeing thread like any other, and anything kept can go back to the heap at
// any time. A thread keeps at most kKeptBytes; what is freed beyond goes back to
// the heap at once, so the lists never grow past that whatever a thread frees.
// When a thread ends, its lists go back to the heap.
namespace SmallBlocks {

// The largest size kept; larger blocks come from the heap and go back to it.
constexpr size_t kLargest = 504;
// The most bytes one thread keeps on its lists.
constexpr size_t kKeptBytes = size_t{1} << 21;

// A block of at least size bytes (of its class's size when size <= kLargest),
// aligned for any object the heap serves; throws std::bad_alloc.
void* Take(size_t size);
// Gives back a block of Take(size), with the same size (null does nothing).
void Give(void* block, size_t size) noexcept;
// The bytes the calling thread keeps for reuse.
size_t KeptBytes() noexcept;
// Gives every block the calling thread keeps back to the heap.
void ReleaseKept() noexcept;

// Under AddressSanitizer every block comes from the heap and goes back to it at
// once: a block kept for reuse is memory the sanitizer thinks in use, so a use of
// an object after it was freed would go unnoticed. The lists themselves still
// work there (their own test uses Take and Give).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepsBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kKeepsBlocks = false;
#else
constexpr bool kKeepsBlocks = true;
#endif
#else
constexpr bool kKeepsBlocks = true;
#endif

// The entry points of the library's users: the lists, or the plain heap under
// the sanitizer.
inline void* Allocate(size_t size)
{
    return kKeepsBlocks ? Take(size) : ::operator new(size);
}
inline void Free(void* block, size_t size) noexcept
{
    if (kKeepsBlocks)
        Give(block, size);
    else
        ::operator delete(block);
}

// A standard allocator over the same lists, for containers whose storage is
// made and freed as often as the objects (a dictionary's entries).
template <class T>
class Allocator
{
public:
    using value_type = T;

    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&) noexcept
    {
    }

    T* allocate(size_t count)
    {
        if (count > std::numeric_limits<size_t>::max() / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(Allocate(count * sizeof(T)));
    }
    void deallocate(T* block, size_t count) noexcept { Free(block, count * sizeof(T)); }

    template <class U>
    bool operator==(const Allocator<U>&) const noexcept
    {
        return true;
    }
    template <class U>
    bool operator!=(const Allocator<U>&) const noexcept
    {
        return false;
    }
};

}  // namespace SmallBlocks
