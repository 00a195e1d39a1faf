#pragma once

// The graph a frame is drawn from, in its present reduced form: an ordered list of callbacks that
// run, on the thread that holds the device, when the graph executes. A callback says whether it drew
// into the back buffer; the execution asks for a present when one did. The graph and its list live
// on the frame's linear heap (no general-heap allocation per frame); Clear drops the callbacks.

#include <cstdint>

class FrameTargetTable;
class EffectParameterBindings;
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
    };
    // Answers true when it bound (and so drew into) the back buffer.
    using Callback = bool (*)(void* userData, const ExecuteContext& context);

    RenderFrameGraph(LinearHeap& heap, int32_t frameNumber, RenderFrameUpdateList* updates);
    ~RenderFrameGraph() = default;
    RenderFrameGraph(const RenderFrameGraph&) = delete;
    RenderFrameGraph& operator=(const RenderFrameGraph&) = delete;

    // Opens the graph for building; callbacks may be added until Finish.
    void Setup();
    // Appends a callback; false (nothing added) when the graph is finished or the heap has no room.
    bool AddCallback(Callback callback, void* userData);
    // Closes the graph for building (the render thread prepares its own graph this way).
    void Finish();
    // Runs the callbacks in order; true when one of them drew into the back buffer (the frame asks
    // to be presented).
    bool Execute(const ExecuteContext& context);
    // Drops every callback (the graph is discarded without running them).
    void Clear();

    // A graph that must never be presented (drawn for a capture, say).
    void SetNoPresent(bool noPresent) { mbNoPresent = noPresent; }
    bool IsNoPresent() const { return mbNoPresent; }
    bool IsSetUp() const { return mbSetUp; }
    bool IsFinished() const { return mbFinished; }
    int32_t GetFrameNumber() const { return mFrameNumber; }
    int32_t GetCallbackCount() const { return mCount; }
    RenderFrameUpdateList* GetUpdateList() const { return mpUpdates; }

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
    int32_t mFrameNumber;
    int32_t mCount = 0;
    bool mbSetUp = false;
    bool mbFinished = false;
    bool mbNoPresent = false;
};
