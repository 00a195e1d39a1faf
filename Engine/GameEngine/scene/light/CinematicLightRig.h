#pragma once

// STAND-IN for the cinematic light rig module, three cinematic lights by agent name: the least the light manager needs
// of it, until its module lands: it sits in one list of the manager and leaves it when it shuts down.

#include "core/object/ListNode.h"
#include "core/text/Symbol.h"

class Agent;
class LightManager;
class Scene;

class CinematicLightRig : public ListNode<CinematicLightRig, 0>
{
public:
    CinematicLightRig() = default;
    CinematicLightRig(const CinematicLightRig&) = delete;
    CinematicLightRig& operator=(const CinematicLightRig&) = delete;
    ~CinematicLightRig() { Shutdown(); }

    // Leaves the light manager and forgets the agent. Safe to repeat.
    void Shutdown();
    // The agent's name, or the empty symbol without an agent.
    Symbol GetAgentName() const;

    Scene* mpScene = nullptr;
    Agent* mpAgent = nullptr;
    LightManager* mpLightManager = nullptr;
};
