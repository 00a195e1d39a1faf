// The descriptions of the second-generation lip sync: the agent's component, which the agent's
// node holds among its records (the agent and its current table named), a playing line's record
// (no members; copies through its own copy constructor), and index ranges (a plain record).

#include <cstddef>

#include "language/LipSync2.h"
#include "language/PhonemeTable.h"
#include "language/Range.h"
#include "meta/MetaDescriptionTables.h"
#include "resources/HandleTypeSupport.h"

namespace
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeLipSync2(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    BeginDescription<LipSync2>(d, "LipSync2");
    AddMemberRows(
        d, sMembers,
        {
            {"mpAgent", offsetof(LipSync2, mpAgent), &GetMetaClassDescription<Ptr<PtrBase>>},
            {"mhPhonemeTable", offsetof(LipSync2, mhPhonemeTable), &GetMetaClassDescription<Handle<PhonemeTable>>},
        });
}
#pragma GCC diagnostic pop

void DescribeRange(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    BeginDescription<Range>(d, "Range", MetaClassDescription::eFlag_NoSizeBlock);
    AddMemberRows(d, sMembers,
                  {
                      {"min", offsetof(Range, min), &GetMetaClassDescription<int32_t>},
                      {"max", offsetof(Range, max), &GetMetaClassDescription<int32_t>},
                  });
}

void DescribeLipSync2PhonemeAnimationData(MetaClassDescription* d)
{
    BeginDescription<LipSync2::PhonemeAnimationData>(d, "LipSync2::PhonemeAnimationData");
}
} // namespace

META_DESCRIPTION_GETTER(LipSync2, &DescribeLipSync2)
META_DESCRIPTION_GETTER(LipSync2::PhonemeAnimationData, &DescribeLipSync2PhonemeAnimationData)
META_DESCRIPTION_GETTER(Range, &DescribeRange)
