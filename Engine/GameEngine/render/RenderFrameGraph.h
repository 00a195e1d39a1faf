#pragma once

// The graph a frame is drawn from: its scene records and views (render/frame/RenderGraphRecords.h),
// executed on the thread that holds the device in link order (render/frame/RenderGraphExecution.h),
// after an ordered list of callbacks the shell's older parts still add. A callback says whether it
// drew into the back buffer; the execution asks for a present when one did or when a pass bound the
// back buffer. The graph, its records and its lists live on the frame's linear heap (no general-heap
// allocation per frame); Clear drops the callbacks and every list.

#include "render/frame/RenderGraphRecords.h"

#include <cstdint>

class FrameTargetTable;
class EffectInputLayoutTable;
struct QXEffectProgram;
class EffectParameterBindings;
class GFXPlatformContext_DX11;
class RenderExecutionObserver;
class LinearHeap;
class RenderFrameUpdateList;

class RenderFrameGraph
{
public:
    // What a callback is handed when the graph executes.
    struct ExecuteContext
    {
        RenderFrameGraph* mpThreadGraph = nullptr;        // the render thread's own graph (overlays)
        RenderFrameUpdateList* mpFrameUpdates = nullptr;  // the frame's applied resource work
        RenderFrameUpdateList* mpThreadUpdates = nullptr; // the render thread's own resource work
        uint32_t mFence = 0;
        uint64_t* mpRecordValue = nullptr; // the execution record handed round by the render thread
        uint32_t* mpRecordCount = nullptr;
        FrameTargetTable* mpFrameTargets = nullptr;             // the textures behind the frame's render target ids
        EffectParameterBindings* mpParameterBindings = nullptr; // the frame's bound effect parameters
        // The device the records draw on and its input layouts (null: the started platform context
        // and the effect cache's table).
        GFXPlatformContext_DX11* mpDevice = nullptr;
        EffectInputLayoutTable* mpInputLayouts = nullptr;
        RenderExecutionObserver* mpObserver = nullptr; // sees the views, passes and records run
    };
    // Answers true when it bound (and so drew into) the back buffer.
    using Callback = bool (*)(void* userData, const ExecuteContext& context);

    RenderFrameGraph(LinearHeap& heap, int32_t frameNumber, RenderFrameUpdateList* updates);
    ~RenderFrameGraph() = default;
    RenderFrameGraph(const RenderFrameGraph&) = delete;
    RenderFrameGraph& operator=(const RenderFrameGraph&) = delete;

    static constexpr uint32_t kFlagNoLinearDepth = 0x20000;
    static constexpr int32_t kLinearDepthFeature = 8;

    // Opens the graph for building; callbacks may be added until Finish. The first call binds the
    // frame's built-in targets every draw may sample (depth, linear depths, stencil, G-buffers,
    // occlusion, light-environment shadows, HBAO) in a group of the graph's parameters; on the main
    // thread, which owns the resource and program lookups, it also takes the frame-wide program,
    // marks the static black and white textures used and binds the random lookup texture and, at
    // quality levels 2 and 3, the tetrahedral one. The static parameter buffer is marked used in
    // the graph's frame.
    void Setup();
    // Appends a callback; false (nothing added) when the graph is finished or the heap has no room.
    bool AddCallback(Callback callback, void* userData);
    // Closes the graph for building (the render thread prepares its own graph this way): every
    // scene record fills its camera-view blocks, in record order.
    void Finish();
    // Runs the callbacks in order; true when one of them drew into the back buffer (the frame asks
    // to be presented).
    bool Execute(const ExecuteContext& context);
    // Drops every callback (the graph is discarded without running them).
    void Clear();
    // Nothing to run: no callback and no view (Execute would draw nothing and call no device).
    bool IsEmpty() const { return mpFirst == nullptr && mViews.mpHead == nullptr; }

    // A graph that must never be presented (drawn for a capture, say).
    void SetNoPresent(bool noPresent) { mbNoPresent = noPresent; }
    bool IsNoPresent() const { return mbNoPresent; }
    bool IsSetUp() const { return mbSetUp; }
    bool IsFinished() const { return mbFinished; }
    int32_t GetFrameNumber() const { return mFrameNumber; }
    int32_t GetCallbackCount() const { return mCount; }
    RenderFrameUpdateList* GetUpdateList() const { return mpUpdates; }

    // ---- records ------------------------------------------------------------------------------
    // A scene record appended to the graph's list (an empty one stands for no scene); null without
    // memory.
    RenderSceneRecord* AddSceneRecord(const RenderSceneRecordRequest& request);
    RenderSceneRecord* AddEmptySceneRecord();
    // A view of the record, appended to (or put first in) the frame's views and, for scene kinds,
    // the record's scene views; null without memory.
    RenderView* AddView(RenderSceneRecord& record, const RenderViewParams& params);
    RenderView* AddViewFirst(RenderSceneRecord& record, const RenderViewParams& params);
    void LinkView(RenderView* view);
    void LinkViewFirst(RenderView* view);

    LinearHeap& GetHeap() const { return mHeap; }
    const RenderViewList& GetViews() const { return mViews; }
    const RenderSceneRecordList& GetSceneRecords() const { return mSceneRecords; }
    DrawParameters& GetParameters() { return mParameters; }
    EffectParameterGroup* GetParameterGroup() const { return mpParameterGroup; }
    QXEffectProgram* GetProgram() const { return mpProgram; }
    uint32_t GetFlags() const { return mFlags; }
    void SetFlags(uint32_t flags) { mFlags = flags; }
    bool IsRequestedFrame() const { return mbRequestedFrame; }
    void SetRequestedFrame(bool requested) { mbRequestedFrame = requested; }
    uint64_t GetDefaultViewMarker() const { return mDefaultViewMarker; }
    uint64_t GetDefaultPassMarker() const { return mDefaultPassMarker; }

private:
    struct Entry
    {
        Callback mCallback;
        void* mpUserData;
        Entry* mpNext;
    };

    LinearHeap& mHeap;
    RenderFrameUpdateList* mpUpdates;
    Entry* mpFirst = nullptr;
    Entry* mpLast = nullptr;
    RenderViewList mViews;
    RenderSceneRecordList mSceneRecords;
    DrawParameters mParameters; // what every scene record starts from
    EffectParameterGroup* mpParameterGroup = nullptr;
    QXEffectProgram* mpProgram = nullptr; // the frame-wide program
    uint64_t mDefaultViewMarker = 0;
    uint64_t mDefaultPassMarker = 0;
    uint32_t mFlags = 0;
    int32_t mFrameNumber;
    int32_t mCount = 0;
    bool mbSetUp = false;
    bool mbFinished = false;
    bool mbNoPresent = false;
    bool mbRequestedFrame = false;
};
