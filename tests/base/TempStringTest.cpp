// Byte strings: growth, assignment, removal, formatting and the byte order.
#include <gtest/gtest.h>

#include <string>

#include "base/TempString.h"

TEST(TempString, DefaultIsEmptyTextWithoutBuffer)
{
    // With a capacity of 0 there is no buffer, yet GetText must still give a readable empty text
    // and not null, because callers hand it to C string functions.
    TempString s;
    EXPECT_STREQ(s.GetText(), "");
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_EQ(s.GetCapacity(), 0);
    EXPECT_TRUE(TempString::Equals(s, TempString()));
    EXPECT_TRUE(TempString::EqualsCStr(s, ""));
}

TEST(TempString, AssigningEmptyKeepsBuffer)
{
    TempString s = TempString::CreateFromCStr("abc");
    // Assigning an empty text sets the length to 0 and keeps the room, unlike a new string, whose
    // capacity is 0.
    s.AssignCStr("");
    EXPECT_STREQ(s.GetText(), "");
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_GT(s.GetCapacity(), 0);
}

TEST(TempString, AppendNullAllocatesTenBytes)
{
    TempString s;
    // A null source adds no bytes but still takes the first step of room, so the capacity goes
    // from 0 to 10.
    s.Append(nullptr, -1);
    EXPECT_EQ(s.GetCapacity(), 10);
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_STREQ(s.GetText(), "");
}

TEST(TempString, AppendCharGrowsInStepsOfOneHundred)
{
    TempString s;
    for (int i = 1; i <= 250; ++i) {
        s.AppendChar('x');
        // The room includes the closing zero byte. Nine characters fill 10 bytes, the tenth needs
        // 11 and moves the capacity to 100; in the same way the 100th moves it to 200 and the
        // 200th to 300.
        long expected = i <= 9 ? 10 : (i <= 99 ? 100 : (i <= 199 ? 200 : 300));
        ASSERT_EQ(s.GetCapacity(), expected) << "after " << i << " bytes";
    }
    EXPECT_EQ(s.ToString(), std::string(250, 'x'));
}

TEST(TempString, OrderIsUnsignedBytes)
{
    struct Case { const char* a; const char* b; };
    // The pair with \x80 decides the signedness: 0x7A is below 0x80 as unsigned bytes, but as a
    // signed char 0x80 would be -128 and sort first. The first two pairs check that a prefix comes
    // before the longer text.
    const Case smaller[] = {{"ab", "abc"}, {"", "a"}, {"z", "\x80"}, {"A", "B"}, {"B", "a"}};
    for (const Case& c : smaller) {
        TempString a = TempString::CreateFromCStr(c.a), b = TempString::CreateFromCStr(c.b);
        EXPECT_TRUE(TempString::Less(a, b)) << c.a << " < " << c.b;
        EXPECT_FALSE(TempString::Less(b, a));
        EXPECT_TRUE(TempString::NotEquals(a, b));
    }
}

TEST(TempString, BinaryBytesCompareOverFullLength)
{
    // UTF-16BE texts hold zero bytes; they must stay distinct keys.
    TempString a = TempString::CreateFromChars("\xFE\xFF\x00\x41", 4);
    // The two texts differ only in their fourth byte, behind a zero byte. A comparison that stops
    // at the first zero would call them equal.
    TempString b = TempString::CreateFromChars("\xFE\xFF\x00\x42", 4);
    EXPECT_TRUE(TempString::NotEquals(a, b));
    EXPECT_TRUE(TempString::Less(a, b));
    TempString prefix = TempString::CreateFromChars("ab", 2);
    // Up to the zero byte both read "ab", so it is the full length of 5 against 2 that puts the
    // prefix first.
    TempString longer = TempString::CreateFromChars("ab\0xy", 5);
    EXPECT_TRUE(TempString::Less(prefix, longer));
}

TEST(TempString, EqualsNullCStrIsAlwaysTrue)
{
    TempString s = TempString::CreateFromCStr("abc");
    // A null C string counts as equal to a text that is not empty, so a caller for whom null means
    // something else has to test for it first.
    EXPECT_TRUE(TempString::EqualsCStr(s, nullptr));
    EXPECT_FALSE(TempString::NotEqualsCStr(s, nullptr));
    EXPECT_TRUE(TempString::EqualsCStr(s, "abc"));
    EXPECT_FALSE(TempString::EqualsCStr(s, "ab"));
}

TEST(TempString, Remove)
{
    struct Case { long position; long count; const char* expected; };
    // A count of -1 removes up to the end, a count that is too large is cut there ({4, 100} drops
    // only "ef"), and a position at or past the length of 6 changes nothing.
    const Case cases[] = {
        {1, 2, "adef"}, {0, -1, ""}, {3, -1, "abc"}, {6, 1, "abcdef"}, {10, 1, "abcdef"},
        {4, 100, "abcd"}, {2, 0, "abcdef"},
    };
    for (const Case& c : cases) {
        TempString s = TempString::CreateFromCStr("abcdef");
        s.Remove(c.position, c.count);
        EXPECT_STREQ(s.GetText(), c.expected) << c.position << "," << c.count;
        EXPECT_EQ(s.GetLength(), static_cast<long>(strlen(c.expected)));
    }
}

TEST(TempString, FormatHasNoLengthLimit)
{
    TempString s;
    s.Format("%s", std::string(4095, 'a').c_str());
    EXPECT_EQ(s.GetLength(), 4095);
    // 10000 letters plus the three bytes of "|42" make 10003.
    s.Format("%s|%d", std::string(10000, 'b').c_str(), 42);
    EXPECT_EQ(s.GetLength(), 10003);
    EXPECT_EQ(s.ToString().substr(10000), "|42");
    // A null format empties the string instead of being read.
    s.Format(nullptr);
    EXPECT_EQ(s.GetLength(), 0);
}

TEST(TempString, AssignAndAppendFromOwnBuffer)
{
    TempString s = TempString::CreateFromCStr("0123456789");
    // The source lies inside the string's own buffer, so its bytes must still be readable if the
    // append has to move to a larger one.
    s.Append(s.GetText(), s.GetLength());
    EXPECT_STREQ(s.GetText(), "01234567890123456789");
    // Source and target overlap here: the three bytes from offset 5 move to the front of the same
    // buffer.
    s.Assign(s.GetText() + 5, 3);
    EXPECT_STREQ(s.GetText(), "567");
}

TEST(TempString, CopyTakesTheBytes)
{
    TempString a = TempString::CreateFromChars("x\0y", 3);
    TempString b(a);
    // Changing the original after the copy shows that the two share no buffer; the zero byte in
    // the middle shows that the copy goes by length.
    a.AssignCStr("other");
    EXPECT_EQ(b.GetLength(), 3);
    EXPECT_EQ(b.ToString(), std::string("x\0y", 3));
}

TEST(TempString, CopyHasTheBytesAndRoomOfAFreshAssignment)
{
    // Around the bytes a string holds inside itself: a copy takes the room a new string
    // assigned the same text takes, and keeps its bytes when the original changes.
    for (const size_t length : {0, 1, 9, 10, 14, 15, 16, 17, 40}) {
        SCOPED_TRACE(length);
        std::string text(length, 'a');
        // Texts longer than two bytes get a zero at index 1, so a copy that stopped at the first
        // zero would keep a single byte.
        if (length > 2)
            text[1] = '\0';
        TempString original = TempString::CreateFromChars(text.data(), static_cast<long>(length));
        TempString copy(original);
        TempString assigned;
        assigned.Assign(text.data(), static_cast<long>(length));
        original.AssignCStr("changed after the copy");
        EXPECT_EQ(copy.ToString(), text);
        EXPECT_EQ(copy.GetLength(), static_cast<long>(length));
        // The copy must get the room an assignment of the same bytes takes, whatever room the
        // original had.
        EXPECT_EQ(copy.GetCapacity(), assigned.GetCapacity());
        EXPECT_EQ(copy.GetText()[length], '\0');
    }
}

TEST(TempString, UpdateLengthAfterDirectWrite)
{
    TempString s;
    s.Reserve(20);
    // Writing through GetBuffer does not touch the stored length. The room for the five letters
    // and the closing zero has to be reserved first, and UpdateLength then finds the length from
    // the text.
    strcpy(s.GetBuffer(), "hello");
    s.UpdateLength();
    EXPECT_EQ(s.GetLength(), 5);
    TempString empty;
    // Without a buffer there is no closing zero to look for, so the call first makes the smallest
    // room of 10 bytes and leaves the text empty.
    empty.UpdateLength();
    EXPECT_EQ(empty.GetCapacity(), 10);
    EXPECT_STREQ(empty.GetText(), "");
}
