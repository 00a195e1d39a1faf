// The descriptions of transition maps, their entries and curves, and of the resource group record.

#include <cstddef>

#include "animation/AnimatedValueDescriber.h"
#include "animation/TransitionMap.h"
#include "meta/ContainerDescriber.h"
#include "meta/MetaDescriptionTables.h"

// Members of classes with virtual functions or non-trivial members are still at fixed offsets in
// this compiler's layout, which is what the descriptions record.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace
{
void DescribeTransitionRemapper(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    BeginDescription<TransitionRemapper>(d, "TransitionRemapper");
    AddMemberRows(
        d, sMembers,
        {
            {"mRemapKeys", offsetof(TransitionRemapper, mRemapKeys), &GetMetaClassDescription<KeyframedValue<float>>},
        });
}

void DescribeTransitionMapInfo(MetaClassDescription* d)
{
    using Info = TransitionMap::TransitionMapInfo;
    static MetaMemberDescription sMembers[2];
    BeginDescription<Info>(d, "TransitionMap::TransitionMapInfo");
    AddMemberRows(d, sMembers,
                  {
                      {"mPriority", offsetof(Info, mPriority), &GetMetaClassDescription<int32_t>,
                       MetaMemberDescription::eFlag_NotSerialised},
                      {"mRemapper", offsetof(Info, mRemapper), &GetMetaClassDescription<TransitionRemapper>},
                  });
}

void DescribeTransitionMap(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    BeginDescription<TransitionMap>(d, "TransitionMap");
    d->mpExt = "tmap";
    AddMemberRows(d, sMembers,
                  {
                      {"mTransitionRemappers", offsetof(TransitionMap, mTransitionRemappers),
                       &GetMetaClassDescription<Map<String, TransitionMap::TransitionMapInfo, std::less<String>>>},
                  });
}

void DescribeResourceGroupInfo(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    BeginDescription<ResourceGroupInfo>(d, "ResourceGroupInfo");
    AddMemberRows(d, sMembers,
                  {
                      {"mColor", offsetof(ResourceGroupInfo, mColor), &GetMetaClassDescription<Color>},
                      {"mPriority", offsetof(ResourceGroupInfo, mPriority), &GetMetaClassDescription<int32_t>},
                  });
}
} // namespace

META_DESCRIPTION_GETTER(TransitionRemapper, &DescribeTransitionRemapper)
META_DESCRIPTION_GETTER(TransitionMap::TransitionMapInfo, &DescribeTransitionMapInfo)
META_DESCRIPTION_GETTER(TransitionMap, &DescribeTransitionMap)
META_DESCRIPTION_GETTER(ResourceGroupInfo, &DescribeResourceGroupInfo)

#pragma GCC diagnostic pop
