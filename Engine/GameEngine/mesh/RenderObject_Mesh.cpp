// STAND-IN bodies of the mesh render object, the least its callers need until the object lands:
// construction into the scene's list, the overrides maps and the first mesh's handle.

#include "mesh/RenderObject_Mesh.h"

#include "scene/agent/Agent.h"

RenderObject_Mesh::RenderObject_Mesh(Scene* pScene) : RenderObjectInterface(pScene, kCategoryMesh, 0) {}

RenderObject_Mesh::~RenderObject_Mesh() = default;

void RenderObject_Mesh::SetAgent(Agent* pAgent)
{
    mpAgent = Ptr<Agent>(pAgent);
}

bool RenderObject_Mesh::Update()
{
    return true;
}

void RenderObject_Mesh::SetMeshHandle(const Handle<D3DMesh>& hMesh)
{
    mhMesh = hMesh;
    mbPreparedToDraw = false;
}

Handle<D3DMesh> RenderObject_Mesh::GetFirstMeshHandle() const
{
    if (mMeshInstanceList.GetSize() == 0)
        return Handle<D3DMesh>();
    return mMeshInstanceList[0].mhD3DMesh;
}

RenderObject_Mesh::MeshInstance* RenderObject_Mesh::GetMeshInstance(int32_t index)
{
    return &mMeshInstanceList[index];
}

int32_t RenderObject_Mesh::GetMaterialInstanceCount()
{
    Update();
    return mMaterialInstances.GetSize();
}

QXMaterialInstance* RenderObject_Mesh::GetMaterialInstance(int32_t index)
{
    Update();
    return &mMaterialInstances[index];
}

void RenderObject_Mesh::OverrideTexture(const Handle<QXTexture>& hTexture, Symbol textureName)
{
    mTextureOverrides[textureName] = hTexture;
    SetRenderDirty(0x100, 2);
}

void RenderObject_Mesh::OverrideAllTextures(const Handle<QXTexture>& hTexture, int32_t key)
{
    mTextureKeyOverrides[key] = hTexture;
    SetRenderDirty(0x100, 2);
}

void RenderObject_Mesh::RestoreAllTextures()
{
    mTextureOverrides.clear();
    mTextureKeyOverrides.clear();
    SetRenderDirty(0x100, 2);
}

namespace
{
float gGlobalLODScale = 1.0f;
}

float GetGlobalLODScale()
{
    return gGlobalLODScale;
}

void SetGlobalLODScale(float scale)
{
    gGlobalLODScale = !(scale >= 0.0f) ? 0.0f : scale >= 1000.0f ? 1000.0f : scale;
}
