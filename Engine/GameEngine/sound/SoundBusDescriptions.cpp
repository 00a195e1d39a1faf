// Descriptions of the bus records: AssetCollection ("acol"), SoundBusSystem::BusDescription (its
// floats and switches, then its children and masks, the stored order) and SoundBusSystem::BusHolder
// ("audiobus", whose name is not stored, and whose layout CRC carries one more byte than the
// standard record's).

#include <cstddef>
#include <cstdint>

#include "core/hashing/CRC.h"

#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "meta/MetaTypeRegistration.h"
#include "sound/SoundBusDescription.h"
#include "sound/SoundContainers.h"
#include "sound/SoundDescriptionSupport.h"
#include "streams/SerializedVersionInfo.h"

namespace
{
void DescribeAssetCollection(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[3];
    BeginDescription<AssetCollection>(d, "AssetCollection");
    d->mpExt = "acol";
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(
        d, sMembers,
        {
            {"mIncludeMasks", offsetof(AssetCollection, mIncludeMasks), &GetMetaClassDescription<DCArray<String>>},
            {"mExcludeMasks", offsetof(AssetCollection, mExcludeMasks), &GetMetaClassDescription<DCArray<String>>},
            {"mPreFilter", offsetof(AssetCollection, mPreFilter), &GetMetaClassDescription<String>},
        });
#pragma GCC diagnostic pop
}

void DescribeBusDescription(MetaClassDescription* d)
{
    using Bus = SoundBusSystem::BusDescription;
    static MetaMemberDescription sMembers[8];
    BeginDescription<Bus>(d, "SoundBusSystem::BusDescription");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(
        d, sMembers,
        {
            {"fVolumedB", offsetof(Bus, fVolumedB), &GetMetaClassDescription<float>},
            {"fReverbWetLeveldB", offsetof(Bus, fReverbWetLeveldB), &GetMetaClassDescription<float>},
            {"fLowPassFrequencyCutoff", offsetof(Bus, fLowPassFrequencyCutoff), &GetMetaClassDescription<float>},
            {"fHighPassFrequencyCutoff", offsetof(Bus, fHighPassFrequencyCutoff), &GetMetaClassDescription<float>},
            {"bEnableLowPass", offsetof(Bus, bEnableLowPass), &GetMetaClassDescription<bool>},
            {"bEnableHighPass", offsetof(Bus, bEnableHighPass), &GetMetaClassDescription<bool>},
            {"children", offsetof(Bus, children), &GetMetaClassDescription<Map<String, Bus>>},
            {"autoAssignPatternCollection", offsetof(Bus, autoAssignPatternCollection),
             &GetMetaClassDescription<AssetCollection>},
        });
#pragma GCC diagnostic pop
}

// The standard layout record, its CRC continued over one byte of value 1, so that holders written
// against this layout are told apart from records that only share its members.
int32_t BusHolderVersionInfo(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember, void* pUserData)
{
    const int32_t result = SerializedVersionInfo::Build(pObj, pType, pMember, pUserData);
    if (result != eMetaOp_Succeed)
        return result;
    auto* record = static_cast<SerializedVersionInfo*>(pUserData);
    const uint8_t extra = 1;
    record->mVersionCrc = CRC32(record->mVersionCrc, &extra, 1);
    return result;
}

void DescribeBusHolder(MetaClassDescription* d)
{
    using Holder = SoundBusSystem::BusHolder;
    static MetaMemberDescription sMembers[2];
    static MetaOperationDescription sOperations[2];
    BeginDescription<Holder>(d, "SoundBusSystem::BusHolder");
    d->mpExt = "audiobus";
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(
        d, sMembers,
        {
            {"masterBus", offsetof(Holder, masterBus), &GetMetaClassDescription<SoundBusSystem::BusDescription>},
            {"assetMap", offsetof(Holder, assetMap), &GetMetaClassDescription<Map<Symbol, Symbol>>},
        });
#pragma GCC diagnostic pop
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_SetObjectName, &SoundOperationSucceeds, nullptr},
                         {eMetaOpId_SerializedVersionInfo, &BusHolderVersionInfo, nullptr},
                     });
}

const MetaRegistrationRow kSoundBusGetters[] = {
    {156, &DescribeMetaType<SoundBusSystem::BusDescription>},
    {157, &DescribeMetaType<SoundBusSystem::BusHolder>},
};
} // namespace

META_DESCRIPTION_GETTER(AssetCollection, &DescribeAssetCollection)
META_DESCRIPTION_GETTER(SoundBusSystem::BusDescription, &DescribeBusDescription)
META_DESCRIPTION_GETTER(SoundBusSystem::BusHolder, &DescribeBusHolder)

namespace SoundBusSystem
{
void PtrModifyRefCount(BusHolder* holder, int delta)
{
    if (holder != nullptr && holder->mRefCount.fetch_add(delta) + delta == 0)
        delete holder;
}
} // namespace SoundBusSystem

void ContributeSoundBusMetaTypes()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kSoundBusGetters);
}
