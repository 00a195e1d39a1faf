// Descriptions of the dialog bank wave map and of its entries (length, then file name).

#include <cstddef>

#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "meta/MetaTypeRegistration.h"
#include "sound/SoundBankWaveMap.h"
#include "sound/SoundContainers.h"
#include "sound/SoundDescriptionSupport.h"

namespace
{
// The master registration's place of the wave map.
constexpr int32_t kSoundBankWaveMapPosition = 161;

void DescribeSoundBankWaveMapEntry(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    BeginDescription<SoundBankWaveMapEntry>(d, "SoundBankWaveMapEntry");
    AddMemberRows(
        d, sMembers,
        {
            {"fLengthSeconds", offsetof(SoundBankWaveMapEntry, fLengthSeconds), &GetMetaClassDescription<float>},
            {"strFileName", offsetof(SoundBankWaveMapEntry, strFileName), &GetMetaClassDescription<String>},
        });
}

void DescribeSoundBankWaveMap(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    static MetaOperationDescription sOperations[1];
    BeginDescription<SoundBankWaveMap>(d, "SoundBankWaveMap");
    d->mpExt = "bankwavemap";
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(d, sMembers,
                  {{"mWaveMap", offsetof(SoundBankWaveMap, mWaveMap),
                    &GetMetaClassDescription<Map<Symbol, SoundBankWaveMapEntry>>}});
#pragma GCC diagnostic pop
    AddOperationRows(d, sOperations, {{eMetaOpId_SetObjectName, &SoundOperationSucceeds, nullptr}});
}

const MetaRegistrationRow kSoundBankWaveMapGetters[] = {
    {kSoundBankWaveMapPosition, &DescribeMetaType<SoundBankWaveMap>},
};
} // namespace

META_DESCRIPTION_GETTER(SoundBankWaveMapEntry, &DescribeSoundBankWaveMapEntry)
META_DESCRIPTION_GETTER(SoundBankWaveMap, &DescribeSoundBankWaveMap)

void ContributeSoundBankWaveMapTypes()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kSoundBankWaveMapGetters);
}
