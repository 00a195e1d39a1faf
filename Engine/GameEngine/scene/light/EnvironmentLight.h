#pragma once

// STAND-IN for the environment light module, until it lands: the least the light manager needs of
// it. Its light data record (type, mobility, groups, placement, colour ...) as the frame reads it,
// its baked data and its local shadow cache; it sits in the manager's list of its type and leaves it
// when it shuts down.

#include <cstdint>

#include "core/object/ListNode.h"
#include "core/text/Symbol.h"
#include "render/LightInternalData.h"
#include "scene/render/EnvLightData.h"

class Agent;
class EnvironmentTile;
class LightManager;
class Scene;

class EnvironmentLight : public ListNode<EnvironmentLight, 0>
{
public:
    EnvironmentLight() { mData.mStateBits = EnvLightData::kStateValid; }
    EnvironmentLight(const EnvironmentLight&) = delete;
    EnvironmentLight& operator=(const EnvironmentLight&) = delete;
    virtual ~EnvironmentLight() { Shutdown(); }

    // Leaves the light manager and forgets the agent. Safe to repeat.
    void Shutdown();
    Symbol GetAgentName() const;

    Scene* mpScene = nullptr;
    Agent* mpAgent = nullptr;
    EnvironmentTile* mpTile = nullptr;
    LightManager* mpLightManager = nullptr;
    // What the frame copies of the light each frame.
    EnvLightData mData;
    int32_t mHBAOParticipation = 0;
    QXLightEnvInternalData mInternalData;
    // Made on demand by the shadow code; the light owns it.
    void* mpShadowCache = nullptr;
};
