#pragma once

// Post effects as passes of a view. One generic builder turns a post-effect description into the
// passes of a view, building the post effects that produce its inputs first; glow, depth of field
// (which also composes the final colour pass), bokeh sprites and depth-range reduction have
// builders of their own. Game thread only: the frame build calls them while it makes a view's passes.
//
// Every builder answers false and adds nothing more when a program is missing, a target has no
// description or a producing post effect fails; passes already added for earlier inputs stay.

#include <cstdint>

#include "core/object/Ptr.h"
#include "render/RenderTargetIDSet.h"

class QXGFXBuffer;
class RenderFrameGraph;
class RenderFrameTargets;
struct RenderView;

constexpr int32_t kPostEffectInputOverrideCount = 8;

// The parameter types of a post effect's own inputs (sPostInput0..7) and of a compute effect's
// outputs (sPostOutput0..3).
constexpr int32_t kPostEffectInputParameter = 110;
constexpr int32_t kPostEffectOutputParameter = 106;

// What the caller asks of one post effect (made on its stack).
struct PostEffectParams
{
    // The static effect feature key of the program (POST_* bits).
    uint64_t mFeatureKey = 0;
    // Copied into every pass: the pass runs only when passes of these types have records.
    uint32_t mRequiredPassTypes = 0;
    // Used instead of the description's outputs when mbExplicitTargets is set.
    RenderTargetIDSet mExplicitTargets = RenderTargetIDSet();
    uint32_t mExplicitTargetsExtra = 0;
    // Render target ids replacing the description's inputs; -1 keeps the description's input.
    int32_t mInputOverrides[kPostEffectInputOverrideCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
    uint8_t mbExplicitTargets = 0;
    // The effect's last pass renders to the back buffer (the render view rectangle).
    uint8_t mbLastPassToBackBuffer = 0;
    // Either byte puts the effect's passes into a sub-view of its own.
    uint8_t mbOwnSubView = 0;
    uint8_t mbOwnSubViewSecond = 0;
    // The effect's first pass carries the view's once-per-frame hook.
    uint8_t mbFirstPass = 0;
};

// The depth-range readback of one view, kept across frames: the compute result, three staging
// copies written in turn and the one written two frames before, which the CPU may read now.
struct DepthRangeReadbackRing
{
    static constexpr uint32_t kStagingCount = 3;

    Ptr<QXGFXBuffer> mpResult;
    Ptr<QXGFXBuffer> mpStaging[kStagingCount];
    Ptr<QXGFXBuffer> mpReadable;
    uint32_t mWriteIndex = 0;

    // The staging copy this frame's result goes to.
    Ptr<QXGFXBuffer>& Current() { return mpStaging[mWriteIndex % kStagingCount]; }
    // After a frame queued its copy: the copy written two frames before becomes the readable one
    // and the write index moves on.
    void Advance();
};

// The generic builder: passes of the post effect `id` into the view (or its own sub-view).
bool RenderPostEffect(RenderView& view, RenderFrameTargets& targets, int32_t id, const PostEffectParams& params);

// Depth of field and bokeh into a sub-view of the view, then the final colour pass (post effect 0),
// which runs even when the depth-of-field steps fail; answers the final pass's result.
bool RenderDepthOfField(RenderFrameGraph& frame, RenderView& view, RenderFrameTargets& targets,
                        bool lastPassToBackBuffer);

// Glow: the glow sub-view's blur chain, then the glow pass into the view. The flag is not read.
void RenderGlow(RenderView& view, RenderFrameTargets& targets, bool unused);

bool RenderBokehSprites(RenderFrameGraph& frame, RenderView& view, RenderFrameTargets& targets);

// Reduces the input target to its depth range on the GPU and queues the readback into the ring.
bool RenderDepthReduction(RenderView& view, RenderFrameTargets& targets, DepthRangeReadbackRing& ring,
                          int32_t inputTarget);

// The effect parameter type through which a post effect reads the built-in target automatically
// when its program uses it; -1 for a target without one.
int32_t GetPostEffectTargetParameter(int32_t targetId);

// The anti-aliasing post effect the device settings ask for: 19 (copy), 18 (FXAA) or 17 (SMAA).
int32_t GetAntiAliasingPostEffect();
