#pragma once

// The engine's compact local calendar time: the C runtime's local-time fields, each in its own
// width. A stamp whose mYear is 0 is unset. Years since 1900 fit a byte, so only 1970 to 2155 can
// be held: a time outside that range is refused and leaves the stamp unchanged.

#include "meta/MetaFwd.h"

#include <cstdint>
#include <ctime>

class String;

struct DateStamp
{
    uint8_t mSec = 0;
    uint8_t mMin = 0;
    uint8_t mHour = 0;
    uint8_t mMday = 0;
    uint8_t mMon = 0;
    uint8_t mYear = 0; // years since 1900; 0 is unset
    uint8_t mWday = 0;
    uint16_t mYday = 0;
    uint8_t mIsdst = 0;

    static constexpr int kFirstYear = 70; // 1970
    static constexpr int kLastYear = 255; // 2155

    void Clear() { *this = DateStamp(); }

    // Local time of a time value (seconds since 1970). False, stamp unchanged, when refused.
    bool FromTime(int64_t seconds);
    // The same; a value of 0 or less leaves the stamp unchanged.
    bool FromTime32(int32_t seconds);
    bool Now();
    // A Windows file time: 100-nanosecond ticks since 1601.
    bool FromFileTime(uint64_t ticks);
    // Field by field; a year outside 1970 to 2155 is refused.
    bool FromTm(const struct tm& time);
    void ToTm(struct tm& time) const;

    // The local mktime of the fields; ToTimeOrZero answers 0 for an unset stamp.
    int64_t ToTime() const;
    int64_t ToTimeOrZero() const { return mYear == 0 ? 0 : ToTime(); }
    // This minus other, in seconds.
    double SecondsBetween(const DateStamp& other) const;

    // strftime of the format (asctime's form when null), trimmed; empty when unset or when the
    // text does not fit 63 characters.
    String ToString(const char* format) const;

    friend bool operator==(const DateStamp& a, const DateStamp& b);
};

// Described with its nine members under their own names (address/DateStampDescription.cpp).
constexpr const char* MetaTypeNameOf(MetaTypeTag<DateStamp>)
{
    return "DateStamp";
}
template <>
MetaClassDescription* GetMetaClassDescription<DateStamp>();
