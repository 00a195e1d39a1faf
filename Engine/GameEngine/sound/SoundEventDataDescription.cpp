// The description of the sound event resource: no members, no extension, the class flags of a
// resource without a file of its own that preloading leaves to the sound system, and its operations:
// resource information (an event is made by name), length, attachment to its record, chore resource
// set-up (nothing to do), the play for a chore resource, and the fixed answer 0 of operation 30.

#include <atomic>

#include "sound/SoundEventData.h"

#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "sound/SoundData.h"
#include "sound/SoundDescriptionSupport.h"

namespace
{
std::atomic<SoundEventData::LengthQuery> gSoundEventLengthQuery{nullptr};
std::atomic<SoundEventData::ChoreResourcePlayer> gSoundEventChoreResourcePlayer{nullptr};
std::atomic<SoundEventData::PreparedPlayer> gSoundEventPreparedPlayer{nullptr};

constexpr uint32_t kSoundEventDataClassFlags =
    MetaClassDescription::eFlag_NoResourceFile | MetaClassDescription::eFlag_NoAsyncPreload;

int32_t SoundEventDataGetLength(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    *static_cast<float*>(pUserData) = static_cast<SoundEventData*>(pObj)->GetLength(true);
    return eMetaOp_Succeed;
}

int32_t SoundEventDataAttachToController(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj != nullptr)
        static_cast<SoundEventData*>(pObj)->PlayForChoreResource(pUserData);
    return eMetaOp_Succeed;
}

void DescribeSoundEventData(MetaClassDescription* d)
{
    static MetaOperationDescription sOperations[6];
    BeginDescription<SoundEventData>(d, "SoundEventData", kSoundEventDataClassFlags);
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_GetResourceInfo, &SoundNamedResourceGetInfo<SoundEventData>, nullptr},
                         {eMetaOpId_GetLength, &SoundEventDataGetLength, nullptr},
                         {eMetaOpId_HandleObjectSet, &SoundResourceHandleObjectSet<SoundEventData>, nullptr},
                         {eMetaOpId_SetupChoreResource, &SoundOperationSucceeds, nullptr},
                         {eMetaOpId_AttachToController, &SoundEventDataAttachToController, nullptr},
                         {kSoundDataAnswersZeroOperation, &SoundOperationWritesAnswer<0>, nullptr},
                     });
}
} // namespace

void SoundEventData::SetLengthQuery(LengthQuery query)
{
    gSoundEventLengthQuery.store(query);
}

void SoundEventData::SetChoreResourcePlayer(ChoreResourcePlayer player)
{
    gSoundEventChoreResourcePlayer.store(player);
}

void SoundEventData::SetPreparedPlayer(PreparedPlayer player)
{
    gSoundEventPreparedPlayer.store(player);
}

int32_t SoundEventData::PlayPrepared(SoundPlayRequest& request)
{
    const PreparedPlayer player = gSoundEventPreparedPlayer.load();
    return player != nullptr ? player(request) : 0;
}

int32_t SoundEventData::PlayForChoreResource(void* attachRequest)
{
    const ChoreResourcePlayer player = gSoundEventChoreResourcePlayer.load();
    return player != nullptr ? player(*this, attachRequest) : 0;
}

float SoundEventData::GetLength(bool recompute)
{
    if (mLength > 0.0f && !recompute)
        return mLength;
    const LengthQuery query = gSoundEventLengthQuery.load();
    mLength = query != nullptr ? query(mEventName) : 0.0f;
    return mLength;
}

META_DESCRIPTION_GETTER(SoundEventData, &DescribeSoundEventData)

void RegisterSoundEventDataType()
{
    GetMetaClassDescription<SoundEventData>();
}
