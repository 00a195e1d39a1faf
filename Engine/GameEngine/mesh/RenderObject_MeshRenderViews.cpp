// The view loop of the per-view render: one view context per view the object is visible in (the
// culled views take their bits of the culling mask in order), the reference camera of the level of
// detail, and the main view.

#include <cmath>

#include "core/memory/LinearHeap.h"
#include "mesh/MeshCulling.h"
#include "mesh/MeshDrawRules.h"
#include "mesh/MeshFrameAlloc.h"
#include "mesh/MeshViewContext.h"
#include "mesh/RenderObject_Mesh.h"
#include "render/QXMeshData.h"
#include "render/RenderDefaultRecords.h"
#include "render/effects/DrawParameters.h"
#include "render/frame/RenderGraphRecords.h"
#include "render/frame/ViewUniformBlocks.h"
#include "scene/camera/Camera.h"

namespace
{
constexpr int32_t kViewObjectBlock = 3; // "BufferObject"
constexpr uint32_t kViewFlagReflection = 0x4;
constexpr float kNoViewYet = 3.4028235e38f;

// The view's kinds: 0 the main view; 1 to 4 the secondary views (shadows and the like).
bool IsSecondaryViewKind(int32_t kind)
{
    return kind >= 1 && kind <= 4;
}

// The camera's orientation as the camera-facing builders read it (its world matrix): the scene
// camera's when the view was made from one, else the inverse of the view's view matrix.
Matrix4 CameraOrientation(const CameraViewValues& values)
{
    if (values.mpSourceCamera != nullptr)
        return values.mpSourceCamera->GetWorldMatrix();
    Matrix4 world;
    values.mView.Inverse(world);
    return world;
}
} // namespace

MeshLODProjection MakeMeshLODProjection(const CameraViewValues* pCamera, float distance)
{
    MeshLODProjection projection;
    if (pCamera == nullptr)
        return projection;
    const float halfTan = std::tan(pCamera->mVerticalFov * 0.5f);
    if (!(pCamera->mVerticalFov > 0.0f) || !std::isfinite(halfTan) || !(halfTan > 0.0f))
        return projection;
    projection.mInverseDistance = 1.0f / std::fmax(distance, 0.000001f);
    projection.mProjectionScale = 1.0f / halfTan;
    projection.mScreenSize = static_cast<float>(pCamera->mTargetHeight);
    return projection;
}

int32_t ChooseSkeletonMeshLOD(const QXMeshData& data, const MeshLODProjection& projection, float lodScale, int32_t bias)
{
    const int32_t count = data.mLODs.GetSize();
    if (count == 0)
        return -1;
    int32_t lod = 0;
    if (projection.mInverseDistance > 0.0f)
    {
        const float size = GetMeshProjectedSize(data.mBoundingSphere.mRadius, projection);
        if (size < 1.0f)
            return -1;
        const float scaled = size * lodScale;
        // A size that is no number keeps the finest level.
        if (!std::isnan(scaled))
            lod = data.SelectLOD(scaled);
    }
    const int64_t biased = static_cast<int64_t>(lod) + bias;
    return static_cast<int32_t>(biased < 0 ? 0 : biased > count - 1 ? count - 1 : biased);
}

void RenderObject_Mesh::FillCameraFacingBlock(MeshViewContext& out, const CameraViewValues& camera,
                                              const ObjectRenderValues& values, LinearHeap& heap,
                                              RenderFrameUpdateList& updates)
{
    out.mbCameraFacing = 1;
    DrawParameters* list = NewParameterRef(heap, 8);
    if (list == nullptr)
        return;
    EffectParameterMask mask;
    mask.Set(kViewObjectBlock);
    void* pointers[kEffectUniformBufferTypeCount] = {};
    out.mpViewParameters = AllocEffectParameterGroup(*list, updates, pointers, mask);
    auto* block = static_cast<float*>(pointers[kViewObjectBlock]);
    if (block == nullptr)
        return;
    const Matrix4 orientation = CameraOrientation(camera);
    Matrix4 facing;
    if (mCamFacingType.mCameraFacingType == 1)
        Matrix4::CameraFacingUpLocked(facing, orientation);
    else if (mCamFacingType.mCameraFacingType == 2)
        Matrix4::CameraFacingAxisLocked(facing, orientation, mTransform.mRot);
    else
        Matrix4::CameraFacing(facing, orientation);
    Matrix4 scale, translation;
    scale.FromScale(mScale.x, mScale.y, mScale.z);
    translation.FromTranslation(mTransform.mTrans);
    FillBufferObject(block, scale * facing * translation, values);
}

int32_t RenderObject_Mesh::BuildViewContexts(const RenderViewChain& views, const MeshViewLoopInput& input,
                                             LinearHeap& heap, RenderFrameUpdateList& updates,
                                             MeshViewContext* pContexts, MeshViewLoopResult& result)
{
    result = MeshViewLoopResult();
    int32_t count = 0;
    int32_t culledIndex = 0;
    bool mainTaken = false;
    float nearest = kNoViewYet;
    views.ForEach([&](RenderView& view) {
        const int32_t kind = view.mParams.mViewKind;
        const bool main = kind == 0;
        const bool culled = mbCulling && view.mParams.mbCull;
        const CameraViewValues* camera = view.mParams.mpCamera;

        Vector4 planes[6] = {};
        bool visible = true;
        if (culled)
        {
            Vector4 world[6];
            GetViewFrustumPlanes(view, world);
            TransformPlanesToObject(world, *input.mpDrawBase, planes);
            // Views past the last bit of the mask count as visible.
            const int32_t bit = culledIndex++;
            visible = bit >= kMaxCulledViews || input.mpVisibility == nullptr || (*input.mpVisibility >> bit & 1u) != 0;
        }

        float distance = 0.0f;
        if (camera != nullptr)
        {
            const Matrix4& v = camera->mView;
            const Vector3& c = input.mWorldCenter;
            distance = -(c.x * v.m[0][2] + c.y * v.m[1][2] + c.z * v.m[2][2] + v.m[3][2]);
        }
        // The reference camera: the last main view's, or the nearest view's when none is main.
        if (distance < nearest && !mainTaken)
        {
            nearest = distance;
            result.mpReferenceCamera = camera;
            result.mReferenceDistance = distance;
            mainTaken = main;
        }
        else if (main)
        {
            result.mpReferenceCamera = camera;
            result.mReferenceDistance = distance;
            mainTaken = true;
        }

        if (!visible)
            return;
        MeshViewContext& out = pContexts[count];
        out.mpView = &view;
        for (int32_t i = 0; i < 6; ++i)
            out.mPlanes[i] = planes[i];
        out.mViewWord = view.mParams.mValueB;
        out.mPassWord = view.mPassTypeBits[0];
        out.mDistance = distance;
        // The scene-camera mark says which views texts draw into; as a draw feature it would be a
        // dynamic feature bit of every mesh program asked for.
        out.mFlags = (view.mFlags & ~RenderView::kFlagSceneCamera) | input.mRigFlags;
        if (!mbLightEnvReflectionEnable)
            out.mFlags &= ~kViewFlagReflection;
        out.mbCulled = culled;
        result.mbOnlySecondary = result.mbOnlySecondary && IsSecondaryViewKind(kind);
        if (mbCameraFacing && camera != nullptr)
            FillCameraFacingBlock(out, *camera, *input.mpValues, heap, updates);
        if (main)
        {
            result.mpMainView = &view;
            result.mpMainCamera = camera;
            result.mMainViewIndex = count;
        }
        ++count;
    });
    result.mCount = count;
    return count;
}
