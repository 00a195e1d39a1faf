// The scene's property keys as one table: a row per key names its value type, its field, its store
// rule and its render-dirty mask; the scene's setter of a row is one instance of Scene::OnSceneKey.

#include "scene/SceneKeys.h"

#include <array>
#include <type_traits>
#include <utility>

#include "core/object/FunctionBase.h"
#include "playback/PlaybackController.h"
#include "properties/PropertySet.h"
#include "scene/Scene.h"
#include "sound/SoundEventBankDummy.h"
#include "sound/SoundSystem.h"

namespace
{
using KeyRule = SceneKeyRule;
using KeyType = SceneKeyType;

constexpr float kTonemapWhitePointMin = 0.000001f;

// A row with where it stores: the member of its type (one is set), or the bus of a volume.
struct SceneKeyEntry
{
    SceneKeyRow mRow{};
    Color Scene::*mpColor = nullptr;
    float Scene::*mpFloat = nullptr;
    bool Scene::*mpBool = nullptr;
    int32_t Scene::*mpInt = nullptr;
    uint32_t Scene::*mpUInt = nullptr;
    Vector3 Scene::*mpVector = nullptr;
    bool (Scene::*mpSigns)[3] = nullptr;
    Handle<QXTexture> Scene::*mpTexture = nullptr;
    Handle<LightProbeData> Scene::*mpProbe = nullptr;
    Handle<WalkBoxes> Scene::*mpWalkBoxes = nullptr;
    WeakPtr<Agent> Scene::*mpAgent = nullptr;
    SceneAudioBus mBus = SceneAudioBus::Count;
};

constexpr SceneKeyEntry KeyRow(const char* name, KeyType type, KeyRule rule, uint32_t mask = 0,
                               bool presentOnly = false)
{
    SceneKeyEntry entry;
    entry.mRow = {name, type, rule, mask, presentOnly};
    return entry;
}

// A row storing into a field of the scene; the field's type gives the row's value type.
template <class Field, class Owner>
constexpr SceneKeyEntry SceneKey(const char* name, Field Owner::*field, KeyRule rule = KeyRule::Plain,
                                 uint32_t mask = 0)
{
    Field Scene::*member = field;
    SceneKeyEntry entry;
    if constexpr (std::is_same_v<Field, Color>)
    {
        entry = KeyRow(name, KeyType::Color, rule, mask);
        entry.mpColor = member;
    }
    else if constexpr (std::is_same_v<Field, float>)
    {
        entry = KeyRow(name, KeyType::Float, rule, mask);
        entry.mpFloat = member;
    }
    else if constexpr (std::is_same_v<Field, bool>)
    {
        entry = KeyRow(name, KeyType::Bool, rule, mask);
        entry.mpBool = member;
    }
    else if constexpr (std::is_same_v<Field, int32_t>)
    {
        entry = KeyRow(name, KeyType::Int, rule, mask);
        entry.mpInt = member;
    }
    else if constexpr (std::is_same_v<Field, uint32_t>)
    {
        entry = KeyRow(name, KeyType::UInt, rule, mask);
        entry.mpUInt = member;
    }
    else if constexpr (std::is_same_v<Field, Vector3>)
    {
        entry = KeyRow(name, KeyType::Vector3, rule, mask);
        entry.mpVector = member;
    }
    else if constexpr (std::is_same_v<Field, bool[3]>)
    {
        entry = KeyRow(name, KeyType::Vector3, rule, mask);
        entry.mpSigns = member;
    }
    else if constexpr (std::is_same_v<Field, Handle<QXTexture>>)
    {
        entry = KeyRow(name, KeyType::Handle, rule, mask);
        entry.mpTexture = member;
    }
    else
    {
        static_assert(std::is_same_v<Field, Handle<LightProbeData>>, "a scene key field of another type");
        entry = KeyRow(name, KeyType::Handle, rule, mask);
        entry.mpProbe = member;
    }
    return entry;
}

constexpr SceneKeyEntry SceneAudioAgentKey(const char* name, WeakPtr<Agent> Scene::*field)
{
    SceneKeyEntry entry = KeyRow(name, KeyType::String, KeyRule::AudioAgent, 0, true);
    entry.mpAgent = field;
    return entry;
}

constexpr SceneKeyEntry SceneWalkBoxesKey(const char* name, Handle<WalkBoxes> Scene::*field)
{
    SceneKeyEntry entry = KeyRow(name, KeyType::WalkBoxes, KeyRule::Plain);
    entry.mpWalkBoxes = field;
    return entry;
}

constexpr SceneKeyEntry SceneVolumeKey(const char* name, SceneAudioBus bus)
{
    SceneKeyEntry entry = KeyRow(name, KeyType::Float, KeyRule::AudioVolume, 0, true);
    entry.mBus = bus;
    return entry;
}

constexpr SceneKeyEntry SceneEnumKey(const char* name, int32_t Scene::*field)
{
    SceneKeyEntry entry = SceneKey(name, field);
    entry.mRow.mType = KeyType::Enum;
    return entry;
}

constexpr SceneKeyEntry WithKeyType(SceneKeyEntry entry, KeyType type)
{
    entry.mRow.mType = type;
    return entry;
}

constexpr SceneKeyEntry UnboundSceneKey(const char* name, bool presentOnly = false)
{
    return KeyRow(name, KeyType::Unbound, KeyRule::Plain, 0, presentOnly);
}

// Binding order.
constexpr SceneKeyEntry kSceneKeys[] = {
    SceneKey("Ambient Color", &Scene::mAmbientColor, KeyRule::Dirty, 0x8),
    SceneKey("Shadow Color", &Scene::mShadowColor),
    KeyRow("Active Camera", KeyType::String, KeyRule::ActiveCamera),
    SceneWalkBoxesKey("Walk Boxes", &Scene::mhWalkBoxes),
    SceneWalkBoxesKey("Footstep Walk Boxes", &Scene::mhFootstepWalkBoxes),
    SceneKey("Scene Render Priority", &Scene::mRenderOrder, KeyRule::RenderOrder),
    SceneKey("Scene Render Layer", &Scene::miRenderLayer),
    KeyRow("Exclude From Save Games", KeyType::Bool, KeyRule::SaveGameExclusion),
    SceneKey("Scene Time Scale", &Scene::mTimeScale, KeyRule::TimeScale),
    SceneKey("Scene Input Enabled", &Scene::mbInputEnabled),
    SceneAudioAgentKey("Scene Audio: Listener", &Scene::mpAudioListenerAgent),
    SceneAudioAgentKey("Scene Audio: Player Origin", &Scene::mpAudioPlayerOriginAgent),
    SceneVolumeKey("Scene Audio: Master", SceneAudioBus::Master),
    SceneVolumeKey("Scene Audio: Voice", SceneAudioBus::Voice),
    SceneVolumeKey("Scene Audio: SFX", SceneAudioBus::SFX),
    SceneVolumeKey("Scene Audio: Music", SceneAudioBus::Music),
    SceneVolumeKey("Scene Audio: Ambient", SceneAudioBus::Ambient),
    KeyRow("Scene Audio: Snapshot Suite", KeyType::SnapshotSuite, KeyRule::Plain, 0, true),
    KeyRow("Scene Audio: Reverb Definition", KeyType::ReverbDefinition, KeyRule::Plain, 0, true),
    KeyRow("Scene Audio Reverb", KeyType::ReverbPreset, KeyRule::Plain, 0, true),
    KeyRow("Scene Audio Event Banks", KeyType::EventBanks, KeyRule::Plain),
    WithKeyType(SceneKey("Scene Preloadable", &Scene::mbPreloadReferences), KeyType::BoolRef),
    SceneKey("After Effects Enabled", &Scene::mbAfterEffectsEnabled),
    SceneKey("Generate NPR Lines", &Scene::mbGenerateNPRLines),
    SceneKey("NPR Lines Falloff", &Scene::mNPRLinesFalloff),
    SceneKey("NPR Lines Bias", &Scene::mNPRLinesBias),
    SceneKey("NPR Lines Alpha Falloff", &Scene::mNPRLinesAlphaFalloff),
    SceneKey("NPR Lines Alpha Bias", &Scene::mNPRLinesAlphaBias),
    SceneKey("NPR MSAA Quality", &Scene::mNPRMSAAQuality),
    SceneKey("NPR Stencil Lines", &Scene::mbNPRStencilLines),
    SceneKey("Glow Clear Color", &Scene::mGlowClearColor),
    SceneKey("FX anti-aliasing", &Scene::mbFXAntiAliasing),
    SceneKey("FX Color Enabled", &Scene::mbFXColorEnabled, KeyRule::Dirty, 0x20),
    SceneKey("FX Color Tint", &Scene::mFXColorTint),
    SceneKey("FX Color Opacity", &Scene::mFXColorOpacity),
    SceneKey("FX Sharp Shadows Enabled", &Scene::mbFXSharpShadows),
    SceneKey("FX Levels Enabled", &Scene::mbFXLevelsEnabled),
    SceneKey("FX Levels Black Point", &Scene::mFXLevelsBlackPoint),
    SceneKey("FX Levels White Point", &Scene::mFXLevelsWhitePoint),
    SceneKey("FX Levels Intensity", &Scene::mFXLevelsIntensity),
    SceneEnumKey("FX Tonemap Type", &Scene::mFXTonemapType),
    SceneKey("FX Tonemap Enabled", &Scene::mbFXTonemapEnabled),
    SceneKey("FX Tonemap DOF Enabled", &Scene::mbFXTonemapDOFEnabled),
    SceneKey("FX Tonemap Intensity", &Scene::mFXTonemapIntensity, KeyRule::PositiveOrZero),
    SceneKey("FX Tonemap White Point", &Scene::mFXTonemapWhitePoint, KeyRule::AtLeastEpsilon),
    SceneKey("FX Tonemap Black Point", &Scene::mFXTonemapBlackPoint, KeyRule::ClampAtZero),
    SceneKey("FX Tonemap Filmic Pivot", &Scene::mFXTonemapFilmicPivot, KeyRule::ClampAtZero),
    SceneKey("FX Tonemap Filmic Shoulder Intensity", &Scene::mFXTonemapFilmicShoulder, KeyRule::ClampAtZero),
    SceneKey("FX Tonemap Filmic Toe Intensity", &Scene::mFXTonemapFilmicToe, KeyRule::ClampAtZero),
    WithKeyType(SceneKey("FX Tonemap Filmic Sign", &Scene::mbFXTonemapFilmicNegative, KeyRule::Sign), KeyType::Float),
    SceneKey("FX Tonemap Far White Point", &Scene::mFXTonemapFarWhitePoint, KeyRule::AtLeastEpsilon),
    SceneKey("FX Tonemap Far Black Point", &Scene::mFXTonemapFarBlackPoint, KeyRule::ClampAtZero),
    SceneKey("FX Tonemap Far Filmic Pivot", &Scene::mFXTonemapFarFilmicPivot, KeyRule::ClampAtZero),
    SceneKey("FX Tonemap Far Filmic Shoulder Intensity", &Scene::mFXTonemapFarFilmicShoulder, KeyRule::ClampAtZero),
    SceneKey("FX Tonemap Far Filmic Toe Intensity", &Scene::mFXTonemapFarFilmicToe, KeyRule::ClampAtZero),
    WithKeyType(SceneKey("FX Tonemap Far Filmic Sign", &Scene::mbFXTonemapFarFilmicNegative, KeyRule::Sign),
                KeyType::Float),
    SceneKey("FX Tonemap RGB Enabled", &Scene::mbFXTonemapRGBEnabled),
    SceneKey("FX Tonemap RGB DOF Enabled", &Scene::mbFXTonemapRGBDOFEnabled),
    SceneKey("FX Tonemap RGB Black Points", &Scene::mFXTonemapRGBBlackPoints, KeyRule::ClampAtZero),
    SceneKey("FX Tonemap RGB White Points", &Scene::mFXTonemapRGBWhitePoints, KeyRule::ClampAtZero),
    SceneKey("FX Tonemap RGB Pivots", &Scene::mFXTonemapRGBPivots, KeyRule::ClampAtZero),
    SceneKey("FX Tonemap RGB Shoulder Intensities", &Scene::mFXTonemapRGBShoulders, KeyRule::ClampAtZero),
    SceneKey("FX Tonemap RGB Toe Intensities", &Scene::mFXTonemapRGBToes, KeyRule::ClampAtZero),
    SceneKey("FX Tonemap RGB Signs", &Scene::mbFXTonemapRGBNegative, KeyRule::Sign),
    SceneKey("FX Tonemap RGB Far Black Points", &Scene::mFXTonemapRGBFarBlackPoints, KeyRule::ClampAtZero),
    SceneKey("FX Tonemap RGB Far White Points", &Scene::mFXTonemapRGBFarWhitePoints, KeyRule::ClampAtZero),
    SceneKey("FX Tonemap RGB Far Pivots", &Scene::mFXTonemapRGBFarPivots, KeyRule::ClampAtZero),
    SceneKey("FX Tonemap RGB Far Shoulder Intensities", &Scene::mFXTonemapRGBFarShoulders, KeyRule::ClampAtZero),
    SceneKey("FX Tonemap RGB Far Toe Intensities", &Scene::mFXTonemapRGBFarToes, KeyRule::ClampAtZero),
    SceneKey("FX Tonemap RGB Far Signs", &Scene::mbFXTonemapRGBFarNegative, KeyRule::Sign),
    SceneKey("FX Bloom Threshold", &Scene::mFXBloomThreshold),
    SceneKey("FX Bloom Intensity", &Scene::mFXBloomIntensity),
    SceneKey("FX Ambient Occlusion Enabled", &Scene::mbFXAmbientOcclusionEnabled, KeyRule::Dirty, 0x8),
    SceneKey("FX Ambient Occlusion Intensity", &Scene::mFXAmbientOcclusionIntensity),
    SceneKey("FX Ambient Occlusion Falloff", &Scene::mFXAmbientOcclusionFalloff),
    SceneKey("FX Ambient Occlusion Radius", &Scene::mFXAmbientOcclusionRadius),
    SceneKey("FX Ambient Occlusion Lightmap", &Scene::mFXAmbientOcclusionLightmap),
    SceneKey("FX DOF Enabled", &Scene::mbFXDOFEnabled, KeyRule::Dirty, 0x20),
    SceneKey("FX DOF FOV Adjust Enabled", &Scene::mbFXDOFFOVAdjust),
    SceneKey("FX DOF Auto Focus Enabled", &Scene::mbFXDOFAutoFocus),
    SceneKey("FX DOF Near", &Scene::mFXDOFNear),
    SceneKey("FX DOF Far", &Scene::mFXDOFFar),
    SceneKey("FX DOF Near Falloff", &Scene::mFXDOFNearFalloff),
    SceneKey("FX DOF Far Falloff", &Scene::mFXDOFFarFalloff),
    SceneKey("FX DOF Near Max", &Scene::mFXDOFNearMax),
    SceneKey("FX DOF Far Max", &Scene::mFXDOFFarMax),
    SceneKey("FX DOF Vignette Max", &Scene::mFXDOFVignetteMax),
    SceneKey("FX DOF Debug", &Scene::mFXDOFDebug),
    SceneKey("FX DOF Coverage Boost", &Scene::mFXDOFCoverageBoost),
    SceneKey("FX Vignette Tint Enabled", &Scene::mbFXVignetteTintEnabled),
    SceneKey("FX Vignette DOF Enabled", &Scene::mbFXVignetteDOFEnabled),
    SceneKey("FX Vignette Tint", &Scene::mFXVignetteTint),
    SceneKey("FX Vignette Falloff", &Scene::mFXVignetteFalloff),
    SceneKey("FX Vignette Center", &Scene::mFXVignetteCenter),
    SceneKey("FX Vignette Corners", &Scene::mFXVignetteCorners),
    SceneKey("HBAO Enabled", &Scene::mbHBAOEnabled),
    SceneKey("HBAO Debug", &Scene::mbHBAODebug),
    SceneKey("HBAO Radius", &Scene::mHBAORadius),
    SceneKey("HBAO Max Radius Percent", &Scene::mHBAOMaxRadiusPercent),
    SceneKey("HBAO Hemisphere Bias", &Scene::mHBAOHemisphereBias),
    SceneKey("HBAO Intensity", &Scene::mHBAOIntensity),
    SceneKey("HBAO Occlusion Scale", &Scene::mHBAOOcclusionScale),
    SceneKey("HBAO Luminance Scale", &Scene::mHBAOLuminanceScale),
    SceneKey("HBAO Max Distance", &Scene::mHBAOMaxDistance),
    SceneKey("HBAO Distance Falloff", &Scene::mHBAODistanceFalloff),
    SceneEnumKey("HBAO Normals Method", &Scene::mHBAONormalsMethod),
    SceneEnumKey("HBAO Blur Quality", &Scene::mHBAOBlurQuality),
    SceneKey("HBAO Blur Sharpness", &Scene::mHBAOBlurSharpness),
    SceneEnumKey("HBAO Deinterleaving Type", &Scene::mHBAODeinterleaving),
    SceneKey("HBAO Ambient Color", &Scene::mHBAOAmbientColor),
    SceneKey("Fog Enabled", &Scene::mbFogEnabled),
    WithKeyType(SceneKey("Fog Color", &Scene::mFogColor), KeyType::MutableColor),
    SceneKey("Fog Alpha", &Scene::mFogAlpha),
    SceneKey("Fog Near Plane", &Scene::mFogNear),
    SceneKey("Fog Far Plane", &Scene::mFogFar),
    SceneKey("LightEnv Reflection Enabled", &Scene::mbLightEnvReflectionEnabled, KeyRule::LightEnvSwitch, 0x28),
    SceneKey("LightEnv Bake Enabled", &Scene::mbLightEnvBakeEnabled, KeyRule::Dirty, 0x28),
    SceneKey("LightEnv Reflection Texture", &Scene::mhLightEnvReflectionTexture, KeyRule::Dirty, 0x21),
    SceneKey("LightEnv Reflection Intensity", &Scene::mLightEnvReflectionIntensity, KeyRule::Dirty, 0x1),
    SceneKey("LightEnv Reflection Tint", &Scene::mLightEnvReflectionTint, KeyRule::Dirty, 0x1),
    SceneKey("LightEnv Enabled", &Scene::mbLightEnvEnabled, KeyRule::LightEnvSwitch, 0x88),
    SceneKey("LightEnv Probe Data", &Scene::mhLightEnvProbeData, KeyRule::LightEnvHandle, 0x88),
    SceneKey("LightEnv Intensity", &Scene::mLightEnvIntensity, KeyRule::Dirty, 0x88),
    SceneKey("LightEnv Reflection Intensity Shadow", &Scene::mLightEnvReflectionIntensityShadow, KeyRule::Dirty, 0x1),
    SceneKey("LightEnv Saturation", &Scene::mLightEnvSaturation, KeyRule::Dirty, 0x88),
    SceneKey("LightEnv Tint", &Scene::mLightEnvTint, KeyRule::Dirty, 0x88),
    SceneKey("LightEnv Background Color", &Scene::mLightEnvBackgroundColor),
    SceneKey("LightEnv Probe Resolution XZ", &Scene::mLightEnvProbeResolutionXZ),
    SceneKey("LightEnv Probe Resolution Y", &Scene::mLightEnvProbeResolutionY),
    SceneKey("LightEnv Shadow Exponent Pos", &Scene::mLightEnvShadowExponentPos),
    SceneKey("LightEnv Shadow Exponent Neg", &Scene::mLightEnvShadowExponentNeg),
    SceneKey("LightEnv Shadow Moment Bias", &Scene::mLightEnvShadowMomentBias),
    SceneKey("LightEnv Shadow Depth Bias", &Scene::mLightEnvShadowDepthBias),
    SceneKey("LightEnv Shadow Light Bleed Reduction", &Scene::mLightEnvShadowLightBleedReduction),
    SceneKey("LightEnv Shadow Min Distance", &Scene::mLightEnvShadowMinDistance),
    SceneKey("LightEnv Shadow Max Distance", &Scene::mLightEnvShadowMaxDistance),
    SceneKey("LightEnv Shadow Auto Depth Bounds", &Scene::mbLightEnvShadowAutoDepthBounds),
    SceneKey("LightCin Shadow Moment Bias", &Scene::mLightCinShadowMomentBias),
    SceneKey("LightCin Shadow Depth Bias", &Scene::mLightCinShadowDepthBias),
    SceneKey("LightCin Shadow Light Bleed Reduction", &Scene::mLightCinShadowLightBleedReduction),
    SceneKey("EnvLight Shadow Gobo Texture", &Scene::mhEnvLightShadowGoboTexture),
    SceneKey("FX Brush DOF Enable", &Scene::mbFXBrushDOFEnable, KeyRule::Dirty, 0x20),
    SceneKey("FX Brush Outline Enable", &Scene::mbFXBrushOutlineEnable, KeyRule::Dirty, 0x20),
    SceneKey("FX Brush Outline Filter Enable", &Scene::mbFXBrushOutlineFilterEnable),
    SceneKey("FX Brush Outline Size", &Scene::mFXBrushOutlineSize),
    SceneKey("FX Brush Outline Threshold", &Scene::mFXBrushOutlineThreshold),
    SceneKey("FX Brush Outline Color Threshold", &Scene::mFXBrushOutlineColorThreshold),
    SceneKey("FX Brush Outline Falloff", &Scene::mFXBrushOutlineFalloff),
    SceneKey("FX Brush Near Outline Scale", &Scene::mFXBrushNearOutlineScale),
    SceneKey("FX Brush Near Texture", &Scene::mhFXBrushNearTexture),
    SceneKey("FX Brush Far Texture", &Scene::mhFXBrushFarTexture),
    SceneKey("FX Brush Near Scale", &Scene::mFXBrushNearScale),
    SceneKey("FX Brush Near Detail", &Scene::mFXBrushNearDetail),
    SceneKey("FX Brush Far Scale", &Scene::mFXBrushFarScale),
    SceneKey("FX Brush Far Detail", &Scene::mFXBrushFarDetail),
    SceneKey("FX Brush Far Scale Boost", &Scene::mFXBrushFarScaleBoost),
    SceneKey("FX Brush Far Plane", &Scene::mFXBrushFarPlane),
    SceneKey("FX Brush Far Plane Falloff", &Scene::mFXBrushFarPlaneFalloff),
    SceneKey("FX Brush Far Plane Max Scale", &Scene::mFXBrushFarPlaneMaxScale),
    SceneKey("Frame Buffer Scale Override", &Scene::mbFrameBufferScaleOverride),
    SceneKey("Frame Buffer Scale Factor", &Scene::mFrameBufferScaleFactor),
    SceneKey("Specular Multiplier Enabled", &Scene::mbSpecularMultiplierEnabled, KeyRule::Dirty, 0x8),
    SceneKey("Specular Color Multiplier", &Scene::mSpecularColorMultiplier, KeyRule::Dirty, 0x8),
    SceneKey("Specular Intensity Multiplier", &Scene::mSpecularIntensityMultiplier, KeyRule::Dirty, 0x8),
    SceneKey("Specular Exponent Multiplier", &Scene::mSpecularExponentMultiplier),
    SceneKey("HDR lightmaps Enabled", &Scene::mbHDRLightmapsEnabled, KeyRule::Dirty, 0x8),
    SceneKey("HDR lightmaps Intensity", &Scene::mHDRLightmapsIntensity, KeyRule::Dirty, 0x8),
    SceneKey("Camera Cut Position Threshold", &Scene::mCameraCutPositionThreshold),
    SceneKey("Camera Cut Rotation Threshold", &Scene::mCameraCutRotationThreshold),
};
constexpr size_t kSceneKeyCount = sizeof(kSceneKeys) / sizeof(kSceneKeys[0]);

// The argument type of a row's setter.
template <KeyType T>
struct SceneKeyArgument;
template <>
struct SceneKeyArgument<KeyType::Color>
{
    using Arg = const Color&;
};
template <>
struct SceneKeyArgument<KeyType::MutableColor>
{
    using Arg = Color&;
};
template <>
struct SceneKeyArgument<KeyType::String>
{
    using Arg = const String&;
};
template <>
struct SceneKeyArgument<KeyType::Int>
{
    using Arg = int32_t;
};
template <>
struct SceneKeyArgument<KeyType::UInt>
{
    using Arg = uint32_t;
};
template <>
struct SceneKeyArgument<KeyType::Bool>
{
    using Arg = bool;
};
template <>
struct SceneKeyArgument<KeyType::BoolRef>
{
    using Arg = const bool&;
};
template <>
struct SceneKeyArgument<KeyType::Float>
{
    using Arg = float;
};
template <>
struct SceneKeyArgument<KeyType::Vector3>
{
    using Arg = const Vector3&;
};
template <>
struct SceneKeyArgument<KeyType::Enum>
{
    using Arg = int32_t;
};
template <>
struct SceneKeyArgument<KeyType::Handle>
{
    using Arg = const HandleBase&;
};
template <>
struct SceneKeyArgument<KeyType::SnapshotSuite>
{
    using Arg = Handle<SoundBusSnapshot::SnapshotSuite>;
};
template <>
struct SceneKeyArgument<KeyType::ReverbDefinition>
{
    using Arg = Handle<SoundReverbDefinition>;
};
template <>
struct SceneKeyArgument<KeyType::ReverbPreset>
{
    using Arg = SoundReverbPreset;
};
template <>
struct SceneKeyArgument<KeyType::EventBanks>
{
    using Arg = const DCArray<FileName<SoundEventBankDummy>>&;
};
template <>
struct SceneKeyArgument<KeyType::WalkBoxes>
{
    using Arg = Handle<WalkBoxes>;
};

// --- Store rules, one overload per value type -----------------------------------------------------

template <class T>
void StoreSceneKeyWhenChanged(Scene& scene, T& field, const T& value, uint32_t mask)
{
    if (field == value)
        return;
    field = value;
    scene.MarkRenderObjectsDirty(mask);
}

void ApplySceneKeyValue(Scene& scene, const SceneKeyEntry& entry, const Color& value)
{
    Color& field = scene.*entry.mpColor;
    if (entry.mRow.mRule == KeyRule::Dirty)
        StoreSceneKeyWhenChanged(scene, field, value, entry.mRow.mDirtyMask);
    else
        field = value;
}

void ApplySceneKeyValue(Scene& scene, const SceneKeyEntry& entry, const String& value)
{
    if (entry.mRow.mRule == KeyRule::ActiveCamera)
    {
        scene.SetActiveCameraFromKey(value);
        return;
    }
    const Scene::AgentInfo* info = scene.FindAgentInfo(Symbol(value));
    scene.*entry.mpAgent = info ? info->mpAgent.Get() : nullptr;
}

void ApplySceneKeyValue(Scene& scene, const SceneKeyEntry& entry, int32_t value)
{
    if (entry.mRow.mRule == KeyRule::RenderOrder)
        scene.SetRenderOrder(value);
    else
        scene.*entry.mpInt = value;
}

void ApplySceneKeyValue(Scene& scene, const SceneKeyEntry& entry, uint32_t value)
{
    scene.*entry.mpUInt = value;
}

void ApplySceneKeyValue(Scene& scene, const SceneKeyEntry& entry, bool value)
{
    switch (entry.mRow.mRule)
    {
    case KeyRule::SaveGameExclusion:
        if (value)
            scene.mSceneFlags.Set(0x1);
        else
            scene.mSceneFlags.Clear(0x1);
        return;
    case KeyRule::Dirty: StoreSceneKeyWhenChanged(scene, scene.*entry.mpBool, value, entry.mRow.mDirtyMask); return;
    case KeyRule::LightEnvSwitch:
        if (scene.*entry.mpBool == value)
            return;
        scene.GetLightManager();
        scene.*entry.mpBool = value;
        scene.MarkRenderObjectsDirty(entry.mRow.mDirtyMask);
        return;
    default: scene.*entry.mpBool = value; return;
    }
}

void ApplySceneKeyValue(Scene& scene, const SceneKeyEntry& entry, float value)
{
    switch (entry.mRow.mRule)
    {
    case KeyRule::Dirty: StoreSceneKeyWhenChanged(scene, scene.*entry.mpFloat, value, entry.mRow.mDirtyMask); return;
    case KeyRule::ClampAtZero: scene.*entry.mpFloat = value < 0.0f ? 0.0f : value; return;
    case KeyRule::PositiveOrZero: scene.*entry.mpFloat = value > 0.0f ? value : 0.0f; return;
    case KeyRule::AtLeastEpsilon:
        scene.*entry.mpFloat = value < kTonemapWhitePointMin ? kTonemapWhitePointMin : value;
        return;
    case KeyRule::Sign: scene.*entry.mpBool = value < 0.0f; return;
    case KeyRule::TimeScale:
        // The scene's controllers jumped in time: the sound system realigns their channels.
        if (scene.mTimeScale != value)
        {
            scene.mTimeScale = value;
            PlaybackController::MarkTimeJumpedInScene(&scene);
        }
        return;
    case KeyRule::AudioVolume: SetSceneAudioVolume(entry.mBus, value); return;
    default: scene.*entry.mpFloat = value; return;
    }
}

void ApplySceneKeyValue(Scene& scene, const SceneKeyEntry& entry, const Vector3& value)
{
    const float components[3] = {value.x, value.y, value.z};
    if (entry.mRow.mRule == KeyRule::Sign)
    {
        bool(&signs)[3] = scene.*entry.mpSigns;
        for (int i = 0; i < 3; ++i)
            signs[i] = components[i] < 0.0f;
        return;
    }
    Vector3& field = scene.*entry.mpVector;
    field = Vector3(components[0] < 0.0f ? 0.0f : components[0], components[1] < 0.0f ? 0.0f : components[1],
                    components[2] < 0.0f ? 0.0f : components[2]);
}

void ApplySceneKeyValue(Scene& scene, const SceneKeyEntry& entry, const HandleBase& value)
{
    HandleBase& field = entry.mpTexture ? static_cast<HandleBase&>(scene.*entry.mpTexture)
                                        : static_cast<HandleBase&>(scene.*entry.mpProbe);
    switch (entry.mRow.mRule)
    {
    case KeyRule::Dirty: StoreSceneKeyWhenChanged(scene, field, value, entry.mRow.mDirtyMask); return;
    case KeyRule::LightEnvHandle:
        if (field == value)
            return;
        scene.GetLightManager();
        field = value;
        scene.MarkRenderObjectsDirty(entry.mRow.mDirtyMask);
        return;
    default: field = value; return;
    }
}

void ApplySceneKeyValue(Scene& scene, const SceneKeyEntry&, Handle<SoundBusSnapshot::SnapshotSuite> value)
{
    scene.mhSnapshotSuite = value;
}

void ApplySceneKeyValue(Scene& scene, const SceneKeyEntry&, Handle<SoundReverbDefinition> value)
{
    scene.mhReverbDefinition = value;
}

void ApplySceneKeyValue(Scene&, const SceneKeyEntry&, SoundReverbPreset value)
{
    if (value.mPreset >= 0)
        SetSceneReverbPreset(value.mPreset);
}

void ApplySceneKeyValue(Scene& scene, const SceneKeyEntry& entry, Handle<WalkBoxes> value)
{
    SetLockedWalkBoxes(scene.*entry.mpWalkBoxes, value);
}

// The scene's banks are its name's: the old list is dropped and the new one asked for, so a bank in
// both lists cancels out when the requests are reconciled.
void ApplySceneKeyValue(Scene& scene, const SceneKeyEntry&, const DCArray<FileName<SoundEventBankDummy>>& banks)
{
    SoundSystem* sound = SoundSystem::Get();
    const Symbol owner(scene.GetName());
    SoundSystem::UnloadOwnerEventBanks(sound, owner);
    for (int32_t i = 0; i < banks.GetSize(); ++i)
        SoundSystem::LoadEventBank(sound, banks[i].mFileName, owner);
}

// --- Delegates ------------------------------------------------------------------------------------

using SceneKeyDelegateMaker = FunctionBase* (*)(Scene* pScene);

template <size_t Index>
FunctionBase* MakeSceneKeyDelegate(Scene* pScene)
{
    constexpr KeyType type = kSceneKeys[Index].mRow.mType;
    if constexpr (type == KeyType::Unbound)
        return nullptr;
    else
    {
        using Arg = typename SceneKeyArgument<type>::Arg;
        return NewMethodDelegate<Scene, Arg>(pScene, &Scene::OnSceneKey<Index, Arg>);
    }
}

template <size_t... Index>
constexpr std::array<SceneKeyDelegateMaker, sizeof...(Index)> MakeDelegateTable(std::index_sequence<Index...>)
{
    return {&MakeSceneKeyDelegate<Index>...};
}

constexpr std::array<SceneKeyDelegateMaker, kSceneKeyCount> kDelegateMakers =
    MakeDelegateTable(std::make_index_sequence<kSceneKeyCount>());

// One key symbol per row, hashed once.
const Symbol& SceneKeySymbol(size_t index)
{
    static const std::array<Symbol, kSceneKeyCount> sSymbols = [] {
        std::array<Symbol, kSceneKeyCount> symbols;
        for (size_t i = 0; i < kSceneKeyCount; ++i)
            symbols[i] = Symbol(kSceneKeys[i].mRow.mpName);
        return symbols;
    }();
    return sSymbols[index];
}
} // namespace

template <size_t Row, class Arg>
void Scene::OnSceneKey(Arg value)
{
    ApplySceneKeyValue(*this, kSceneKeys[Row], value);
}

void SetLockedWalkBoxes(Handle<WalkBoxes>& field, const Handle<WalkBoxes>& value)
{
    if (HandleObjectInfo* old = field.GetHandleObjectInfo())
        old->ModifyLockCount(-1);
    field = value;
    if (HandleObjectInfo* record = field.GetHandleObjectInfo())
    {
        record->ModifyLockCount(1);
        field.GetObject();
    }
}

size_t GetSceneKeyCount()
{
    return kSceneKeyCount;
}

const SceneKeyRow& GetSceneKeyRow(size_t index)
{
    return kSceneKeys[index].mRow;
}

void BindSceneKeys(Scene* pScene, PropertySet* pSet)
{
    if (!pScene || !pSet)
        return;
    for (size_t i = 0; i < kSceneKeyCount; ++i)
    {
        const SceneKeyRow& row = kSceneKeys[i].mRow;
        if (row.mType == KeyType::Unbound || (row.mbPresentOnly && !pSet->ExistKey(SceneKeySymbol(i), true)))
            continue;
        if (FunctionBase* delegate = kDelegateMakers[i](pScene))
            pSet->AddKeyCallback(SceneKeySymbol(i), delegate);
    }
    pSet->CallAllCallbacks(pScene);
}

void UnbindSceneKeys(Scene* pScene, PropertySet* pSet)
{
    if (pScene && pSet)
        pSet->RemoveAllCallbacks(pScene, Symbol());
}
