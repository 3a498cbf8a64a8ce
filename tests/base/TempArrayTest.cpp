// Growable array: growth steps, positional edits, the default element, release callbacks and ownership.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "base/OwnedValue.h"
#include "base/TempArray.h"

#include "TestSupport.h"

using testsupport::released;
using testsupport::RecordReleased;
using testsupport::Counted;
using testsupport::CountedLeaf;

namespace {

using IntArray = TempArray<int, 4>;

// Copying through begin() and end() lets one comparison check the count, the order and the values
// together.
std::vector<int> Items(const IntArray& array)
{
    return std::vector<int>(array.begin(), array.end());
}

// Appends to what the array already holds, so the result starts with these items only when the
// array was empty before.
void Fill(IntArray& array, std::initializer_list<int> items)
{
    for (int item : items)
        array.Push_Back(item);
}

// Doubles its block instead of growing by the step.
class DoublingArray : public IntArray
{
public:
    // For n = 5 the size runs 1, 2, 4, 8 and 8 is returned. An n of 1 or less gives 1.
    int GrowSize(int n) override
    {
        int size = 1;
        while (size < n)
            size *= 2;
        return size;
    }
};

}  // namespace

TEST(TempArray, GrowsInStepsOfTenKeepingTheElements)
{
    IntArray array;
    EXPECT_EQ(array.GetCapacity(), 0);
    for (int i = 1; i <= 25; ++i) {
        ASSERT_TRUE(array.Push_Back(i));
        // The capacity is checked after each append, so growth must come exactly with elements 1,
        // 11 and 21, giving 10, 20 and 30.
        int expected = i <= 10 ? 10 : (i <= 20 ? 20 : 30);
        ASSERT_EQ(array.GetCapacity(), expected) << "after " << i << " elements";
    }
    std::vector<int> expected;
    for (int i = 1; i <= 25; ++i)
        expected.push_back(i);
    EXPECT_EQ(Items(array), expected);
}

TEST(TempArray, GrowthStepAndGrowSize)
{
    struct Case { int step; int firstCapacity; };
    // Steps of 0 and -5 act like a step of 1, so the first element still gets a block. Push_Front
    // does the allocating here, which shows that the step is not tied to Push_Back.
    const Case cases[] = {{4096, 4096}, {1000, 1000}, {1, 1}, {0, 1}, {-5, 1}};
    for (const Case& c : cases) {
        IntArray array;
        array.SetGrowthStep(c.step);
        array.Push_Front(1);
        EXPECT_EQ(array.GetCapacity(), c.firstCapacity) << "step " << c.step;
    }
    IntArray array;
    // GrowSize rounds up to a multiple of the default step: 1 becomes 10, 10 stays, 11 becomes 20,
    // and 0 needs no block.
    EXPECT_EQ(array.GrowSize(0), 0);
    EXPECT_EQ(array.GrowSize(1), 10);
    EXPECT_EQ(array.GrowSize(10), 10);
    EXPECT_EQ(array.GrowSize(11), 20);

    DoublingArray doubling;
    for (int i = 0; i < 5; ++i)
        doubling.Push_Back(i);
    // The fifth append asks for 5 and gets 8 from the override, where the default step would give
    // 10.
    EXPECT_EQ(doubling.GetCapacity(), 8);
}

TEST(TempArray, ReserveRefusesNegativeAndOversizedCounts)
{
    IntArray array;
    Fill(array, {1, 2, 3});
    EXPECT_FALSE(array.Reserve(-1));
    // In steps of ten INT_MAX would round up to 2147483650, more than an int can hold.
    EXPECT_FALSE(array.Reserve(INT_MAX));
    EXPECT_FALSE(array.SetSize(-1));
    // Five elements fit into the block of ten that Fill caused, so the call succeeds without
    // growth. The checks below also show that the refused calls left the block and the elements
    // alone.
    EXPECT_TRUE(array.Reserve(5));
    EXPECT_EQ(array.GetCapacity(), 10);
    EXPECT_EQ(Items(array), (std::vector<int>{1, 2, 3}));
}

TEST(TempArray, AtOutsideTheArrayGivesTheDefaultElement)
{
    TempArray<const char*, 4> empty;
    // At gives a pointer that can be read even when the array is empty. For pointer elements the
    // default read there is null.
    EXPECT_EQ(*empty.At(0), nullptr);
    EXPECT_EQ(*empty.At(-1), nullptr);

    IntArray array;
    Fill(array, {5, 6});
    // Index 2 equals the count and is therefore the first one outside; the others lie below zero
    // or far beyond the end.
    for (int index : {-1, 2, INT_MAX, INT_MIN})
        EXPECT_EQ(*array.At(index), 0) << "index " << index;
    *array.At(2) = 99;
    // The 99 written through the out-of-range At(2) must not leak into a later lookup, which again
    // reads zero.
    EXPECT_EQ(*array.At(3), 0);
    // Index 1 is inside, so At points to the stored slot and the write that follows changes the
    // array itself.
    EXPECT_EQ(*array.At(1), 6);
    *array.At(1) = 7;
    EXPECT_EQ(Items(array), (std::vector<int>{5, 7}));
}

TEST(TempArray, EraseReturnsTheFollowingElementOrTheEnd)
{
    // The record is shared between tests and may still hold values from an earlier one, so it is
    // emptied before use.
    released.clear();
    IntArray array;
    array.SetDestroyCallback(RecordReleased);
    Fill(array, {1, 2, 3});

    // The elements behind the erased one move down, so the returned iterator keeps index 0 and now
    // reads 2.
    IntArray::Iterator next = array.Erase(array.Begin());
    EXPECT_EQ(next.GetIndex(), 0);
    EXPECT_EQ(next.GetValue(), 2);
    EXPECT_TRUE(next == array.Begin());
    EXPECT_EQ(Items(array), (std::vector<int>{2, 3}));

    EXPECT_TRUE(array.Erase(array.Begin().Offset(1)).IsEnd());
    EXPECT_EQ(Items(array), std::vector<int>{2});
    EXPECT_TRUE(array.Erase(array.End()).IsEnd());
    // This iterator was built by hand with a null pointer and not taken from the array, so nothing
    // is erased although its index 0 exists.
    EXPECT_TRUE(array.Erase(IntArray::Iterator(nullptr, 0, 5)).IsEnd());
    EXPECT_EQ(array.GetCount(), 1);
    EXPECT_TRUE(released.empty());
    // The destructor releases what is left, so the callback is removed first to keep the last
    // element out of the shared record.
    array.SetDestroyCallback(nullptr);
}

TEST(TempArray, InsertRefusesTheEndAndShiftsFromItsIndex)
{
    IntArray array;
    // In an empty array Begin() equals End(), so Insert cannot add the first element; Push_Back or
    // Push_Front has to.
    EXPECT_FALSE(array.Insert(array.End(), 1));
    Fill(array, {1, 3});
    EXPECT_FALSE(array.Insert(array.End(), 4));
    EXPECT_FALSE(array.Insert(IntArray::Iterator(nullptr, 0, 2), 4));
    EXPECT_EQ(Items(array), (std::vector<int>{1, 3}));

    // Inserting at index 1 turns {1, 3} into {1, 2, 3}. Begin() is asked for again before the next
    // insertion because iterators do not follow changes of the array.
    EXPECT_TRUE(array.Insert(array.Begin().Offset(1), 2));
    EXPECT_TRUE(array.Insert(array.Begin(), 0));
    EXPECT_EQ(Items(array), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(array.Push_Front(-1));
    EXPECT_EQ(Items(array), (std::vector<int>{-1, 0, 1, 2, 3}));
}

TEST(TempArray, PopFrontShiftsWithoutReleasing)
{
    released.clear();
    IntArray array;
    array.SetDestroyCallback(RecordReleased);
    // Popping an empty array is allowed and leaves the count at zero.
    array.Pop_Front();
    EXPECT_EQ(array.GetCount(), 0);
    Fill(array, {1, 2, 3});
    // The first element is dropped without the callback, so a caller that owns it must read it
    // before the pop.
    array.Pop_Front();
    EXPECT_EQ(Items(array), (std::vector<int>{2, 3}));
    array.Pop_Front();
    array.Pop_Front();
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_TRUE(released.empty());
    array.SetDestroyCallback(nullptr);
}

TEST(TempArray, SetAtReleasesTheOldElementFirst)
{
    released.clear();
    IntArray array;
    array.SetDestroyCallback(RecordReleased);
    Fill(array, {1, 2, 3});
    // Index 3 equals the count, and SetAt does not append. A refused call must not release
    // anything either, or an element still in the array would be lost.
    EXPECT_FALSE(array.SetAt(3, 9));
    EXPECT_FALSE(array.SetAt(-1, 9));
    EXPECT_TRUE(released.empty());
    EXPECT_TRUE(array.SetAt(2, 30));
    // The record holds 3 and not 30, so the callback ran while the slot still held the old value.
    EXPECT_EQ(released, std::vector<int>{3});
    EXPECT_EQ(Items(array), (std::vector<int>{1, 2, 30}));
    array.SetDestroyCallback(nullptr);
}

TEST(TempArray, SetSizeZeroFillsOrReleasesTheCutElements)
{
    released.clear();
    IntArray array;
    array.SetDestroyCallback(RecordReleased);
    Fill(array, {7, 8, 9});
    EXPECT_TRUE(array.SetSize(5));
    EXPECT_EQ(Items(array), (std::vector<int>{7, 8, 9, 0, 0}));
    EXPECT_TRUE(released.empty());
    array.SetAt(3, 10);
    array.SetAt(4, 11);
    // The two SetAt calls recorded the zeros they replaced; these are cleared so that the next
    // check sees the cut elements alone.
    released.clear();
    EXPECT_TRUE(array.SetSize(2));
    // Shrinking from five to two releases indices 2, 3 and 4 in that order.
    EXPECT_EQ(released, (std::vector<int>{9, 10, 11}));
    EXPECT_EQ(Items(array), (std::vector<int>{7, 8}));
    // Regrowing zeroes what was cut off before.
    array.SetSize(3);
    EXPECT_EQ(Items(array), (std::vector<int>{7, 8, 0}));
    array.SetDestroyCallback(nullptr);
}

TEST(TempArray, RemoveAllReleasesInIndexOrderAndFreesTheBlock)
{
    released.clear();
    {
        IntArray array;
        array.SetDestroyCallback(RecordReleased);
        Fill(array, {3, 1, 2});
        array.RemoveAll();
        // The values are deliberately unsorted, which tells index order from value order.
        EXPECT_EQ(released, (std::vector<int>{3, 1, 2}));
        EXPECT_EQ(array.GetCount(), 0);
        EXPECT_EQ(array.GetCapacity(), 0);
        EXPECT_TRUE(array.Begin().IsEnd());
        released.clear();
        // These two are left for the destructor. The callback was not set again, so their release
        // also shows that it outlives RemoveAll.
        Fill(array, {4, 5});
    }
    EXPECT_EQ(released, (std::vector<int>{4, 5}));
}

TEST(TempArray, IteratorsAreSnapshots)
{
    IntArray array;
    EXPECT_TRUE(array.Begin() == array.End());
    Fill(array, {1, 2, 3});
    IntArray::Iterator it = array.Begin();
    IntArray::Iterator old = it.PostIncrement();
    EXPECT_EQ(old.GetValue(), 1);
    EXPECT_EQ(it.GetValue(), 2);
    EXPECT_EQ(it.Offset(1).GetValue(), 3);
    // The iterator stands at index 1, so Offset(2) gives 3, the count, and Offset(-2) gives -1;
    // both count as the end.
    EXPECT_TRUE(it.Offset(2).IsEnd());
    EXPECT_TRUE(it.Offset(-2).IsEnd());
    EXPECT_TRUE(array.End().Offset(1).IsEnd());
    it.PostIncrement();
    it.PostIncrement();
    EXPECT_TRUE(it == array.End());
    it.PostIncrement();
    // Stepping on from the end stays there, and the end reads as index -1, a null address and a
    // zero value.
    EXPECT_EQ(it.GetIndex(), -1);
    EXPECT_EQ(it.Get(), nullptr);
    EXPECT_EQ(it.GetValue(), 0);

    IntArray::Iterator before = array.Begin();
    array.Push_Back(4);
    // Four elements fit into the block of ten, so the block did not have to grow, yet the old
    // iterator no longer equals a new Begin(). Fetch iterators again after an append.
    EXPECT_TRUE(before != array.Begin());
    *array.Begin().Get() = 10;
    EXPECT_EQ(*array.At(0), 10);
}

TEST(TempArray, OwnedElementsAreDeletedBySetAtShrinkingRemoveAllAndDestruction)
{
    Counted::live = 0;
    {
        TempArray<Counted*, 4> array;
        // With this callback the array owns its pointers, and whatever it releases is deleted.
        array.SetDestroyCallback(DeleteOwnedValue);
        // Twelve pointers go past the first block of ten, so growth must carry them over without
        // deleting any object.
        for (int i = 0; i < 12; ++i)
            array.Push_Back(new CountedLeaf);
        array.SetAt(0, new CountedLeaf);
        // The new object makes thirteen for a moment, and deleting the replaced one brings the
        // count back to twelve.
        EXPECT_EQ(Counted::live, 12);
        array.SetSize(8);
        EXPECT_EQ(Counted::live, 8);

        // Erase and Pop_Front leave the element to the caller.
        Counted* first = *array.At(0);
        // The pointer was read beforehand, because after the pop slot 0 holds the next element and
        // the array no longer knows the first.
        array.Pop_Front();
        delete first;
        Counted* next = array.Begin().GetValue();
        array.Erase(array.Begin());
        delete next;
        EXPECT_EQ(Counted::live, 6);

        array.RemoveAll();
        EXPECT_EQ(Counted::live, 0);
        // One object stays in the array on purpose, so that the check after the block covers the
        // destructor.
        array.Push_Back(new CountedLeaf);
    }
    EXPECT_EQ(Counted::live, 0);
}
