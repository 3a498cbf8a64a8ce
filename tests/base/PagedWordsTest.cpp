// Tests of the paged word array: words survive pages moved to the file and back.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/PagedWords.h"

TEST(PagedWords, KeepsEveryWordWhenPagesGoToTheFile)
{
    // Four times the pages held in memory, written in a scattered order.
    const int64_t size = 4 * static_cast<int64_t>(PagedWords::kResidentPages) * PagedWords::kPageWords;
    PagedWords words;
    std::vector<uint64_t> expected(static_cast<size_t>(size), 0);
    words.Resize(size);
    for (int64_t step = 0; step < size; ++step) {
        int64_t index = (step * 7919) % size;
        uint64_t word = static_cast<uint64_t>(index) * 0x9E3779B97F4A7C15ULL + 1;
        words.Set(index, word);
        expected[static_cast<size_t>(index)] = word;
    }
    for (int64_t index = 0; index < size; index += 3)
        ASSERT_EQ(words.Get(index), expected[static_cast<size_t>(index)]) << index;
    EXPECT_EQ(words.Get(size), 0u);
    EXPECT_EQ(words.Get(-1), 0u);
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
}
