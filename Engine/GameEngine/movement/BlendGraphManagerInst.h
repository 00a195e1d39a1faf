#pragma once

// BlendGraphManagerInst: the six graphs of a blend graph manager playing on one agent (start, loop
// and stop, for free walking and for chored movement). One graph instance per graph is made up
// front; a small scheduler queues graphs, makes the first current at once, and lets a later one
// take over only inside an ease-out window of the current graph whose letter it can ease into,
// cross-fading over the manager's transition time. The instance is the object data of the manager
// controller (the parent of every graph controller) and owns its graph instances. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "containers/Map.h"
#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "movement/BlendGraphInst.h"
#include "movement/BlendGraphManager.h"
#include "playback/PlaybackController.h"
#include "resources/Handle.h"

class Agent;

class BlendGraphManagerInst
{
public:
    struct PlaybackData
    {
        Ptr<PlaybackController> mpController;
        BlendGraphInst* mpGraphInst = nullptr;
        int32_t mKind = 0;
    };
    // An explicit nothing: queued, it makes the manager drop its current graph.
    static PlaybackData kEmptyPlaybackData;

    enum State : int32_t
    {
        eState_Inactive = 0,
        eState_StartScheduled = 1,
        eState_Starting = 2,
        eState_LoopScheduled = 3,
        eState_Looping = 4,
        eState_StopScheduled = 5,
        eState_Stopping = 6,
    };
    // The display text of a state ("Invalid" for any other value).
    static const char* StateText(int32_t state);

    // The ease-out letter (D) during which a stop graph is not done.
    static constexpr int32_t kStopNotDoneLetter = 4;

    // Makes the instance on the agent, attaches it to the manager controller and makes the graphs
    // (null when it cannot be attached). The manager resource must have its handle set.
    static BlendGraphManagerInst* Create(BlendGraphManager& resource, Ptr<Agent> agent,
                                         Ptr<PlaybackController> controller);

    BlendGraphManagerInst(Ptr<Agent> agent, Handle<BlendGraphManager> manager, Ptr<PlaybackController> controller);
    ~BlendGraphManagerInst();
    BlendGraphManagerInst(const BlendGraphManagerInst&) = delete;
    BlendGraphManagerInst& operator=(const BlendGraphManagerInst&) = delete;

    void CreateGraphs();
    BlendGraphInst* CreateGraphInst(const Handle<BlendGraph>& graph, Ptr<PlaybackController> controller, int32_t kind);
    void QueueStart(bool preferFreewalk);
    void QueueStop(bool preferFreewalk);
    // One frame; true when a non-looping graph reached its end.
    bool Update(float dt);
    void Reset();
    // Stops and forgets every graph and lets go of agent, controller and resource (also the manager
    // controller's stopped callback).
    void StopGraphs(PlaybackController* pIgnored);
    void StopCurrent();
    int32_t GetState() const;
    bool IsStopDone() const;
    bool IsManualSteering() const;
    void SetTransitionHold(bool on);
    void CancelQueuedStops();

    // The record of a key, or null when that graph has none.
    PlaybackData* Find(const Symbol& key);
    static bool IsUsable(const PlaybackData* pData);

    Ptr<PlaybackController> mpController;
    Handle<BlendGraphManager> mhManager;
    Ptr<Agent> mpAgent;
    std::vector<PlaybackData*> mQueue;
    Map<Symbol, PlaybackData> mPlaybackData;
    bool mbTransitioning = false;
    float mTransitionRemaining = 0.0f;
    float mTransitionTime = 0.3f;
    PlaybackData* mpCurrent = nullptr;
    PlaybackData* mpIncoming = nullptr;
    int32_t mState = eState_Inactive;
    bool mbReset = false;

private:
    void Enqueue(PlaybackData* pData);
    bool IsKnown(const PlaybackData* pData) const;
    void AdvanceQueue();
    void TryBeginTransition();
    void BeginTransition(PlaybackData* pData, int32_t letter);
    void UpdateTransition(float dt);
    bool UpdateTransitionWeight(float dt);
    void UpdateState();
    void RemoveQueuedThrough(size_t index);
    // Contribution 0 on the record's controller when it is usable.
    static void Silence(PlaybackData* pData);
    // The record becomes current at full contribution, out of any transition.
    void MakeCurrent(PlaybackData* pData);
    PlaybackData* PickFamily(const Symbol& preferred, const Symbol& other);

    std::vector<std::unique_ptr<BlendGraphInst>> mGraphInsts;
};

// The keys of the six graphs.
namespace BlendGraphKeys
{
inline const char* const kFreewalkStart = "Freewalk Start";
inline const char* const kFreewalkLoop = "Freewalk Loop";
inline const char* const kFreewalkStop = "Freewalk Stop";
inline const char* const kChoredMovementStart = "Chored Movement Start";
inline const char* const kChoredMovementLoop = "Chored Movement Loop";
// Kept without its space: stored data names it so.
inline const char* const kChoredMovementStop = "ChoredMovement Stop";
} // namespace BlendGraphKeys

constexpr const char* MetaTypeNameOf(MetaTypeTag<BlendGraphManagerInst>)
{
    return "BlendGraphManagerInst";
}
template <>
MetaClassDescription* GetMetaClassDescription<BlendGraphManagerInst>();
