// The PDF date string: recognising, loading, copying and setting it from the local time.
#include "CPDFDate.h"

namespace {

// Makes PDF date strings from local times, and recognises, loads and copies those already read. A
// CPDFDate is the string itself, with no parsed fields: FromString tests the prefix and Load
// copies the bytes unchanged, whatever follows it. For writing, SetCurrentTime takes the clock
// from here and hands it to SetTime, which formats it with the offset split by GetTimeZone.
struct tm LocalTimeNow()
{
    time_t now = time(nullptr);
    struct tm local = {};
    // The reentrant call fills this struct, not the static buffer that localtime shares between
    // callers.
    localtime_r(&now, &local);
    return local;
}

} // namespace

CPDFDate::CPDFDate() : CPDFDataStruct(kStructId) {}

CPDFDate::~CPDFDate() = default;

bool CPDFDate::IsDate(const CPDFString& string)
{
    // The length test comes first, so a shorter string is not indexed past its end.
    return string.GetLength() >= 2 && string.GetText()[0] == 'D' && string.GetText()[1] == ':';
}

std::unique_ptr<CPDFObject> CPDFDate::FromString(CPDFDoc*, CPDFObject& parsed)
{
    auto* string = ObjectCast<CPDFString>(&parsed, CPDFObject::kString);
    if (!string || !IsDate(*string))
        return nullptr;
    auto date = std::make_unique<CPDFDate>();
    date->Load(*string);
    return date;
}

bool CPDFDate::Load(const CPDFString& parsed)
{
    Assign(parsed.GetText(), parsed.GetLength());
    return true;
}

std::unique_ptr<CPDFObject> CPDFDate::Duplicate(CPDFDoc* target, CPDFDoc*) const
{
    auto copy = std::make_unique<CPDFDate>();
    copy->SetOwner(target);
    if (!CopyTo(*copy))
        return nullptr;
    return copy;
}

CPDFDate* CPDFDate::SetCurrentTime(bool withZone)
{
    return SetTime(LocalTimeNow(), withZone);
}

CPDFDate* CPDFDate::SetTime(const struct tm& local, bool withZone)
{
    // struct tm counts years from 1900 and months from 0: tm_year 124 and tm_mon 0 give 2024 and
    // 01.
    const int year = local.tm_year + 1900;
    const int month = local.tm_mon + 1;
    if (!withZone) {
        Format("D:%04d%02d%02d%02d%02d%02d", year, month, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
        return this;
    }
    char sign = 'Z';
    int hours = 0;
    int minutes = 0;
    GetTimeZone(local.tm_gmtoff, &sign, &hours, &minutes);
    Format("D:%04d%02d%02d%02d%02d%02d%c%02d'%02d'", year, month, local.tm_mday, local.tm_hour, local.tm_min,
           local.tm_sec, sign, hours, minutes);
    return this;
}

void CPDFDate::GetTimeZone(char* sign, int* hours, int* minutes)
{
    GetTimeZone(LocalTimeNow().tm_gmtoff, sign, hours, minutes);
}

void CPDFDate::GetTimeZone(long secondsEast, char* sign, int* hours, int* minutes)
{
    // For -12600 seconds the sign is '-', the hours 12600 / 3600 = 3 and the minutes 1800 / 60 =
    // 30; leftover seconds are dropped.
    char zoneSign = secondsEast == 0 ? 'Z' : secondsEast > 0 ? '+' : '-';
    long offset = secondsEast < 0 ? -secondsEast : secondsEast;
    if (sign)
        *sign = zoneSign;
    if (hours)
        *hours = static_cast<int>(offset / 3600);
    if (minutes)
        *minutes = static_cast<int>(offset % 3600 / 60);
}
