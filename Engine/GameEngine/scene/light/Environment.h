#pragma once

// STAND-IN for the environment module, the height fog of a light-environment group: the least the light manager needs
// of it, until its module lands: it sits in one list of the manager and leaves it when it shuts down.

#include "core/object/ListNode.h"
#include "core/text/Symbol.h"

class Agent;
class LightManager;
class Scene;

class Environment : public ListNode<Environment, 0>
{
public:
    Environment() = default;
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;
    ~Environment() { Shutdown(); }

    // Leaves the light manager and forgets the agent. Safe to repeat.
    void Shutdown();
    // The agent's name, or the empty symbol without an agent.
    Symbol GetAgentName() const;

    Scene* mpScene = nullptr;
    Agent* mpAgent = nullptr;
    LightManager* mpLightManager = nullptr;
};
