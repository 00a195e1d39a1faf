#pragma once

// What the post-effect builders read of a view's scene and its camera: the switches that pick the
// final colour pass's features, the depth-of-field strengths and the bokeh values. Scenes and
// cameras live above the render layer, so the scene layer fills the reader slot when it starts and
// empties it when it stops; without a reader, or for a view without a scene, the record keeps its
// defaults (every effect off, no camera).

#include "core/math/Vector3.h"
#include "core/object/HookSlot.h"

#include <cstdint>

class QXTexture;
class Scene;

// The tone-map type whose curve is filmic.
constexpr int32_t kTonemapTypeFilmic = 2;

struct PostEffectSceneSettings
{
    // ---- the scene's keys ----------------------------------------------------------------------
    bool mbSharpShadows = false;
    bool mbTonemap = false;
    int32_t mTonemapType = 0;
    bool mbTonemapDOF = false;
    float mTonemapIntensity = 0.0f;
    bool mbTonemapRGB = false;
    bool mbTonemapRGBDOF = false;
    bool mbLevels = false;
    float mLevelsWhitePoint = 1.0f;
    float mLevelsBlackPoint = 0.0f;
    float mLevelsIntensity = 1.0f;
    bool mbVignetteTint = false;
    bool mbDOF = false;
    float mDOFNearMax = 0.0f;
    float mDOFFarMax = 0.0f;

    // ---- the camera's (all off without a camera) ------------------------------------------------
    bool mbHasCamera = false;
    bool mbRadialBlur = false;
    bool mbCameraDOF = false;
    float mCameraDOFNearMax = 0.0f;
    float mCameraDOFFarMax = 0.0f;
    bool mbUseBokeh = false;
    float mMaxBokehBufferAmount = 0.0f;
    float mFarClip = 0.0f;
    float mBokehBrightnessThreshold = 0.25f;
    float mBokehBrightnessDeltaThreshold = 0.075f;
    float mBokehBlurThreshold = 0.25f;
    float mBokehMinSize = 0.005f;
    float mBokehMaxSize = 0.025f;
    float mBokehFalloff = 0.0f;
    Vector3 mBokehAberrationOffsetsX;
    Vector3 mBokehAberrationOffsetsY;
    // Far, near, far ramp, near ramp, far maximum, near maximum, debug, coverage boost.
    float mDOFParams[8] = {};
    // The camera's bokeh pattern when it is loaded; null otherwise.
    QXTexture* mpBokehPattern = nullptr;
};

struct PostEffectSceneHooks
{
    // Fills the record from the scene and its active camera.
    HookSlot<void (*)(Scene& scene, PostEffectSceneSettings& out)> readSettings;
};

PostEffectSceneHooks& GetPostEffectSceneHooks();

// The settings of the scene (defaults for a null scene or an empty slot).
void ReadPostEffectSceneSettings(Scene* scene, PostEffectSceneSettings& out);
