// The mesh render object's life: its pool, construction, attachment to its agent, the node events
// and the render-object operations it answers itself, and the order in which it lets go of what it
// holds.

#include "mesh/RenderObject_Mesh.h"

#include "animation/AnimationMixerBase.h"
#include "core/memory/ObjectPool.h"
#include "mesh/MeshLightEnvSample.h"
#include "mesh/RenderObject_MeshKeys.h"
#include "properties/PropertySet.h"
#include "render/config/RenderFeatures.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "scene/light/EnvironmentTile.h"
#include "skeleton/SkeletonInstance.h"

namespace
{
constexpr const char* kMeshPoolTag = "RenderObject_Mesh";
} // namespace

static_assert(ObjectFitsNamedPool<RenderObject_Mesh>(NamedPool::RenderObject_Mesh),
              "RenderObject_Mesh outgrew the blocks of its pool");

void* RenderObject_Mesh::operator new(size_t size) noexcept
{
    return ObjectPool::GetNamedPool(NamedPool::RenderObject_Mesh)->Allocate(size, kMeshPoolTag);
}

void RenderObject_Mesh::operator delete(void* pBlock)
{
    if (pBlock != nullptr)
        ObjectPool::GetNamedPool(NamedPool::RenderObject_Mesh)->Free(pBlock);
}

RenderObject_Mesh::RenderObject_Mesh(Scene* pScene) : RenderObjectInterface(pScene, kCategoryMesh, 0) {}

RenderObject_Mesh::~RenderObject_Mesh()
{
    // The meshes, the materials' property sets and the light manager hold listeners and links
    // bound to this object and its records: they go first.
    for (int32_t i = 0; i < mMeshInstanceList.GetSize(); ++i)
        ReleaseMeshInstance(mMeshInstanceList[i]);
    ClearTextureInstances();
    ClearMaterialInstances();
    ClearLightEnvAssignments();
    delete mpLightEnvData;
    mpLightEnvData = nullptr;
    mMeshInstanceList.Truncate(0);
    if (mpAgent)
        if (PropertySet* props = mpAgent->GetAgentProps())
            props->RemoveAllCallbacks(static_cast<const void*>(this), Symbol());
    // The scene's automatic focus holds the object uncounted: it must not outlive it there.
    if (mpScene != nullptr)
        mpScene->SetAutoFocusObject(this, false);
    mTextureOverrides.clear();
    mTextureKeyOverrides.clear();
    mLastMainCamera = WeakPtr<Camera>();
    mpCinLightRig = nullptr;
    mpLightEnvNode = Ptr<Node>();
    mLightGroups.clear();
    mPropertySetParents.clear();
    mpObjectUniformBuffer = Ptr<QXGFXResource>();
    mpMaterialUniformBuffer = Ptr<QXGFXResource>();
    // The channel mixers are the object's: copies of an entry share them, so they go here, once.
    for (int32_t i = 0; i < mLegacyTextureAnimatedValues.GetSize(); ++i)
        for (AnimationMixerBase*& mixer : mLegacyTextureAnimatedValues[i].mMixers)
        {
            delete mixer;
            mixer = nullptr;
        }
    mLegacyTextureAnimatedValues.Truncate(0);
    mLightEnvGroupInstances.Truncate(0);
    mLightGroupInstances.Truncate(0);
    mMaterialInstances.Truncate(0);
    for (int32_t i = 0; i < mTextureInstances.GetSize(); ++i)
        ReleaseTextureInstance(mTextureInstances[i]);
    mTextureInstances.Truncate(0);
    mpAgent = Ptr<Agent>();
    mMeshList.Truncate(0);
    mhMesh = Handle<D3DMesh>();
    // The interface leaves the scene, then the node listener leaves the node.
}

void RenderObject_Mesh::SetAgent(Agent* pAgent)
{
    // A second attachment starts over: the bindings on the previous agent's set go first.
    if (mpAgent)
        if (PropertySet* previous = mpAgent->GetAgentProps())
            previous->RemoveAllCallbacks(static_cast<const void*>(this), Symbol());
    mpAgent = Ptr<Agent>(pAgent);
    if (pAgent == nullptr)
        return;
    mName = pAgent->GetNameSymbol();
    Node* node = pAgent->GetNode();
    // The tile is taken without binding its visibility: that binding waits for a re-parenting.
    mpEnvironmentTile = node != nullptr ? FindEnvironmentTile(node->mpParent) : nullptr;
    mQualityLevel = RenderFeatures::GetQualityLevel();
    if (node != nullptr)
    {
        mTransform = node->GetGlobalTransform();
        mWorldMatrix.FromRotationTranslation(mTransform.mRot, mTransform.mTrans);
        mWorldMatrix.Inverse(mInverseWorldMatrix);
        node->AddListener(this);
    }
    if (PropertySet* props = pAgent->GetAgentProps())
    {
        BindMeshKeys(*this, *props);
        props->CallAllCallbacks(static_cast<const void*>(this));
    }
    // A skinned mesh goes before the ordinary meshes in the scene's list.
    if (node != nullptr && mpScene != nullptr && node->GetObjData<SkeletonInstance>(Symbol()) != nullptr)
    {
        mpScene->RemoveRenderObject(this);
        mpScene->AddRenderObject(this, 1);
    }
}

void RenderObject_Mesh::OnNodeInvalidated(Node* pSource)
{
    mTransformState = 2;
    MarkChanged(pSource == nullptr ? 2 : 1);
}

void RenderObject_Mesh::OnNodeParentChanged()
{
    Node* node = mpAgent ? mpAgent->GetNode() : nullptr;
    SetEnvironmentTile(node != nullptr ? FindEnvironmentTile(node->mpParent) : nullptr);
}

bool RenderObject_Mesh::UsesMaterialOverride(const void* pMaterialInstance, const HandleBase& hMaterial)
{
    bool found = false;
    bool mismatch = false;
    for (int32_t m = 0; m < mMeshInstanceList.GetSize(); ++m)
    {
        MeshInstance& instance = mMeshInstanceList[m];
        D3DMesh* mesh = instance.mhD3DMesh.GetObject();
        if (mesh == nullptr)
            continue;
        for (int32_t i = 0; i < instance.mMaterialInstanceIndices.GetSize(); ++i)
        {
            const int32_t index = instance.mMaterialInstanceIndices[i];
            if (index < 0 || index >= mMaterialInstances.GetSize() || &mMaterialInstances[index] != pMaterialInstance)
                continue;
            found = true;
            if (!mesh->mMeshData.HasMaterialOverride(static_cast<uint32_t>(i), hMaterial))
            {
                mismatch = true;
                break;
            }
        }
    }
    return found && !mismatch;
}

void RenderObject_Mesh::InvalidatePreparation()
{
    RecomputeLightEnvMask();
    mbPreparedToDraw = false;
}

bool RenderObject_Mesh::PrepareFrame(RenderFrameContext&)
{
    return Update();
}

void RenderObject_Mesh::SetMeshHandle(const Handle<D3DMesh>& hMesh)
{
    if (hMesh == mhMesh)
        return;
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
