// CPDFDate: the PDF date string "D:YYYYMMDDHHmmSS" with an optional time zone.
#pragma once

#include <ctime>
#include <memory>

#include "object/CPDFDocStruct.h"
#include "object/CPDFString.h"

// Written like any string. The zone is "Z00'00'" for universal time,
// "+HH'mm'" east of it and "-HH'mm'" west of it.
class CPDFDate : public CPDFDataStruct, public CPDFString
{
public:
    static constexpr int kStructId = 2;

    CPDFDate();
    ~CPDFDate() override;

    // At least two bytes, the first two "D:".
    static bool IsDate(const CPDFString& string);
    // The make step of a date entry: a string that passes IsDate becomes a
    // CPDFDate with the same bytes; anything else stays as read.
    static std::unique_ptr<CPDFObject> FromString(CPDFDoc* doc, CPDFObject& parsed);

    // Takes a copy of every byte of parsed; the owner stays unset. Never fails.
    bool Load(const CPDFString& parsed);
    // A CPDFDate of target with the same bytes, flags and output form; null on failure.
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    // The local time now; withZone appends its real offset from universal
    // time, daylight saving included.
    CPDFDate* SetCurrentTime(bool withZone);
    // The date of a broken-down local time; its tm_gmtoff gives the zone.
    CPDFDate* SetTime(const struct tm& local, bool withZone);

    // The local zone now as 'Z', '+' or '-' with the hours and minutes of the offset.
    static void GetTimeZone(char* sign, int* hours, int* minutes);
    // The same for an offset in seconds east of universal time.
    static void GetTimeZone(long secondsEast, char* sign, int* hours, int* minutes);
};
