// Linked list: order of pushes, removal from the tail, release callbacks and ownership.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/OwnedValue.h"
#include "base/TempList.h"
#include "base/TempString.h"

#include "TestSupport.h"

using testsupport::released;
using testsupport::RecordReleased;
using testsupport::Counted;
using testsupport::CountedLeaf;

namespace {

// Copies the values in the order of the next links, so a test can check the whole order with one
// comparison; an empty list gives an empty vector.
std::vector<int> Forward(const TempList<int>& list)
{
    std::vector<int> items;
    for (auto it = list.ConstBegin(); it != list.ConstEnd(); it.Increment())
        items.push_back(it.GetValue());
    return items;
}

// Walks from the tail along the previous links. A push or pop that mends only one direction passes
// Forward and shows up here.
std::vector<int> Backward(const TempList<int>& list)
{
    std::vector<int> items;
    for (auto it = list.ConstRBegin(); it != list.ConstREnd(); it.Increment())
        items.push_back(it.GetValue());
    return items;
}

}  // namespace

TEST(TempList, PushFrontOnAnEmptyListMakesHeadAndTail)
{
    TempList<int> list;
    EXPECT_TRUE(list.Push_Front(7));
    ASSERT_NE(list.GetHead(), nullptr);
    EXPECT_EQ(list.GetHead(), list.GetTail());
    EXPECT_EQ(list.GetHead()->GetValue(), 7);
    EXPECT_EQ(list.GetHead()->GetPrev(), nullptr);
    EXPECT_EQ(list.GetHead()->GetNext(), nullptr);
    EXPECT_EQ(list.GetCount(), 1);
}

TEST(TempList, PushesKeepTheirOrderBothWays)
{
    TempList<int> list;
    // The list grows as 2, then 2 3, then 1 2 3, then 0 1 2 3, then 0 1 2 3 4, so both ends are
    // pushed while elements already stand there.
    list.Push_Back(2);
    list.Push_Back(3);
    list.Push_Front(1);
    list.Push_Front(0);
    list.Push_Back(4);
    EXPECT_EQ(Forward(list), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Backward(list), (std::vector<int>{4, 3, 2, 1, 0}));
    EXPECT_EQ(list.GetHead()->GetValue(), 0);
    EXPECT_EQ(list.GetTail()->GetValue(), 4);
    EXPECT_EQ(list.GetCount(), 5);

    int sum = 0;
    for (int& item : list)
        sum += item;
    EXPECT_EQ(sum, 10);
}

TEST(TempList, PopBackRemovesTheTailWithoutReleasingIt)
{
    released.clear();
    TempList<int> list;
    list.SetDestroyCallback(RecordReleased);
    // Popping an empty list must do nothing; the count has to stay 0 and not fall to -1.
    list.Pop_Back();
    EXPECT_EQ(list.GetCount(), 0);

    for (int item : {1, 2, 3})
        list.Push_Back(item);
    list.Pop_Back();
    EXPECT_EQ(Forward(list), (std::vector<int>{1, 2}));
    EXPECT_EQ(Backward(list), (std::vector<int>{2, 1}));
    // The node of 2 becomes the tail and must lose its link to the removed node of 3, or a forward
    // walk would run into it.
    EXPECT_EQ(list.GetTail()->GetNext(), nullptr);
    list.Pop_Back();
    list.Pop_Back();
    EXPECT_EQ(list.GetHead(), nullptr);
    EXPECT_EQ(list.GetTail(), nullptr);
    EXPECT_EQ(list.GetCount(), 0);
    // The callback was set during all the pops and still recorded nothing: Pop_Back hands the
    // element over without releasing it.
    EXPECT_TRUE(released.empty());

    // A list emptied by pops must set head and tail again on the next push, as a new list does.
    list.Push_Back(9);
    EXPECT_EQ(Forward(list), std::vector<int>{9});
    // The destructor releases what is left through the callback, so clearing it keeps the 9 out of
    // the shared record.
    list.SetDestroyCallback(nullptr);
}

TEST(TempList, RemoveAllReleasesFromHeadToTail)
{
    // The record is shared by the tests that use it, so each starts by clearing it.
    released.clear();
    {
        TempList<int> list;
        list.SetDestroyCallback(RecordReleased);
        list.Push_Back(2);
        list.Push_Front(1);
        list.Push_Back(3);
        list.RemoveAll();
        // The release follows the links and not the order of the calls: 2, 1 and 3 were pushed in
        // that order.
        EXPECT_EQ(released, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(list.GetHead(), nullptr);
        EXPECT_EQ(list.GetTail(), nullptr);
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_TRUE(list.Begin() == list.End());

        // RemoveAll keeps the callback, so the elements pushed from here on are released when the
        // scope ends.
        released.clear();
        list.Push_Back(5);
        list.Push_Back(6);
    }
    EXPECT_EQ(released, (std::vector<int>{5, 6}));
}

TEST(TempList, PostIncrementReturnsTheOldPositionAndTheEndStays)
{
    TempList<int> list;
    list.Push_Back(1);
    list.Push_Back(2);
    auto it = list.Begin();
    auto old = it.PostIncrement();
    EXPECT_EQ(*old, 1);
    EXPECT_EQ(*it, 2);
    it.PostIncrement();
    EXPECT_TRUE(it == list.End());
    // Stepping on from the end must leave the iterator there and not follow a null node.
    it.PostIncrement();
    EXPECT_TRUE(it.IsEnd());

    auto back = list.RBegin();
    // GetValue gives a reference into the list, so this writes the tail element itself.
    back.GetValue() = 20;
    EXPECT_EQ(back.PostIncrement().GetValue(), 20);
    EXPECT_EQ(back.GetValue(), 1);
    // The first step leaves the element 1 for the reverse end; the second must stay there.
    back.Increment();
    back.Increment();
    EXPECT_TRUE(back == list.REnd());
}

TEST(TempList, TextElementsAreCopies)
{
    TempList<TempString> list;
    TempString text = TempString::CreateFromCStr("first");
    list.Push_Back(text);
    text.AssignCStr("changed");
    list.Push_Back(text);
    std::vector<std::string> items;
    for (const TempString& item : list)
        items.push_back(item.ToString());
    EXPECT_EQ(items, (std::vector<std::string>{"first", "changed"}));
}

TEST(TempList, OwnedElementsAreDeletedByRemoveAllAndDestruction)
{
    Counted::live = 0;
    {
        TempList<Counted*> list;
        list.SetDestroyCallback(DeleteOwnedValue);
        list.Push_Back(new CountedLeaf);
        list.Push_Back(new CountedLeaf);
        list.RemoveAll();
        EXPECT_EQ(Counted::live, 0);

        list.Push_Back(new CountedLeaf);
        list.Push_Back(new CountedLeaf);
        // Pop_Back leaves the element to the caller.
        Counted* tail = list.GetTail()->GetValue();
        // The pointer is taken before the pop because the node is gone afterwards. Both objects
        // still live here: one is deleted by hand, the other by the list's destructor through
        // DeleteOwnedValue.
        list.Pop_Back();
        EXPECT_EQ(Counted::live, 2);
        delete tail;
    }
    EXPECT_EQ(Counted::live, 0);
}
