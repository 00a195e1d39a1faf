#pragma once

// The shadow views of one light and the targets they draw into: a view per cascade or face, each
// with its camera, viewport and shadow-caster pass (type 12, which the meshes' shadow-caster draws
// go to), under a master view when there is more than one; and the frame-local map of a light of
// its own. Main thread, while the frame is built.

#include <cstdint>

#include "scene/light/ShadowAtlasSet.h"
#include "scene/light/ShadowMaps.h"

class Camera;
struct RenderView;
struct ShadowFrameArgs;

// The pass type of the shadow-caster draws.
inline constexpr int32_t kShadowCasterPassType = 12;
// The view kind of shadow views drawn from the CPU's cameras, and of the GPU cascades' view (whose
// casters draw instanced, with the cascades' arguments).
inline constexpr int32_t kShadowViewKind = 1;
inline constexpr int32_t kGpuCascadeViewKind = 2;

// Where the views of a light draw.
struct ShadowViewOutput
{
    int32_t mTarget = -1;                      // the map, or the shadow cache
    int32_t mSlice = 0;                        // of an array target
    bool mbDepth = true;                       // the target takes depth; else it is a colour target drawn with
    int32_t mDepthTarget = -1;                 // this depth target beside it (-1: none)
    float mRect[4] = {0.0f, 0.0f, 1.0f, 1.0f}; // u, v, width, height in the target
    bool mbTetraFaces = false;                 // the views are the four faces of a point light, laid out in the rect
    int32_t mViewKind = kShadowViewKind;
    uint32_t mGroupMask = 0; // the light's groups: the view word the meshes test
    int32_t mSize = 0;       // texels along the map's edge (the cameras' target size)
};

// The views into `views`, view i for camera i (null where none was made), and how many were made. Names: "%s %s %d"
// (kind text, light name, index) and "Master %s %s" above them when count > 1. The first view clears.
int32_t CreateShadowViews(RenderView* (&views)[kMaxLightShadowViews], ShadowViewKind kind, const ShadowFrameArgs& args,
                          RenderView& parentView, const char* pLightName, const ShadowViewOutput& output,
                          Camera* const* cameras, int32_t count);

// A frame-local target of its own for one shadow map of size x size texels and the usage given,
// named "ShadowMap %s"; the whole target, or the failure rectangle.
ShadowRect CreateLightShadowMapTarget(const ShadowFrameArgs& args, int32_t size, int32_t usage, const char* pName);
