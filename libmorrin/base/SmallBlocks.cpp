// SmallBlocks: the per-thread lists' slow paths, and their return to the heap.
#include "base/SmallBlocks.h"

namespace SmallBlocks {
namespace Lists {

__thread Thread tThread;

namespace {

void ReleaseAll(Thread& lists) noexcept
{
    for (Block*& head : lists.heads) {
        while (Block* block = head) {
            head = block->next;
            ::operator delete(block);
        }
    }
    lists.room = lists.state == State::kKeeping ? kKeptBytes : 0;
}

// Gives the thread's lists back when the thread ends.
struct ThreadEnd
{
    ~ThreadEnd()
    {
        tThread.state = State::kRetired;
        ReleaseAll(tThread);
    }
};

// True when the calling thread may keep blocks: on its first kept block, its end
// is told to give them back and the thread gets its room.
bool MayKeep(Thread& lists)
{
    if (lists.state == State::kRetired)
        return false;
    if (lists.state == State::kKeeping)
        return true;
    // Constructed here once per thread, destroyed when the thread ends.
    static thread_local ThreadEnd threadEnd;
    (void)threadEnd;
    lists.state = State::kKeeping;
    lists.room = kKeptBytes;
    return true;
}

}  // namespace

void* TakeFromHeap(size_t sizeClass)
{
    return ::operator new(ClassSize(sizeClass));
}

void GiveBeyond(void* block, size_t sizeClass) noexcept
{
    Thread& lists = tThread;
    if (!MayKeep(lists) || ClassSize(sizeClass) > lists.room) {
        ::operator delete(block);
        return;
    }
    auto* kept = static_cast<Block*>(block);
    kept->next = lists.heads[sizeClass];
    lists.heads[sizeClass] = kept;
    lists.room -= ClassSize(sizeClass);
}

}  // namespace Lists

size_t KeptBytes() noexcept
{
    const Lists::Thread& lists = Lists::tThread;
    return lists.state == Lists::State::kKeeping ? kKeptBytes - lists.room : 0;
}

void ReleaseKept() noexcept
{
    Lists::ReleaseAll(Lists::tThread);
}

}  // namespace SmallBlocks
