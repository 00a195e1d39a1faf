// Descriptions of the bank resource and of its typed file name. A bank is found, never read: the
// resource information finds the location that holds the file (or asks the location the request
// names) and, asked to read, makes a record of that location and name.

#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "meta/MetaTypeRegistration.h"
#include "sound/SoundDescriptionSupport.h"
#include "sound/SoundEventBankDummy.h"

namespace
{
// The class flag beside "never preloaded" that banks carry; the engine gives it no meaning yet.
constexpr uint32_t kSoundEventBankFlag4000000 = 0x4000000;
constexpr int32_t kSoundEventBankAnswersOneOperation = 69;
// The master registration's place of the bank file name.
constexpr int32_t kFileNameOfSoundEventBankPosition = 111;

void DescribeSoundEventBankDummy(MetaClassDescription* d)
{
    static MetaOperationDescription sOperations[2];
    BeginDescription<SoundEventBankDummy>(d, "SoundEventBankDummy",
                                          MetaClassDescription::eFlag_NoAsyncPreload | kSoundEventBankFlag4000000);
    d->mpExt = "bank";
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_GetResourceInfo, &SoundLocatedResourceGetInfo<SoundEventBankDummy>, nullptr},
                         {kSoundEventBankAnswersOneOperation, &SoundOperationWritesAnswer<1>, nullptr},
                     });
}

void DescribeFileNameOfSoundEventBank(MetaClassDescription* d)
{
    using BankFileName = FileName<SoundEventBankDummy>;
    static MetaMemberDescription sMembers[1];
    BeginDescription<BankFileName>(d, "FileName<SoundEventBankDummy>");
    AddMemberRows(d, sMembers,
                  {{"Baseclass_FileNameBase", BaseOffset<BankFileName, FileNameBase>(),
                    &GetMetaClassDescription<FileNameBase>, MetaMemberDescription::eFlag_BaseClass}});
}

const MetaRegistrationRow kSoundEventBankGetters[] = {
    {kFileNameOfSoundEventBankPosition, &DescribeMetaType<FileName<SoundEventBankDummy>>},
};
} // namespace

META_DESCRIPTION_GETTER(SoundEventBankDummy, &DescribeSoundEventBankDummy)
META_DESCRIPTION_GETTER(FileName<SoundEventBankDummy>, &DescribeFileNameOfSoundEventBank)

void ContributeSoundEventBankTypes()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kSoundEventBankGetters);
}
