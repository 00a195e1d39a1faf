#include "scene/SceneSerialize.h"

#include "core/diag/Diagnostics.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "resources/DefaultResourceOperations.h"
#include "resources/HandleObjectInfo.h"
#include "scene/Scene.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

#include <new>

namespace
{
// The fewest bytes one stored agent record takes: the size fields of its name and property blocks.
constexpr uint32_t kSceneAgentRecordMinimum = 8;

// One record as an anonymous object of the list (JSON nesting; nothing in a binary stream).
int32_t SerializeAgentRecord(MetaStream& stream, MetaClassDescription* type, MetaOperation op, Scene::AgentInfo* info)
{
    const int token = stream.BeginAnonObject(info);
    const int32_t result = op(info, type, nullptr, &stream);
    stream.EndAnonObject(token);
    return result;
}

int32_t ReadAgentList(Scene& scene, MetaStream& stream, int32_t count)
{
    if (count < 0)
        return RefuseDataWith(eMetaOp_Fail, "Scene", "negative agent count %d", count);
    MetaClassDescription* type = GetMetaClassDescription<Scene::AgentInfo>();
    MetaOperation op = GetSerializeOperation(type);
    for (int32_t i = 0; i < count; ++i)
    {
        if (!stream.CountFits(count - i, kSceneAgentRecordMinimum))
            return RefuseDataWith(eMetaOp_Fail, "Scene", "%d agent records do not fit in the bytes left", count - i);
        Scene::AgentInfo* info = new (std::nothrow) Scene::AgentInfo();
        if (!info)
            return eMetaOp_OutOfMemory;
        const int32_t result = SerializeAgentRecord(stream, type, op, info);
        if (result != eMetaOp_Succeed)
        {
            delete info;
            return result;
        }
        scene.AdoptAgentInfo(info);
    }
    return eMetaOp_Succeed;
}

int32_t WriteAgentList(Scene& scene, MetaStream& stream)
{
    MetaClassDescription* type = GetMetaClassDescription<Scene::AgentInfo>();
    MetaOperation op = GetSerializeOperation(type);
    for (Scene::AgentInfo* info = scene.GetAgentInfos().GetHead(); info;
         info = LinkedList<Scene::AgentInfo>::Next(info))
    {
        const int32_t result = SerializeAgentRecord(stream, type, op, info);
        if (result != eMetaOp_Succeed)
            return result;
    }
    return eMetaOp_Succeed;
}

// One block: the record count, then every record in list order.
int32_t SerializeAgentList(Scene& scene, MetaStream& stream)
{
    stream.BeginBlock();
    int32_t count = scene.GetAgentInfos().GetCount();
    stream.SerializeInt32(&count);
    stream.BeginObject("mAgentList", nullptr);
    stream.SetObjectAsArrayType();
    const int32_t result = stream.IsRead() ? ReadAgentList(scene, stream, count) : WriteAgentList(scene, stream);
    stream.EndObject("mAgentList");
    stream.EndBlock();
    return result;
}

void AttachPreloadPackage(Scene& scene)
{
    MetaClassDescription* type = GetMetaClassDescription<PreloadPackage::RuntimeDataScene>();
    const String name = scene.mName + "." + type->mpExt;
    scene.mhPreloadPackage.SetObject(ResourceAddress(Symbol(name)), type);
    if (scene.mhPreloadPackage.GetHandleObjectInfo() == nullptr)
        return;
    if (PreloadPackage::RuntimeDataScene* package = scene.mhPreloadPackage.GetObject())
        package->mName = name;
}
} // namespace

void Scene::AdoptAgentInfo(AgentInfo* pInfo)
{
    mAgentList.AddTail(pInfo);
    mAgentIndex[pInfo->mNameSymbol.GetCRC()] = pInfo;
}

void Scene::RemoveTransientAgentInfos()
{
    AgentInfo* info = mAgentList.GetHead();
    while (info)
    {
        AgentInfo* next = LinkedList<AgentInfo>::Next(info);
        if (IsTransient(*info))
            FreeAgentInfo(info);
        info = next;
    }
}

Handle<Scene> Scene::GetSceneHandle() const
{
    return Handle<Scene>(mpHandleObjectInfo);
}

void Scene::SetSceneRecord(HandleObjectInfo* pRecord)
{
    if (pRecord)
        pRecord->ModifyRefCount(1);
    HandleObjectInfo* previous = mpHandleObjectInfo;
    mpHandleObjectInfo = pRecord;
    if (previous)
        previous->ModifyRefCount(-1);
}

namespace SceneStoredForm
{
int32_t Serialize(void* pObj, MetaClassDescription* pObjDescription, MetaMemberDescription* pContext, void* pUserData)
{
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!pObj || !stream)
        return eMetaOp_Fail;
    const int32_t members = MetaOperation_SerializeDefault(pObj, pObjDescription, pContext, pUserData);
    if (members != eMetaOp_Succeed)
        return members;
    return SerializeAgentList(*static_cast<Scene*>(pObj), *stream);
}

int32_t SerializeComplete(void* pObj, MetaClassDescription* pObjDescription, MetaMemberDescription* pContext,
                          void* pUserData)
{
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!pObj || !stream)
        return eMetaOp_Fail;
    Scene& scene = *static_cast<Scene*>(pObj);
    // The second passes report nothing the scene acts on.
    MetaOperation_SerializeCompleteDefault(pObj, pObjDescription, pContext, pUserData);
    MetaClassDescription* type = GetMetaClassDescription<Scene::AgentInfo>();
    MetaOperation op = GetSerializeCompleteOperation(type);
    for (Scene::AgentInfo* info = scene.GetAgentInfos().GetHead(); info;
         info = LinkedList<Scene::AgentInfo>::Next(info))
    {
        if (op(info, type, nullptr, stream) != eMetaOp_Succeed)
            break;
    }
    if (stream->IsRead())
    {
        scene.RemoveTransientAgentInfos();
        AttachPreloadPackage(scene);
    }
    return eMetaOp_Succeed;
}

int32_t HandleObjectSet(void* pObj, MetaClassDescription* pObjDescription, MetaMemberDescription* pContext,
                        void* pUserData)
{
    const int32_t result = RegisterEmbeddedResources(pObj, pObjDescription, pContext, pUserData);
    if (result == eMetaOp_Succeed && pObj)
        static_cast<Scene*>(pObj)->SetSceneRecord(static_cast<HandleObjectInfo*>(pUserData));
    return result;
}

int32_t PreloadReferences(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (!pObj)
        return eMetaOp_Succeed;
    MetaClassDescription* setType = GetMetaClassDescription<PropertySet>();
    for (Scene::AgentInfo* info = static_cast<Scene*>(pObj)->GetAgentInfos().GetHead(); info;
         info = LinkedList<Scene::AgentInfo>::Next(info))
        PerformMetaOperation(&info->mAgentSceneProps, setType, nullptr, eMetaOpId_PreloadReferences,
                             &MetaOperation_PreloadReferences_Default, pUserData);
    return eMetaOp_Succeed;
}

int32_t AgentInfoSerialize(void* pObj, MetaClassDescription* pObjDescription, MetaMemberDescription* pContext,
                           void* pUserData)
{
    const int32_t result = MetaOperation_SerializeDefault(pObj, pObjDescription, pContext, pUserData);
    if (result == eMetaOp_Succeed && pObj)
    {
        auto* info = static_cast<Scene::AgentInfo*>(pObj);
        info->mNameSymbol = Symbol(info->mAgentName);
    }
    return result;
}
} // namespace SceneStoredForm
