#pragma once

// AfterEffect: the agent module that lets agents and their property files carry the key
// "Selectable" of "module_after_effect.prop". An agent whose property set inherits the module's file
// gets one AfterEffect on its node, mirroring the key into mSelectable; every AfterEffect sits in
// one global list, newest first. Nothing in the frame reads them. Main thread only.

#include "core/object/Ptr.h"
#include "meta/MetaFwd.h"
#include "properties/PropertySet.h"
#include "resources/Handle.h"

#include <cstdint>

class Agent;
class ResourceConcreteLocation;

class AfterEffect
{
public:
    AfterEffect() = default;
    AfterEffect(const AfterEffect&) = delete;
    AfterEffect& operator=(const AfterEffect&) = delete;
    // Removes the key callbacks bound to it, leaves the global list and lets go of the agent.
    ~AfterEffect();

    void SetSelectable(bool selectable) { mSelectable = selectable; }

    AfterEffect* mpPrev = nullptr;
    AfterEffect* mpNext = nullptr;
    Ptr<Agent> mpAgent;
    bool mSelectable = false;
};

// The global list of every AfterEffect.
struct AfterEffectList
{
    int32_t mCount = 0;
    AfterEffect* mpHead = nullptr;
    AfterEffect* mpTail = nullptr;
};
const AfterEffectList& GetAfterEffectList();

// Writes "module_after_effect.prop" ("Selectable" false) into the location.
bool RegisterAfterEffectModule(const Ptr<ResourceConcreteLocation>& location);
// When the module's set is a parent of the agent's property set: a new AfterEffect at the front of
// the list, bound to "Selectable" (fired once), added to the agent's node. The object, or null.
AfterEffect* AttachAfterEffect(Agent* agent, const Handle<PropertySet>& moduleProps);

// The module's set-up step during agent-module set-up (with the module's global handle), installed
// and removed by the scene layer's start-up.
bool InstallAfterEffectModule();
void RemoveAfterEffectModule();

constexpr const char* MetaTypeNameOf(MetaTypeTag<AfterEffect>)
{
    return "AfterEffect";
}
// One member, "mSelectable".
template <>
MetaClassDescription* GetMetaClassDescription<AfterEffect>();
