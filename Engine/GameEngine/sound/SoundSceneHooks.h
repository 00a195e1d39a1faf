#pragma once

// What the channel update asks of agents, scenes and chore resources, which live in layers above
// sound: the scene layer and the chores fill these slots at their start. An empty slot answers
// nothing (no position, no property set, no snapshot suite, reverb scale 1).

#include "core/math/Vector3.h"
#include "core/text/Symbol.h"

class ChoreResource;
class PropertySet;
class Scene;
class WeakPointerID;
struct ChannelPlayback;

namespace SoundBusSnapshot
{
class SnapshotSuite;
}

struct SoundSceneHooks
{
    // The world position of the agent's node; false when the agent is gone.
    bool (*agentWorldPosition)(WeakPointerID* agent, Vector3& position) = nullptr;
    // The agent's name Symbol; empty when the agent is gone.
    Symbol (*agentName)(WeakPointerID* agent) = nullptr;
    // The agent's property set, or null.
    PropertySet* (*agentProperties)(WeakPointerID* agent) = nullptr;
    // The property set of the agent named "logic_game", or null.
    PropertySet* (*logicProperties)() = nullptr;
    // A chore resource's audio property lists (its mResourceProperties), or null.
    PropertySet* (*choreResourceProperties)(ChoreResource* resource) = nullptr;
    // The scene's snapshot suite ("Scene Audio: Snapshot Suite") when it loads, or null.
    const SoundBusSnapshot::SnapshotSuite* (*sceneSnapshotSuite)(Scene* scene) = nullptr;
    // Outside mixer mode: the scene reverb's scale of the channel's reverb send.
    float (*sceneReverbScale)(const ChannelPlayback& playback) = nullptr;
};

// The slots in force (all empty until their owners fill them).
SoundSceneHooks& GetSoundSceneHooks();
