// The description of a localised line: extension "lang", class flags 0x2000008, its ten members
// in stored order (the last a flag set), and its operations.

#include <cstddef>

#include "language/LanguageContainers.h"
#include "language/LanguageDB.h"
#include "language/LanguageRes.h"
#include "language/LineDescriptionSupport.h"
#include "language/LinePieces.h"
#include "resources/ResourceInfoRequest.h"

#include "meta/ContainerInstantiations.h"
#include "meta/ContainerRegistrationTable.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "meta/MetaTypeRegistration.h"
#include "resources/DefaultResourceOperations.h"
#include "resources/HandleTypeSupport.h"

#define CONTAINER_LIST "language/LanguageContainerList.inl"
#define CONTAINER_LIST_REGISTER RegisterLanguageContainers
#include "streams/ContainerListDefinitions.inl"

namespace
{
constexpr uint32_t kLanguageResClassFlags = 0x2000008;

constexpr MetaObjectFunctions kLanguageResObjectFunctions = MakeLineObjectFunctions<LanguageRes>();

int32_t LanguageResHandleObjectSet(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                   void* pUserData)
{
    const int32_t result = RegisterEmbeddedResources(pObj, pType, pMember, pUserData);
    if (result == eMetaOp_Succeed && pObj != nullptr)
        static_cast<LanguageRes*>(pObj)->AttachHandleObjectInfo(static_cast<HandleObjectInfo*>(pUserData));
    return result;
}

int32_t LanguageResHandleObjectCleared(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                       void* pUserData)
{
    const int32_t result = UnregisterEmbeddedResources(pObj, pType, pMember, pUserData);
    if (result == eMetaOp_Succeed && pObj != nullptr)
    {
        auto* line = static_cast<LanguageRes*>(pObj);
        if (HandleObjectInfo* record = line->mpHandleObjectInfo)
        {
            // The record lets go of the line itself: only the line's reference goes.
            line->mpHandleObjectInfo = nullptr;
            record->SetNonPurgable(false);
            record->ReleaseReference();
        }
    }
    return result;
}

// The line's length with its database's selector and the line buffers; 0 when no loaded database
// holds it.
int32_t LanguageResGetLength(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    float& length = *static_cast<float*>(pUserData);
    length = 0.0f;
    LanguageDB* db = nullptr;
    LanguageRes* line = LanguageDB::FindLanguageRes(static_cast<LanguageRes*>(pObj)->mID, &db, true);
    if (line != nullptr && db != nullptr)
        length = line->GetLength(db->GetLanguageSelector(), true);
    return eMetaOp_Succeed;
}

// Loads the animation and voice of the line (of its alias's line when it names one).
int32_t LanguageResLoad(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*)
{
    auto* line = static_cast<LanguageRes*>(pObj);
    if (line == nullptr)
        return eMetaOp_Fail;
    if (line->mIDAlias != 0)
    {
        line = LanguageDB::FindLanguageRes(line->mIDAlias, nullptr, true);
        if (line == nullptr)
            return eMetaOp_Succeed;
    }
    Handle<Animation> animation = line->GetAnimation();
    if (!animation.IsEmpty())
        animation.GetObject();
    Handle<SoundData> voice = line->GetVoiceHandle(true);
    if (!voice.IsEmpty())
        voice.GetObject();
    return eMetaOp_Succeed;
}

// A line handle resolves to the line of that resource name in the loaded databases, in memory.
int32_t LanguageResGetResourceInfo(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* request = static_cast<ResourceInfoRequest*>(pUserData);
    if (request == nullptr)
        return eMetaOp_Fail;
    return AnswerLineResourceInfo(*request, LanguageDB::FindLanguageResByResName(request->mName, nullptr, false),
                                  "LanguageRes");
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeLanguageRes(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[10];
    static MetaEnumDescription sFlagNames[kLineFlagNameCount];
    static MetaOperationDescription sOperations[10];
    BeginDescription(d, "LanguageRes", kLanguageResClassFlags, static_cast<int32_t>(sizeof(LanguageRes)),
                     &kLanguageResObjectFunctions);
    d->mpExt = "lang";
    AddMemberRows(
        d, sMembers,
        {
            {"mResName", offsetof(LanguageRes, mResName), &GetMetaClassDescription<Symbol>},
            {"mID", offsetof(LanguageRes, mID), &GetMetaClassDescription<uint32_t>},
            {"mIDAlias", offsetof(LanguageRes, mIDAlias), &GetMetaClassDescription<uint32_t>},
            {"mhAnimation", offsetof(LanguageRes, mhAnimation), &GetMetaClassDescription<Handle<Animation>>},
            {"mhVoiceData", offsetof(LanguageRes, mhVoiceData), &GetMetaClassDescription<Handle<SoundData>>},
            {"mLocalData", offsetof(LanguageRes, mLocalData), &GetMetaClassDescription<DCArray<LanguageResLocal>>},
            {"mLengthOverride", offsetof(LanguageRes, mLengthOverride), &GetMetaClassDescription<float>},
            {"mResolvedLocalData", offsetof(LanguageRes, mResolvedLocalData),
             &GetMetaClassDescription<LanguageResLocal>},
            {"mRecordingStatus", offsetof(LanguageRes, mRecordingStatus),
             &GetMetaClassDescription<RecordingUtils::EnumRecordingStatus>},
            {"mFlags", offsetof(LanguageRes, mFlags), &GetMetaClassDescription<Flags>,
             MetaMemberDescription::eFlag_FlagSet},
        });
    AddLineFlagNames(sMembers[9], sFlagNames, kLineFlagNameCount);
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_ScriptLock, &LineAnswersSuccess, nullptr},
                         {eMetaOpId_ScriptUnlock, &LineAnswersSuccess, nullptr},
                         {eMetaOpId_GetLength, &LanguageResGetLength, nullptr},
                         {eMetaOpId_SetupChoreResource, &LineAnswersSuccess, nullptr},
                         {eMetaOpId_AttachToController, &AttachLineToController<LanguageRes>, nullptr},
                         {eMetaOpId_Load, &LanguageResLoad, nullptr},
                         {eMetaOpId_GetResourceInfo, &LanguageResGetResourceInfo, nullptr},
                         {eMetaOpId_HandleObjectSet, &LanguageResHandleObjectSet, nullptr},
                         {eMetaOpId_HandleObjectCleared, &LanguageResHandleObjectCleared, nullptr},
                         {eMetaOpId_StateCrc, &MetaOperation_StateCrc_Default, nullptr},
                     });
}
#pragma GCC diagnostic pop

const MetaRegistrationRow kLanguageResGetters[] = {
    {69, &DescribeMetaType<LanguageRes>},
};
} // namespace

META_DESCRIPTION_GETTER(LanguageRes, &DescribeLanguageRes)

void RegisterLanguageResTypes()
{
    RegisterLanguageContainers();
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kLanguageResGetters);
    RegisterMetaTypes();
}
