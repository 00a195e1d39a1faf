// The mesh render object's per-frame upkeep: its world matrices after the agent moved, the light
// probes sampled at its probe node, texture residency, the render-dirty flags carried into every
// triangle set, and the look-ups of its skeleton instance and of a mesh instance by name.

#include "mesh/MeshLightEnvSample.h"
#include "mesh/QXLightEnvGroupInstance.h"
#include "mesh/RenderObject_Mesh.h"
#include "render/RenderFrameUpdateList.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "skeleton/SkeletonInstance.h"

namespace MeshUpkeepDetail
{
constexpr uint32_t kDirtyTransform = 0x1;
constexpr uint32_t kDirtyLighting = 0x8;
constexpr uint32_t kDirtyForceProbes = 0x80;
// A probe node that moved by no more than about 0.0316 units keeps its sample.
constexpr float kProbeMoveSquared = 0.001f;
constexpr int32_t kFullResidencyMode = 2;
} // namespace MeshUpkeepDetail

SkeletonInstance* RenderObject_Mesh::FindSkeletonInstance()
{
    Node* node = mpAgent ? mpAgent->GetNode() : nullptr;
    return node != nullptr ? node->GetObjData<SkeletonInstance>(Symbol()) : nullptr;
}

RenderObject_Mesh::MeshInstance* RenderObject_Mesh::FindMeshInstanceByName(const Symbol& meshName)
{
    for (int32_t i = 0; i < mMeshInstanceList.GetSize(); ++i)
        if (mMeshInstanceList[i].mhD3DMesh.GetObjectName() == meshName)
            return &mMeshInstanceList[i];
    return nullptr;
}

void RenderObject_Mesh::UpdateTransform(const Transform& worldTransform)
{
    if (mTransformState < 1)
        return;
    const Vector3 delta = worldTransform.mTrans - mTransform.mTrans;
    const bool moved = delta.x * delta.x + delta.y * delta.y + delta.z * delta.z > 0.0f;
    const Quaternion& q = worldTransform.mRot;
    const Quaternion& stored = mTransform.mRot;
    const bool rotated = q.x != stored.x || q.y != stored.y || q.z != stored.z || q.w != stored.w;
    if (moved || rotated)
        for (int32_t i = 0; i < mLightEnvGroupInstances.GetSize(); ++i)
            mLightEnvGroupInstances[i].Reset();

    mPrevWorldMatrix = mWorldMatrix;
    mWorldMatrix.FromRotationTranslation(worldTransform.mRot, worldTransform.mTrans);
    const Transform inverse = Transform::InverseRotateTranslate(worldTransform);
    mInverseWorldMatrix.FromRotationTranslation(inverse.mRot, inverse.mTrans);
    mTransform = worldTransform;
    SetRenderDirty(MeshUpkeepDetail::kDirtyTransform, 0);
    --mTransformState;
}

void RenderObject_Mesh::SampleLightProbes(Scene* pScene)
{
    using namespace MeshUpkeepDetail;
    const LightProbeData* probes = pScene != nullptr ? pScene->mhLightEnvProbeData.GetObject() : nullptr;

    // A joint node lives inside the skeleton instance, which may go before this object: only the
    // agent's own node is held; a joint is looked up again each time.
    Node* node = mpLightEnvNode.Get();
    if (node == nullptr)
    {
        SkeletonInstance* skeleton = mLightEnvNodeName.IsEmpty() ? nullptr : FindSkeletonInstance();
        SklNodeData* joint = skeleton != nullptr ? skeleton->FindNodeDataOrExtra(mLightEnvNodeName) : nullptr;
        if (joint != nullptr)
            node = &joint->GetNode();
        else if ((node = mpAgent ? mpAgent->GetNode() : nullptr) != nullptr)
            mpLightEnvNode = Ptr<Node>(node);
    }
    if (probes == nullptr || node == nullptr)
        return;
    if (mpLightEnvData == nullptr)
    {
        mpLightEnvData = new (std::nothrow) MeshLightEnvSample;
        if (mpLightEnvData == nullptr)
            return;
    }
    const Vector3 position = node->GetGlobalTransform().mTrans;
    if ((mRenderDirty & kDirtyForceProbes) == 0)
    {
        const Vector3 delta = position - mLightEnvSamplePosition;
        if (!(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z > kProbeMoveSquared))
            return;
    }
    probes->Sample(position, mpLightEnvData->mSample);
    SetRenderDirty(kDirtyLighting, 0);
    mLightEnvSamplePosition = position;
}

void RenderObject_Mesh::RequestTextures(RenderFrameUpdateList* pUpdateList, bool request)
{
    const int32_t renderFrame = HandleObjectInfo::smRenderFrame.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < mTextureInstances.GetSize(); ++i)
    {
        TextureInstance& entry = mTextureInstances[i];
        if (HandleObjectInfo* record = entry.mhTexture.GetHandleObjectInfo())
        {
            record->TouchFrame();
            record->mLastRenderedFrame = renderFrame;
        }
        if (!request)
            continue;
        QXTexture* texture = GetTextureInstanceTexture(entry);
        if (texture != nullptr && pUpdateList != nullptr)
            pUpdateList->UpdateTexture(texture, MeshUpkeepDetail::kFullResidencyMode, 0.0f);
    }
}

void RenderObject_Mesh::PropagateRefreshFlags()
{
    const uint32_t dirty = mRenderDirty;
    for (int32_t i = 0; i < mMeshInstanceList.GetSize(); ++i)
    {
        MeshInstance& instance = mMeshInstanceList[i];
        for (int32_t l = 0; l < instance.mLODs.GetSize(); ++l)
            for (DCArray<MeshTriangleSetInstance>& sets : instance.mLODs[l].mTriangleSets)
                for (int32_t b = 0; b < sets.GetSize(); ++b)
                    sets[b].mFlags |= dirty;
    }
}
