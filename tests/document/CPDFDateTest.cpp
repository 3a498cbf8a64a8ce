// The date string: recognising, loading, copying and formatting a local time
// with its real offset from universal time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "../object/ObjectTestUtil.h"
#include "document/CPDFDate.h"

using objtest::CreatedDoc;
using objtest::Write;

namespace {

// Comparing through std::string keeps the length with the bytes, so a zero byte inside a date does
// not cut the comparison short.
std::string Bytes(const CPDFString& string)
{
    return string.ToString();
}

// struct tm counts years from 1900 and months from 0, so 31 January 2024 becomes tm_year 124,
// tm_mon 0, tm_mday 31. The weekday, day of the year and tm_isdst stay zero, so expected texts can
// rest on the digits and tm_gmtoff alone.
struct tm LocalTime(int year, int month, int day, int hour, int minute, int second, long secondsEast)
{
    struct tm local = {};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_gmtoff = secondsEast;
    return local;
}

} // namespace

TEST(CPDFDate, IsDateWantsTheTwoBytesDColonInFront)
{
    const struct
    {
        std::string text;
        bool isDate;
    } cases[] = {
        {"D:20240131093005+09'00'", true}, {"D:2024", true},  {"D:", true},   {"20240131093005", false},
        {"d:20240131", false},             {"D", false},      {"", false},    {std::string("D:\0x", 4), true},
    };
    for (const auto& c : cases) {
        // The size is passed explicitly because the last case holds a zero byte: "D:\0x" is four
        // bytes, and a length found by strlen would be two.
        auto string = CPDFString::CreateFromTempString(c.text.data(), static_cast<long>(c.text.size()));
        EXPECT_EQ(CPDFDate::IsDate(*string), c.isDate) << c.text;
    }
}

// Offsets in seconds east, daylight-saving ones among them, as the zone part reads them.
TEST(CPDFDate, TheZoneIsTheRealOffsetFromUniversalTime)
{
    const struct
    {
        long secondsEast;
        const char* zone;
    } cases[] = {
        {32400, "+09'00'"},   // Tokyo
        {7200, "+02'00'"},    // Berlin in summer
        {3600, "+01'00'"},    // Berlin in winter
        {-14400, "-04'00'"},  // New York in summer
        {-18000, "-05'00'"},  // New York in winter
        {39600, "+11'00'"},   // Sydney in summer
        {19800, "+05'30'"},   // India
        {20700, "+05'45'"},   // Nepal
        {-9000, "-02'30'"},   // Newfoundland in summer
        {0, "Z00'00'"},
    };
    for (const auto& c : cases) {
        CPDFDate date;
        // The date is the same July morning in each round; just tm_gmtoff changes and tm_isdst
        // stays 0, so the winter offsets are valid inputs too. For -9000 the magnitude splits into
        // 2 * 3600 + 30 * 60, which gives -02'30'.
        date.SetTime(LocalTime(2024, 7, 31, 9, 30, 5, c.secondsEast), true);
        EXPECT_EQ(Bytes(date), std::string("D:20240731093005") + c.zone) << c.secondsEast;
    }
}

TEST(CPDFDate, WithoutTheZoneFlagOnlyTheFourteenDigitsFollow)
{
    CPDFDate date;
    // SetTime hands back the date itself. The offset of 32400 is filled in here to show that a
    // false flag drops it from the text.
    EXPECT_EQ(date.SetTime(LocalTime(2024, 1, 31, 9, 30, 5, 32400), false), &date);
    EXPECT_EQ(Bytes(date), "D:20240131093005");
    // Year 987 makes tm_year negative (-913), and the text must still pad the year to four digits,
    // or the fourteen-digit layout would shift.
    date.SetTime(LocalTime(987, 12, 1, 0, 0, 0, 0), false);
    EXPECT_EQ(Bytes(date), "D:09871201000000");
}

TEST(CPDFDate, GetTimeZoneSplitsAnOffsetIntoSignHoursAndMinutes)
{
    char sign = 0;
    int hours = -1;
    int minutes = -1;
    // 12600 seconds are 3 * 3600 + 30 * 60; the direction goes into the sign, so hours and minutes
    // come back positive.
    CPDFDate::GetTimeZone(-12600L, &sign, &hours, &minutes);
    EXPECT_EQ(sign, '-');
    EXPECT_EQ(hours, 3);
    EXPECT_EQ(minutes, 30);
    // The outputs still hold '-', 3 and 30 from the call above, so this also shows that a zero
    // offset overwrites them.
    CPDFDate::GetTimeZone(0L, &sign, &hours, &minutes);
    EXPECT_EQ(sign, 'Z');
    EXPECT_EQ(hours, 0);
    EXPECT_EQ(minutes, 0);
}

// The current time under a zone that keeps daylight saving: the zone part is
// the offset localtime gives for that moment, in summer and in winter alike.
TEST(CPDFDate, SetCurrentTimeWritesTheLocalOffsetOfTheMoment)
{
    // The value is copied because the pointer from getenv may stop being valid once setenv changes
    // the variable. hadTZ keeps an unset variable apart from an empty one for the restore.
    std::string savedTZ = getenv("TZ") ? getenv("TZ") : "";
    bool hadTZ = getenv("TZ") != nullptr;
    for (const char* zone : {"Europe/Berlin", "Australia/Sydney", "UTC"}) {
        setenv("TZ", zone, 1);
        // localtime_r is not required to reread TZ, so the new zone has to be loaded explicitly.
        tzset();
        for (int attempt = 0; attempt < 3; ++attempt) {
            time_t before = time(nullptr);
            CPDFDate date;
            date.SetCurrentTime(true);
            // If the second changed while the date was taken, it may not belong to the moment in
            // before; such a round is dropped and tried again, up to three rounds in all.
            if (time(nullptr) != before)
                continue;
            struct tm local = {};
            localtime_r(&before, &local);
            CPDFDate expected;
            expected.SetTime(local, true);
            EXPECT_EQ(Bytes(date), Bytes(expected)) << zone;
            char sign = 0;
            int hours = 0;
            int minutes = 0;
            CPDFDate::GetTimeZone(&sign, &hours, &minutes);
            // The sign 'Z' counts as positive, which is harmless as its hours and minutes are 0.
            // For +02'00' the sum is 2 * 3600 = 7200.
            EXPECT_EQ((sign == '-' ? -1 : 1) * (hours * 3600 + minutes * 60), local.tm_gmtoff) << zone;
            break;
        }
    }
    if (hadTZ)
        setenv("TZ", savedTZ.c_str(), 1);
    else
        unsetenv("TZ");
    // Restoring the variable is not enough: the C library keeps the zone it last loaded until
    // tzset runs again.
    tzset();
}

TEST(CPDFDate, LoadCopiesEveryByteAndDuplicateKeepsFlagsAndForm)
{
    // The length 8 covers six visible characters, a zero byte and a byte 1; without it the string
    // would end at the zero.
    const std::string text("D:2024\0\x01", 8);
    auto parsed = CPDFString::CreateFromTempString(text.data(), static_cast<long>(text.size()));
    CPDFDate date;
    EXPECT_TRUE(date.Load(*parsed));
    EXPECT_EQ(Bytes(date), text);
    EXPECT_EQ(date.GetOwner(), nullptr);
    EXPECT_EQ(date.GetStructId(), 2);

    CreatedDoc target;
    // Both flags are switched off before copying, so finding them off in the copy shows that
    // Duplicate carries them over. The source document is null here, and the copy still takes
    // target as its owner.
    date.SetLiteral(false);
    date.SetReleasable(false);
    std::unique_ptr<CPDFObject> copy = date.Duplicate(&target, nullptr);
    auto* copied = dynamic_cast<CPDFDate*>(copy.get());
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->GetOwner(), &target);
    EXPECT_EQ(Bytes(*copied), text);
    EXPECT_FALSE(copied->IsLiteral());
    EXPECT_FALSE(copied->IsReleasable());
    EXPECT_EQ(Write(*copied), Write(date));
}

TEST(CPDFDate, IsWrittenAsALiteralString)
{
    CPDFDate date;
    date.SetTime(LocalTime(2024, 1, 31, 9, 30, 5, 32400), true);
    EXPECT_EQ(Write(date), "(D:20240131093005+09'00')");
}
