#pragma once

// Executing a frame graph's views on the render thread: each view in link order, its passes and
// sub-views in entry order. A pass runs when its pass-type masks allow it and it has records or
// clears; its targets are bound only when they differ from the bound set (a stack of four sets for
// sub-views that keep their parent's), cleared as asked, and its dispatches then its draws issued
// in ascending key order (equal keys in the order they were added). Every pass, run or not, gives
// back one use of each of its targets and dependencies, so frame-local targets return to the pool
// as soon as their last user is done.

#include "render/RenderFrameGraph.h"
#include "render/effects/EffectDrawExecution.h"

#include <cstdint>

class FrameTargetTable;

// What a pass clears when it runs.
struct RenderPassClears
{
    bool mbColor = false;
    bool mbDepth = false;
    bool mbStencil = false;
};

// Sees the execution: views and passes as they begin and end, and each record as it is issued with
// its key (skipped records too: the back end decides whether one can draw).
class RenderExecutionObserver
{
public:
    virtual ~RenderExecutionObserver() = default;
    virtual void OnViewBegin(const RenderView& view) = 0;
    virtual void OnViewEnd(const RenderView& view) = 0;
    // `runs` false: the pass is skipped (its target uses are released all the same).
    virtual void OnPassBegin(const RenderPass& pass, bool runs, const RenderPassClears& clears) = 0;
    virtual void OnPassEnd(const RenderPass& pass) = 0;
    virtual void OnDispatch(const DispatchCall& dispatch, uint64_t key) = 0;
    virtual void OnDraw(const DrawCall& draw, uint64_t key) = 0;
};

// The state of one execution: the target stack and what was last forwarded to the back end.
struct RenderExecuteState
{
    static constexpr int32_t kStackSize = 4;
    struct StackEntry
    {
        RenderTargetIDSet mTargets;
        bool mbBackBuffer = false;
        bool mbOnceHook = false;
    };

    StackEntry mStack[kStackSize];
    int32_t mTop = 0;
    uint32_t mFrameNumber = 0;
    bool mbHaveStateMode = false;
    int32_t mStateMode = 0;
    float mDepthRange[2] = {-1.0f, -1.0f};
    bool mbBackBufferUsed = false;
    EffectDrawContext mDraw;
    FrameTargetTable* mpTargets = nullptr;
    RenderExecutionObserver* mpObserver = nullptr;
    // Refused pushes onto the full target stack.
    uint32_t mRefusedPushes = 0;
    // The executing view's clip planes in clip space (the draw context points at them).
    Vector4 mClipPlanes[4];
    uint32_t mClipPlaneCount = 0;
};

// The view's user clip planes moved into clip space by its camera's view x projection, each
// divided by the length of its x, y, z part; a plane whose normal vanishes there (or that does
// not stay finite) becomes (0, 0, 0, 1), which clips nothing. 0 when the view has no clip planes or the device clips
// with its own (the view's clip-plane flag).
uint32_t TransformViewClipPlanes(const RenderView& view, Vector4 (&out)[4]);

// Whether a pass with required mask R and any-of mask A runs in a view whose typed passes with
// records are the bits B.
bool RenderPassRuns(uint32_t required, uint32_t anyOf, uint32_t bits);

// Pushes a target set onto the stack; false, the stack and its top unchanged, when it is full
// (asserted in debug builds).
bool PushRenderTargetStack(RenderExecuteState& state, const RenderExecuteState::StackEntry& entry);

// Executes the graph's views, then the companion graph's; true when a pass bound the back buffer.
bool ExecuteRenderGraphViews(RenderFrameGraph& graph, const RenderFrameGraph::ExecuteContext& context);
// One view (and its sub-views); `options` null for a view of the graph's list.
void ExecuteRenderView(RenderView& view, RenderExecuteState& state, uint32_t inheritedBits,
                       const RenderSubViewOptions* options);
// A view that is not executed gives back its targets' and dependencies' uses, through its sub-views.
void ReleaseRenderViewTargets(const RenderView& view, FrameTargetTable* targets);
// The pass's records that take part in the view, in issue order: ascending key, equal keys in
// insertion order; draws of primitive kind 0 never. The array is the calling thread's scratch,
// valid until its next call.
uint32_t OrderRenderPassDispatches(const RenderPass& pass, const RenderView& view, const DispatchCall* const*& out);
uint32_t OrderRenderPassDraws(const RenderPass& pass, const RenderView& view, const DrawCall* const*& out);
// The pass's dispatches then draws, each set in issue order.
void ExecuteRenderPassRecords(const RenderPass& pass, const RenderView& view, RenderExecuteState& state);
// Empties a view's entry list, sub-views first.
void ClearRenderViewEntries(RenderView& view);
