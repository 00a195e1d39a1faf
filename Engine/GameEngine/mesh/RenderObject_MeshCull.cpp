// The mesh render object's culling: for each view of the list that culls, the object's bounding
// sphere and then its bounding box against the view camera's frustum, in the object's space.

#include "core/Assert.h"
#include "core/diag/Diagnostics.h"
#include "mesh/MeshCulling.h"
#include "mesh/RenderObject_Mesh.h"
#include "render/RenderDefaultRecords.h"
#include "render/frame/RenderGraphRecords.h"
#include "scene/agent/Agent.h"
#include "scene/camera/Camera.h"
#include "scene/render/RenderView.h"
#include "skeleton/SkeletonInstance.h"

bool RenderObject_Mesh::GetRootNodeMatrix(SkeletonInstance* pSkeleton, Matrix4& out)
{
    if (pSkeleton == nullptr)
        return false;
    static const Symbol kRootName("root");
    SklNodeData* root = pSkeleton->FindNodeData(kRootName);
    if (root == nullptr)
        return false;
    const Transform& local = root->GetNode().mLocalXform;
    out.FromRotationTranslation(local.mRot, local.mTrans);
    return true;
}

void RenderObject_Mesh::Cull(const RenderViewChain& views, uint64_t* pVisibility)
{
    if (!mbDraw || pVisibility == nullptr || views.IsEmpty() || !GetRenderView().mbHasWindow)
        return;

    // An object not attached to an agent yet stands where its own transform says.
    const Transform& world = mpAgent ? mpAgent->GetWorldTransform() : mTransform;
    Matrix4 m;
    m.FromRotationTranslation(world.mRot, world.mTrans);
    Matrix4 root;
    if (mpAgent && GetRootNodeMatrix(SkeletonInstance::FindForAgent(mpAgent.Get()), root))
        m = root * m;

    int32_t culled = 0;
    uint64_t mask = 0;
    views.ForEach([&](RenderView& view) {
        if (!mbCulling || !view.mParams.mbCull)
            return;
        const int32_t index = culled++;
        // No bit is left for this view: Render counts it as visible.
        ENGINE_ASSERT(index < kMaxCulledViews);
        if (index >= kMaxCulledViews)
            return;
        // A view made from a scene camera reads the camera's cached planes; only a view without one
        // needs planes of its own (made, and their storage cleared, only then).
        const CameraViewValues* values = view.mParams.mpCamera;
        bool inside = false;
        if (values != nullptr && values->mpSourceCamera != nullptr)
            inside = IsObjectInsideWorldPlanes(values->mpSourceCamera->GetFrustumPlanes(), m, mBoundingSphere.mCenter,
                                               mBoundingSphere.mRadius, mMaxScale, mBoundingBox);
        else
        {
            Vector4 planes[6];
            GetViewFrustumPlanes(view, planes);
            inside = IsObjectInsideWorldPlanes(planes, m, mBoundingSphere.mCenter, mBoundingSphere.mRadius, mMaxScale,
                                               mBoundingBox);
        }
        if (inside)
            mask |= uint64_t{1} << index;
    });
    *pVisibility |= mask;
}
