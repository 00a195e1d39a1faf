#include "scene/render/RenderModuleKeys.h"

namespace ViewportKeys
{
const Symbol kOrigin("Viewport Origin");
const Symbol kSize("Viewport Size");
const Symbol kCamera("Viewport Camera");
const Symbol kRelative("Viewport Relative");
} // namespace ViewportKeys

namespace EnvLightKeys
{
const Symbol kInternalData("__QXLightEnvInternalData__");
const Symbol kType("EnvLight - Type");
const Symbol kMobility("EnvLight - Mobility");
const Symbol kColor("EnvLight - Color");
const Symbol kIntensity("EnvLight - Intensity");
const Symbol kIntensityDimmer("EnvLight - Intensity Dimmer");
const Symbol kIntensityDiffuse("EnvLight - Intensity Diffuse");
const Symbol kIntensitySpecular("EnvLight - Intensity Specular");
const Symbol kNPRBanding("EnvLight - NPR Banding");
const Symbol kNPRBandThresholds("EnvLight - NPR Band Thresholds");
const Symbol kRadius("EnvLight - Radius");
const Symbol kWrap("EnvLight - Wrap");
const Symbol kOpacity("EnvLight - Opacity");
const Symbol kDistanceFalloff("EnvLight - Distance Falloff");
const Symbol kPriority("EnvLight - Priority");
const Symbol kSpotAngleInner("EnvLight - Spot Angle Inner");
const Symbol kSpotAngleOuter("EnvLight - Spot Angle Outer");
const Symbol kShadowType("EnvLight - Shadow Type");
const Symbol kShadowQuality("EnvLight - Shadow Quality");
const Symbol kShadowSoftness("EnvLight - Shadow Softness");
const Symbol kShadowNearClip("EnvLight - Shadow Near Clip");
const Symbol kShadowDepthBias("EnvLight - Shadow Depth Bias");
const Symbol kShadowGobo("EnvLight - Shadow Gobo");
const Symbol kGroups("EnvLight - Groups");
const Symbol kEnabled("EnvLight - Enabled");
const Symbol kEnabledGroup("EnvLight - Enabled Group");
const Symbol kLODActive("EnvLight - LOD Active");
const Symbol kLODBehavior("EnvLight - LOD Behavior");
const Symbol kHBAOParticipationType("EnvLight - HBAO Participation Type");
} // namespace EnvLightKeys

namespace LightProbeKeys
{
const Symbol kExtentsMin("LightProbe - Extents Min");
const Symbol kExtentsMax("LightProbe - Extents Max");
const Symbol kLightmapResolutionScale("LightProbe - Lightmap Resolution Scale");
const Symbol kEnableProbes("LightProbe - Enable Probes");
const Symbol kExtentsReflection("LightProbe - Extents Reflection");
const Symbol kExportReflectionDDS("LightProbe - Export Reflection DDS");
} // namespace LightProbeKeys

namespace EnvironmentKeys
{
const Symbol kEnabled("Env - Enabled");
const Symbol kPriority("Env - Priority");
const Symbol kFogEnabled("Env - Fog Enabled");
const Symbol kFogKeyLightEnabled("Env - Fog KeyLight Enabled");
const Symbol kFogKeyLightOverrideColor("Env - Fog KeyLight Override Color");
const Symbol kFogColor("Env - Fog Color");
const Symbol kFogKeyLightColor("Env - Fog KeyLight Color");
const Symbol kFogMaxOpacity("Env - Fog Max Opacity");
const Symbol kFogStartDistance("Env - Fog Start Distance");
const Symbol kFogHeight("Env - Fog Height");
const Symbol kFogHeightFalloff("Env - Fog Height Falloff");
const Symbol kFogDensity("Env - Fog Density");
const Symbol kFogKeyLightPower("Env - Fog KeyLight Power");
const Symbol kFogKeyLightIntensity("Env - Fog KeyLight Intensity");
const Symbol kFogKeyLightStartDistance("Env - Fog KeyLight Start Distance");
const Symbol kGroups("Env - Groups");
} // namespace EnvironmentKeys

namespace CinLightKeys
{
const Symbol kColor("CinLight - Color");
const Symbol kIntensity("CinLight - Intensity");
const Symbol kDimmer("CinLight - Dimmer");
const Symbol kIntensityDiffuse("CinLight - Intensity Diffuse");
const Symbol kIntensitySpecular("CinLight - Intensity Specular");
const Symbol kNPRBanding("CinLight - NPR Banding");
const Symbol kShadowIntensity("CinLight - Shadow Intensity");
const Symbol kOpacity("CinLight - Opacity");
const Symbol kWrap("CinLight - Wrap");
const Symbol kNPRBandThresholds("CinLight - NPR Band Thresholds");
const Symbol kEnabled("CinLight - Enabled");
const Symbol kHBAOParticipationType("CinLight - HBAO Participation Type");
} // namespace CinLightKeys

namespace CinLightRigKeys
{
const Symbol kLightAgentKey("CinRig - Light Agent Key");
const Symbol kLightAgentFill("CinRig - Light Agent Fill");
const Symbol kLightAgentRim("CinRig - Light Agent Rim");
const Symbol kIntensityEnvLight("CinRig - Intensity EnvLight");
const Symbol kIntensityCinLight("CinRig - Intensity CinLight");
const Symbol kShadowMaxDistance("CinRig - Shadow Max Distance");
const Symbol kShadowSoftness("CinRig - Shadow Softness");
const Symbol kShadowEnable("CinRig - Shadow Enable");
} // namespace CinLightRigKeys
