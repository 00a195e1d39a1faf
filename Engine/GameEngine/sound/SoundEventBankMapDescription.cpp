// Description of the bank map resource: the groups of bank names, then the global-loading switch.

#include <cstddef>

#include "meta/ContainerInstantiations.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "meta/MetaTypeRegistration.h"
#include "sound/SoundDescriptionSupport.h"
#include "sound/SoundEventBankMap.h"

namespace
{
// The master registration's place of the bank map.
constexpr int32_t kSoundEventBankMapPosition = 162;

void DescribeSoundEventBankMap(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    static MetaOperationDescription sOperations[1];
    BeginDescription<SoundEventBankMap>(d, "SoundEventBankMap");
    d->mpExt = "soundeventbankmap";
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(
        d, sMembers,
        {
            {"mBankMap", offsetof(SoundEventBankMap, mBankMap), &GetMetaClassDescription<Map<String, DCArray<String>>>},
            {"mbLoadAllBanksGlobally", offsetof(SoundEventBankMap, mbLoadAllBanksGlobally),
             &GetMetaClassDescription<bool>},
        });
#pragma GCC diagnostic pop
    AddOperationRows(d, sOperations, {{eMetaOpId_SetObjectName, &SoundOperationSucceeds, nullptr}});
}

const MetaRegistrationRow kSoundEventBankMapGetters[] = {
    {kSoundEventBankMapPosition, &DescribeMetaType<SoundEventBankMap>},
};
} // namespace

META_DESCRIPTION_GETTER(SoundEventBankMap, &DescribeSoundEventBankMap)

void ContributeSoundEventBankMapTypes()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kSoundEventBankMapGetters);
}
