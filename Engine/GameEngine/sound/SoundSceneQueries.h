#pragma once

// What the sound system's listener and volume steps ask of a scene. Scenes and agents live in a
// layer above sound, so the scene layer fills these slots when it starts and empties them when it
// stops; an empty slot answers "none". Main thread only.

#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"
#include "core/text/Symbol.h"

class Scene;
class WeakPointerID;

struct SoundSceneQueries
{
    // The agent sound is placed relative to (its identity for a weak pointer) and its world
    // position; null when the scene has none.
    WeakPointerID* (*getPlayerOrigin)(Scene* scene, Vector3& position) = nullptr;
    // The world position and orientation of the agent sound is heard from; false when none.
    bool (*getListenerPlacement)(Scene* scene, Vector3& position, Quaternion& orientation) = nullptr;
    // "Sound Listener - Max Move Distance Before Lerp" of the scene's listener-interface agent; 0
    // when there is no such agent or key.
    float (*getListenerGlideDistance)(Scene* scene) = nullptr;
    // A float of the properties of the scene's own agent, searching parents; false when the scene
    // has no agent or the key is missing.
    bool (*getSceneAgentFloat)(Scene* scene, Symbol key, float& value) = nullptr;
};

SoundSceneQueries& GetSoundSceneQueries();
