// The description of the sound resource: extension "wav", class flags 0x2000000, no members.
//
// Not built yet, and so left unregistered until the sound system lands: finding and opening the
// sound's data for a resource-information request, and playing the sound under a chore's
// controller.

#include <atomic>

#include "sound/SoundData.h"

#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "resources/DefaultResourceOperations.h"
#include "sound/SoundDescriptionSupport.h"

namespace
{
std::atomic<SoundData::LengthQuery> gSoundLengthQuery{nullptr};

constexpr uint32_t kSoundDataClassFlags = 0x2000000;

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
    static MetaOperationDescription sOperations[5];
    BeginDescription<SoundData>(d, "SoundData", kSoundDataClassFlags);
    d->mpExt = "wav";
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_GetLength, &SoundDataGetLength, nullptr},
                         {eMetaOpId_HandleObjectSet, &SoundResourceHandleObjectSet<SoundData>, nullptr},
                         {kSoundDataAnswersZeroOperation, &SoundOperationWritesAnswer<0>, nullptr},
                         {eMetaOpId_Load, &SoundDataLoad, nullptr},
                         {kSoundDataAnswersTwoOperation, &SoundOperationWritesAnswer<2>, nullptr},
                     });
}
} // namespace

void SoundData::SetLengthQuery(LengthQuery query)
{
    gSoundLengthQuery.store(query);
}

float SoundData::GetLength()
{
    if (mLength > 0.0f)
        return mLength;
    const LengthQuery query = gSoundLengthQuery.load();
    if (query != nullptr)
        mLength = query(*this);
    return mLength;
}

META_DESCRIPTION_GETTER(SoundData, &DescribeSoundData)

void RegisterSoundDataType()
{
    GetMetaClassDescription<SoundData>();
}
