// Descriptions of the bus snapshot ("bussnapshot": its fade time, then its bus volumes in a block)
// and of the snapshot suite ("snapshotsuite": its named snapshots in a block). Naming either changes
// nothing in it.

#include <cstddef>

#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "meta/MetaTypeRegistration.h"
#include "sound/SoundBusSnapshot.h"
#include "sound/SoundContainers.h"
#include "sound/SoundDescriptionSupport.h"
#include "sound/SoundReverbDefinition.h"

namespace
{
void DescribeBusSnapshot(MetaClassDescription* d)
{
    using Snapshot = SoundBusSnapshot::Snapshot;
    static MetaMemberDescription sMembers[2];
    static MetaOperationDescription sOperations[1];
    BeginDescription<Snapshot>(d, "SoundBusSnapshot::Snapshot");
    d->mpExt = "bussnapshot";
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(d, sMembers,
                  {
                      {"mfFadeTime", offsetof(Snapshot, mfFadeTime), &GetMetaClassDescription<float>},
                      {"mBusVolumes", offsetof(Snapshot, mBusVolumes), &GetMetaClassDescription<Map<Symbol, float>>},
                  });
#pragma GCC diagnostic pop
    AddOperationRows(d, sOperations, {{eMetaOpId_SetObjectName, &SoundOperationSucceeds, nullptr}});
}

void DescribeBusSnapshotSuite(MetaClassDescription* d)
{
    using Suite = SoundBusSnapshot::SnapshotSuite;
    static MetaMemberDescription sMembers[1];
    static MetaOperationDescription sOperations[1];
    BeginDescription<Suite>(d, "SoundBusSnapshot::SnapshotSuite");
    d->mpExt = "snapshotsuite";
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(d, sMembers,
                  {
                      {"mSnapshotMap", offsetof(Suite, mSnapshotMap),
                       &GetMetaClassDescription<Map<Symbol, Handle<SoundBusSnapshot::Snapshot>>>},
                  });
#pragma GCC diagnostic pop
    AddOperationRows(d, sOperations, {{eMetaOpId_SetObjectName, &SoundOperationSucceeds, nullptr}});
}

// The scene sound settings in the master registration's order.
const MetaRegistrationRow kSoundSceneSettingGetters[] = {
    {155, &DescribeMetaType<SoundReverbPreset>},
    {158, &DescribeMetaType<SoundReverbDefinition>},
    {159, &DescribeMetaType<SoundBusSnapshot::Snapshot>},
    {160, &DescribeMetaType<SoundBusSnapshot::SnapshotSuite>},
};
} // namespace

META_DESCRIPTION_GETTER(SoundBusSnapshot::Snapshot, &DescribeBusSnapshot)
META_DESCRIPTION_GETTER(SoundBusSnapshot::SnapshotSuite, &DescribeBusSnapshotSuite)

void ContributeSoundSceneSettingTypes()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kSoundSceneSettingGetters);
}
