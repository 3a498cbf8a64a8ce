// Ordered dictionary: key order, replacement, erasure, release callbacks and ownership.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/OwnedValue.h"
#include "base/TempDict.h"
#include "base/TempString.h"

#include "TestSupport.h"

using testsupport::released;
using testsupport::RecordReleased;
using testsupport::Counted;
using testsupport::CountedLeaf;

namespace {

// Walks const iterators from the smallest key up, which lets a test compare the whole order at
// once.
std::vector<int> Keys(const TempDict<int, int>& dict)
{
    std::vector<int> keys;
    for (auto it = dict.ConstBegin(); it != dict.ConstEnd(); it.Increment())
        keys.push_back(it.GetKey());
    return keys;
}

// The reverse walk is checked on its own because an ascending walk says nothing about steps
// towards smaller keys.
std::vector<int> KeysDescending(const TempDict<int, int>& dict)
{
    std::vector<int> keys;
    for (auto it = dict.ConstRBegin(); it != dict.ConstREnd(); it.Increment())
        keys.push_back(it.GetKey());
    return keys;
}

// The length is passed explicitly so that zero bytes inside a key are kept, where a C string would
// end at the first one.
TempString Text(const char* bytes, long length)
{
    return TempString::CreateFromChars(bytes, length);
}

// A reference-like key without operator<; it orders through a specialised TempDictLess.
struct Ref
{
    int number;
    int generation;
};

// A key whose tag takes no part in the order, to tell stored key objects apart.
struct TaggedKey
{
    int order;
    int tag;
    // Two keys with equal order and different tags are not less than each other either way, so the
    // dictionary takes them for one key.
    bool operator<(const TaggedKey& other) const { return order < other.order; }
};

}  // namespace

// The specialisation has to stand before the first use of TempDict with Ref, since C++ does not
// allow it once the general template has been instantiated for that type.
template <>
struct TempDictLess<Ref>
{
    bool operator()(const Ref& a, const Ref& b) const
    {
        // The number decides first and the generation breaks ties, so {4, 9} comes before {5, 0}
        // and {5, 0} before {5, 1}. Equal keys give false both ways, as a strict order requires.
        if (a.number != b.number)
            return a.number < b.number;
        return a.generation < b.generation;
    }
};

TEST(TempDict, IteratesInAscendingOrderWhateverTheInsertOrder)
{
    // Rising runs add each key at the top, falling runs at the bottom, and orders such as 3, 1, 2
    // put a key between two others.
    const std::vector<std::vector<int>> orders = {
        {1, 2, 3, 4, 5},
        {5, 4, 3, 2, 1},
        {5, 3, 8, 1, 4, 7, 9, 2, 6},
        {3, 1, 2},
        {2, 3, 1},
        {1, 3, 2, 5, 4, 7, 6},
    };
    for (const std::vector<int>& order : orders) {
        TempDict<int, int> dict;
        for (int key : order)
            EXPECT_TRUE(dict.Insert(key, key * 10));
        std::vector<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(Keys(dict), sorted);
        EXPECT_EQ(KeysDescending(dict), std::vector<int>(sorted.rbegin(), sorted.rend()));
        EXPECT_EQ(dict.GetCount(), static_cast<int>(order.size()));
        EXPECT_EQ(dict.Begin().GetKey(), sorted.front());
        EXPECT_EQ(dict.RBegin().GetKey(), sorted.back());
        std::vector<int> values;
        for (const auto& entry : dict)
            values.push_back(entry.second);
        ASSERT_EQ(values.size(), sorted.size());
        // Values were stored as key times ten, so this shows that each value stayed with its key
        // while the order was built.
        for (size_t i = 0; i < sorted.size(); ++i)
            EXPECT_EQ(values[i], sorted[i] * 10);
    }
}

TEST(TempDict, TextKeysOrderAsUnsignedBytes)
{
    TempDict<TempString, int> dict;
    // Byte E9 is 233 unsigned but negative where char is signed. It must sort after "z" (122), and
    // a prefix such as "ab" before the longer "abc".
    const char* keys[] = {"B", "a", "A", "\xE9", "z", "ab", "abc"};
    for (const char* key : keys)
        dict.Insert(TempString::CreateFromCStr(key), 0);
    std::vector<std::string> order;
    for (auto it = dict.Begin(); it != dict.End(); it.Increment())
        order.push_back(it.GetKey().ToString());
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "a", "ab", "abc", "z", "\xE9"}));
}

TEST(TempDict, TextKeysCompareOverTheirFullLength)
{
    // UTF-16BE keys hold zero bytes and must not collapse into one key.
    TempDict<TempString, int> dict;
    dict.Insert(Text("\xFE\xFF\x00\x41", 4), 1);
    dict.Insert(Text("\xFE\xFF\x00\x42", 4), 2);
    dict.Insert(Text("ab", 2), 3);
    // Up to its zero byte this key equals "ab", so only a comparison over all six bytes keeps the
    // two apart.
    dict.Insert(Text("ab\0xyz", 6), 4);
    EXPECT_EQ(dict.GetCount(), 4);
    EXPECT_EQ(dict.Find(Text("\xFE\xFF\x00\x41", 4)).GetValue(), 1);
    EXPECT_EQ(dict.Find(Text("\xFE\xFF\x00\x42", 4)).GetValue(), 2);
    EXPECT_EQ(dict.Find(Text("ab", 2)).GetValue(), 3);
    EXPECT_EQ(dict.Find(Text("ab\0xyz", 6)).GetValue(), 4);
    // FE FF is the common start of two stored keys, but a prefix alone is no match.
    EXPECT_TRUE(dict.Find(Text("\xFE\xFF", 2)).IsEnd());
}

TEST(TempDict, StoredTextKeySharesNoStorageWithTheCallersKey)
{
    TempDict<TempString, int> dict;
    TempString key = TempString::CreateFromCStr("Font");
    dict.Insert(key, 1);
    // If the stored key shared its text with this one, the change would alter a key inside the
    // dictionary and break its order.
    key.AssignCStr("Other");
    EXPECT_EQ(dict.Begin().GetKey().ToString(), "Font");
    EXPECT_NE(dict.Begin().GetKey().GetText(), key.GetText());
}

TEST(TempDict, ReplacingReleasesTheOldValueAndKeepsTheStoredKey)
{
    released.clear();
    TempDict<TaggedKey, int> dict;
    dict.SetDestroyCallback(RecordReleased);
    dict.Insert({1, 100}, 11);
    dict.Insert({2, 200}, 22);
    EXPECT_TRUE(released.empty());

    // The key equals the first one in order and differs in tag. Insert reports success for a
    // replacement as well as for a new entry.
    EXPECT_TRUE(dict.Insert({1, 999}, 12));
    EXPECT_EQ(released, std::vector<int>{11});
    EXPECT_EQ(dict.GetCount(), 2);
    // The tag plays no part in the search, so any tag finds the entry.
    auto it = dict.Find({1, 0});
    ASSERT_FALSE(it.IsEnd());
    // The tag is still 100: a replacement changes the value and keeps the key object of the first
    // insertion.
    EXPECT_EQ(it.GetKey().tag, 100);
    EXPECT_EQ(it.GetValue(), 12);
}

TEST(TempDict, ReplacementPassesTheAddressOfTheStoredValue)
{
    // The variable is static so that the lambda can reach it without a capture; a capturing lambda
    // would not convert to a plain function pointer.
    static int* seen = nullptr;
    TempDict<int, int> dict;
    dict.SetDestroyCallback([](int* slot) { seen = slot; });
    dict.Insert(7, 1);
    int* stored = &dict.Find(7).GetValue();
    dict.Insert(7, 2);
    // The callback got the address of the slot inside the dictionary, and the same slot then took
    // the new value, so a pointer to a stored value stays good across a replacement.
    EXPECT_EQ(seen, stored);
    EXPECT_EQ(*stored, 2);
}

TEST(TempDict, EraseReturnsTheNextLargerKeyAndReleasesNothing)
{
    const std::vector<int> order = {5, 3, 8, 1, 4, 7, 9, 2, 6};
    // Each round builds a new dictionary and erases one different key, so every position in this
    // arrangement is removed once.
    for (int erased : order) {
        released.clear();
        TempDict<int, int> dict;
        dict.SetDestroyCallback(RecordReleased);
        for (int key : order)
            dict.Insert(key, key);
        // The keys run from 1 to 9 without gaps, so the next larger one is erased + 1, and erasing
        // 9 leaves the end.
        auto next = dict.Erase(dict.Find(erased));
        if (erased == 9)
            EXPECT_TRUE(next == dict.End());
        else
            EXPECT_EQ(next.GetKey(), erased + 1) << "erasing " << erased;
        std::vector<int> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        expected.erase(std::find(expected.begin(), expected.end(), erased));
        EXPECT_EQ(Keys(dict), expected);
        // Checking the backward walk too catches an erasure that repairs the order in one
        // direction only.
        EXPECT_EQ(KeysDescending(dict), std::vector<int>(expected.rbegin(), expected.rend()));
        EXPECT_EQ(dict.GetCount(), 8);
        EXPECT_TRUE(released.empty());
        // Without this the destructor would add the eight remaining values to the record.
        dict.SetDestroyCallback(nullptr);
    }
}

TEST(TempDict, EraseOfTheEndChangesNothing)
{
    TempDict<int, int> dict;
    dict.Insert(1, 1);
    dict.Insert(2, 2);
    EXPECT_TRUE(dict.Erase(dict.End()).IsEnd());
    EXPECT_TRUE(dict.Erase(dict.Find(3)).IsEnd());
    TempDict<int, int> other;
    other.Insert(1, 1);
    // Key 1 exists in both dictionaries, yet an iterator of another dictionary is refused, and
    // neither count changes.
    EXPECT_TRUE(dict.Erase(other.Begin()).IsEnd());
    EXPECT_EQ(dict.GetCount(), 2);
    EXPECT_EQ(other.GetCount(), 1);
}

TEST(TempDict, IteratorsSurviveTheErasureOfOtherNodes)
{
    TempDict<int, int> dict;
    for (int key : {5, 3, 8, 1, 4, 7, 9, 2, 6})
        dict.Insert(key, key * 10);
    // Both iterators are taken before the erasures, one at 6 and one at the largest key, 9.
    auto six = dict.Find(6);
    auto backwards = dict.RBegin();
    dict.EraseKey(5);
    dict.EraseKey(7);
    dict.Erase(dict.Find(4));
    EXPECT_EQ(six.GetKey(), 6);
    EXPECT_EQ(six.GetValue(), 60);
    // The keys left are 1, 2, 3, 6, 8 and 9, so the step from 6 leads to 8, and the backward
    // iterator goes from 9 over 8 to 6.
    six.Increment();
    EXPECT_EQ(six.GetKey(), 8);
    backwards.Increment();
    EXPECT_EQ(backwards.GetKey(), 8);
    backwards.Increment();
    EXPECT_EQ(backwards.GetKey(), 6);
}

TEST(TempDict, EraseKeyReturnsTheNodesLeft)
{
    released.clear();
    TempDict<int, int> dict;
    dict.SetDestroyCallback(RecordReleased);
    dict.Insert(1, 10);
    dict.Insert(2, 20);
    // The result is the number of entries left and not a sign of success: a missing key 3 gives 2,
    // and erasing key 1 twice gives 1 both times.
    EXPECT_EQ(dict.EraseKey(3), 2);
    EXPECT_EQ(dict.EraseKey(1), 1);
    EXPECT_EQ(dict.EraseKey(1), 1);
    EXPECT_EQ(dict.EraseKey(2), 0);
    EXPECT_TRUE(released.empty());
    EXPECT_TRUE(dict.Begin() == dict.End());
}

TEST(TempDict, RemoveAllReleasesValuesInAscendingKeyOrder)
{
    released.clear();
    {
        TempDict<int, int> dict;
        dict.SetDestroyCallback(RecordReleased);
        for (int key : {5, 3, 8, 1, 4})
            dict.Insert(key, key * 10);
        dict.RemoveAll();
        // The values follow the keys 1, 3, 4, 5, 8 and not the order of insertion.
        EXPECT_EQ(released, (std::vector<int>{10, 30, 40, 50, 80}));
        EXPECT_EQ(dict.GetCount(), 0);
        EXPECT_TRUE(dict.IsEmpty());
        EXPECT_TRUE(dict.Begin().IsEnd());
        EXPECT_TRUE(dict.RBegin().IsEnd());

        released.clear();
        // Key 2 goes in first, so the destructor's 10, 20 shows that it follows key order as well.
        // The callback is still set after RemoveAll.
        dict.Insert(2, 20);
        dict.Insert(1, 10);
    }
    // The destructor releases what is left.
    EXPECT_EQ(released, (std::vector<int>{10, 20}));
}

TEST(TempDict, StepsFromTheEndStayAtTheEnd)
{
    TempDict<int, int> dict;
    EXPECT_TRUE(dict.Begin() == dict.End());
    EXPECT_TRUE(dict.RBegin() == dict.REnd());
    dict.Insert(1, 1);
    dict.Insert(2, 2);

    auto it = dict.Begin();
    auto old = it.PostIncrement();
    EXPECT_EQ(old.GetKey(), 1);
    EXPECT_EQ(it.GetKey(), 2);
    it.Increment();
    EXPECT_TRUE(it.IsEnd());
    // A step from the end has no effect, so a loop that goes one too far still compares equal to
    // End().
    it.Increment();
    EXPECT_TRUE(it == dict.End());

    auto back = dict.RBegin();
    auto oldBack = back.PostIncrement();
    EXPECT_EQ(oldBack.GetKey(), 2);
    EXPECT_EQ(back.GetKey(), 1);
    // The backward iterator stands at the smallest key, so this step takes it to the end, where
    // the next one leaves it.
    back.PostIncrement();
    EXPECT_TRUE(back == dict.REnd());
    back.Increment();
    EXPECT_TRUE(back.IsEnd());
}

TEST(TempDict, FindGivesTheNodeInPlaceOrTheEnd)
{
    TempDict<int, int> dict;
    dict.Insert(4, 40);
    dict.Insert(2, 20);
    // GetValue gives a reference to the stored value, so the assignment changes the dictionary
    // without another Insert and without a release.
    dict.Find(4).GetValue() = 41;
    const TempDict<int, int>& view = dict;
    EXPECT_EQ(view.FindConst(4).GetValue(), 41);
    EXPECT_TRUE(view.FindConst(3) == view.ConstEnd());
    EXPECT_TRUE(dict.Find(5).IsEnd());
    // Iterators compare by position, so finding the smallest key equals Begin().
    EXPECT_TRUE(dict.Find(2) == dict.Begin());
}

TEST(TempDict, SpecialisedOrderForKeysWithoutOperatorLess)
{
    TempDict<Ref, int> dict;
    dict.Insert({5, 1}, 1);
    dict.Insert({5, 0}, 2);
    dict.Insert({4, 9}, 3);
    std::vector<std::pair<int, int>> order;
    for (auto it = dict.Begin(); !it.IsEnd(); it.Increment())
        order.push_back({it.GetKey().number, it.GetKey().generation});
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{4, 9}, {5, 0}, {5, 1}}));
    EXPECT_EQ(dict.Find({5, 0}).GetValue(), 2);
}

TEST(TempDict, OwnedValuesAreDeletedOnReplacementRemoveAllAndDestruction)
{
    Counted::live = 0;
    {
        TempDict<TempString, Counted*> dict;
        dict.SetDestroyCallback(DeleteOwnedValue);
        dict.Insert(TempString::CreateFromCStr("a"), new CountedLeaf);
        dict.Insert(TempString::CreateFromCStr("b"), new CountedLeaf);
        EXPECT_EQ(Counted::live, 2);
        dict.Insert(TempString::CreateFromCStr("a"), new CountedLeaf);
        // The second object for "a" raises the count to three, and deleting the replaced one
        // brings it back to two.
        EXPECT_EQ(Counted::live, 2);

        // Erase leaves the value to the caller.
        auto it = dict.Find(TempString::CreateFromCStr("b"));
        // The pointer is read before Erase takes the entry away; afterwards the caller holds it
        // and must delete the object.
        Counted* kept = it.GetValue();
        dict.Erase(it);
        EXPECT_EQ(Counted::live, 2);
        delete kept;

        dict.RemoveAll();
        EXPECT_EQ(Counted::live, 0);
        // This object is left for the destructor, which the check after the block covers.
        dict.Insert(TempString::CreateFromCStr("c"), new CountedLeaf);
    }
    EXPECT_EQ(Counted::live, 0);
}

TEST(TempDict, DeleteOwnedValueClearsTheSlotAndDeleteValueKeepsIt)
{
    Counted::live = 0;
    Counted* slot = new CountedLeaf;
    // The function takes the address of the pointer, so it can delete the object and set the slot
    // to null.
    DeleteOwnedValue(&slot);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(Counted::live, 0);
    // The slot is null by now, so a second call deletes nothing. A null address is accepted too,
    // but then the type must be written out because nullptr gives nothing to deduce it from.
    DeleteOwnedValue(&slot);
    DeleteOwnedValue<Counted>(nullptr);

    Counted* original = new CountedLeaf;
    Counted* other = original;
    DeleteValue(&other);
    // DeleteValue deletes the object and leaves the pointer as it was, so both copies now point to
    // a dead object and may no longer be followed.
    EXPECT_EQ(other, original);
    EXPECT_EQ(Counted::live, 0);
}
