#pragma once

// The trigger agent module: the agent's selectable box becomes a volume that notices other agents.
// Every frame each enabled trigger of an active scene tests the selectables of its scene (or only
// the agent its target name gives) against its own box; a selectable that starts to overlap is
// recorded as inside and raises "Entered", one that stops overlapping (or whose agent is hidden)
// leaves and raises "Exited". Each event calls a global script function at once: the named one
// with (entering agent, trigger agent), or with (trigger agent) alone in target mode; without a
// name, the function "<entering agent>Entered<trigger agent>" (or "Exited") with no arguments. A
// missing function is skipped silently; the entry or exit is recorded all the same.
//
// Script callbacks may destroy agents, selectables and triggers (the running one included) while
// the update walks: the walk goes over weak handles taken when it starts, so whatever dies is
// skipped, and after every callback it checks that the trigger, its agent, its box and its scene
// still live before going on. The inside set keeps weak handles too: a selectable that dies simply
// leaves it, without a callback.
//
// A copy takes the settings but not the identity: it has no agent, no inside set, no weak slot and
// is in no list. Main thread only.

#include <cstdint>
#include <vector>

#include "core/object/ListNode.h"
#include "core/object/Ptr.h"
#include "core/object/WeakPtr.h"
#include "core/text/String.h"
#include "meta/MetaFwd.h"

class Agent;
class PropertySet;
class ResourceConcreteLocation;
class Selectable;

class Trigger : public WeakPointerID, public ListNode<Trigger, 0>
{
public:
    // Appended to the list of triggers (creation order).
    Trigger();
    Trigger(const Trigger& other);
    Trigger& operator=(const Trigger&) = delete;
    ~Trigger() override;

    static LinkedList<Trigger, 0>& List();

    // The frame's trigger step: every trigger in list order.
    static void UpdateAll();
    // The dying agent's box leaves the inside set of every other trigger, without callbacks.
    static void ForgetAgent(Agent* pAgent);
    // Every inside set is emptied, without callbacks.
    static void ForgetAllInside();

    // Holds the agent, binds the four trigger keys and fires them once.
    void AttachToAgent(Agent* pAgent);
    Agent* GetAgent() const;

    // The tests and callbacks of this trigger alone.
    void Update();
    bool IsInside(const Selectable* pSelectable) const;
    // Forgets the selectable without a callback.
    void RemoveSelectable(const Selectable* pSelectable);
    // Live entries of the inside set, in order of entry.
    int32_t GetInsideCount() const;

    // Key callbacks.
    void SetEnteredCallback(String name) { mEnteredCallback = name; }
    void SetExitedCallback(String name) { mExitedCallback = name; }
    void SetTargetName(String name) { mTargetName = name; }
    void SetEnabled(bool bEnabled) { mbEnabled = bEnabled; }

    WeakPtr<Agent> mpAgent;
    std::vector<WeakPtr<Selectable>> mInside;
    String mEnteredCallback;
    String mExitedCallback;
    String mTargetName;
    bool mbEnabled = true;
};

// Writes every key of the trigger module's set with its default (the selectable keys it overrides
// included); the set's parent, the selectable module's set, is the caller's.
void WriteTriggerModuleDefaults(PropertySet& props);
// Writes "module_trigger.prop" into the location: the defaults under the selectable module's set.
bool RegisterTriggerModule(const Ptr<ResourceConcreteLocation>& location);
// The module's set-up step: a trigger for an agent whose properties inherit the module.
void SetupTriggerModule(Agent* pAgent);
// The start-up row of the trigger module: its set-up step and the scene-removal slot.
bool InstallTriggerModule();
void RemoveTriggerModule();

constexpr const char* MetaTypeNameOf(MetaTypeTag<Trigger>)
{
    return "Trigger";
}
template <>
MetaClassDescription* GetMetaClassDescription<Trigger>();
