#pragma once

// The frame's views as a particle bucket's per-frame operation sees them, and what of the frame
// it schedules its work on: made on the frame heap by the bucket's render-object call (one list per
// bucket and frame), read on the main thread by UpdateParticleBucket.

#include <cstdint>

#include "core/math/Matrix4.h"
#include "core/math/Vector4.h"

class LinearHeap;
class RenderFrameUpdateList;
class RenderJobBatch;
struct RenderView;
struct SceneLightFrameData;

struct ParticleRenderView
{
    RenderView* mpView = nullptr;
    Matrix4 mViewMatrix; // world into view space, row vectors
    // World-space frustum planes (n, d), facing in: a point p is inside when n . p + d >= 0.
    Vector4 mPlanes[6];
};

struct ParticleRenderViews
{
    const ParticleRenderView* mpViews = nullptr;
    int32_t mCount = 0;
    // The frame's job batch: its counter counts every particle job, its callbacks range the draws.
    RenderJobBatch* mpJobBatch = nullptr;
    RenderFrameUpdateList* mpUpdates = nullptr;
    // The frame's heap: the job records live on it until the frame has been drawn.
    LinearHeap* mpHeap = nullptr;
    // The scene's light data of the frame (null when the scene has no light manager): what a lit
    // bucket's light-environment assignment chooses from.
    const SceneLightFrameData* mpLightFrameData = nullptr;
    uint32_t mFrameNumber = 0;
    int32_t mQualityLevel = 0;
};

// The views of a render-object call that have a camera and an alpha pass (the pass particles draw
// in), on the heap; null without memory or a heap. Each view's planes are those of its camera's view
// and projection.
struct RenderContext;
struct RenderViewChain;
ParticleRenderViews* MakeParticleRenderViews(const RenderViewChain& views, const RenderContext& context);
