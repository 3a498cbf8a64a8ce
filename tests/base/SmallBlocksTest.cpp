// SmallBlocks: freed blocks are taken again by their size class, kept within a bound,
// and go back to the heap when the thread that keeps them ends.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstring>
#include <thread>
#include <vector>

#include "base/SmallBlocks.h"

namespace {

// The bytes in use in the main heap; only a plain build's heap tells them.
size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

void TakeInto(std::vector<void*>& blocks, size_t size, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        blocks.push_back(SmallBlocks::Take(size));
        std::memset(blocks.back(), 0xA5, size);
    }
}

std::vector<void*> TakeMany(size_t size, size_t count)
{
    std::vector<void*> blocks;
    TakeInto(blocks, size, count);
    return blocks;
}

void GiveAll(const std::vector<void*>& blocks, size_t size)
{
    for (void* block : blocks)
        SmallBlocks::Give(block, size);
}

// Blocks a thread still gives back while it ends, after its lists went back.
struct GivenAtThreadEnd
{
    std::vector<void*> blocks;
    ~GivenAtThreadEnd() { GiveAll(blocks, 40); }
};

constexpr size_t kHandedCount = 1 << 15;
constexpr size_t kHandedBytes = kHandedCount * 40;

}  // namespace

TEST(SmallBlocks, TakesAFreedBlockAgainForEverySizeOfItsClassOnly)
{
    SmallBlocks::ReleaseKept();
    struct Case
    {
        size_t given;
        size_t taken;
        bool same;
    };
    const Case cases[] = {
        {1, 24, true},   {24, 1, true},    {25, 40, true},   {40, 33, true},  {24, 25, false},
        {40, 41, false}, {504, 489, true}, {488, 489, false}, {100, 24, false},
        {1016, 1001, true}, {1000, 1001, false},
    };
    for (const Case& c : cases) {
        void* given = SmallBlocks::Take(c.given);
        std::memset(given, 0x5A, c.given);
        SmallBlocks::Give(given, c.given);
        EXPECT_GT(SmallBlocks::KeptBytes(), 0u);
        void* taken = SmallBlocks::Take(c.taken);
        std::memset(taken, 0x5A, c.taken);
        EXPECT_EQ(taken == given, c.same) << c.given << " then " << c.taken;
        SmallBlocks::Give(taken, c.taken);
        SmallBlocks::ReleaseKept();
        EXPECT_EQ(SmallBlocks::KeptBytes(), 0u);
    }
}

TEST(SmallBlocks, KeepsNoLargeBlockAndNoMoreThanItsBound)
{
    SmallBlocks::ReleaseKept();
    void* large = SmallBlocks::Take(SmallBlocks::kLargest + 1);
    std::memset(large, 0x5A, SmallBlocks::kLargest + 1);
    SmallBlocks::Give(large, SmallBlocks::kLargest + 1);
    EXPECT_EQ(SmallBlocks::KeptBytes(), 0u);

    // Twice the bound freed at once: the thread keeps the bound at most.
    const size_t count = 2 * SmallBlocks::kKeptBytes / 40;
    GiveAll(TakeMany(40, count), 40);
    EXPECT_LE(SmallBlocks::KeptBytes(), SmallBlocks::kKeptBytes);
    EXPECT_GT(SmallBlocks::KeptBytes(), SmallBlocks::kKeptBytes / 2);
    SmallBlocks::ReleaseKept();
    EXPECT_EQ(SmallBlocks::KeptBytes(), 0u);
}

TEST(SmallBlocks, AThreadThatFreesAnotherThreadsBlocksGivesThemBackWhenItEnds)
{
    SmallBlocks::ReleaseKept();
    // Blocks taken here and freed by a worker, some of them only while the worker ends.
    std::vector<void*> blocks;
    std::vector<void*> late;
    blocks.reserve(kHandedCount);
    late.reserve(kHandedCount);
    const size_t before = HeapInUse();
    TakeInto(blocks, 40, kHandedCount);
    TakeInto(late, 40, kHandedCount);
    const size_t taken = HeapInUse();
    std::thread worker([&] {
        // Constructed before the thread keeps anything, so destroyed after its lists went back.
        static thread_local GivenAtThreadEnd givenAtEnd;
        givenAtEnd.blocks.swap(late);
        GiveAll(blocks, 40);
        EXPECT_GE(SmallBlocks::KeptBytes(), kHandedBytes);
        EXPECT_EQ(SmallBlocks::Take(40), blocks.back());
        SmallBlocks::Give(blocks.back(), 40);
    });
    worker.join();
    // This thread kept none of them.
    EXPECT_EQ(SmallBlocks::KeptBytes(), 0u);
    if (!SmallBlocks::kKeepsBlocks)
        GTEST_SKIP() << "the sanitizer's heap tells no figures; its leak check judges here";
    EXPECT_GE(taken - before, 2 * kHandedBytes);
    EXPECT_LT(HeapInUse(), before + kHandedBytes / 8);
}

TEST(SmallBlocks, ThreadsThatTakeBeforeTheyGiveKeepOnlyTheirOwnBlocks)
{
    // Fresh threads side by side, each taking before it gives: a thread keeps nothing until
    // it gives a block back, and then takes back only the blocks it gave.
    SmallBlocks::ReleaseKept();
    constexpr int kThreads = 4;
    constexpr size_t kCount = 64;
    std::vector<std::vector<void*>> given(kThreads);
    std::vector<std::thread> workers;
    for (int index = 0; index < kThreads; ++index) {
        workers.emplace_back([&given, index] {
            std::vector<void*>& blocks = given[static_cast<size_t>(index)];
            TakeInto(blocks, 56, kCount);
            EXPECT_EQ(SmallBlocks::KeptBytes(), 0u);
            GiveAll(blocks, 56);
            EXPECT_EQ(SmallBlocks::KeptBytes(), kCount * 56);
            // Taken again from this thread's own list, newest first.
            for (size_t at = kCount; at-- > 0;)
                EXPECT_EQ(SmallBlocks::Take(56), blocks[at]);
            EXPECT_EQ(SmallBlocks::KeptBytes(), 0u);
            GiveAll(blocks, 56);
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    // The joining thread kept none of the workers' blocks.
    EXPECT_EQ(SmallBlocks::KeptBytes(), 0u);
}
