#pragma once

// The keys of the render-side agent modules: viewports ("module_viewport.prop"), environment lights
// ("module_env_light.prop"), light probes ("module_lightprobe.prop"), environments and their fog
// ("module_environment.prop"), cinematic lights ("module_cin_light.prop") and light rigs
// ("module_cin_lightrig.prop"). Process-wide Symbols built before the engine starts; the type each
// key holds is named beside it.

#include "core/math/Vector2.h"
#include "core/text/Symbol.h"

namespace ViewportKeys
{
extern const Symbol kOrigin;   // Vector2
extern const Symbol kSize;     // Vector2
extern const Symbol kCamera;   // Symbol: the camera agent's name
extern const Symbol kRelative; // bool

inline constexpr Vector2 kDefaultOrigin{0.0f, 0.0f};
inline constexpr Vector2 kDefaultSize{0.2f, 0.2f};
inline constexpr const char* kDefaultCameraName = "cam_default";
inline constexpr bool kDefaultRelative = true;
} // namespace ViewportKeys

namespace EnvLightKeys
{
extern const Symbol kInternalData; // QXLightEnvInternalData
extern const Symbol kType;         // EnumQXLightEnvType
extern const Symbol kMobility;     // EnumQXLightEnvMobility
extern const Symbol kColor;        // Color
// float
extern const Symbol kIntensity;
extern const Symbol kIntensityDimmer;
extern const Symbol kIntensityDiffuse;
extern const Symbol kIntensitySpecular;
extern const Symbol kNPRBanding;
extern const Symbol kNPRBandThresholds; // Vector3
// float
extern const Symbol kRadius;
extern const Symbol kWrap;
extern const Symbol kOpacity;
extern const Symbol kDistanceFalloff;
extern const Symbol kPriority; // int32
// float, full cone angles
extern const Symbol kSpotAngleInner;
extern const Symbol kSpotAngleOuter;
extern const Symbol kShadowType;    // EnumQXLightEnvShadowType
extern const Symbol kShadowQuality; // EnumQXLightEnvShadowQuality
// float
extern const Symbol kShadowSoftness;
extern const Symbol kShadowNearClip;
extern const Symbol kShadowDepthBias;
extern const Symbol kShadowGobo; // Symbol
extern const Symbol kGroups;     // FlagsQXLightEnvGroupSet
// bool
extern const Symbol kEnabled;
extern const Symbol kEnabledGroup;
extern const Symbol kLODActive;             // QXLightEnvLOD
extern const Symbol kLODBehavior;           // EnumQXLightEnvLODBehavior
extern const Symbol kHBAOParticipationType; // EnumHBAOParticipationType
} // namespace EnvLightKeys

namespace LightProbeKeys
{
// Vector3
extern const Symbol kExtentsMin;
extern const Symbol kExtentsMax;
extern const Symbol kLightmapResolutionScale; // float
// bool
extern const Symbol kEnableProbes;
extern const Symbol kExtentsReflection;
extern const Symbol kExportReflectionDDS;
} // namespace LightProbeKeys

namespace EnvironmentKeys
{
extern const Symbol kEnabled; // bool
// int32
extern const Symbol kPriority;
extern const Symbol kFogEnabled;
extern const Symbol kFogKeyLightEnabled;
extern const Symbol kFogKeyLightOverrideColor;
// Color
extern const Symbol kFogColor;
extern const Symbol kFogKeyLightColor;
// float
extern const Symbol kFogMaxOpacity;
extern const Symbol kFogStartDistance;
extern const Symbol kFogHeight;
extern const Symbol kFogHeightFalloff;
extern const Symbol kFogDensity;
extern const Symbol kFogKeyLightPower;
extern const Symbol kFogKeyLightIntensity;
extern const Symbol kFogKeyLightStartDistance;
extern const Symbol kGroups; // FlagsQXLightEnvGroupSet
} // namespace EnvironmentKeys

namespace CinLightKeys
{
extern const Symbol kColor; // Color
// float
extern const Symbol kIntensity;
extern const Symbol kDimmer;
extern const Symbol kIntensityDiffuse;
extern const Symbol kIntensitySpecular;
extern const Symbol kNPRBanding;
extern const Symbol kShadowIntensity;
extern const Symbol kOpacity;
extern const Symbol kWrap;
extern const Symbol kNPRBandThresholds;     // Vector3
extern const Symbol kEnabled;               // bool
extern const Symbol kHBAOParticipationType; // EnumHBAOParticipationType
} // namespace CinLightKeys

namespace CinLightRigKeys
{
// Symbol: agent names
extern const Symbol kLightAgentKey;
extern const Symbol kLightAgentFill;
extern const Symbol kLightAgentRim;
// float
extern const Symbol kIntensityEnvLight;
extern const Symbol kIntensityCinLight;
extern const Symbol kShadowMaxDistance;
extern const Symbol kShadowSoftness;
extern const Symbol kShadowEnable; // bool
} // namespace CinLightRigKeys
