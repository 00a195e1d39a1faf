// The description of a localised line: extension "lang", class flags 0x2000008, its ten members
// in stored order (the last a flag set), and its operations.
//
// Not built yet, and so left unregistered until the localisation system lands: the line's length
// from the loaded language databases, adding the line to a chore, loading a line through its alias
// with its animation and voice, and finding the line a resource-information request names.

#include <cstddef>

#include "language/LanguageRes.h"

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
#include "language/LanguageContainerList.inl"
#undef CONTAINER

namespace
{
constexpr uint32_t kLanguageResClassFlags = 0x2000008;

// Lines live in their database: the described type makes and frees none on the heap.
void* LanguageResNew()
{
    return nullptr;
}
void LanguageResDelete(void*) {}

constexpr MetaObjectFunctions MakeLanguageResObjectFunctions()
{
    MetaObjectFunctions functions = MetaDetail::ObjectFunctionsOf<LanguageRes>::kTable;
    functions.mpNew = &LanguageResNew;
    functions.mpDelete = &LanguageResDelete;
    return functions;
}
constexpr MetaObjectFunctions kLanguageResObjectFunctions = MakeLanguageResObjectFunctions();

// Script locks, unlocks and chore set-up need nothing of a line.
int32_t LanguageResAnswersOne(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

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

struct LanguageResFlagName
{
    const char* mpName;
    uint32_t mBit;
};
// In declaration order; each is pushed at the head of the member's list.
constexpr LanguageResFlagName kLanguageResFlagNames[] = {
    {"Synthesized", LanguageRes::eFlag_Synthesized},
    {"Lipsync ignore text", LanguageRes::eFlag_LipsyncIgnoreText},
    {"Hide Subtitles", LanguageRes::eFlag_HideSubtitles},
    {"Is Voiced", LanguageRes::eFlag_IsVoiced},
    {"Is Silent", LanguageRes::eFlag_IsSilent},
    {"No Anim", LanguageRes::eFlag_NoAnim},
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeLanguageRes(MetaClassDescription* d)
{
    constexpr size_t kFlagCount = sizeof(kLanguageResFlagNames) / sizeof(kLanguageResFlagNames[0]);
    static MetaMemberDescription sMembers[10];
    static MetaEnumDescription sFlagNames[kFlagCount];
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
    for (size_t i = 0; i < kFlagCount; ++i)
    {
        sFlagNames[i] = MetaEnumDescription();
        sFlagNames[i].mpEnumName = kLanguageResFlagNames[i].mpName;
        sFlagNames[i].mEnumIntValue = static_cast<int32_t>(kLanguageResFlagNames[i].mBit);
        sMembers[9].AddEnumValue(&sFlagNames[i]);
    }
    AddOperationRows(d, sOperations, {
        {eMetaOpId_ScriptLock, &LanguageResAnswersOne, nullptr},
        {eMetaOpId_ScriptUnlock, &LanguageResAnswersOne, nullptr},
        {eMetaOpId_SetupChoreResource, &LanguageResAnswersOne, nullptr},
        {eMetaOpId_HandleObjectSet, &LanguageResHandleObjectSet, nullptr},
        {eMetaOpId_HandleObjectCleared, &LanguageResHandleObjectCleared, nullptr},
        {eMetaOpId_StateCrc, &MetaOperation_StateCrc_Default, nullptr},
    });
}
#pragma GCC diagnostic pop

#define CONTAINER META_CONTAINER_GETTER
const ContainerDescriptionGetter kLanguageContainerGetters[] = {
#include "language/LanguageContainerList.inl"
};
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
#include "language/LanguageContainerList.inl"
#undef CONTAINER
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kLanguageResGetters);
    RegisterMetaTypes();
}
