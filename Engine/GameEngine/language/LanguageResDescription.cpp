// The description of a localised line: extension "lang", class flags 0x2000008, its ten members
// in stored order (the last a flag set), and its operations.
//
// Not built yet, and so left unregistered until the localisation system lands: the line's length
// from the loaded language databases, adding the line to a chore, loading a line through its alias
// with its animation and voice, and finding the line a resource-information request names.

#include <cstddef>

#include "language/LanguageContainers.h"
#include "language/LanguageRes.h"
#include "language/LineDescriptionSupport.h"

#include "meta/ContainerInstantiations.h"
#include "meta/ContainerRegistrationTable.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "meta/MetaTypeRegistration.h"
#include "resources/DefaultResourceOperations.h"
#include "resources/HandleTypeSupport.h"
#include "streams/ContainerSerialize.h"
#include "streams/ContainerSerializeRegistration.h"

#define CONTAINER META_CONTAINER_INSTANTIATE
#define SORTED_CONTAINER META_CONTAINER_INSTANTIATE
#include "language/LanguageContainerList.inl"
#undef SORTED_CONTAINER
#undef CONTAINER

namespace
{
constexpr uint32_t kLanguageResClassFlags = 0x2000008;

constexpr MetaObjectFunctions kLanguageResObjectFunctions = MakeLineObjectFunctions<LanguageRes>();

int32_t LanguageResHandleObjectSet(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                   void* pUserData)
{
    const int32_t result = RegisterEmbeddedResources(pObj, pType, pMember, pUserData);
    if (result == eMetaOp_Succeed && pObj != nullptr)
        static_cast<LanguageRes*>(pObj)->mpHandleObjectInfo = static_cast<HandleObjectInfo*>(pUserData);
    return result;
}

int32_t LanguageResHandleObjectCleared(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                       void* pUserData)
{
    const int32_t result = UnregisterEmbeddedResources(pObj, pType, pMember, pUserData);
    if (pObj != nullptr)
        static_cast<LanguageRes*>(pObj)->mpHandleObjectInfo = nullptr;
    return result;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeLanguageRes(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[10];
    static MetaEnumDescription sFlagNames[kLineFlagNameCount];
    static MetaOperationDescription sOperations[6];
    BeginDescription(d, "LanguageRes", kLanguageResClassFlags, static_cast<int32_t>(sizeof(LanguageRes)),
                     &kLanguageResObjectFunctions);
    d->mpExt = "lang";
    AddMemberRows(d, sMembers, {
        {"mResName", offsetof(LanguageRes, mResName), &GetMetaClassDescription<Symbol>},
        {"mID", offsetof(LanguageRes, mID), &GetMetaClassDescription<uint32_t>},
        {"mIDAlias", offsetof(LanguageRes, mIDAlias), &GetMetaClassDescription<uint32_t>},
        {"mhAnimation", offsetof(LanguageRes, mhAnimation), &GetMetaClassDescription<Handle<Animation>>},
        {"mhVoiceData", offsetof(LanguageRes, mhVoiceData), &GetMetaClassDescription<Handle<SoundData>>},
        {"mLocalData", offsetof(LanguageRes, mLocalData), &GetMetaClassDescription<DCArray<LanguageResLocal>>},
        {"mLengthOverride", offsetof(LanguageRes, mLengthOverride), &GetMetaClassDescription<float>},
        {"mResolvedLocalData", offsetof(LanguageRes, mResolvedLocalData), &GetMetaClassDescription<LanguageResLocal>},
        {"mRecordingStatus", offsetof(LanguageRes, mRecordingStatus),
         &GetMetaClassDescription<RecordingUtils::EnumRecordingStatus>},
        {"mFlags", offsetof(LanguageRes, mFlags), &GetMetaClassDescription<Flags>, MetaMemberDescription::eFlag_FlagSet},
    });
    AddLineFlagNames(sMembers[9], sFlagNames, kLineFlagNameCount);
    AddOperationRows(d, sOperations, {
        {eMetaOpId_ScriptLock, &LineAnswersSuccess, nullptr},
        {eMetaOpId_ScriptUnlock, &LineAnswersSuccess, nullptr},
        {eMetaOpId_SetupChoreResource, &LineAnswersSuccess, nullptr},
        {eMetaOpId_HandleObjectSet, &LanguageResHandleObjectSet, nullptr},
        {eMetaOpId_HandleObjectCleared, &LanguageResHandleObjectCleared, nullptr},
        {eMetaOpId_StateCrc, &MetaOperation_StateCrc_Default, nullptr},
    });
}
#pragma GCC diagnostic pop

#define CONTAINER META_CONTAINER_GETTER
#define SORTED_CONTAINER META_CONTAINER_GETTER
const ContainerDescriptionGetter kLanguageContainerGetters[] = {
#include "language/LanguageContainerList.inl"
};
#undef SORTED_CONTAINER
#undef CONTAINER

const MetaRegistrationRow kLanguageResGetters[] = {
    {69, &DescribeMetaType<LanguageRes>},
};
} // namespace

META_DESCRIPTION_GETTER(LanguageRes, &DescribeLanguageRes)

void RegisterLanguageResTypes()
{
    RegisterContainerDescriptions(kLanguageContainerGetters,
                                  sizeof(kLanguageContainerGetters) / sizeof(kLanguageContainerGetters[0]));
#define CONTAINER STREAM_CONTAINER_SERIALIZE
#define SORTED_CONTAINER STREAM_CONTAINER_SERIALIZE
#include "language/LanguageContainerList.inl"
#undef SORTED_CONTAINER
#undef CONTAINER
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kLanguageResGetters);
    RegisterMetaTypes();
}
