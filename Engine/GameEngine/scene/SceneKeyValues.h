#pragma once

// The values a scene takes from the property keys of its own agent (scene/SceneKeys.cpp binds
// them): colours, post effects, fog, light environment, brushes and the rest of what the renderer
// reads per scene. A scene is a SceneKeyValues, so these read as the scene's own fields. Each field
// starts with the value the scene holds before any key is applied; a field that the module files
// always supply starts neutral (zero or false).
//
// The scene's reverb preset, bus volumes and event banks are process-wide or the sound system's, so
// the sound keys that set them have no field here.

#include <cstdint>

#include "core/math/Color.h"
#include "core/math/Vector3.h"
#include "core/object/WeakPtr.h"
#include "render/QXTexture.h"
#include "resources/Handle.h"
#include "scene/WalkBoxes.h"
#include "scene/light/LightProbeData.h"
#include "sound/SoundBusSnapshot.h"
#include "sound/SoundReverbDefinition.h"
#include "sound/SoundSceneAudioVolumes.h"

class Agent;

struct SceneKeyValues
{
    Color mAmbientColor;
    Color mShadowColor;
    int32_t miRenderLayer = 0;
    // Each holds a lock count on its walk boxes while it names them (SceneKeys.cpp).
    Handle<WalkBoxes> mhWalkBoxes;
    Handle<WalkBoxes> mhFootstepWalkBoxes;
    // Held weakly: an agent removed meanwhile reads as none.
    WeakPtr<Agent> mpAudioListenerAgent;
    WeakPtr<Agent> mpAudioPlayerOriginAgent;
    Handle<SoundBusSnapshot::SnapshotSuite> mhSnapshotSuite;
    Handle<SoundReverbDefinition> mhReverbDefinition;

    bool mbAfterEffectsEnabled = false;
    bool mbGenerateNPRLines = false;
    float mNPRLinesFalloff = 25.0f;
    float mNPRLinesBias = 12.5f;
    float mNPRLinesAlphaFalloff = 25.0f;
    float mNPRLinesAlphaBias = 12.0f;
    uint32_t mNPRMSAAQuality = 4;
    bool mbNPRStencilLines = false;
    Color mGlowClearColor;
    bool mbFXAntiAliasing = false;

    bool mbFXColorEnabled = false;
    Color mFXColorTint;
    float mFXColorOpacity = 0.0f;
    bool mbFXSharpShadows = false;
    bool mbFXLevelsEnabled = false;
    float mFXLevelsBlackPoint = 0.0f;
    float mFXLevelsWhitePoint = 0.0f;
    float mFXLevelsIntensity = 0.0f;

    // Tone mapping; the enum keys keep the wrapper's 32-bit value.
    int32_t mFXTonemapType = 0;
    bool mbFXTonemapEnabled = false;
    bool mbFXTonemapDOFEnabled = false;
    float mFXTonemapIntensity = 0.0f;
    float mFXTonemapWhitePoint = 1.0f;
    float mFXTonemapBlackPoint = 0.0f;
    float mFXTonemapFilmicPivot = 0.1f;
    float mFXTonemapFilmicShoulder = 0.0f;
    float mFXTonemapFilmicToe = 1.0f;
    bool mbFXTonemapFilmicNegative = false;
    float mFXTonemapFarWhitePoint = 1.0f;
    float mFXTonemapFarBlackPoint = 0.0f;
    float mFXTonemapFarFilmicPivot = 0.1f;
    float mFXTonemapFarFilmicShoulder = 0.0f;
    float mFXTonemapFarFilmicToe = 1.0f;
    bool mbFXTonemapFarFilmicNegative = false;
    bool mbFXTonemapRGBEnabled = false;
    bool mbFXTonemapRGBDOFEnabled = false;
    Vector3 mFXTonemapRGBBlackPoints{0.0f, 0.0f, 0.0f};
    Vector3 mFXTonemapRGBWhitePoints{1.0f, 1.0f, 1.0f};
    Vector3 mFXTonemapRGBPivots{0.1f, 0.1f, 0.1f};
    Vector3 mFXTonemapRGBShoulders{0.0f, 0.0f, 0.0f};
    Vector3 mFXTonemapRGBToes{0.0f, 0.0f, 0.0f};
    bool mbFXTonemapRGBNegative[3] = {false, true, false};
    Vector3 mFXTonemapRGBFarBlackPoints{0.0f, 0.0f, 0.0f};
    Vector3 mFXTonemapRGBFarWhitePoints{1.0f, 1.0f, 1.0f};
    Vector3 mFXTonemapRGBFarPivots{0.1f, 0.1f, 0.1f};
    Vector3 mFXTonemapRGBFarShoulders{0.0f, 0.0f, 0.0f};
    Vector3 mFXTonemapRGBFarToes{0.0f, 0.0f, 0.0f};
    bool mbFXTonemapRGBFarNegative[3] = {false, true, false};

    float mFXBloomThreshold = 0.0f;
    float mFXBloomIntensity = 0.0f;
    bool mbFXAmbientOcclusionEnabled = false;
    float mFXAmbientOcclusionIntensity = 0.0f;
    float mFXAmbientOcclusionFalloff = 0.0f;
    float mFXAmbientOcclusionRadius = 0.0f;
    float mFXAmbientOcclusionLightmap = 0.0f;

    bool mbFXDOFEnabled = false;
    bool mbFXDOFFOVAdjust = false;
    bool mbFXDOFAutoFocus = false;
    float mFXDOFNear = 0.0f;
    float mFXDOFFar = 0.0f;
    float mFXDOFNearFalloff = 0.0f;
    float mFXDOFFarFalloff = 0.0f;
    float mFXDOFNearMax = 0.0f;
    float mFXDOFFarMax = 0.0f;
    float mFXDOFVignetteMax = 0.0f;
    float mFXDOFDebug = 0.0f;
    float mFXDOFCoverageBoost = 1.5f;

    bool mbFXVignetteTintEnabled = false;
    bool mbFXVignetteDOFEnabled = false;
    Color mFXVignetteTint;
    float mFXVignetteFalloff = 0.0f;
    float mFXVignetteCenter = 0.0f;
    float mFXVignetteCorners = 0.0f;

    bool mbHBAOEnabled = false;
    bool mbHBAODebug = false;
    float mHBAORadius = 0.0f;
    float mHBAOMaxRadiusPercent = 0.0f;
    float mHBAOHemisphereBias = 0.0f;
    float mHBAOIntensity = 0.0f;
    float mHBAOOcclusionScale = 0.0f;
    float mHBAOLuminanceScale = 0.0f;
    float mHBAOMaxDistance = 0.0f;
    float mHBAODistanceFalloff = 0.0f;
    int32_t mHBAONormalsMethod = 0;
    int32_t mHBAOBlurQuality = 0;
    float mHBAOBlurSharpness = 0.0f;
    int32_t mHBAODeinterleaving = 0;
    Color mHBAOAmbientColor;

    bool mbFogEnabled = false;
    Color mFogColor;
    float mFogAlpha = 1.0f;
    float mFogNear = 0.0f;
    float mFogFar = 0.0f;

    bool mbLightEnvReflectionEnabled = false;
    bool mbLightEnvBakeEnabled = false;
    Handle<QXTexture> mhLightEnvReflectionTexture;
    float mLightEnvReflectionIntensity = 0.0f;
    Color mLightEnvReflectionTint;
    bool mbLightEnvEnabled = false;
    Handle<LightProbeData> mhLightEnvProbeData;
    float mLightEnvIntensity = 0.0f;
    float mLightEnvReflectionIntensityShadow = 0.0f;
    float mLightEnvSaturation = 0.0f;
    Color mLightEnvTint;
    Color mLightEnvBackgroundColor;
    float mLightEnvProbeResolutionXZ = 0.0f;
    float mLightEnvProbeResolutionY = 0.0f;
    float mLightEnvShadowExponentPos = 0.0f;
    float mLightEnvShadowExponentNeg = 0.0f;
    float mLightEnvShadowMomentBias = 0.0f;
    float mLightEnvShadowDepthBias = 0.0f;
    float mLightEnvShadowLightBleedReduction = 0.0f;
    float mLightEnvShadowMinDistance = 0.0f;
    float mLightEnvShadowMaxDistance = 0.0f;
    bool mbLightEnvShadowAutoDepthBounds = false;
    float mLightCinShadowMomentBias = 0.0f;
    float mLightCinShadowDepthBias = 0.0f;
    float mLightCinShadowLightBleedReduction = 0.0f;
    Handle<QXTexture> mhEnvLightShadowGoboTexture;

    bool mbFXBrushDOFEnable = false;
    bool mbFXBrushOutlineEnable = false;
    bool mbFXBrushOutlineFilterEnable = false;
    float mFXBrushOutlineSize = 0.0f;
    float mFXBrushOutlineThreshold = 0.0f;
    float mFXBrushOutlineColorThreshold = 0.0f;
    float mFXBrushOutlineFalloff = 0.0f;
    float mFXBrushNearOutlineScale = 0.0f;
    Handle<QXTexture> mhFXBrushNearTexture;
    Handle<QXTexture> mhFXBrushFarTexture;
    float mFXBrushNearScale = 0.0f;
    float mFXBrushNearDetail = 0.0f;
    float mFXBrushFarScale = 0.0f;
    float mFXBrushFarDetail = 0.0f;
    float mFXBrushFarScaleBoost = 0.0f;
    float mFXBrushFarPlane = 0.0f;
    float mFXBrushFarPlaneFalloff = 0.0f;
    float mFXBrushFarPlaneMaxScale = 0.0f;

    bool mbFrameBufferScaleOverride = false;
    float mFrameBufferScaleFactor = 1.0f;
    bool mbSpecularMultiplierEnabled = false;
    float mSpecularColorMultiplier = 1.0f;
    float mSpecularIntensityMultiplier = 1.0f;
    float mSpecularExponentMultiplier = 1.0f;
    bool mbHDRLightmapsEnabled = false;
    float mHDRLightmapsIntensity = 1.0f;

    // The active camera's colour-effect override (set by the camera, not by keys).
    bool mbCameraColorOverride = false;
    Color mCameraColorTint;
    float mCameraColorOpacity = 0.0f;
};
