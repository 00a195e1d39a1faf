// The markup text object in a frame: once per view, drawn only into a scene camera's view, placed
// flat on a virtual screen (with or without the scene's depth) or in the world, and revealed up to
// the controller's time.

#include "text/RenderObject_Text2.h"
#include "text/Text2Draw.h"
#include "text/Text2Placement.h"

#include "core/geometry/BoundingBox.h"
#include "core/math/Matrix4.h"
#include "core/math/Transform.h"
#include "core/memory/LinearHeap.h"
#include "render/RenderDefaultRecords.h"
#include "render/config/RenderDevice.h"
#include "render/frame/RenderGraphRecords.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "scene/camera/Camera.h"
#include "scene/render/RenderView.h"
#include "scene/select/Selectable.h"

#include <cmath>

namespace
{
constexpr float kText2Invisible = 0.000001f;
constexpr float kText2ScreenFar = 100.0f;
constexpr uint32_t kText2CameraAlignment = 16;

// The point's depth after the camera's view and projection.
float ProjectedText2Depth(Camera& camera, const Vector3& position)
{
    const Vector3 v = position * camera.GetViewMatrix();
    const Matrix4& p = camera.GetProjectionMatrix();
    const float z = v.x * p.m[0][2] + v.y * p.m[1][2] + v.z * p.m[2][2] + p.m[3][2];
    const float w = v.x * p.m[0][3] + v.y * p.m[1][3] + v.z * p.m[2][3] + p.m[3][3];
    return w != 0.0f ? z / w : 0.0f;
}
} // namespace

bool RenderObject_Text2::ComputePlacement(RenderView& view, Vector3& outPosition, Quaternion& outRotation,
                                          Vector3& outScale, Camera*& outCamera)
{
    const CameraViewValues* values = view.mParams.mpCamera;
    Camera* cam = values != nullptr ? values->mpSourceCamera : nullptr;
    Agent* agent = mpAgent.Get();
    if (cam == nullptr || agent == nullptr || agent->GetNode() == nullptr)
        return false;

    // Anchored at the top, middle or bottom of the agent's selection box when aligned vertically.
    Vector3 offset = mOffset;
    if (const Selectable* selectable = agent->GetNode()->GetObjData<Selectable>(Symbol());
        selectable != nullptr && (mFlags & kAlignVerticalBits) != 0)
    {
        const Vector3& low = selectable->mBoundingBox.mMin;
        const Vector3& high = selectable->mBoundingBox.mMax;
        offset.y += (high.y + low.y) / 2.0f;
        if ((mFlags & kAlignTop) != 0)
            offset.y += (high.y - low.y) / 2.0f;
        else if ((mFlags & kAlignBottom) != 0)
            offset.y -= (high.y - low.y) / 2.0f;
    }
    const Transform& world = agent->GetWorldTransform();
    const Vector3 pos = world.mTrans + RotateVector(offset, world.mRot);
    Vector3 scale(mScale * mScaleNonProportional.x, mScale * mScaleNonProportional.y, mScale * mScaleNonProportional.z);

    if ((mFlags & kOrientWorldXYZ) != 0)
    {
        scale = Vector3(scale.x / mPixelsPerWorldUnit, scale.y / mPixelsPerWorldUnit, scale.z / mPixelsPerWorldUnit);
        BoundingBox box;
        box.mMin = Vector3(mExtentsMin.x, mExtentsMin.y, 0.0f);
        box.mMax = Vector3(mExtentsMax.x, mExtentsMax.y, 0.0f);
        Transform placed;
        placed.mRot = world.mRot;
        placed.mTrans = pos;
        if (!cam->IsVisible(box, placed, scale))
            return false;
        outPosition = pos;
        outRotation = world.mRot;
        outScale = scale;
        outCamera = cam;
        return true;
    }

    // A reference size that is not a positive area would make the virtual screen a NaN.
    const float refW = mReferenceScreenSize.x;
    const float refH = mReferenceScreenSize.y;
    if (!(refW > 0.0f) || !(refH > 0.0f) || !std::isfinite(refW) || !std::isfinite(refH))
        return false;
    int32_t viewWidth = 0;
    int32_t viewHeight = 0;
    RenderDevice::GetRenderViewSize(viewWidth, viewHeight);
    if (viewWidth <= 0 || viewHeight <= 0 || view.mpHeap == nullptr)
        return false;
    const float aspect = static_cast<float>(viewWidth) / static_cast<float>(viewHeight);

    const Vector3 screen = cam->WorldPosToScreenPos(pos);
    float sx = screen.x;
    float sy = 1.0f - screen.y;
    if ((mFlags & kConfine) != 0)
        ConfineText2ScreenPoint(mFlags, mExtentsMin, mExtentsMax, scale, aspect, sx, sy);

    const bool worldZ = (mFlags & kOrientWorldZ) != 0;
    const float orthoW = GetText2VirtualScreenWidth(aspect, mReferenceScreenSize);
    Matrix4 projection;
    if (worldZ)
    {
        // The depth passes through unchanged, so the text is tested against the scene's.
        projection.Orthographic(0.0f, orthoW, 0.0f, refH, cam->GetNearClip(), cam->GetFarClip());
        projection.m[2][2] = 1.0f;
        projection.m[3][2] = 0.0f;
    }
    else
        projection.Orthographic(0.0f, orthoW, 0.0f, refH, 0.0f, kText2ScreenFar);

    const float x = orthoW * sx;
    const float y = refH * sy;
    float z = 0.0f;
    if (worldZ)
    {
        scale.z = 1.0f;
        z = ProjectedText2Depth(*cam, pos);
    }
    if (IsText2OutsideScreen(mExtentsMin, mExtentsMax, scale, x, y, orthoW, refH))
        return false;
    Camera* screenCamera = view.mpHeap->New<Camera>(kText2CameraAlignment);
    if (screenCamera == nullptr)
        return false;
    screenCamera->SetMatrices(projection);
    outPosition = Vector3(x, y, z);
    outRotation = Quaternion();
    outScale = scale;
    outCamera = screenCamera;
    return true;
}

void RenderObject_Text2::RenderForView(RenderView& view)
{
    const bool background = (mFlags & kBackground) != 0;
    if (mColor.a * mAlphaMultiply < kText2Invisible && !background)
        return;
    if ((view.mFlags & RenderView::kFlagSceneCamera) == 0 || !GetRenderView().mbHasWindow)
        return;
    if (mLayout.GetNumPages() == 0 && (!background || (mMinWidth < kText2Invisible && mMinHeight < kText2Invisible)))
        return;
    if (NeedsBuild() || mLastBuildFrame < GetText2RefreshFrame())
        BuildPage();
    if (!mpGeometry)
        return;

    TextDrawParams params;
    Camera* camera = nullptr;
    if (!ComputePlacement(view, params.mPosition, params.mRotation, params.mScale, camera) || camera == nullptr)
        return;
    int32_t first = 0;
    int32_t last = 0;
    mLayout.GetRevealRange(mCurPage, GetRevealFraction(), mPlaybackSpeed, first, last);
    params.mName = mName;
    params.mPass = mbRenderAfterPostEffects ? kText2PassAfterPostEffects : kText2PassAlpha;
    params.mRenderLayer = mRenderLayer;
    params.mRenderState = MakeText2RenderState(mbDoubleSided, (mFlags & kOrientWorldXYZ) != 0 && mbDepthTest);
    params.mColor = mColor;
    params.mBackgroundColor = mBackgroundColor;
    params.mAlphaMultiply = mAlphaMultiply;
    params.mBackgroundAlphaMultiply = mBackgroundAlphaMultiply;
    params.mDistanceFieldSmoothness = mDistanceFieldSmoothness;
    params.mFirstChar = first;
    params.mLastChar = last;
    mpGeometry->Draw(view, *camera, params);
}
