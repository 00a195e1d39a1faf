// Date stamps: local calendar fields of a time value, refused outside the years a byte can hold.

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

#include "address/DateStamp.h"
#include "core/text/String.h"

namespace
{
constexpr int64_t kSecondsPerDay = 86400;
// 1 March 2020, 12:00 UTC: far from any daylight-saving change in every zone.
constexpr int64_t kMarch2020 = 1583064000;

DateStamp Preset()
{
    DateStamp stamp;
    stamp.mYear = 100;
    stamp.mMday = 7;
    return stamp;
}

TEST(DateStamp, FromTimeGivesTheLocalCalendarFields)
{
    DateStamp stamp;
    ASSERT_TRUE(stamp.FromTime(kMarch2020));
    const time_t value = static_cast<time_t>(kMarch2020);
    struct tm local = {};
    ASSERT_NE(localtime_r(&value, &local), nullptr);
    EXPECT_EQ(stamp.mYear, local.tm_year);
    EXPECT_EQ(stamp.mMon, local.tm_mon);
    EXPECT_EQ(stamp.mMday, local.tm_mday);
    EXPECT_EQ(stamp.mHour, local.tm_hour);
    EXPECT_EQ(stamp.mYday, local.tm_yday);
    EXPECT_EQ(stamp.mWday, local.tm_wday);
    EXPECT_EQ(stamp.ToTime(), kMarch2020);
}

TEST(DateStamp, TimesOutsideTheHeldYearsLeaveTheStampUnchanged)
{
    struct Case
    {
        const char* what;
        bool (*apply)(DateStamp&);
    };
    const Case cases[] = {
        {"negative time value", [](DateStamp& s) { return s.FromTime(-kSecondsPerDay); }},
        {"year 2156",
         [](DateStamp& s) { return s.FromTime(int64_t(2156 - 1970) * 365 * kSecondsPerDay + 200 * kSecondsPerDay); }},
        {"32-bit zero", [](DateStamp& s) { return s.FromTime32(0); }},
        {"32-bit negative", [](DateStamp& s) { return s.FromTime32(-5); }},
        {"file time in 1960",
         [](DateStamp& s) { return s.FromFileTime((11644473600ull - 3600ull * 24 * 3650) * 10000000ull); }},
        {"file time before 1601", [](DateStamp& s) { return s.FromFileTime(5); }},
        {"tm of 1969",
         [](DateStamp& s) {
             struct tm t = {};
             t.tm_year = 69;
             return s.FromTm(t);
         }},
        {"tm of 2156",
         [](DateStamp& s) {
             struct tm t = {};
             t.tm_year = 256;
             return s.FromTm(t);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        DateStamp stamp = Preset();
        EXPECT_FALSE(c.apply(stamp));
        EXPECT_TRUE(stamp == Preset());
    }
}

TEST(DateStamp, YearsUpTo2155AreHeld)
{
    DateStamp stamp;
    struct tm last = {};
    last.tm_year = DateStamp::kLastYear;
    last.tm_mon = 5;
    last.tm_mday = 1;
    ASSERT_TRUE(stamp.FromTm(last));
    EXPECT_EQ(stamp.mYear, 255);
    ASSERT_TRUE(stamp.FromTime(int64_t(2155 - 1970) * 365 * kSecondsPerDay + 150 * kSecondsPerDay));
    EXPECT_EQ(stamp.mYear, 255);
}

TEST(DateStamp, FileTimeOf1970IsTimeValueZero)
{
    DateStamp fromFile;
    DateStamp fromTime;
    ASSERT_TRUE(fromFile.FromFileTime(116444736000000000ull));
    ASSERT_TRUE(fromTime.FromTime(0));
    EXPECT_TRUE(fromFile == fromTime);
}

TEST(DateStamp, StampsDifferingOnlyInDaylightSavingAreNotEqual)
{
    DateStamp a;
    ASSERT_TRUE(a.FromTime(kMarch2020));
    DateStamp b = a;
    EXPECT_TRUE(a == b);
    b.mIsdst = static_cast<uint8_t>(a.mIsdst ^ 1);
    EXPECT_FALSE(a == b);
}

TEST(DateStamp, SecondsBetweenAndZeroForUnset)
{
    DateStamp early;
    DateStamp late;
    ASSERT_TRUE(early.FromTime(kMarch2020));
    ASSERT_TRUE(late.FromTime(kMarch2020 + 90));
    EXPECT_EQ(late.SecondsBetween(early), 90.0);
    EXPECT_EQ(early.SecondsBetween(late), -90.0);
    DateStamp unset;
    EXPECT_EQ(unset.ToTimeOrZero(), 0);
    EXPECT_EQ(early.ToTimeOrZero(), kMarch2020);
}

TEST(DateStamp, ToStringFormatsSetStampsOnly)
{
    DateStamp unset;
    EXPECT_TRUE(unset.ToString("%Y").empty());
    EXPECT_TRUE(unset.ToString(nullptr).empty());

    struct tm fields = {};
    fields.tm_year = 120;
    fields.tm_mon = 2;
    fields.tm_mday = 4;
    fields.tm_hour = 10;
    fields.tm_min = 20;
    fields.tm_sec = 30;
    fields.tm_wday = 3;
    DateStamp stamp;
    ASSERT_TRUE(stamp.FromTm(fields));
    EXPECT_STREQ(stamp.ToString("  %Y-%m-%d  ").c_str(), "2020-03-04");
    char expected[64];
    ASSERT_NE(asctime_r(&fields, expected), nullptr);
    expected[std::strlen(expected) - 1] = 0; // the line end goes with the trim
    EXPECT_STREQ(stamp.ToString(nullptr).c_str(), expected);
    // 64 characters do not fit the 63 the text may have.
    EXPECT_TRUE(stamp.ToString("%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y").empty());
    EXPECT_FALSE(stamp.ToString("%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y").empty());
}
} // namespace

#include <cstddef>

#include "meta/MetaClassDescription.h"

namespace
{
TEST(DateStamp, DescriptionListsTheNineFieldsInOrder)
{
    MetaClassDescription* description = GetMetaClassDescription<DateStamp>();
    ASSERT_NE(description, nullptr);
    EXPECT_STREQ(description->GetName().c_str(), "DateStamp");
    EXPECT_EQ(description->mClassSize, static_cast<int32_t>(sizeof(DateStamp)));
    struct Field
    {
        const char* name;
        size_t offset;
        MetaClassDescription* type;
    };
    MetaClassDescription* byte = GetMetaClassDescription<unsigned char>();
    const Field fields[] = {
        {"mSec", offsetof(DateStamp, mSec), byte},
        {"mMin", offsetof(DateStamp, mMin), byte},
        {"mHour", offsetof(DateStamp, mHour), byte},
        {"mMday", offsetof(DateStamp, mMday), byte},
        {"mMon", offsetof(DateStamp, mMon), byte},
        {"mYear", offsetof(DateStamp, mYear), byte},
        {"mWday", offsetof(DateStamp, mWday), byte},
        {"mYday", offsetof(DateStamp, mYday), GetMetaClassDescription<unsigned short>()},
        {"mIsdst", offsetof(DateStamp, mIsdst), byte},
    };
    MetaMemberDescription* member = description->mpFirstMember;
    for (const Field& field : fields)
    {
        SCOPED_TRACE(field.name);
        ASSERT_NE(member, nullptr);
        EXPECT_STREQ(member->mpName, field.name);
        EXPECT_EQ(member->mOffset, static_cast<int64_t>(field.offset));
        EXPECT_EQ(member->mpMemberDesc, field.type);
        member = member->mpNextMember;
    }
    EXPECT_EQ(member, nullptr);
}
} // namespace
