#pragma once

// The static and dynamic shadow maps of one light with a shadow state: the static map is drawn
// again only when its casters change; the dynamic one when its casters change, and for moving
// casters as often as the light's update priority asks. In EVSM mode both maps are then converted
// into the light's output (a shadow-cache rectangle). Main thread, while the frame is built.

#include <cstdint>

#include "scene/light/ShadowMapViews.h"

class Camera;
class EnvLightLocalShadowCache;
struct RenderView;
struct SceneLightFrameData;
struct ShadowCasterLists;
struct ShadowFrameArgs;
struct ShadowViewParams;

// Whether a dynamic shadow whose only change is a moving caster is due: priority above 0.6, or
// above 0.4 after one skipped frame, 0.3 after two, 0.2 after three, or any priority after four.
bool IsThrottledShadowDue(float priority, int32_t skippedFrames);

enum ShadowDynamicDecision : int32_t
{
    eShadowDynamic_Render = 0, // a caster came or went (or the light has no state)
    eShadowDynamic_Due = 1,    // a moving caster, and the throttle lets it through
    eShadowDynamic_Skip = 2,   // a moving caster, held back this frame
    eShadowDynamic_Keep = 3,   // nothing changed: the previous shadow stands
};
// The decision alone (the state is not changed).
ShadowDynamicDecision DecideDynamicShadow(const EnvLightLocalShadowCache* pState, const ShadowCasterLists& casters,
                                          float priority);

struct EnvLightShadowRequest
{
    const char* mpName = "";
    Camera* const* mpCameras = nullptr;
    int32_t mCameraCount = 0;
    float mPriority = 0.0f;
    EnvLightLocalShadowCache* mpState = nullptr;
    const ShadowCasterLists* mpCasters = nullptr;
    // Where the shadow lands: the light's cache rectangle (or a map of its own), with the size of
    // the maps drawn for it, the views' kind, groups and face layout.
    ShadowViewOutput mOutput;
    float mSoftness = 0.0f;
    // The light's shadow view for the conversion's "BufferShadow" block (null: none bound).
    const ShadowViewParams* mpShadowParams = nullptr;
};

struct EnvLightShadowResult
{
    bool mbStaticRendered = false;
    bool mbDynamicRendered = false;
    ShadowDynamicDecision mDecision = eShadowDynamic_Keep;
    int32_t mStaticMap = -1;
    int32_t mDynamicMap = -1;
    RenderView* mpViews[kMaxLightShadowViews] = {};
    RenderView* mpConvertView = nullptr;
};

// Draws what is due of the light's two maps; true when anything was drawn.
bool RenderEnvLightShadowMaps(SceneLightFrameData& context, const ShadowFrameArgs& args, RenderView& parentView,
                              const EnvLightShadowRequest& request, EnvLightShadowResult& result);
