// The chore resource's description: its stored members and the operations that load, save,
// checksum, preload and walk it (resources and agents are held by pointer, so the walks visit them
// after the members).

#include <cstddef>

#include "chore/Chore.h"
#include "chore/ChoreAgent.h"
#include "chore/ChoreContainers.h"
#include "chore/ChoreResource.h"
#include "chore/ChoreStream.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "properties/PropertySet.h"
#include "resources/DefaultResourceOperations.h"
#include "resources/HandleObjectInfo.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{
// Member flags: out of the state checksum; the tool properties also carry 0x20.
constexpr uint32_t kChoreNoCrcMember = MetaMemberDescription::eFlag_NoStateCrc;
constexpr uint32_t kChoreToolPropsMember =
    MetaMemberDescription::eFlag_NoStateCrc | MetaMemberDescription::eFlag_Flag20;

int32_t ChoreGetLength(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    *static_cast<float*>(pUserData) = static_cast<const Chore*>(pObj)->mLength;
    return eMetaOp_Succeed;
}

int32_t ChoreLoadNow(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*)
{
    if (pObj == nullptr)
        return eMetaOp_Fail;
    return static_cast<Chore*>(pObj)->LoadResources() ? eMetaOp_Succeed : eMetaOp_Fail;
}

int32_t ChoreSetObjectName(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    static_cast<Chore*>(pObj)->mName = *static_cast<const String*>(pUserData);
    return eMetaOp_Succeed;
}

// Runs `operation` (with its default) on every resource and every agent after the members.
int32_t ChoreVisitElements(Chore& chore, int32_t id, MetaOperation pDefault, void* pUserData)
{
    int32_t result = eMetaOp_Succeed;
    MetaClassDescription* resourceType = GetMetaClassDescription<ChoreResource>();
    for (int32_t i = 0; i < chore.GetNumResources(); ++i)
    {
        if (PerformMetaOperation(chore.GetResource(i), resourceType, nullptr, id, pDefault, pUserData) == eMetaOp_Fail)
            result = eMetaOp_Fail;
    }
    MetaClassDescription* agentType = GetMetaClassDescription<ChoreAgent>();
    for (int32_t i = 0; i < chore.GetNumAgents(); ++i)
    {
        if (PerformMetaOperation(chore.GetAgent(i), agentType, nullptr, id, pDefault, pUserData) == eMetaOp_Fail)
            result = eMetaOp_Fail;
    }
    return result;
}

int32_t ChoreStateCrc(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember, void* pUserData)
{
    const int32_t result = MetaOperation_StateCrc_Default(pObj, pType, pMember, pUserData);
    if (pObj != nullptr)
        ChoreVisitElements(*static_cast<Chore*>(pObj), eMetaOpId_StateCrc, &MetaOperation_StateCrc_Default, pUserData);
    return result;
}

int32_t ChoreCollectObjects(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember, void* pUserData)
{
    const int32_t result = CollectObjectsOfType(pObj, pType, pMember, pUserData);
    if (pObj != nullptr)
        ChoreVisitElements(*static_cast<Chore*>(pObj), eMetaOpId_CollectObjects, &CollectObjectsOfType, pUserData);
    return result;
}

int32_t ChorePreloadReferences(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* chore = static_cast<Chore*>(pObj);
    if (chore == nullptr)
        return eMetaOp_Fail;
    const float priority =
        pUserData != nullptr ? static_cast<MetaOperationPreloadReferences*>(pUserData)->mPriority : 0.0f;
    for (int32_t i = 0; i < chore->GetNumResources(); ++i)
    {
        ChoreResource* resource = chore->GetResource(i);
        HandleObjectInfo* record = resource->mhObject.GetHandleObjectInfo();
        if (!resource->mbEnabled || resource->mbEmbedded || record == nullptr)
            continue;
        record->Preload(priority + resource->GetFirstBlockStart());
    }
    return eMetaOp_Succeed;
}

int32_t ChoreHandleObjectSet(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember, void* pUserData)
{
    const int32_t result = RegisterEmbeddedResources(pObj, pType, pMember, pUserData);
    if (result == eMetaOp_Succeed && pObj != nullptr)
        static_cast<Chore*>(pObj)->SetHandleMember(static_cast<HandleObjectInfo*>(pUserData));
    return result;
}

void DescribeChore(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[12];
    static MetaOperationDescription sOperations[9];
    BeginDescription<Chore>(d, "Chore");
    d->mpExt = "chore";
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(
        d, sMembers,
        {
            {"mName", offsetof(Chore, mName), &GetMetaClassDescription<String>},
            {"mFlags", offsetof(Chore, mFlags), &GetMetaClassDescription<Flags>},
            {"mLength", offsetof(Chore, mLength), &GetMetaClassDescription<float>},
            {"mNumResources", offsetof(Chore, mNumResources), &GetMetaClassDescription<int32_t>},
            {"mNumAgents", offsetof(Chore, mNumAgents), &GetMetaClassDescription<int32_t>},
            {"mEditorProps", offsetof(Chore, mEditorProps), &GetMetaClassDescription<PropertySet>, kChoreNoCrcMember},
            {"mChoreSceneFile", offsetof(Chore, mChoreSceneFile), &GetMetaClassDescription<String>},
            {"mRenderDelay", offsetof(Chore, mRenderDelay), &GetMetaClassDescription<int32_t>, kChoreNoCrcMember},
            {"mSynchronizedToLocalization", offsetof(Chore, mSynchronizedToLocalization),
             &GetMetaClassDescription<LocalizeInfo>},
            {"mDependencies", offsetof(Chore, mDependencies), &GetMetaClassDescription<DependencyLoader<1>>,
             kChoreNoCrcMember},
            {"mToolProps", offsetof(Chore, mToolProps), &GetMetaClassDescription<ToolProps>, kChoreToolPropsMember},
            {"mWalkPaths", offsetof(Chore, mWalkPaths), &GetMetaClassDescription<Map<Symbol, WalkPath>>},
        });
#pragma GCC diagnostic pop
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_GetLength, &ChoreGetLength, nullptr},
                         {eMetaOpId_Load, &ChoreLoadNow, nullptr},
                         {eMetaOpId_SetObjectName, &ChoreSetObjectName, nullptr},
                         {eMetaOpId_StateCrc, &ChoreStateCrc, nullptr},
                         {eMetaOpId_Serialize, &ChoreStream::SerializeChore, nullptr},
                         {eMetaOpId_SerializeComplete, &MetaOperation_SerializeCompleteDefault, nullptr},
                         {eMetaOpId_HandleObjectSet, &ChoreHandleObjectSet, nullptr},
                         {eMetaOpId_CollectObjects, &ChoreCollectObjects, nullptr},
                         {eMetaOpId_PreloadReferences, &ChorePreloadReferences, nullptr},
                     });
}

} // namespace

META_DESCRIPTION_GETTER(Chore, &DescribeChore)
