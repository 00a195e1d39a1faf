// The world bounds the shadow passes and the light queries read: the skinned box placed by the
// object's scale and the agent's world transform, and the world bounding sphere (unscaled).

#include <algorithm>

#include "core/memory/LinearHeap.h"
#include "mesh/RenderObject_Mesh.h"
#include "scene/agent/Agent.h"

namespace
{
const Transform& AgentWorld(RenderObject_Mesh& mesh)
{
    return mesh.mpAgent ? mesh.mpAgent->GetWorldTransform() : mesh.mTransform;
}
} // namespace

bool RenderObject_Mesh::GetShadowBounds(RenderFrameUpdateList* pUpdateList, Vector3& center, Vector3 (&corners)[8],
                                        Sphere* pSphere)
{
    const bool updated = Update(pUpdateList);
    {
        // Synchronous: the skinned bounds must be current when they are read below.
        LinearHeap heap(0x1000, -1, eMiscAlloc);
        _UpdateSkeletonAnimation(!mbDrawnInMainView, false, heap);
    }

    const Transform& world = AgentWorld(*this);
    Matrix4 matrix;
    matrix.FromScaleRotationTranslation(mScale, world.mRot, world.mTrans);

    Vector3 local[8];
    mSkeletonBoundingBox.GetCorners(local);
    Vector3 sum(0.0f, 0.0f, 0.0f);
    for (int32_t i = 0; i < 8; ++i)
    {
        corners[i] = local[i] * matrix;
        sum = sum + corners[i];
    }
    center = sum * 0.125f;

    if (pSphere != nullptr)
    {
        pSphere->mCenter = mBoundingSphere.mCenter * matrix;
        pSphere->mRadius = mBoundingSphere.mRadius * std::max(std::max(mScale.x, mScale.y), mScale.z);
    }
    return updated;
}

void RenderObject_Mesh::GetWorldBoundingSphere(Sphere& sphere)
{
    const Transform& world = AgentWorld(*this);
    sphere.mCenter = RotateVector(mBoundingSphere.mCenter, world.mRot) + world.mTrans;
    sphere.mRadius = mBoundingSphere.mRadius;
}
