// Descriptions of the ambience definition ("ambience": its events in a block) and of its event
// contexts (the event name, the chance and the four ranges, in member order).

#include <cstddef>

#include "meta/MetaDescriptionTables.h"
#include "meta/MetaTypeRegistration.h"
#include "sound/SoundAmbience.h"
#include "sound/SoundContainers.h"

namespace
{
// The master registration's place of the ambience definition.
constexpr int32_t kAmbienceDefinitionPosition = 154;

void DescribeAmbienceEventContext(MetaClassDescription* d)
{
    using Context = SoundAmbience::EventContext;
    static MetaMemberDescription sMembers[6];
    BeginDescription<Context>(d, "SoundAmbience::EventContext");
    AddMemberRows(
        d, sMembers,
        {
            {"mEventname", offsetof(Context, mEventname), &GetMetaClassDescription<SoundEventName<0>>},
            {"mPlayChance", offsetof(Context, mPlayChance), &GetMetaClassDescription<float>},
            {"mSilentTimeRange", offsetof(Context, mSilentTimeRange), &GetMetaClassDescription<TRange<float>>},
            {"mPlayTimeRange", offsetof(Context, mPlayTimeRange), &GetMetaClassDescription<TRange<float>>},
            {"mVolumeRangedB", offsetof(Context, mVolumeRangedB), &GetMetaClassDescription<TRange<float>>},
            {"mVolumeFadeTimeRange", offsetof(Context, mVolumeFadeTimeRange), &GetMetaClassDescription<TRange<float>>},
        });
}

void DescribeAmbienceDefinition(MetaClassDescription* d)
{
    using Definition = SoundAmbience::AmbienceDefinition;
    static MetaMemberDescription sMembers[1];
    BeginDescription<Definition>(d, "SoundAmbience::AmbienceDefinition");
    d->mpExt = "ambience";
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(
        d, sMembers,
        {
            {"mEvents", offsetof(Definition, mEvents), &GetMetaClassDescription<DCArray<SoundAmbience::EventContext>>},
        });
#pragma GCC diagnostic pop
}

const MetaRegistrationRow kSoundAmbienceGetters[] = {
    {kAmbienceDefinitionPosition, &DescribeMetaType<SoundAmbience::AmbienceDefinition>},
};
} // namespace

META_DESCRIPTION_GETTER(SoundAmbience::EventContext, &DescribeAmbienceEventContext)
META_DESCRIPTION_GETTER(SoundAmbience::AmbienceDefinition, &DescribeAmbienceDefinition)

void ContributeSoundAmbienceTypes()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kSoundAmbienceGetters);
}
