#pragma once

// STAND-IN for the cinematic light module: the least the light manager needs of it, until its module lands: it sits in
// one list of the manager and leaves it when it shuts down.

#include "core/object/ListNode.h"
#include "core/text/Symbol.h"

class Agent;
class LightManager;
class Scene;

class CinematicLight : public ListNode<CinematicLight, 0>
{
public:
    CinematicLight() = default;
    CinematicLight(const CinematicLight&) = delete;
    CinematicLight& operator=(const CinematicLight&) = delete;
    ~CinematicLight() { Shutdown(); }

    // Leaves the light manager and forgets the agent. Safe to repeat.
    void Shutdown();
    // The agent's name, or the empty symbol without an agent.
    Symbol GetAgentName() const;

    Scene* mpScene = nullptr;
    Agent* mpAgent = nullptr;
    LightManager* mpLightManager = nullptr;
};
