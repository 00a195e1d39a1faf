// The mesh render object's update: the lazy rebuild that turns the object's mesh handles into mesh
// instances, texture and material instances, the batch buffer and the light-environment
// assignments. It runs only while the object is not prepared; the flag is set on entry, so that a
// key callback fired from inside the rebuild cannot start a second one.

#include "mesh/RenderObject_Mesh.h"

#include "containers/Set.h"
#include "mesh/RenderObject_MeshOperations.h"
#include "meta/MetaClassDescription.h"

#include "properties/PropertySet.h"
#include "render/RenderFrameUpdateList.h"
#include "render/RenderThread.h"
#include "render/effects/EffectParameterTypes.h"
#include "scene/agent/Agent.h"

namespace MeshUpdateDetail
{
constexpr int32_t kBufferObjectType = 3;
constexpr uint32_t kObjectBufferUsage = eEffectParameterBufferUsage_Direct;
const char* const kTextureOverridesKey = "Render Texture Overrides";
const char* const kSceneLightmapKey = "Render Scene Lightmap Data";
} // namespace MeshUpdateDetail

Handle<PropertySet> RenderObject_Mesh::GetAgentPropsHandle() const
{
    return mpAgent ? Handle<PropertySet>(mpAgent->mhAgentProps) : Handle<PropertySet>();
}

bool RenderObject_Mesh::CollectWantedMeshes(Set<D3DMesh*>& wanted)
{
    bool loaded = true;
    auto collect = [&](const Handle<D3DMesh>& handle) {
        // The shared empty record is load-failed, yet it names no mesh: it contributes nothing.
        if (handle.IsEmpty())
            return;
        HandleObjectInfo* record = handle.GetHandleObjectInfo();
        // Touches the record (its last-used frame) and starts a load of a named, missing mesh.
        if (D3DMesh* mesh = static_cast<D3DMesh*>(record->GetHandleObjectPointer()))
            wanted.insert(mesh);
        else if ((record->mFlags & HandleObjectInfo::eFlag_LoadFailed) != 0)
            loaded = false;
    };
    collect(mhMesh);
    for (int32_t i = 0; i < mMeshList.GetSize(); ++i)
        collect(mMeshList[i]);
    return loaded;
}

bool RenderObject_Mesh::NeedsInstanceRebuild(const Set<D3DMesh*>& wanted)
{
    if (static_cast<size_t>(mMeshInstanceList.GetSize()) != wanted.size())
        return true;
    for (int32_t i = 0; i < mMeshInstanceList.GetSize(); ++i)
    {
        MeshInstance& instance = mMeshInstanceList[i];
        D3DMesh* mesh = instance.mhD3DMesh.GetObject();
        if (mesh == nullptr || !instance.mbSetUp || wanted.find(mesh) == wanted.end())
            return true;
    }
    return false;
}

bool RenderObject_Mesh::Update(RenderFrameUpdateList* pUpdateList, bool deferCallbacks, Set<const void*>* pOwnerSet)
{
    if (mbPreparedToDraw)
        return true;
    mbPreparedToDraw = true;
    if (pUpdateList == nullptr)
        pUpdateList = RenderThread::GetCurrentUpdateList();

    if (!mpObjectUniformBuffer)
    {
        Ptr<QXEffectParameterBuffer> buffer(new (std::nothrow) QXEffectParameterBuffer);
        if (buffer)
        {
            buffer->SetParameterType(MeshUpdateDetail::kBufferObjectType, MeshUpdateDetail::kObjectBufferUsage);
            mpObjectUniformBuffer = Ptr<QXGFXResource>(buffer.Get());
        }
    }

    Set<const void*> localOwners;
    Set<const void*>& owners = pOwnerSet != nullptr ? *pOwnerSet : localOwners;

    Set<D3DMesh*> wanted;
    const bool result = CollectWantedMeshes(wanted);

    if (NeedsInstanceRebuild(wanted))
    {
        for (int32_t i = 0; i < mMeshInstanceList.GetSize(); ++i)
            ReleaseMeshInstance(mMeshInstanceList[i]);
        mMeshInstanceList.Truncate(0);
        // Instances are bound by address (key callbacks, the owner set): the list must not move
        // while it fills.
        const int32_t count = static_cast<int32_t>(wanted.size());
        if (mMeshInstanceList.mCapacity < count)
            mMeshInstanceList.AddCapacity(count - mMeshInstanceList.mCapacity);

        AddMeshInstance(pUpdateList, mhMesh, wanted, &owners);
        for (int32_t i = 0; i < mMeshList.GetSize(); ++i)
            AddMeshInstance(pUpdateList, mMeshList[i], wanted, &owners);

        BuildTextureInstances(&owners);
        BuildMaterialInstances(pUpdateList);
        SetupMaterialParameters(pUpdateList, mpAgent ? mpAgent->GetAgentProps() : nullptr, &owners);
        if (mMeshInstanceList.GetSize() > 0)
            BuildMeshBatches(pUpdateList);

        if (PropertySet* props = mpAgent ? mpAgent->GetAgentProps() : nullptr)
        {
            // Their callbacks re-apply the overrides and the lightmaps to the new instances.
            props->MarkKeyModified(Symbol(MeshUpdateDetail::kTextureOverridesKey));
            props->MarkKeyModified(Symbol(MeshUpdateDetail::kSceneLightmapKey));
            owners.insert(static_cast<const void*>(this));
            if (!deferCallbacks)
                props->CallAllCallbacksOfFunction(owners);
        }
    }

    AssignLightEnvironments();
    return result;
}

bool RenderObject_Mesh::AddMeshInstance(RenderFrameUpdateList* pUpdateList, const Handle<D3DMesh>& hMesh,
                                        Set<D3DMesh*>& wantedMeshes, Set<const void*>* pOwnerSet)
{
    if (hMesh.IsEmpty())
        return false;
    HandleObjectInfo* record = hMesh.GetHandleObjectInfo();
    D3DMesh* mesh = static_cast<D3DMesh*>(record->GetHandleObjectPointer());
    auto found = mesh != nullptr ? wantedMeshes.find(mesh) : wantedMeshes.end();
    if (found == wantedMeshes.end())
        return false;
    MeshInstance* instance = mMeshInstanceList.AddDefault();
    if (instance == nullptr)
        return false;
    instance->mhD3DMesh = hMesh;
    SetupMeshInstance(*instance, pUpdateList, pOwnerSet);
    wantedMeshes.erase(found);
    return true;
}

int32_t RenderObject_MeshPreloadReferences(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

int32_t RenderObject_MeshCollectReferences(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* object = static_cast<RenderObject_Mesh*>(pObj);
    auto* records = static_cast<Set<HandleObjectInfo*>*>(pUserData);
    object->Update();
    MetaClassDescription* meshType = GetMetaClassDescription<D3DMesh>();
    const MetaOperation collect =
        meshType != nullptr ? meshType->GetOperation(eMetaOpId_CollectReferencedHandles) : nullptr;
    for (int32_t i = 0; i < object->mMeshInstanceList.GetSize(); ++i)
    {
        HandleObjectInfo* record = object->mMeshInstanceList[i].mhD3DMesh.GetHandleObjectInfo();
        if (record == nullptr)
            continue;
        if (records != nullptr)
            records->insert(record);
        if (collect != nullptr && record->GetObject() != nullptr)
            collect(record->GetObject(), meshType, nullptr, pUserData);
    }
    return eMetaOp_Succeed;
}
