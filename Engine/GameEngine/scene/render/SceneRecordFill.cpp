#include "scene/render/SceneRecordFill.h"

#include "render/QXTexture.h"
#include "render/config/RenderDevice.h"
#include "render/config/RenderPrefs.h"
#include "render/frame/RenderGraphRecords.h"
#include "render/frame/SceneRecordParameters.h"
#include "scene/Scene.h"
#include "scene/camera/Camera.h"
#include "scene/render/CameraViewFill.h"

#include <algorithm>

namespace
{
// The blur buffer scale of a view whose depth-of-field resolution setting names none.
constexpr float kDefaultBlurScale = 0.5f;

// A negative channel (no colour a key should hold) converts as 0 rather than to NaN.
Color ToLinear(Color color)
{
    color.r = std::max(color.r, 0.0f);
    color.g = std::max(color.g, 0.0f);
    color.b = std::max(color.b, 0.0f);
    color.GammaToLinear();
    return color;
}
} // namespace

void GatherSceneShaderParams(SceneShaderParams& out, Scene& scene, Camera* pCamera)
{
    const bool bLinear = RenderDevice::IsAboveLevel6();
    auto convert = [bLinear](const Color& color) { return bLinear ? ToLinear(color) : color; };

    if (scene.mbFogEnabled)
    {
        out.mFogColor = convert(Color(scene.mFogColor.r, scene.mFogColor.g, scene.mFogColor.b, scene.mFogAlpha));
        out.mFogStart = scene.mFogNear;
        out.mFogEnd = scene.mFogFar;
    }
    else
    {
        out.mFogColor = Color(0.0f, 0.0f, 0.0f, 0.0f);
        out.mFogStart = 0.0f;
        out.mFogEnd = 0.0f;
    }
    if (scene.IsColorEffectEnabled())
    {
        const Color& tint = scene.GetColorEffectTint();
        out.mColorPlaneColor = convert(Color(tint.r, tint.g, tint.b, scene.GetColorEffectOpacity()));
    }
    else
        out.mColorPlaneColor = Color(0.0f, 0.0f, 0.0f, 0.0f);

    const Color shadow = convert(scene.mShadowColor);
    out.mShadowColor[0] = shadow.r;
    out.mShadowColor[1] = shadow.g;
    out.mShadowColor[2] = shadow.b;
    out.mShadowMomentDepthBias[0] = scene.mLightEnvShadowMomentBias;
    out.mShadowMomentDepthBias[1] = scene.mLightEnvShadowDepthBias;
    out.mShadowLightBleedReduction = scene.mLightEnvShadowLightBleedReduction;
    out.mShadowCinMomentDepthBias[0] = scene.mLightCinShadowMomentBias;
    out.mShadowCinMomentDepthBias[1] = scene.mLightCinShadowDepthBias;
    out.mShadowCinLightBleedReduction = scene.mLightCinShadowLightBleedReduction;

    out.mNPRLineFalloff = scene.mNPRLinesFalloff;
    out.mNPRLineBias = scene.mNPRLinesBias;
    out.mNPRLineAlphaFalloff = scene.mNPRLinesAlphaFalloff;
    out.mNPRLineAlphaBias = scene.mNPRLinesAlphaBias;

    const bool bCameraHBAO = pCamera != nullptr && pCamera->mbHBAOEnabled;
    const Color hbao = convert(bCameraHBAO ? pCamera->mAmbientHBAOColor : scene.mHBAOAmbientColor);
    out.mAmbientHBAOColor[0] = hbao.r;
    out.mAmbientHBAOColor[1] = hbao.g;
    out.mAmbientHBAOColor[2] = hbao.b;
    out.mHBAOLuminanceScale = bCameraHBAO ? pCamera->mHBAOLuminanceScale : scene.mHBAOLuminanceScale;
    out.mMaterialSceneTime = scene.GetRenderTime();
}

void PrepareSceneRecord(RenderSceneRecord& record, SceneRecordTextures& textures)
{
    Scene* pScene = record.mpScene;
    if (pScene == nullptr)
        return;
    GatherSceneShaderParams(record.mSceneShaderParams, *pScene, pScene->GetCamera());
    textures.mpBrushNear = pScene->mhFXBrushNearTexture.GetObject();
    textures.mpBrushFar = pScene->mhFXBrushFarTexture.GetObject();
    textures.mpGobo = pScene->mhEnvLightShadowGoboTexture.GetObject();
    // The environment texture is loaded only for a record that asked for it.
    if (record.mRequest[2] != 0)
        textures.mpEnvironment = pScene->mhLightEnvReflectionTexture.GetObject();
}

bool FillSceneCameraView(const RenderSceneRecord& record, RenderCameraView& view)
{
    Camera* pCamera = view.mpCamera != nullptr ? view.mpCamera->mpSourceCamera : nullptr;
    if (pCamera == nullptr)
        return false;
    CameraViewRecordValues values;
    values.mViewport = view.mViewport;
    values.mClipPlaneCount = std::min(view.mClipPlaneCount, 4u);
    for (uint32_t i = 0; i < values.mClipPlaneCount; ++i)
        values.mClipPlanes[i] = view.mClipPlanes[i];
    values.mViewKind = view.mViewKind;
    values.mPost.mPassWidth = view.mWidth;
    values.mPost.mPassHeight = view.mHeight;
    values.mPost.mDefaultScale = kDefaultBlurScale;
    values.mPost.mDOFResolution = RenderPrefs::GetDOFQuality();
    float resolutionFactor = 1.0f;
    FillCameraViewBlocks(CameraViewBlocks{view.mpCameraBlock, view.mpPostBlock, view.mpBrushBlock}, record.mpScene,
                         *pCamera, values, resolutionFactor);
    return true;
}

bool InstallSceneRecordHooks()
{
    RenderSceneRecordHooks& hooks = GetRenderSceneRecordHooks();
    hooks.prepareScene.Set(&PrepareSceneRecord);
    hooks.fillCameraView.Set(&FillSceneCameraView);
    return true;
}

void RemoveSceneRecordHooks()
{
    RenderSceneRecordHooks& hooks = GetRenderSceneRecordHooks();
    hooks.prepareScene.Set(nullptr);
    hooks.fillCameraView.Set(nullptr);
}
