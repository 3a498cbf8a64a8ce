// Tests of the paged word array: words survive pages moved to the file and back.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/PagedWords.h"

TEST(PagedWords, KeepsEveryWordWhenPagesGoToTheFile)
{
    // Four times the pages held in memory, written and read back in orders
    // that move pages out and in differently.
    const int64_t size = 4 * static_cast<int64_t>(PagedWords::kResidentPages) * PagedWords::kPageWords;
    const struct
    {
        const char* name;
        int64_t (*index)(int64_t step, int64_t size);
    } orders[] = {
        {"ascending", [](int64_t step, int64_t) { return step; }},
        {"descending", [](int64_t step, int64_t size) { return size - 1 - step; }},
        {"scattered", [](int64_t step, int64_t size) { return (step * 7919) % size; }},
        // Every other access goes to the first page, as lookups of a template's objects
        // come between the numbers of a growing output.
        {"hot first page", [](int64_t step, int64_t size) { return step % 2 ? (step * 31) % size : step % 97; }},
    };
    for (const auto& order : orders) {
        SCOPED_TRACE(order.name);
        PagedWords words;
        std::vector<uint64_t> expected(static_cast<size_t>(size), 0);
        words.Resize(size);
        for (int64_t step = 0; step < size; ++step) {
            int64_t index = order.index(step, size);
            uint64_t word = static_cast<uint64_t>(index) * 0x9E3779B97F4A7C15ULL + static_cast<uint64_t>(step) + 1;
            words.Set(index, word);
            expected[static_cast<size_t>(index)] = word;
        }
        for (int64_t step = 0; step < size; step += 3) {
            int64_t index = order.index(step, size);
            ASSERT_EQ(words.Get(index), expected[static_cast<size_t>(index)]) << index;
        }
        EXPECT_EQ(words.Get(size), 0u);
        EXPECT_EQ(words.Get(-1), 0u);
    }
}

TEST(PagedWords, ShrinkingDropsWordsThatGrowingBackReadsAsZero)
{
    const int64_t size = 2 * static_cast<int64_t>(PagedWords::kResidentPages) * PagedWords::kPageWords;
    PagedWords words;
    words.Resize(size);
    for (int64_t index = 0; index < size; ++index)
        words.Set(index, static_cast<uint64_t>(index) + 1);
    const int64_t kept = PagedWords::kPageWords + 5;
    words.Resize(kept);
    words.Resize(size);
    EXPECT_EQ(words.Get(kept - 1), static_cast<uint64_t>(kept));
    for (int64_t index : {kept, kept + 1, 2 * PagedWords::kPageWords, size - 1})
        EXPECT_EQ(words.Get(index), 0u) << index;
    EXPECT_TRUE(words.IsBlankPage(size - 1));
    // The pages dropped make room again: writing past them keeps what was kept.
    for (int64_t index = kept; index < size; index += PagedWords::kPageWords / 2)
        words.Set(index, 7);
    EXPECT_EQ(words.Get(kept - 1), static_cast<uint64_t>(kept));
    EXPECT_EQ(words.Get(size - PagedWords::kPageWords / 2 - 1), 0u);
    EXPECT_EQ(words.Get(kept), 7u);
}
