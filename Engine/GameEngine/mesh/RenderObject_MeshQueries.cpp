// The small questions other subsystems ask of a mesh render object, and the engine-wide LOD scale.

#include "mesh/RenderObject_Mesh.h"
#include "resources/HandleObjectInfo.h"
#include "scene/Scene.h"
#include "scene/light/LightManager.h"

namespace MeshQueryDetail
{
// A mesh whose resource is loaded, or can be opened (not known to have failed).
bool IsMeshAvailable(const Handle<D3DMesh>& hMesh)
{
    HandleObjectInfo* record = hMesh.GetHandleObjectInfo();
    if (record == nullptr || hMesh.IsEmpty())
        return false;
    if (record->IsLoaded())
        return true;
    return !hMesh.HasLoadFailed() && record->Exists();
}

void CollectHandles(const DCArray<MeshInstance>& instances, Set<Handle<D3DMesh>>& handles, bool visibleOnly)
{
    for (int32_t i = 0; i < instances.GetSize(); ++i)
    {
        const MeshInstance& instance = instances[i];
        if (visibleOnly && !instance.mbVisible)
            continue;
        if (IsMeshAvailable(instance.mhD3DMesh))
            handles.insert(instance.mhD3DMesh);
    }
}

constexpr int32_t kShadowCasterPass = 6;

float gGlobalLODScale = 1.0f;
} // namespace MeshQueryDetail

bool RenderObject_Mesh::IsLitByLight(const void*)
{
    Update();
    return false;
}

bool RenderObject_Mesh::IsLitByLight2(const void*)
{
    Update();
    return false;
}

CinematicLightRig* RenderObject_Mesh::GetCinLightRig()
{
    if (mCinLightRigName.IsEmpty())
        return mpCinLightRig = nullptr;
    // Rigs are not counted: the name is looked up again each time, so a rig that went is never
    // answered from the cache.
    LightManager* manager = mpScene != nullptr ? mpScene->GetLightManagerIfAny() : nullptr;
    mpCinLightRig = manager != nullptr ? manager->FindCinematicLightRig(mCinLightRigName) : nullptr;
    return mpCinLightRig;
}

void RenderObject_Mesh::CollectMeshHandles(Set<Handle<D3DMesh>>& handles) const
{
    MeshQueryDetail::CollectHandles(mMeshInstanceList, handles, false);
}

void RenderObject_Mesh::CollectVisibleMeshHandles(Set<Handle<D3DMesh>>& handles) const
{
    MeshQueryDetail::CollectHandles(mMeshInstanceList, handles, true);
}

bool RenderObject_Mesh::PrepareForShadowCasting(int32_t)
{
    if (!mbEnvLightShadowCastEnable)
        return false;
    Update();
    // Materials and programs are refreshed by the mesh update; what the object has is asked here:
    // some triangle set with a shadow-caster program.
    for (int32_t m = 0; m < mMeshInstanceList.GetSize(); ++m)
    {
        const MeshInstance& instance = mMeshInstanceList[m];
        for (int32_t l = 0; l < instance.mLODs.GetSize(); ++l)
            for (const DCArray<MeshTriangleSetInstance>& sets : instance.mLODs[l].mTriangleSets)
                for (int32_t t = 0; t < sets.GetSize(); ++t)
                    if (sets[t].mPassPrograms[MeshQueryDetail::kShadowCasterPass] != nullptr)
                        return true;
    }
    return false;
}

bool RenderObject_Mesh::WritesDepthForAlpha() const
{
    const float alpha = mAlphaMultiply * mAlphaStreamValue;
    if (mbConstantAlpha && mbZ3DAlpha && mbZWrite && (alpha == 0.0f || alpha == 1.0f))
        return true;
    return mbForceAsAlpha ? mbZWrite : mbZWriteAlpha;
}

float GetGlobalLODScale()
{
    return MeshQueryDetail::gGlobalLODScale;
}

void SetGlobalLODScale(float scale)
{
    MeshQueryDetail::gGlobalLODScale = !(scale >= 0.0f) ? 0.0f : scale >= 1000.0f ? 1000.0f : scale;
}
