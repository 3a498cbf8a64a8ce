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

// The largest size kept; larger blocks come from the heap and go back to it. A
// filled widget's dictionary (twenty entries of 32 bytes) stays below it.
constexpr size_t kLargest = 1016;
// The most bytes one thread keeps on its lists.
constexpr size_t kKeptBytes = size_t{1} << 21;

// The lists themselves, for the inline Take and Give below: every object a row
// makes and frees passes here, and a call costs as much as the taking.
namespace Lists {

// The smallest class: the heap's smallest block holds 24 bytes.
constexpr size_t kSmallest = 24;
constexpr size_t kClassStep = 16;
constexpr size_t kClassCount = (kLargest - kSmallest) / kClassStep + 1;
static_assert(kSmallest + (kClassCount - 1) * kClassStep == kLargest, "the largest size is a class of its own");

constexpr size_t ClassOf(size_t size)
{
    return size <= kSmallest ? 0 : (size - kSmallest + kClassStep - 1) / kClassStep;
}
constexpr size_t ClassSize(size_t sizeClass)
{
    return kSmallest + sizeClass * kClassStep;
}

// A kept block holds the next kept block of its class.
struct Block
{
    Block* next;
};

enum class State : unsigned char {
    // Nothing kept yet: the thread's end does not know of the lists.
    kFresh,
    // The thread's end gives the lists back.
    kKeeping,
    // The thread is ending and its lists went back: nothing is kept any more.
    kRetired,
};

// room is what the thread may still keep: zero until its first kept block and
// after its end, so that the one test of a block's size against it sends both
// cases, and the full lists, to GiveBeyond.
struct Thread
{
    Block* heads[kClassCount];
    size_t room;
    State state;
};

// Zero-initialised and with nothing to construct or destroy (a plain thread-local,
// which other files reach directly, with no call to run an initialiser first), so
// that it stays usable while the thread ends: an object freed by a later thread-end
// step goes straight back to the heap then.
extern __thread Thread tThread;

// Take when the class's list is empty: a new heap block of the class's size.
void* TakeFromHeap(size_t sizeClass);
// Give when the thread has no room: the first block the thread keeps, or one beyond
// the bound or after the thread's end, which goes back to the heap.
void GiveBeyond(void* block, size_t sizeClass) noexcept;

}  // namespace Lists

// A block of at least size bytes (of its class's size when size <= kLargest),
// aligned for any object the heap serves; throws std::bad_alloc.
inline void* Take(size_t size)
{
    if (size > kLargest)
        return ::operator new(size);
    const size_t sizeClass = Lists::ClassOf(size);
    Lists::Thread& lists = Lists::tThread;
    Lists::Block* block = lists.heads[sizeClass];
    if (!block)
        return Lists::TakeFromHeap(sizeClass);
    lists.heads[sizeClass] = block->next;
    lists.room += Lists::ClassSize(sizeClass);
    return block;
}

// Gives back a block of Take(size), with the same size (null does nothing).
inline void Give(void* block, size_t size) noexcept
{
    if (!block)
        return;
    if (size > kLargest) {
        ::operator delete(block);
        return;
    }
    const size_t sizeClass = Lists::ClassOf(size);
    Lists::Thread& lists = Lists::tThread;
    if (Lists::ClassSize(sizeClass) > lists.room) {
        Lists::GiveBeyond(block, sizeClass);
        return;
    }
    auto* kept = static_cast<Lists::Block*>(block);
    kept->next = lists.heads[sizeClass];
    lists.heads[sizeClass] = kept;
    lists.room -= Lists::ClassSize(sizeClass);
}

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
