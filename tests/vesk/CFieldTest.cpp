// CField: FATTR's colours and keywords, the two forms of a FIELD value, and
// the field cache that owns the FIELD objects of a page.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "vesk/CField.h"

// Each row starts from a grey colour and a flag set to true. A text that gives no colour therefore
// passes only if ParseColor empties the pointer, and a text other than TRANSPARENT only if it
// clears the flag.
TEST(CField, ParsesColours)
{
    struct Case
    {
        const char* text;
        bool hasColor;
        CFieldColor color;
        bool transparent;
    };
    // A hex pair n is expected as (n + 1) / 256, with 00 kept at 0: 80 gives 129 / 256 =
    // 0.50390625, 01 gives 2 / 256 = 0.0078125 and FF gives 1. Hex digits may be of either case,
    // but keywords must be upper case. Named colours have decimals of their own: DARKMAGENTA has
    // 0.50195, not the 0.50390625 of #80.
    const Case cases[] = {
        {"#FF0000", true, {1, 0, 0}, false},
        {"#800000", true, {0.50390625f, 0, 0}, false},
        {"#010203", true, {0.0078125f, 0.01171875f, 0.015625f}, false},
        {"#ff00Ff", true, {1, 0, 1}, false},
        {"#FF00", false, {}, false},
        {"#GG0000", false, {}, false},
        {"RED", true, {1, 0, 0}, false},
        {"LIGHTGRAY", true, {0.75293f, 0.75293f, 0.75293f}, false},
        {"DARKMAGENTA", true, {0.50195f, 0, 0.50195f}, false},
        {"BLACK", true, {0, 0, 0}, false},
        {"red", false, {}, false},
        {"TRANSPARENT", false, {}, true},
        {"", false, {}, false},
        {nullptr, false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        auto color = std::make_unique<CFieldColor>(CFieldColor{0.5f, 0.5f, 0.5f});
        bool transparent = true;
        CField::ParseColor(c.text, &color, &transparent);
        EXPECT_EQ(transparent, c.transparent);
        // An ASSERT, because the lines below dereference the colour; rows that expect none leave
        // the loop body first.
        ASSERT_EQ(color != nullptr, c.hasColor);
        if (!color)
            continue;
        EXPECT_FLOAT_EQ(color->red, c.color.red);
        EXPECT_FLOAT_EQ(color->green, c.color.green);
        EXPECT_FLOAT_EQ(color->blue, c.color.blue);
    }
    // The text colour has no transparent flag: TRANSPARENT leaves it unset.
    std::unique_ptr<CFieldColor> textColor;
    CField::ParseColor("TRANSPARENT", &textColor, nullptr);
    EXPECT_FALSE(textColor);
}

TEST(CField, ReadsKeywordsExactlyInUpperCase)
{
    struct Case
    {
        // Setter and member are given as pointers to members, so one loop serves three keywords'
        // setters. The two must belong together, or the check reads a member the setter does not
        // write.
        void (CField::*set)(const char*);
        int CField::*member;
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {&CField::SetBorderType, &CField::borderType, "SOLID", 0},
        {&CField::SetBorderType, &CField::borderType, "DASHED", 1},
        {&CField::SetBorderType, &CField::borderType, "BEVELED", 2},
        {&CField::SetBorderType, &CField::borderType, "INSET", 3},
        {&CField::SetBorderType, &CField::borderType, "UNDERLINED", 4},
        {&CField::SetBorderType, &CField::borderType, "solid", -1},
        {&CField::SetBorderType, &CField::borderType, nullptr, -1},
        {&CField::SetBorderWidth, &CField::borderWidth, "THIN", 0},
        {&CField::SetBorderWidth, &CField::borderWidth, "NORMAL", 1},
        {&CField::SetBorderWidth, &CField::borderWidth, "THICK", 2},
        {&CField::SetBorderWidth, &CField::borderWidth, "", -1},
        {&CField::SetQuadding, &CField::quadding, "LEFT", 0},
        {&CField::SetQuadding, &CField::quadding, "CENTER", 1},
        {&CField::SetQuadding, &CField::quadding, "RIGHT", 2},
        {&CField::SetQuadding, &CField::quadding, "MIDDLE", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        // The three keywords set before the row's own text are the 0 of one setter each and
        // unknown to the other two. A setter that ignored unknown words would still hold 0 at
        // "solid" or "MIDDLE", where -1 is expected.
        CField field;
        (field.*c.set)("SOLID");
        (field.*c.set)("THIN");
        (field.*c.set)("LEFT");
        (field.*c.set)(c.text);
        EXPECT_EQ(field.*c.member, c.expected);
    }
}

TEST(CField, KeepsTheValueInBothForms)
{
    // Host text: "A" and HIRAGANA LETTER A (82 A0 in Shift-JIS).
    CField host;
    host.SetHostValue("A\x82\xa0");
    host.SetUnicodeFromHost();
    // The length counts UTF-16 units without the closing zero: three host bytes become two units.
    EXPECT_EQ(std::vector<uint16_t>(host.GetUnicodeValue(), host.GetUnicodeValue() + host.GetUnicodeLength()),
              (std::vector<uint16_t>{'A', 0x3042}));

    // UTF-16 with a character that has no Shift-JIS code: kept in the Unicode
    // value, left out of the host value.
    const uint16_t wide[] = {0x3042, 0xD83D, 0xDE00, 'B', 0};
    CField unicode;
    unicode.SetUnicodeValue(wide);
    unicode.SetHostFromUnicode();
    // The units are 3042, the surrogate pair D83D DE00 (U+1F600) and B; the closing zero is not
    // counted.
    EXPECT_EQ(unicode.GetUnicodeLength(), 4u);
    // The pair is left out as a whole. The literal is split because "\xa0B" would be read as one
    // longer hex escape.
    EXPECT_EQ(unicode.GetHostValue().ToString(), "\x82\xa0" "B");

    CField empty;
    empty.SetHostValue("");
    empty.SetUnicodeFromHost();
    EXPECT_EQ(empty.GetUnicodeLength(), 0u);
    // An empty value still has a readable buffer that starts with the closing zero, so a reader
    // may walk to the zero without asking for the length.
    EXPECT_EQ(empty.GetUnicodeValue()[0], 0);
}

// A field takes one value after another: each ends where it ends, however long the one before.
TEST(CField, TakesShorterAndLongerValuesInTurn)
{
    struct Case
    {
        const char* host;
        std::vector<uint16_t> unicode;
    };
    // The order of rows matters: 8 units, then 2, then none, then 21 (more than any before), then
    // 1. This shrinks, empties and grows the same objects.
    const Case cases[] = {
        {"ABCDEFGH", {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}},
        {"\x82\xA0" "b", {0x3042, 'b'}},
        {"", {}},
        {"0123456789ABCDEF0123\x82\xA0", {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D',
                                            'E', 'F', '0', '1', '2', '3', 0x3042}},
        {"z", {'z'}},
    };
    // Both objects live outside the loop so that each row writes over the value of the row before.
    CField fromHost;
    CField fromUnicode;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        // With its zero added, the vector serves both as the terminated input of SetUnicodeValue
        // and as the expected content, closing zero included.
        std::vector<uint16_t> wide = c.unicode;
        wide.push_back(0);
        fromHost.SetHostValue(c.host);
        fromHost.SetUnicodeFromHost();
        // One unit past the length is read on purpose: after "ABCDEFGH" the second row must have 0
        // at index 2, not the old 'C'.
        EXPECT_EQ(std::vector<uint16_t>(fromHost.GetUnicodeValue(),
                                        fromHost.GetUnicodeValue() + fromHost.GetUnicodeLength() + 1),
                  wide);

        fromUnicode.SetUnicodeValue(wide.data());
        fromUnicode.SetHostFromUnicode();
        EXPECT_EQ(std::vector<uint16_t>(fromUnicode.GetUnicodeValue(),
                                        fromUnicode.GetUnicodeValue() + fromUnicode.GetUnicodeLength() + 1),
                  wide);
        EXPECT_EQ(fromUnicode.GetHostValue().ToString(), c.host);
    }
    // Null acts as an empty text: it clears the "z" of the last row and leaves a readable zero.
    fromUnicode.SetUnicodeValue(nullptr);
    EXPECT_EQ(fromUnicode.GetUnicodeLength(), 0u);
    EXPECT_EQ(fromUnicode.GetUnicodeValue()[0], 0);
}

TEST(FieldCache, KeepsOneFieldPerTitleForOnePage)
{
    FieldCache cache;
    cache.Keep("Name").SetHostValue("first");
    // Keeping a title again starts it over: "first" is gone and the title still counts once.
    CField& second = cache.Keep("Name");
    EXPECT_EQ(second.GetHostValue().ToString(), "");
    second.SetHostValue("second");
    cache.Keep("Other");
    EXPECT_EQ(cache.GetCount(), 2);
    // The reference taken before Keep("Other") must still be the object found, so adding a title
    // may not move the fields already kept.
    EXPECT_EQ(cache.FindField(TempString::CreateFromCStr("Name")), &second);
    EXPECT_EQ(cache.FindField(TempString::CreateFromCStr("Name"))->GetHostValue().ToString(), "second");
    // A title matches as a whole and by case: neither "name" nor the shorter "Nam" finds "Name".
    EXPECT_EQ(cache.FindField(TempString::CreateFromCStr("name")), nullptr);
    EXPECT_EQ(cache.FindField(TempString::CreateFromCStr("Nam")), nullptr);
    cache.Forget("Other");
    EXPECT_EQ(cache.FindField(TempString::CreateFromCStr("Other")), nullptr);
    EXPECT_EQ(cache.GetCount(), 1);
    cache.RemoveAll();
    EXPECT_EQ(cache.GetCount(), 0);
    EXPECT_EQ(cache.FindField(TempString::CreateFromCStr("Name")), nullptr);
}

// The objects of one page serve the next: nothing of the earlier page shows through.
TEST(FieldCache, GivesTheNextPageFieldsWithStartValues)
{
    FieldCache cache;
    const uint16_t wide[] = {0x3042, 'B', 0};
    // Everything a FIELD and its FATTR can set is set here, so that whatever survives RemoveAll
    // shows up below.
    CField& first = cache.Keep("Name");
    first.SetUnicodeValue(wide);
    first.SetHostFromUnicode();
    CField::ParseColor("RED", &first.borderColor, &first.borderTransparent);
    CField::ParseColor("TRANSPARENT", &first.backgroundColor, &first.backgroundTransparent);
    CField::ParseColor("BLUE", &first.textColor, nullptr);
    first.SetBorderType("DASHED");
    first.SetBorderWidth("THICK");
    first.SetQuadding("RIGHT");
    cache.RemoveAll();

    CField& next = cache.Keep("Name");
    EXPECT_EQ(cache.GetCount(), 1);
    EXPECT_EQ(next.GetUnicodeLength(), 0u);
    EXPECT_EQ(next.GetUnicodeValue()[0], 0);
    EXPECT_TRUE(next.GetHostValue().IsEmpty());
    EXPECT_FALSE(next.borderColor || next.backgroundColor || next.textColor);
    EXPECT_FALSE(next.borderTransparent || next.backgroundTransparent);
    EXPECT_EQ(next.borderType, CField::kNotGiven);
    EXPECT_EQ(next.borderWidth, CField::kNotGiven);
    EXPECT_EQ(next.quadding, CField::kNotGiven);
    // The old value had 'B' at index 1; the shorter new one must have its closing zero there.
    next.SetHostValue("A");
    next.SetUnicodeFromHost();
    EXPECT_EQ(std::vector<uint16_t>(next.GetUnicodeValue(), next.GetUnicodeValue() + next.GetUnicodeLength() + 1),
              (std::vector<uint16_t>{'A', 0}));
}

// Pages give their titles in changing orders, leave some out, repeat one, and come
// back to a title after it was dropped: each page finds exactly its own fields, also
// through hints kept from page to page.
TEST(FieldCache, FindsEachPagesFieldsWhateverTheOrder)
{
    // Besides changed orders, the pages hold "Nam" and "Names", which differ from "Name" by one
    // letter at the end, a doubled "Address" and a page without fields.
    const std::vector<std::vector<std::string>> pages = {
        {"Name", "Address", "City"},
        {"Name", "Address", "City"},
        {"City", "Address", "Name"},
        {"Name", "City"},
        {"Name", "Nam", "Names", "Address"},
        {"Name", "Address", "Address", "City"},
        {},
        {"Address"},
    };
    const std::vector<std::string> allTitles = {"Name", "Nam", "Names", "Address", "City"};
    FieldCache cache;
    // Hints outlive the pages, one for each title; a title's first use creates an empty one.
    std::map<std::string, FieldCache::Hint> hints;
    auto runPage = [&](const std::vector<std::string>& titles, int number) {
        std::set<std::string> given;
        for (const std::string& title : titles) {
            CField& field = cache.Keep(title.c_str());
            EXPECT_TRUE(field.GetHostValue().IsEmpty()) << title;
            // The page number in the value tells a field from one of an earlier page with the same
            // title: "Name1" against "Name4".
            field.SetHostValue((title + std::to_string(number)).c_str());
            given.insert(title);
        }
        // Compared with the set, not the list: the page that gives "Address" twice has four titles
        // but three fields.
        EXPECT_EQ(cache.GetCount(), static_cast<int>(given.size()));
        for (const std::string& title : allTitles) {
            const CField* found = cache.FindField(std::string_view(title));
            // The lookup with a hint must agree with the plain one also when the title is absent,
            // though the hint may come from a page that had it.
            EXPECT_EQ(cache.FindField(std::string_view(title), &hints[title]), found)
                << title << " on page " << number;
            if (given.count(title) == 0) {
                EXPECT_EQ(found, nullptr) << title << " on page " << number;
                continue;
            }
            ASSERT_NE(found, nullptr) << title << " on page " << number;
            EXPECT_EQ(found->GetHostValue().ToString(), title + std::to_string(number));
        }
        cache.RemoveAll();
    };
    // The number runs on through all the loops below, so no two pages write the same value for a
    // title.
    int number = 0;
    for (int round = 0; round < 2; ++round) {
        for (const std::vector<std::string>& titles : pages)
            runPage(titles, ++number);
    }
    // Pages of "Name" alone drop every other title, among them the one that
    // followed "Name" before.
    for (uint32_t page = 0; page <= FieldCache::kUnusedPagesKept; ++page)
        runPage({"Name"}, ++number);
    // The dropped titles come back while their hints still date from before the drop.
    for (const std::vector<std::string>& titles : pages)
        runPage(titles, ++number);
}
