#include "address/DateStamp.h"

#include "meta/MetaDescriptionTables.h"
#include "meta/MetaTypeDescriber.h"

#include <cstddef>

namespace
{
void DescribeDateStamp(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[9];
    constexpr auto kByte = &GetMetaClassDescription<unsigned char>;
    BeginDescription<DateStamp>(d, "DateStamp");
    AddMemberRows(d, sMembers,
                  {{"mSec", offsetof(DateStamp, mSec), kByte},
                   {"mMin", offsetof(DateStamp, mMin), kByte},
                   {"mHour", offsetof(DateStamp, mHour), kByte},
                   {"mMday", offsetof(DateStamp, mMday), kByte},
                   {"mMon", offsetof(DateStamp, mMon), kByte},
                   {"mYear", offsetof(DateStamp, mYear), kByte},
                   {"mWday", offsetof(DateStamp, mWday), kByte},
                   {"mYday", offsetof(DateStamp, mYday), &GetMetaClassDescription<unsigned short>},
                   {"mIsdst", offsetof(DateStamp, mIsdst), kByte}});
}
} // namespace

META_DESCRIPTION_GETTER(DateStamp, &DescribeDateStamp)
