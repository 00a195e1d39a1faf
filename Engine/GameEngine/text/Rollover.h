#pragma once

// Rollover: the agent module of "module_rollover.prop" (the cursor property set, mesh, text and
// text colours an agent shows while the cursor is over it). The rollover script functions read the
// keys; the module itself keeps, for each agent whose property set inherits the module's file, the
// cursor property set its "Rollover Cursor Props" names loaded and locked, moving the lock as the
// key changes. It lives on the agent's node and goes with the agent. Main thread only.

#include "core/object/Ptr.h"
#include "meta/MetaFwd.h"
#include "properties/PropertySet.h"
#include "resources/HandleLock.h"

class Agent;
class ResourceConcreteLocation;

class Rollover
{
public:
    Rollover() = default;
    Rollover(const Rollover&) = delete;
    Rollover& operator=(const Rollover&) = delete;
    // Removes its key callbacks, unlocks the cursor property set and lets go of the agent.
    ~Rollover();

    // The key callback of "Rollover Cursor Props": the lock moves from the old set to the new one.
    void SetCursorProps(Handle<PropertySet> cursorProps);

    Ptr<Agent> mpAgent;
    HandleLock<PropertySet> mhCursorProps;
};

// Writes "module_rollover.prop" (its five keys at their defaults) into the location, merged with a
// file already there.
bool RegisterRolloverModule(const Ptr<ResourceConcreteLocation>& location);
// When the module's set is a parent of the agent's property set: a Rollover bound to the agent's
// "Rollover Cursor Props" (fired once) and added to the agent's node. The object, or null.
Rollover* AttachRollover(Agent* agent, const Handle<PropertySet>& moduleProps);
// The agent's Rollover (on its node under the empty name), or null.
Rollover* FindRollover(Agent* agent);
// The cursors' look-up: whether the agent carries a Rollover, and the cursor property set it holds.
bool FindRolloverCursorProps(Agent* agent, Handle<PropertySet>& cursorProps);

// The module's set-up step during agent-module set-up, installed and removed by the text layer's
// start-up.
bool InstallRolloverModule();
void RemoveRolloverModule();

constexpr const char* MetaTypeNameOf(MetaTypeTag<Rollover>)
{
    return "Rollover";
}
template <>
MetaClassDescription* GetMetaClassDescription<Rollover>();
