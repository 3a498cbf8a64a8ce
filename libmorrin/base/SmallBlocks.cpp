// SmallBlocks: the per-thread lists of freed small blocks and their return to the heap.
#include "base/SmallBlocks.h"

namespace SmallBlocks {
namespace {

// The smallest class: the heap's smallest block holds 24 bytes.
constexpr size_t kSmallest = 24;
constexpr size_t kClassStep = 16;
constexpr size_t kClassCount = (kLargest - kSmallest) / kClassStep + 1;
static_assert(kSmallest + (kClassCount - 1) * kClassStep == kLargest, "the largest size is a class of its own");

size_t ClassOf(size_t size)
{
    return size <= kSmallest ? 0 : (size - kSmallest + kClassStep - 1) / kClassStep;
}
size_t ClassSize(size_t sizeClass)
{
    return kSmallest + sizeClass * kClassStep;
}

// A kept block holds the next kept block of its class.
struct Block
{
    Block* next;
};

enum class ListState : unsigned char {
    // Nothing kept yet: the thread's end does not know of the lists.
    kFresh,
    // The thread's end gives the lists back.
    kKeeping,
    // The thread is ending and its lists went back: nothing is kept any more.
    kRetired,
};

struct Lists
{
    Block* heads[kClassCount];
    size_t keptBytes;
    ListState state;
};

// Zero-initialised and with nothing to destroy, so that it stays usable while
// the thread ends (an object freed by a later thread-end step goes straight back
// to the heap then).
thread_local Lists tLists;

void ReleaseAll(Lists& lists) noexcept
{
    for (Block*& head : lists.heads) {
        while (Block* block = head) {
            head = block->next;
            ::operator delete(block);
        }
    }
    lists.keptBytes = 0;
}

// Gives the thread's lists back when the thread ends.
struct ThreadEnd
{
    ~ThreadEnd()
    {
        ReleaseAll(tLists);
        tLists.state = ListState::kRetired;
    }
};

// True when the calling thread may keep blocks: on its first kept block, its end
// is told to give them back.
bool MayKeep(Lists& lists)
{
    if (lists.state == ListState::kRetired)
        return false;
    // Constructed here once per thread, destroyed when the thread ends.
    static thread_local ThreadEnd threadEnd;
    (void)threadEnd;
    lists.state = ListState::kKeeping;
    return true;
}

// Keeps block on its class's list, or gives it back to the heap when the
// thread keeps enough already.
inline void Keep(Lists& lists, void* block, size_t sizeClass) noexcept
{
    const size_t keptBytes = lists.keptBytes + ClassSize(sizeClass);
    if (keptBytes > kKeptBytes) {
        ::operator delete(block);
        return;
    }
    auto* kept = static_cast<Block*>(block);
    kept->next = lists.heads[sizeClass];
    lists.heads[sizeClass] = kept;
    lists.keptBytes = keptBytes;
}

// Give for a thread that keeps nothing yet, or no more.
__attribute__((noinline)) void GiveFirst(Lists& lists, void* block, size_t sizeClass) noexcept
{
    if (!MayKeep(lists)) {
        ::operator delete(block);
        return;
    }
    Keep(lists, block, sizeClass);
}

}  // namespace

void* Take(size_t size)
{
    if (size > kLargest)
        return ::operator new(size);
    const size_t sizeClass = ClassOf(size);
    Lists& lists = tLists;
    if (Block* block = lists.heads[sizeClass]) {
        lists.heads[sizeClass] = block->next;
        lists.keptBytes -= ClassSize(sizeClass);
        return block;
    }
    return ::operator new(ClassSize(sizeClass));
}

void Give(void* block, size_t size) noexcept
{
    if (!block)
        return;
    if (size > kLargest) {
        ::operator delete(block);
        return;
    }
    // The usual case calls nothing between finding the thread's lists and
    // keeping the block, so that the lists are looked up once.
    Lists& lists = tLists;
    const size_t sizeClass = ClassOf(size);
    if (lists.state != ListState::kKeeping) {
        GiveFirst(lists, block, sizeClass);
        return;
    }
    Keep(lists, block, sizeClass);
}

size_t KeptBytes() noexcept
{
    return tLists.keptBytes;
}

void ReleaseKept() noexcept
{
    ReleaseAll(tLists);
}

}  // namespace SmallBlocks
