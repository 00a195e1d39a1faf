#pragma once

// The per-scene background sound the sound system keeps: one ambience and one piece of music per
// scene, asked for by the scenes' interface modules. Requests wait in a pending list (at most one
// per scene) until the next sound frame, whose ambience and music passes (filled in by the scene
// layer, which knows the scenes) start, replace, pause and stop the channels. Music entries own a
// controller that fades and keeps the music's time, and may outlive their scene ("detached") to be
// taken over by the next scene asking for the same music. Main thread only.

#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "sound/SoundReference.h"
#include "sound/SoundSystem.h"

#include <cstdint>
#include <vector>

class PlaybackController;
void PtrModifyRefCount(PlaybackController* controller, int delta);

// A request made during a frame, served by the next frame's pass.
struct SoundScenePendingRequest
{
    Symbol mSceneName;
    SoundReference mReference;
};

struct SoundAmbienceEntry
{
    Symbol mSceneName;
    // The scene's render order when the entry was made; entries are kept sorted by it.
    int32_t mSceneOrder = 0;
    int32_t mChannelId = -1;
    // What the scene asked for last (kind 0: nothing).
    SoundReference mSound;
};

struct SoundMusicEntry
{
    // Empty when detached.
    Symbol mSceneName;
    // -1 when detached.
    int32_t mSceneOrder = 0;
    int32_t mChannelId = -1;
    SoundReference mSound;
    Ptr<PlaybackController> mpController;
    bool mbDriftRequested = false;
    bool mbDetached = false;
    float mFadeTime = 0.0f;
    bool mbDontDrift = false;
};

struct SoundAmbienceSystem
{
    std::vector<SoundAmbienceEntry> mEntries;
    std::vector<SoundScenePendingRequest> mPending;
};

struct SoundMusicSystem
{
    std::vector<SoundMusicEntry> mEntries;
    std::vector<SoundScenePendingRequest> mPending;
};

// Replaces the scene's pending request, or appends one.
void StoreScenePendingRequest(std::vector<SoundScenePendingRequest>& pending, Symbol sceneName,
                              const SoundReference& reference);

// Stopping a music entry: a fade-out over its fade time when it has one and a controller that is not
// paused (the controller stops at the fade's end), otherwise the channel stops with its ending. The
// entry loses its channel id either way.
void StopMusicEntry(SoundSystem::Implementation& system, SoundMusicEntry& entry);
