#pragma once

// The passes that resolve the frame's shadows into the screen-space shadow target (built-in target
// 13, one light per colour channel) in light-environment mode 3: the key light's three cascades and
// every shadowed local light applied in screen space, each restricted by the stencil's light-group
// bits (DeferredShadowStencil.h). The passes go before the view's lighting pass, which reads the
// target. Main thread, while the frame is built.

#include <cstdint>

class Camera;
class RenderFrameTargets;
struct FrameLightRecord;
struct KeyLightShadowRecord;
struct LightConeRecord;
struct RenderPass;
struct RenderView;
struct SceneLightFrameData;
struct ShadowFrameArgs;

// The key light's cascades never reach past this distance, whatever the view's far plane.
inline constexpr float kDeferredShadowMaxDistance = 40.0f;
// The edge of every shadow map the passes draw.
inline constexpr int32_t kDeferredShadowMapSize = 1024;
inline constexpr int32_t kDeferredCascadeCount = 3;
// The light volume is drawn this much larger than the light's radius.
inline constexpr float kDeferredLightVolumeScale = 1.05f;

// The key light's cascades: cascade i covers mStart[i] to mEnd[i]; the nearer two reach a little past
// the next one's start so that their edges overlap.
struct DeferredCascadeRanges
{
    float mNear = 0.0f;
    float mFar = 0.0f;
    float mStart[kDeferredCascadeCount] = {};
    float mEnd[kDeferredCascadeCount] = {};
};
void ComputeDeferredCascadeRanges(float nearDistance, float viewFar, DeferredCascadeRanges& out);

// The volume a local light is applied over is the built-in cone grid (spot) or solid sphere (point),
// both tessellated 18 around by 12 along.
inline constexpr uint32_t kLightVolumeSides = 18;
inline constexpr uint32_t kLightVolumeRows = 12;
// The record the cone grid is bent by: the light's position and direction, its outer cone angle
// (none for a point light), its reach of radius x 1.05 and the volume's tessellation.
LightConeRecord MakeLightVolumeProjection(const FrameLightRecord& light, bool spot);

// Whether the view's near plane reaches into the light's volume (the light's view-space depth is
// negative in front of the camera): its volume is then drawn by its back faces.
bool IsCameraInsideLightVolume(float nearDistance, float lightViewDepth, float radius);

// The programs of the passes' draws by light type (spot or point; null for other types) and cascade.
const char* GetDeferredShadowApplyProgramName(int32_t lightType, bool bStaticTexture);
const char* GetDeferredShadowNullProgramName(int32_t lightType);
const char* GetDeferredCascadeProgramName(int32_t cascade);

// Whether the view has the lighting pass the shadow target is made for.
bool HasDeferredLightingPass(const RenderView& view);
// A pass drawing into the shadow target over the depth buffer and reading the linear depth, placed
// before the view's lighting pass (at the end without one); null without memory.
RenderPass* AddDeferredShadowPass(RenderView& view, RenderFrameTargets& targets, const char* pName);

// The key light of the context's key-light table at `keyLight`: cascades 2, 1, 0, each with its
// shadow map and its "Apply Deferred Shadow Cascade" pass; a cascade without a camera or casters is
// skipped.
void ApplyDeferredKeyLightShadow(SceneLightFrameData& context, const ShadowFrameArgs& args, RenderView& view,
                                 int32_t keyLight);
// One cascade's "Apply Deferred Shadow Cascade %s %d" pass of the key light, drawn with the cascade's
// shadow camera and shadow map (-1: none): in the first pass the light's stencil draws from a
// full-screen draw at the cascade's far end, then the shadow draw from the cascade's start into the
// red channel where the light's stencil bit is set, and for cascades 2 and 1 the draw that takes the
// bit away over the cascade's area. The next free draw order, or -1 when no pass was made.
int32_t AddDeferredCascadePass(SceneLightFrameData& context, const ShadowFrameArgs& args, RenderView& view,
                               const KeyLightShadowRecord& key, int32_t cascade, Camera& camera, int32_t shadowMap,
                               const DeferredCascadeRanges& ranges, bool bFirst, int32_t order);
// Every light of the context's screen-space shadow list: its shadow map (when it has casters), its
// "Apply Deferred Light" pass with the light's stencil draws, its apply draws writing its channel,
// and the draw that clears its stencil bit.
void ApplyDeferredLocalLights(SceneLightFrameData& context, const ShadowFrameArgs& args, RenderView& view);
