// The description of the snapshot resource: no members, no extension, the class flags of a resource
// without a file of its own that preloading leaves to the sound system, and its operations: resource
// information (a snapshot is made by name), its fixed length, attachment to its record, chore
// resource set-up (nothing to do), the play for a chore resource, and the fixed answer 0 of
// operation 30.

#include <atomic>

#include "sound/SoundEventSnapshotData.h"

#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "sound/SoundData.h"
#include "sound/SoundDescriptionSupport.h"

namespace
{
std::atomic<SoundEventSnapshotData::ChoreResourcePlayer> gSnapshotChoreResourcePlayer{nullptr};

constexpr uint32_t kSnapshotClassFlags =
    MetaClassDescription::eFlag_NoResourceFile | MetaClassDescription::eFlag_NoAsyncPreload;

int32_t SnapshotDataGetLength(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pUserData == nullptr)
        return eMetaOp_Fail;
    *static_cast<float*>(pUserData) = SoundEventSnapshotData::kLengthSeconds;
    return eMetaOp_Succeed;
}

int32_t SnapshotDataAttachToController(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj != nullptr)
        static_cast<SoundEventSnapshotData*>(pObj)->PlayForChoreResource(pUserData);
    return eMetaOp_Succeed;
}

void DescribeSoundEventSnapshotData(MetaClassDescription* d)
{
    static MetaOperationDescription sOperations[6];
    BeginDescription<SoundEventSnapshotData>(d, "SoundEventSnapshotData", kSnapshotClassFlags);
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_GetResourceInfo, &SoundNamedResourceGetInfo<SoundEventSnapshotData>, nullptr},
                         {eMetaOpId_GetLength, &SnapshotDataGetLength, nullptr},
                         {eMetaOpId_HandleObjectSet, &SoundResourceHandleObjectSet<SoundEventSnapshotData>, nullptr},
                         {eMetaOpId_SetupChoreResource, &SoundOperationSucceeds, nullptr},
                         {eMetaOpId_AttachToController, &SnapshotDataAttachToController, nullptr},
                         {kSoundDataAnswersZeroOperation, &SoundOperationWritesAnswer<0>, nullptr},
                     });
}
} // namespace

void SoundEventSnapshotData::SetChoreResourcePlayer(ChoreResourcePlayer player)
{
    gSnapshotChoreResourcePlayer.store(player);
}

int32_t SoundEventSnapshotData::PlayForChoreResource(void* attachRequest)
{
    const ChoreResourcePlayer player = gSnapshotChoreResourcePlayer.load();
    return player != nullptr ? player(*this, attachRequest) : 0;
}

META_DESCRIPTION_GETTER(SoundEventSnapshotData, &DescribeSoundEventSnapshotData)
