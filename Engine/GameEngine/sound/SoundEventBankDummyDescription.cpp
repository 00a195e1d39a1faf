// Descriptions of the bank resource and of its typed file name. A bank is found, never read: the
// resource information finds the location that holds the file (or asks the location the request
// names) and, asked to read, makes a record of that location and name.

#include <new>

#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "meta/MetaTypeRegistration.h"
#include "resources/ResourceInfoRequest.h"
#include "sound/SoundDescriptionSupport.h"
#include "sound/SoundEventBankDummy.h"

namespace
{
// The class flag beside "never preloaded" that banks carry; the engine gives it no meaning yet.
constexpr uint32_t kSoundEventBankFlag4000000 = 0x4000000;
constexpr int32_t kSoundEventBankAnswersOneOperation = 69;
// The master registration's place of the bank file name.
constexpr int32_t kFileNameOfSoundEventBankPosition = 111;

int32_t SoundEventBankGetResourceInfo(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* request = static_cast<ResourceInfoRequest*>(pUserData);
    if (request == nullptr)
        return eMetaOp_Fail;
    bool found = false;
    if (request->mpLocation)
        found = request->mpLocation->HasResource(request->mName);
    else
    {
        request->mpLocation = ResourceFindLocation(request->mName);
        found = static_cast<bool>(request->mpLocation);
    }
    request->mbResult = found;
    switch (request->mMode)
    {
    case ResourceInfoRequest::eMode_Read:
        if (!found)
            return eMetaOp_Fail;
        request->mpObject = new (std::nothrow) SoundEventBankDummy(request->mpLocation, request->mName);
        request->mSize = 0;
        return request->mpObject != nullptr ? eMetaOp_Succeed : eMetaOp_OutOfMemory;
    case ResourceInfoRequest::eMode_Exists: return eMetaOp_Succeed;
    case ResourceInfoRequest::eMode_FindLocation: return request->mpLocation ? eMetaOp_Succeed : eMetaOp_Fail;
    default: return eMetaOp_Fail;
    }
}

void DescribeSoundEventBankDummy(MetaClassDescription* d)
{
    static MetaOperationDescription sOperations[2];
    BeginDescription<SoundEventBankDummy>(d, "SoundEventBankDummy",
                                          MetaClassDescription::eFlag_NoAsyncPreload | kSoundEventBankFlag4000000);
    d->mpExt = "bank";
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_GetResourceInfo, &SoundEventBankGetResourceInfo, nullptr},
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
