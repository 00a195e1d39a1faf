#pragma once

// What the sound system asks of scenes, agents and chore resources, which live in layers above
// sound, grouped by the layer that answers. An empty slot answers "none" (no scene, no position,
// no property set, no snapshot suite, reverb scale 1). Main thread only.

#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"
#include "core/text/Symbol.h"

#include <memory>
#include <utility>
#include <vector>

class ChoreResource;
class PlaybackController;
class SoundTrackValue;
class PropertySet;
class Scene;
class WeakPointerID;
struct ChannelPlayback;

namespace SoundBusSnapshot
{
class SnapshotSuite;
}

// Filled by the scene layer when it starts, emptied when it stops.
struct SoundSceneLayerHooks
{
    // The frame's scene: the bottom scene, or null when no scene is open.
    Scene* (*bottomScene)() = nullptr;

    // The listener and user-control volume steps.
    // The agent sound is placed relative to (its identity for a weak pointer) and its world
    // position; null when the scene has none.
    WeakPointerID* (*getPlayerOrigin)(Scene* scene, Vector3& position) = nullptr;
    // The world position and orientation of the agent sound is heard from; false when none.
    bool (*getListenerPlacement)(Scene* scene, Vector3& position, Quaternion& orientation) = nullptr;
    // "Sound Listener - Max Move Distance Before Lerp" of the scene's listener-interface agent; 0
    // when there is no such agent or key. Filled by the listener interface module when it is
    // built; until then the listener always jumps.
    float (*getListenerGlideDistance)(Scene* scene) = nullptr;
    // A float of the properties of the scene's own agent, searching parents; false when the scene
    // has no agent or the key is missing.
    bool (*getSceneAgentFloat)(Scene* scene, Symbol key, float& value) = nullptr;

    // The channel update and the channel starts.
    // The world position of the agent's node; false when the agent is gone.
    bool (*agentWorldPosition)(WeakPointerID* agent, Vector3& position) = nullptr;
    // The agent's name Symbol; empty when the agent is gone.
    Symbol (*agentName)(WeakPointerID* agent) = nullptr;
    // The agent's property set, or null.
    PropertySet* (*agentProperties)(WeakPointerID* agent) = nullptr;
    // The property set of the agent named "logic_game", or null.
    PropertySet* (*logicProperties)() = nullptr;
    // The scene's snapshot suite ("Scene Audio: Snapshot Suite") when it loads, or null.
    const SoundBusSnapshot::SnapshotSuite* (*sceneSnapshotSuite)(Scene* scene) = nullptr;
    // Outside mixer mode: the scene reverb's scale of the channel's reverb send. Filled by the scene
    // reverb when it is built; until then the send is not scaled.
    float (*sceneReverbScale)(const ChannelPlayback& playback) = nullptr;
};

// Filled by the chores when they start, emptied when they stop.
struct SoundChoreHooks
{
    // The channel update: a chore resource's audio property lists (its mResourceProperties), or
    // null.
    PropertySet* (*resourceProperties)(ChoreResource* resource) = nullptr;

    // The chore-driven tracks of a played sound (its main values and the enclosing chores'
    // contributions). Only float values count; null when there is none.
    // The chore resource's control-animation value of that name.
    std::shared_ptr<const SoundTrackValue> (*resourceValue)(ChoreResource* resource, Symbol name) = nullptr;
    // Every value of the resource's control animation, in order, with its name.
    void (*resourceValues)(ChoreResource* resource,
                           std::vector<std::pair<Symbol, std::shared_ptr<const SoundTrackValue>>>& values) = nullptr;
    // The value of that name in the animation of the own property agent's resource of the chore the
    // controller plays.
    std::shared_ptr<const SoundTrackValue> (*choreAgentValue)(const PlaybackController& controller,
                                                              Symbol name) = nullptr;
};

struct SoundSceneHooks
{
    SoundSceneLayerHooks scene;
    SoundChoreHooks chores;
};

// The slots in force (all empty until their owners fill them).
SoundSceneHooks& GetSoundSceneHooks();
