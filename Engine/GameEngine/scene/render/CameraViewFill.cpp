#include "scene/render/CameraViewFill.h"

#include "render/config/RenderDevice.h"
#include "render/config/RenderFeatures.h"
#include "render/frame/BufferPostFill.h"
#include "render/frame/ViewUniformBlocks.h"
#include "scene/Scene.h"
#include "scene/camera/Camera.h"

#include <algorithm>

namespace
{

constexpr float kDOFMinDivisor = 0.000001f;

// The eight depth-of-field values in their roles, from the camera or the scene.
struct DepthOfFieldValues
{
    float mNear = 0.0f;
    float mFar = 0.0f;
    float mNearRamp = 0.0f;
    float mFarRamp = 0.0f;
    float mNearMax = 0.0f;
    float mFarMax = 0.0f;
    float mDebug = 0.0f;
    float mCoverageBoost = 0.0f;
};

void CopyToneCurve(ToneCurveParams& out, float black, float white, float pivot, float shoulder, float toe,
                   bool bNegative)
{
    out = ToneCurveParams{black, white, pivot, shoulder, toe, bNegative};
}

void CopyChannelCurves(ToneCurveChannelParams& out, const Vector3& black, const Vector3& white, const Vector3& pivot,
                       const Vector3& shoulder, const Vector3& toe, const bool (&negative)[3])
{
    const Vector3* sources[5] = {&black, &white, &pivot, &shoulder, &toe};
    float* targets[5] = {out.mBlackPoints, out.mWhitePoints, out.mPivots, out.mShoulderIntensities,
                         out.mToeIntensities};
    for (int i = 0; i < 5; ++i)
    {
        targets[i][0] = sources[i]->x;
        targets[i][1] = sources[i]->y;
        targets[i][2] = sources[i]->z;
    }
    for (int channel = 0; channel < 3; ++channel)
        out.mbSigns[channel] = negative[channel];
}

// A negative channel (no colour a key should hold) converts as 0 rather than to NaN.
void TintToLinear(Color& tint)
{
    tint.r = std::max(tint.r, 0.0f);
    tint.g = std::max(tint.g, 0.0f);
    tint.b = std::max(tint.b, 0.0f);
    tint.GammaToLinear();
}

void DeriveDepthOfField(CameraViewPostValues& out, Scene& scene, Camera& camera, const CameraViewPostInputs& inputs,
                        DepthOfFieldValues dof)
{
    PostEffectViewValues& post = out.mPost;
    const float farClip = camera.GetFarClip();
    const float nearClip = camera.GetNearClip();
    post.mBokehBrightnessThreshold = camera.mBokehBrightnessThreshold;
    post.mBokehBlurThreshold = camera.mBokehBlurThreshold;
    post.mBokehMinSize = camera.mBokehMinSize;
    post.mBokehMaxSize = camera.mBokehMaxSize;

    const float farMaxAsGiven = dof.mFarMax;
    dof.mCoverageBoost = std::clamp(dof.mCoverageBoost, 0.0f, 1.0f);
    dof.mNearRamp = std::max(dof.mNearRamp, 0.01f);
    dof.mFarRamp = std::max(dof.mFarRamp, 0.01f);
    dof.mFarMax = std::clamp(dof.mFarMax, 0.01f, 1.0f);
    dof.mNearMax = std::clamp(dof.mNearMax, 0.01f, 1.0f);
    if (!(dof.mFar > 0.0f))
        dof.mFar = farClip;

    // The blur buffer scale: half resolution unless the camera asks for the high-quality blur at the
    // top quality level, where the device's resolution setting decides.
    const bool bHighQuality = camera.mUseHQDOF && RenderFeatures::GetQualityLevel() == eRenderQuality_High;
    float scale = 0.5f;
    if (bHighQuality)
    {
        if (inputs.mDOFResolution == 0)
            scale = 0.25f;
        else if (inputs.mDOFResolution == 1 || inputs.mDOFResolution == 2)
            scale = 0.5f;
        else
            scale = inputs.mDefaultScale;
        out.mResolutionFactor = scale;
    }
    else
    {
        out.mResolutionFactor = 1.0f;
    }
    int32_t viewWidth = 0;
    int32_t viewHeight = 0;
    RenderDevice::GetRenderViewSize(viewWidth, viewHeight);
    const float k = std::max(static_cast<float>(viewWidth) * scale, static_cast<float>(viewHeight) * scale);

    float farRadius = 8.0f;
    float nearRadius = 6.0f;
    if (bHighQuality)
    {
        farRadius = std::max(k * 0.05f * std::max(std::min(dof.mFarMax, 0.5f) * 2.0f, 0.0f), 0.0f);
        nearRadius = std::max(k * 0.025f * std::max(dof.mNearMax, 0.0f), 0.0f);
    }
    const float maxRadius = std::max(farRadius, nearRadius);
    const float kSafe = std::max(k, kDOFMinDivisor);

    post.mDOFNear = dof.mNear;
    post.mDOFFar = dof.mFar;
    post.mDOFNearRamp = dof.mNearRamp;
    post.mDOFFarRamp = dof.mFarRamp;
    post.mDOFNearMax = dof.mNearMax;
    post.mDOFFarMax = dof.mFarMax;
    post.mDOFDebug = dof.mDebug;
    post.mDOFCoverageBoost = dof.mCoverageBoost;
    post.mDOFResolutionFraction = scale;
    post.mDOFFarResolutionFraction = out.mResolutionFactor;
    post.mDOFInvNearBlurRadius = 1.0f / std::max(nearRadius, kDOFMinDivisor);
    post.mDOFNearBlurryPlane = -dof.mNear;
    post.mDOFNearSharpPlane = dof.mNearRamp - dof.mNear;
    post.mDOFFarSharpPlane = -dof.mFar;
    post.mDOFFarBlurryPlane = -(dof.mFar + dof.mFarRamp);
    post.mDOFNearScale =
        k / std::max(maxRadius, kDOFMinDivisor) * (nearRadius / kSafe) / std::max(dof.mNearRamp, kDOFMinDivisor);
    post.mDOFFarScale =
        (farRadius / kSafe) / std::max(dof.mFarRamp, kDOFMinDivisor) * k / std::max(maxRadius, kDOFMinDivisor);
    post.mDOFFarRadiusRescale = std::max(farMaxAsGiven, 0.1f) * 10.0f;
    post.mNearClip = nearClip;
    post.mDepthRange = farClip - nearClip;
    post.mDOFFarBlurRadius = farRadius;
    post.mDOFNearBlurRadius = nearRadius;
    post.mDOFMaxBlurRadius = maxRadius;

    if (scene.mbFXDOFAutoFocus)
    {
        float start = 0.0f;
        float end = 0.0f;
        scene.GetAutoFocusDepthRange(camera, &start, &end);
        if (start >= end)
        {
            start = 0.0f;
            end = farClip;
        }
        post.mFocusRangeStart = start;
        post.mFocusRangeEnd = end;
    }
    post.mDOFVignetteMax = scene.mFXDOFVignetteMax;
    post.mbFOVAdjust = scene.mbFXDOFFOVAdjust;
    if (scene.mbFXDOFFOVAdjust)
        out.mBrush.mFlags |= BrushSettings::eFlag_ScaleFarRampByCamera;
}

} // namespace

void FillViewTransforms(CameraViewValues& out, Camera& camera, bool bFlip)
{
    out.mView = camera.GetViewMatrix();
    if (bFlip)
    {
        Matrix4 mirror;
        mirror.FromScale(1.0f, -1.0f, 1.0f);
        out.mView = out.mView * mirror;
    }
    out.mPrevView = camera.GetPrevViewMatrix();
    out.mProjection = camera.GetProjectionMatrix();
    const Matrix4& world = camera.GetWorldMatrix();
    out.mPosition = Vector3(world.m[3][0], world.m[3][1], world.m[3][2]);
    out.mNearClip = camera.GetNearClip();
    out.mFarClip = camera.GetFarClip();
    out.mAspect = camera.GetAspectRatio();
    out.mExposureStops = camera.mExposure;
    out.mHorizontalFov = camera.GetFieldOfView(&out.mVerticalFov);
    out.mpSourceCamera = &camera;
}

void GatherCameraViewPostValues(CameraViewPostValues& out, Scene& scene, Camera& camera,
                                const CameraViewPostInputs& inputs)
{
    out = CameraViewPostValues();
    out.mResolutionFactor = inputs.mResolutionFactor;
    PostEffectViewValues& post = out.mPost;
    const float farClip = camera.GetFarClip();
    const float focalScale = camera.GetFocalScale();

    // The scene's post-effect settings.
    post.mLevelsWhitePoint = scene.mFXLevelsWhitePoint;
    post.mLevelsBlackPoint = scene.mFXLevelsBlackPoint;
    post.mLevelsIntensity = scene.mFXLevelsIntensity;
    post.mTonemapIntensity = scene.mFXTonemapIntensity;
    CopyToneCurve(post.mToneCurve, scene.mFXTonemapBlackPoint, scene.mFXTonemapWhitePoint, scene.mFXTonemapFilmicPivot,
                  scene.mFXTonemapFilmicShoulder, scene.mFXTonemapFilmicToe, scene.mbFXTonemapFilmicNegative);
    CopyToneCurve(post.mFarToneCurve, scene.mFXTonemapFarBlackPoint, scene.mFXTonemapFarWhitePoint,
                  scene.mFXTonemapFarFilmicPivot, scene.mFXTonemapFarFilmicShoulder, scene.mFXTonemapFarFilmicToe,
                  scene.mbFXTonemapFarFilmicNegative);
    CopyChannelCurves(post.mChannelCurves, scene.mFXTonemapRGBBlackPoints, scene.mFXTonemapRGBWhitePoints,
                      scene.mFXTonemapRGBPivots, scene.mFXTonemapRGBShoulders, scene.mFXTonemapRGBToes,
                      scene.mbFXTonemapRGBNegative);
    CopyChannelCurves(post.mFarChannelCurves, scene.mFXTonemapRGBFarBlackPoints, scene.mFXTonemapRGBFarWhitePoints,
                      scene.mFXTonemapRGBFarPivots, scene.mFXTonemapRGBFarShoulders, scene.mFXTonemapRGBFarToes,
                      scene.mbFXTonemapRGBFarNegative);
    post.mBloomThreshold = scene.mFXBloomThreshold;
    post.mBloomIntensity = scene.mFXBloomIntensity;

    // The camera's radial and motion blur, its far clip and field of view, the view's size.
    const Color& tint = camera.mFXRadialBlurTint;
    post.mRadialBlurTint[0] = tint.r;
    post.mRadialBlurTint[1] = tint.g;
    post.mRadialBlurTint[2] = tint.b;
    post.mRadialBlurTint[3] = camera.mFXRadialBlurTintIntensity;
    post.mRadialBlurInnerRadius = camera.mFXRadialBlurInnerRadius;
    post.mRadialBlurOuterRadius = camera.mFXRadialBlurOuterRadius;
    post.mRadialBlurScale = camera.mFXRadialBlurScale;
    post.mRadialBlurIntensity = camera.mFXRadialBlurIntensity;
    post.mMotionBlurIntensity = camera.mFXMotionBlurIntensity;
    post.mFarClip = farClip;
    post.mFieldOfView = focalScale;
    post.mTargetWidth = inputs.mPassWidth;
    post.mTargetHeight = inputs.mPassHeight;

    // The brush values: the scene's brush keys, the camera and the view's size.
    BrushSettings& brush = out.mBrush;
    brush.mOutlineSize = scene.mFXBrushOutlineSize;
    brush.mOutlineThreshold = scene.mFXBrushOutlineThreshold;
    brush.mOutlineColorThreshold = scene.mFXBrushOutlineColorThreshold;
    brush.mOutlineFalloff = scene.mFXBrushOutlineFalloff;
    brush.mNearOutlineScale = scene.mFXBrushNearOutlineScale;
    brush.mFarPlane = scene.mFXBrushFarPlane;
    brush.mFarPlaneFalloff = scene.mFXBrushFarPlaneFalloff;
    brush.mNearScale = scene.mFXBrushNearScale;
    brush.mNearDetail = scene.mFXBrushNearDetail;
    brush.mFarScale = scene.mFXBrushFarScale;
    brush.mFarDetail = scene.mFXBrushFarDetail;
    brush.mFarPlaneMaxScale = scene.mFXBrushFarPlaneMaxScale;
    brush.mFarScaleBoost = scene.mFXBrushFarScaleBoost;
    brush.mCameraValue = focalScale;
    BrushView& brushView = out.mBrushView;
    brushView.mFarDistance = farClip;
    brushView.mHorizontalFov = camera.GetFieldOfView(&brushView.mVerticalFov);
    brushView.mWidth = static_cast<float>(inputs.mPassWidth);
    brushView.mHeight = static_cast<float>(inputs.mPassHeight);

    // Depth of field: the camera's own when it has it on, else the scene's.
    if (camera.mbDOFEnabled)
    {
        out.mbDepthOfField = true;
        DeriveDepthOfField(out, scene, camera, inputs,
                           DepthOfFieldValues{camera.mDOFNear, camera.mDOFFar, camera.mDOFNearRamp, camera.mDOFFarRamp,
                                              camera.mDOFNearMax, camera.mDOFFarMax, camera.mDOFDebug,
                                              camera.mDOFCoverageBoost});
    }
    else if (scene.mbFXDOFEnabled)
    {
        out.mbDepthOfField = true;
        DeriveDepthOfField(out, scene, camera, inputs,
                           DepthOfFieldValues{scene.mFXDOFNear, scene.mFXDOFFar, scene.mFXDOFNearFalloff,
                                              scene.mFXDOFFarFalloff, scene.mFXDOFNearMax, scene.mFXDOFFarMax,
                                              scene.mFXDOFDebug, scene.mFXDOFCoverageBoost});
    }

    post.mVignetteTint = scene.mFXVignetteTint;
    post.mVignetteFalloff = scene.mFXVignetteFalloff;
    post.mVignetteCenter = scene.mFXVignetteCenter;
    post.mVignetteCorners = scene.mFXVignetteCorners;
    if (RenderDevice::IsAboveLevel6())
    {
        Color radial(post.mRadialBlurTint[0], post.mRadialBlurTint[1], post.mRadialBlurTint[2], 1.0f);
        TintToLinear(radial);
        post.mRadialBlurTint[0] = radial.r;
        post.mRadialBlurTint[1] = radial.g;
        post.mRadialBlurTint[2] = radial.b;
        TintToLinear(post.mVignetteTint);
    }
}

bool FillCameraViewBlocks(const CameraViewBlocks& blocks, Scene* pScene, Camera& camera,
                          const CameraViewRecordValues& record, float& resolutionFactor)
{
    resolutionFactor = record.mPost.mResolutionFactor;
    CameraViewValues values;
    FillViewTransforms(values, camera, false);
    values.mViewport = record.mViewport;
    const uint32_t planeCount = std::min(record.mClipPlaneCount, 4u);
    for (uint32_t i = 0; i < planeCount; ++i)
        values.mClipPlanes[i] = record.mClipPlanes[i];
    values.mClipPlaneCount = planeCount;
    values.mTargetWidth = record.mPost.mPassWidth;
    values.mTargetHeight = record.mPost.mPassHeight;
    if (blocks.mpCamera != nullptr)
        FillBufferCamera(blocks.mpCamera, values);

    if (record.mViewKind != 0 || pScene == nullptr)
        return false;
    CameraViewPostValues post;
    GatherCameraViewPostValues(post, *pScene, camera, record.mPost);
    resolutionFactor = post.mResolutionFactor;
    if (blocks.mpPost != nullptr)
        FillBufferPost(blocks.mpPost, post.mPost);
    if (blocks.mpBrush != nullptr)
        FillBufferBrush(blocks.mpBrush, post.mBrush, post.mBrushView);
    return true;
}
