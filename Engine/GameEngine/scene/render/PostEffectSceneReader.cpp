#include "scene/render/PostEffectSceneReader.h"

#include "render/frame/PostEffectSceneSettings.h"
#include "scene/Scene.h"
#include "scene/camera/Camera.h"

void ReadScenePostEffectSettings(Scene& scene, PostEffectSceneSettings& out)
{
    out.mbSharpShadows = scene.mbFXSharpShadows;
    out.mbTonemap = scene.mbFXTonemapEnabled;
    out.mTonemapType = scene.mFXTonemapType;
    out.mbTonemapDOF = scene.mbFXTonemapDOFEnabled;
    out.mTonemapIntensity = scene.mFXTonemapIntensity;
    out.mbTonemapRGB = scene.mbFXTonemapRGBEnabled;
    out.mbTonemapRGBDOF = scene.mbFXTonemapRGBDOFEnabled;
    out.mbLevels = scene.mbFXLevelsEnabled;
    out.mLevelsWhitePoint = scene.mFXLevelsWhitePoint;
    out.mLevelsBlackPoint = scene.mFXLevelsBlackPoint;
    out.mLevelsIntensity = scene.mFXLevelsIntensity;
    out.mbVignetteTint = scene.mbFXVignetteTintEnabled;
    out.mbDOF = scene.mbFXDOFEnabled;
    out.mDOFNearMax = scene.mFXDOFNearMax;
    out.mDOFFarMax = scene.mFXDOFFarMax;

    Camera* camera = scene.GetCamera();
    if (camera == nullptr)
        return;
    out.mbHasCamera = true;
    out.mbRadialBlur = camera->mFXRadialBlurActive;
    out.mbCameraDOF = camera->mbDOFEnabled;
    out.mCameraDOFNearMax = camera->mDOFNearMax;
    out.mCameraDOFFarMax = camera->mDOFFarMax;
    out.mbUseBokeh = camera->mUseBokeh;
    out.mMaxBokehBufferAmount = camera->mMaxBokehBufferVertexAmount;
    out.mFarClip = camera->GetFarClip();
    out.mBokehBrightnessThreshold = camera->mBokehBrightnessThreshold;
    out.mBokehBrightnessDeltaThreshold = camera->mBokehBrightnessDeltaThreshold;
    out.mBokehBlurThreshold = camera->mBokehBlurThreshold;
    out.mBokehMinSize = camera->mBokehMinSize;
    out.mBokehMaxSize = camera->mBokehMaxSize;
    out.mBokehFalloff = camera->mBokehFalloff;
    out.mBokehAberrationOffsetsX = camera->mBokehAberrationOffsetsX;
    out.mBokehAberrationOffsetsY = camera->mBokehAberrationOffsetsY;
    camera->GetDOFParams(out.mDOFParams);
}

bool InstallPostEffectSceneReader()
{
    GetPostEffectSceneHooks().readSettings.Set(&ReadScenePostEffectSettings);
    return true;
}

void RemovePostEffectSceneReader()
{
    GetPostEffectSceneHooks().readSettings.Set(nullptr);
}
