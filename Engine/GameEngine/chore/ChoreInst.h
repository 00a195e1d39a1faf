#pragma once

// ChoreInst: a chore being played, kept as the object data of the chore's playback controller (type
// ChoreInst, empty name), where the controller's owners ask for it (HasChoreInst) and take it away
// (RemoveChoreInst). It keeps the chore locked, maps the chore's agent names to the scene agents
// that play them, and owns one ChoreAgentInst per resolved agent. Every live instance sits in one
// global list (oldest first) from its construction until its controller stops; the frame update
// (UpdateAll) lets the agent instances of those whose controller plays follow its time.
//
// The controller sits below the chores, so HasChoreInst and RemoveChoreInst are free functions here
// rather than members of the controller. Main thread only.

#include "chore/Chore.h"
#include "chore/ChoreAgentInst.h"
#include "containers/Map.h"
#include "core/object/ListNode.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "meta/MetaFwd.h"
#include "playback/PlaybackController.h"
#include "resources/HandleLock.h"

class Agent;
class PerAgentClipResourceFilter;
class Scene;

class ChoreInst;
inline void PtrModifyRefCount(ChoreInst*, int) {}

// List 0: the instances whose controller has not stopped (the frame walks them); list 1: every
// instance alive.
class ChoreInst : public ListNode<ChoreInst, 0>, public ListNode<ChoreInst, 1>
{
public:
    // A new instance joins the global list at its tail.
    ChoreInst();
    // A copy (the description's copy) takes a lock, a reference and the remap of its own; it plays
    // nothing (no agent instances) but is a live instance like any other.
    ChoreInst(const ChoreInst& other);
    ChoreInst& operator=(const ChoreInst&) = delete;
    // Unhooks from a controller still set, then kills it; destroys the agent instances.
    ~ChoreInst();

    // Moves the lock from the old chore's record to the new one.
    void SetChore(const Handle<Chore>& chore);
    // Stores the controller and hooks OnControllerStopped to it.
    void SetController(const Ptr<PlaybackController>& controller);
    PlaybackController* GetController() const { return mpController.Get(); }
    // The locked chore, loaded on demand; null for an empty handle.
    Chore* GetChore() const;

    // Resolves every chore agent to a scene agent and makes its agent instance.
    void CreateAgentInsts(Scene* scene, const Map<String, String>* remap, bool createWithoutAgents,
                          const HandleBase& applyTarget, int32_t applyFlags);
    // One agent instance for the chore agent (agent may be null); `out` is null when none was made.
    void CreateAgentInst(Ptr<ChoreAgentInst>& out, const Ptr<ChoreAgent>& choreAgent, const Ptr<Agent>& agent,
                         const Map<String, String>* remap);

    // The name after this instance's remap (one lookup); with followParents, on through every
    // parent instance in turn.
    String RemapAgentName(const String& name, bool followParents) const;
    ChoreAgentInst* FindAgentInst(const Agent* agent) const;
    // By the chore agent's name (as a Symbol), not the scene agent's.
    ChoreAgentInst* FindAgentInstByName(const Symbol& name) const;
    const LinkedList<ChoreAgentInst>& GetAgentInsts() const { return mAgentInsts; }

    // Lets every agent instance follow the chore controller's time.
    void UpdateTimeSync(bool unused = false);
    // The frame step: every listed instance whose controller is effectively playing.
    static void UpdateAll();
    // Whether the instance is in the global list (its controller has not stopped).
    bool IsListed() const;
    static int32_t CountInstances();
    // How many instances alive (playing or stopped) play this chore: while any does, its agents and
    // its resources' values are in use.
    static int32_t CountLiveInstancesOf(const Chore& chore);

    // The chore controller's stopped callback: unhook, raise the render delay, leave the list.
    void OnControllerStopped(PlaybackController* controller);

    HandleLock<Chore> mhChore;
    Ptr<PlaybackController> mpController;
    // Agent names of the chore to the names of the agents that play them.
    Map<String, String> mAgentNameRemap;
    PerAgentClipResourceFilter* mpClipFilter = nullptr;
    ChoreInst* mpParentInst = nullptr;

private:
    void Unlist();
    void UnhookController();
    ChoreAgentInst* LastAgentInstOf(const ChoreAgent* choreAgent) const;

    LinkedList<ChoreAgentInst> mAgentInsts;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<ChoreInst>)
{
    return "ChoreInst";
}
// Its object functions alone (chore/ChoreInstDescription.cpp), made on first use.
template <>
MetaClassDescription* GetMetaClassDescription<ChoreInst>();

// Whether the controller holds a running chore: object data of type ChoreInst under the empty name,
// with an object.
bool HasChoreInst(const PlaybackController& controller);
// The running chore of the controller, or null.
ChoreInst* GetChoreInst(const PlaybackController& controller);
// Unlinks the first such record and deletes its instance through the ChoreInst description; false
// when the controller holds none.
bool RemoveChoreInst(PlaybackController& controller);
// Whether a listed instance whose controller is starting or effectively playing plays the chore of
// that name (the chore is loaded on demand).
bool IsChorePlaying(const Symbol& choreName);

// Start-up: the instance's description and the chore's attach operation.
void RegisterChorePlaying();

// The remap used by every chore started without a non-empty remap of its own (scripts set it).
void SetChoreAgentRemap(const Map<String, String>& remap);
const Map<String, String>& GetChoreAgentRemap();
// Empties it (the chore layer's stop).
void ClearChoreAgentRemap();
