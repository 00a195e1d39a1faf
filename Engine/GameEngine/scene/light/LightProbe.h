#pragma once

// STAND-IN for the light probe module, a volume of probe and reflection capture settings: the least the light manager
// needs of it, until its module lands: it sits in one list of the manager and leaves it when it shuts down.

#include "core/object/ListNode.h"
#include "core/text/Symbol.h"

class Agent;
class LightManager;
class Scene;

class LightProbe : public ListNode<LightProbe, 0>
{
public:
    LightProbe() = default;
    LightProbe(const LightProbe&) = delete;
    LightProbe& operator=(const LightProbe&) = delete;
    ~LightProbe() { Shutdown(); }

    // Leaves the light manager and forgets the agent. Safe to repeat.
    void Shutdown();
    // The agent's name, or the empty symbol without an agent.
    Symbol GetAgentName() const;

    Scene* mpScene = nullptr;
    Agent* mpAgent = nullptr;
    LightManager* mpLightManager = nullptr;
};
