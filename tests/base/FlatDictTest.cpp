// FlatDict: finds, sets, takes and walks its entries as an ordered map does, however it grows.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <utility>
#include <vector>

#include "base/FlatDict.h"

namespace {

std::vector<std::pair<int, int>> Entries(const FlatDict<int, int>& dict)
{
    std::vector<std::pair<int, int>> entries;
    for (const auto& entry : dict)
        entries.emplace_back(entry.first, entry.second);
    return entries;
}

}  // namespace

TEST(FlatDict, FindsSetsTakesAndWalksInKeyOrderAsAnOrderedMapDoes)
{
    // Dictionaries of every size a page's objects have and beyond, each filled from empty
    // and from a reserved block, keys new and set again in a shuffled order, some taken.
    struct Case
    {
        int keys;
        int reserved;
    };
    const Case cases[] = {{1, 0}, {3, 0}, {8, 8}, {9, 8}, {12, 0}, {40, 5}, {1000, 0}, {5000, 4999}};
    std::mt19937 random(11);
    for (const Case& sizes : cases) {
        FlatDict<int, int> dict;
        std::map<int, int> model;
        dict.Reserve(sizes.reserved);
        for (int i = 0; i < 2 * sizes.keys; ++i) {
            const int key = static_cast<int>(random() % static_cast<unsigned>(sizes.keys)) * 3;
            dict.Slot(key) = i;
            model[key] = i;
            if (i % 7 == 3) {
                int taken = -1;
                const bool held = model.erase(key + 3) != 0;
                EXPECT_EQ(dict.Take(key + 3, taken), held) << sizes.keys << " keys, step " << i;
            }
        }
        ASSERT_EQ(dict.GetCount(), static_cast<int>(model.size())) << sizes.keys << " keys";
        for (const auto& [key, value] : model) {
            const int* found = dict.Find(key);
            ASSERT_NE(found, nullptr) << key;
            EXPECT_EQ(*found, value) << key;
            EXPECT_EQ(dict.Find(key + 1), nullptr) << key;
        }
        const std::vector<std::pair<int, int>> expected(model.begin(), model.end());
        EXPECT_EQ(Entries(dict), expected) << sizes.keys << " keys";
    }
}
