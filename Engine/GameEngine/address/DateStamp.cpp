#include "address/DateStamp.h"

#include "core/text/String.h"

namespace
{
// Seconds between the Windows file-time epoch (1601) and 1970.
constexpr uint64_t kFileTimeEpochSeconds = 11644473600ull;
constexpr uint64_t kFileTimeTicksPerSecond = 10000000ull;

void CopyTmFields(DateStamp& stamp, const struct tm& time)
{
    stamp.mSec = static_cast<uint8_t>(time.tm_sec);
    stamp.mMin = static_cast<uint8_t>(time.tm_min);
    stamp.mHour = static_cast<uint8_t>(time.tm_hour);
    stamp.mMday = static_cast<uint8_t>(time.tm_mday);
    stamp.mMon = static_cast<uint8_t>(time.tm_mon);
    stamp.mYear = static_cast<uint8_t>(time.tm_year);
    stamp.mWday = static_cast<uint8_t>(time.tm_wday);
    stamp.mYday = static_cast<uint16_t>(time.tm_yday);
    stamp.mIsdst = static_cast<uint8_t>(time.tm_isdst);
}
} // namespace

bool DateStamp::FromTime(int64_t seconds)
{
    if (seconds < 0)
        return false;
    const time_t value = static_cast<time_t>(seconds);
    struct tm local = {};
    if (localtime_r(&value, &local) == nullptr || local.tm_year > kLastYear)
        return false;
    // A time value at or after 1970 may still fall on the last day of 1969 west of Greenwich.
    if (local.tm_year < kFirstYear - 1)
        return false;
    CopyTmFields(*this, local);
    return true;
}

bool DateStamp::FromTime32(int32_t seconds)
{
    return seconds > 0 && FromTime(seconds);
}

bool DateStamp::Now()
{
    return FromTime(static_cast<int64_t>(time(nullptr)));
}

bool DateStamp::FromFileTime(uint64_t ticks)
{
    const uint64_t seconds = ticks / kFileTimeTicksPerSecond;
    if (seconds < kFileTimeEpochSeconds)
        return false;
    return FromTime(static_cast<int64_t>(seconds - kFileTimeEpochSeconds));
}

bool DateStamp::FromTm(const struct tm& time)
{
    if (time.tm_year < kFirstYear || time.tm_year > kLastYear)
        return false;
    CopyTmFields(*this, time);
    return true;
}

void DateStamp::ToTm(struct tm& time) const
{
    time = {};
    time.tm_sec = mSec;
    time.tm_min = mMin;
    time.tm_hour = mHour;
    time.tm_mday = mMday;
    time.tm_mon = mMon;
    time.tm_year = mYear;
    time.tm_wday = mWday;
    time.tm_yday = mYday;
    time.tm_isdst = mIsdst;
}

int64_t DateStamp::ToTime() const
{
    struct tm time;
    ToTm(time);
    return static_cast<int64_t>(mktime(&time));
}

double DateStamp::SecondsBetween(const DateStamp& other) const
{
    return static_cast<double>(ToTime() - other.ToTime());
}

String DateStamp::ToString(const char* format) const
{
    if (mYear == 0)
        return String();
    struct tm time;
    ToTm(time);
    char buffer[64] = {};
    if (format != nullptr)
    {
        if (strftime(buffer, sizeof(buffer), format, &time) == 0)
            return String();
    }
    else if (asctime_r(&time, buffer) == nullptr)
        return String();
    String text(buffer);
    text.Trim();
    return text;
}

bool operator==(const DateStamp& a, const DateStamp& b)
{
    return a.mSec == b.mSec && a.mMin == b.mMin && a.mHour == b.mHour && a.mMday == b.mMday && a.mMon == b.mMon &&
           a.mYear == b.mYear && a.mWday == b.mWday && a.mYday == b.mYday && a.mIsdst == b.mIsdst;
}
