// The description of the sound resource: extension "wav", class flags 0x2000000 (preloaded by the
// sound system, not by the load queue), no members. Finding a sound makes the record from its
// location without opening the file; its length is the audio thread's measurement.

#include "sound/SoundData.h"

#include "address/ResourceConcreteLocation.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "resources/HandleObjectInfo.h"
#include "sound/SoundDescriptionSupport.h"
#include "sound/SoundSystem.h"

#include <atomic>

namespace
{
constexpr uint32_t kSoundDataClassFlags = 0x2000000;

std::atomic<SoundData::ChoreResourcePlayer> gSoundDataChoreResourcePlayer{nullptr};

// Always succeeds: a sound that cannot play for the chore plays nothing.
int32_t SoundDataAttachToController(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj != nullptr)
        static_cast<SoundData*>(pObj)->PlayForChoreResource(pUserData);
    return eMetaOp_Succeed;
}

int32_t SoundDataGetLength(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    *static_cast<float*>(pUserData) = static_cast<SoundData*>(pObj)->GetLength();
    return eMetaOp_Succeed;
}

// The data is opened where it lies when it is played; there is nothing to load.
int32_t SoundDataLoad(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

void DescribeSoundData(MetaClassDescription* d)
{
    static MetaOperationDescription sOperations[7];
    BeginDescription<SoundData>(d, "SoundData", kSoundDataClassFlags);
    d->mpExt = "wav";
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_GetResourceInfo, &SoundLocatedResourceGetInfo<SoundData>, nullptr},
                         {eMetaOpId_GetLength, &SoundDataGetLength, nullptr},
                         {eMetaOpId_HandleObjectSet, &SoundResourceHandleObjectSet<SoundData>, nullptr},
                         {eMetaOpId_AttachToController, &SoundDataAttachToController, nullptr},
                         {kSoundDataAnswersZeroOperation, &SoundOperationWritesAnswer<0>, nullptr},
                         {eMetaOpId_Load, &SoundDataLoad, nullptr},
                         {kSoundDataAnswersTwoOperation, &SoundOperationWritesAnswer<2>, nullptr},
                     });
}
} // namespace

SoundData::SoundData() = default;

SoundData::SoundData(Ptr<ResourceConcreteLocation> location, const Symbol& name)
    : mName(name), mpLocation(std::move(location))
{
}

SoundData::SoundData(const SoundData& other) = default;
SoundData& SoundData::operator=(const SoundData& other) = default;
SoundData::~SoundData() = default;

Symbol SoundData::GetLocationName() const
{
    return mpLocation ? mpLocation->mName : Symbol();
}

float SoundData::GetLength(bool force)
{
    if (mLength > 0.0f && !force)
        return mLength;
    mLength = SoundSystem::QuerySoundLength(SoundSystem::Get(), mName, GetLocationName(), mbPlayAsStream);
    return mLength;
}

void SoundData::QueueForPreload() const
{
    SoundSystem::QueueSoundDataForPreload(SoundSystem::Get(),
                                          HandleObjectInfo::smCurrentPreloadBatch.load(std::memory_order_relaxed),
                                          mName, GetLocationName(), 0.0f, -1.0f, true);
}

void SoundData::Unload() const
{
    SoundSystem::UnloadSoundData(SoundSystem::Get(), mName, GetLocationName());
}

void SoundData::SetChoreResourcePlayer(ChoreResourcePlayer player)
{
    gSoundDataChoreResourcePlayer.store(player);
}

int32_t SoundData::PlayForChoreResource(void* attachRequest)
{
    const ChoreResourcePlayer player = gSoundDataChoreResourcePlayer.load();
    return player != nullptr ? player(*this, attachRequest) : 0;
}

META_DESCRIPTION_GETTER(SoundData, &DescribeSoundData)

void RegisterSoundDataType()
{
    GetMetaClassDescription<SoundData>();
}
