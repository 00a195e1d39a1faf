// The description of a line of the older language database: extension "langres", class flags
// 0x2000000, its ten members in stored order (the lip-sync pointer described but never stored, the
// last a flag set), and its operations; then its typed handle.

#include <cstddef>

#include "language/LanguageDatabase.h"
#include "language/LanguageResource.h"
#include "language/LineDescriptionSupport.h"
#include "language/LinePieces.h"
#include "resources/ResourceInfoRequest.h"

#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "meta/MetaTypeRegistration.h"
#include "resources/HandleTypeSupport.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{
constexpr uint32_t kLanguageResourceClassFlags = 0x2000000;
// The older line names every bit but "No Anim".
constexpr size_t kLanguageResourceFlagNameCount = 5;

constexpr MetaObjectFunctions kLanguageResourceObjectFunctions = MakeLineObjectFunctions<LanguageResource>();

// The members; then the line takes the name of the id it holds.
int32_t LanguageResourceSerialize(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                  void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    const int32_t result = MetaOperation_SerializeDefault(pObj, pType, pMember, pUserData);
    if (result != eMetaOp_Succeed)
        return result;
    auto* line = static_cast<LanguageResource*>(pObj);
    line->SetID(line->mId);
    return eMetaOp_Succeed;
}

// A line handle names a line of the current database ("<id>.langres"), handed out in memory.
int32_t LanguageResourceGetResourceInfo(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* request = static_cast<ResourceInfoRequest*>(pUserData);
    if (request == nullptr)
        return eMetaOp_Fail;
    Handle<LanguageDatabase> current = GetCurrentLanguageDatabase();
    LanguageDatabase* db = current.GetObject();
    if (db == nullptr)
        return eMetaOp_Fail;
    return AnswerLineResourceInfo(*request, db->FindResourceByName(request->mName), "LanguageResource");
}

int32_t LanguageResourceGetLength(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    *static_cast<float*>(pUserData) = static_cast<LanguageResource*>(pObj)->GetLength();
    return eMetaOp_Succeed;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeLanguageResource(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[10];
    static MetaEnumDescription sFlagNames[kLanguageResourceFlagNameCount];
    static MetaOperationDescription sOperations[7];
    BeginDescription(d, "LanguageResource", kLanguageResourceClassFlags, static_cast<int32_t>(sizeof(LanguageResource)),
                     &kLanguageResourceObjectFunctions);
    d->mpExt = "langres";
    AddMemberRows(
        d, sMembers,
        {
            {"mId", offsetof(LanguageResource, mId), &GetMetaClassDescription<int32_t>},
            {"mPrefix", offsetof(LanguageResource, mPrefix), &GetMetaClassDescription<String>},
            {"mText", offsetof(LanguageResource, mText), &GetMetaClassDescription<String>},
            {"mhAnimation", offsetof(LanguageResource, mhAnimation), &GetMetaClassDescription<Handle<Animation>>},
            {"mhVoiceData", offsetof(LanguageResource, mhVoiceData), &GetMetaClassDescription<Handle<SoundData>>},
            {"mShared", offsetof(LanguageResource, mShared), &GetMetaClassDescription<bool>},
            {"mAllowSharing", offsetof(LanguageResource, mAllowSharing), &GetMetaClassDescription<bool>},
            {"mbNoAnim", offsetof(LanguageResource, mbNoAnim), &GetMetaClassDescription<bool>},
            {"mpLipsyncAnimation", offsetof(LanguageResource, mpLipsyncAnimation),
             &GetMetaClassDescription<Ptr<PtrBase>>},
            {"mFlags", offsetof(LanguageResource, mFlags), &GetMetaClassDescription<Flags>,
             MetaMemberDescription::eFlag_FlagSet},
        });
    AddLineFlagNames(sMembers[9], sFlagNames, kLanguageResourceFlagNameCount);
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_ScriptLock, &LineAnswersSuccess, nullptr},
                         {eMetaOpId_ScriptUnlock, &LineAnswersSuccess, nullptr},
                         {eMetaOpId_SetupChoreResource, &LineAnswersSuccess, nullptr},
                         {eMetaOpId_GetLength, &LanguageResourceGetLength, nullptr},
                         {eMetaOpId_AttachToController, &AttachLineToController<LanguageResource>, nullptr},
                         {eMetaOpId_GetResourceInfo, &LanguageResourceGetResourceInfo, nullptr},
                         {eMetaOpId_Serialize, &LanguageResourceSerialize, nullptr},
                     });
}
#pragma GCC diagnostic pop

// With the handle types of the master registration: the line's description, then its handle's.
void DescribeLanguageResourceAndHandle()
{
    GetMetaClassDescription<LanguageResource>();
    GetMetaClassDescription<Handle<LanguageResource>>();
}

constexpr int32_t kHandleTypesPosition = 1;
const MetaRegistrationRow kLanguageResourceGroups[] = {
    {kHandleTypesPosition, &DescribeLanguageResourceAndHandle},
};
} // namespace

META_DESCRIPTION_GETTER(LanguageResource, &DescribeLanguageResource)

void RegisterLanguageResourceTypes()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::GroupRegistrars, kLanguageResourceGroups);
    RegisterMetaTypes();
}
