#pragma once

// SoundGenericPlaybackModuleInstance<T>: what the three playback modules of an agent share (the 3D
// sound, the snapshot and the event emitter; T is the module class). A key change only raises the
// instance's dirty level (1 parameters, 2 play state, 3 sound) and puts it in T's dirty list; once
// a frame the sound frame walks each class's list, starts, restarts or stops the sounds through
// the sound system and pushes changed parameters to the channels the instance plays.
//
// T gives the hooks of the step (BuildSoundReference, PreparePlayParameters,
// ApplyChannelParameters) and its key bindings (kKeyBindings: a key row and how its value is
// stored). Key callbacks take no argument: each reads its key itself, and a value of another type
// than the row's reads as the row's default.
//
// Main thread only; the lists are not locked.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/object/Ptr.h"

class Agent;
class PlaybackController;
class PropertySet;
class SoundSystem;
struct SoundModuleKeyRow;
struct SoundPlayParameters;
struct SoundReference;

void PtrModifyRefCount(PlaybackController* controller, int delta);

// A sound an instance started and that has not stopped.
struct SoundModulePlaying
{
    Ptr<PlaybackController> mpController;
    int32_t mChannelId = -1;
};

template <class T>
class SoundGenericPlaybackModuleInstance
{
public:
    using Base = SoundGenericPlaybackModuleInstance<T>;

    enum : int32_t
    {
        eDirty_Clean = 0,
        eDirty_Parameters = 1,
        eDirty_PlayState = 2,
        eDirty_Sound = 3,
    };

    // One key of the module: its row and how its value reaches the instance (true: it changed).
    struct KeyBinding
    {
        const SoundModuleKeyRow* mpRow;
        bool (*mpStore)(T& instance, PropertySet& props, const SoundModuleKeyRow& row);
    };

    // The instances of T waiting for the frame's step, in the order they became dirty.
    struct DirtyList
    {
        Base* mpHead = nullptr;
        Base* mpTail = nullptr;
        int32_t mCount = 0;
    };
    static const DirtyList& GetDirtyList() { return sDirtyList; }

    // The frame's step for every instance of T in the dirty list (nothing waits while event banks
    // are still being settled: those instances keep their levels for the next frame).
    static void UpdateDirtyInstances();

    // Raises the level; appended to the dirty list when it was clean.
    void MarkDirty(int32_t level);
    // Ends every playing controller (its channel stops at its next update) and empties the array.
    void StopAll();
    // The stopped ring of a started controller: its entry leaves the playing array.
    void OnPlaybackStopped(PlaybackController* controller);
    // A forwarded key changed: the parameters are pushed again.
    void OnParametersChanged() { MarkDirty(eDirty_Parameters); }

    int32_t GetDirtyLevel() const { return mDirtyLevel; }
    Agent* GetAgent() const { return mpAgent; }
    const std::vector<SoundModulePlaying>& GetPlaying() const { return mPlaying; }
    float GetVolume() const { return mVolume; }
    bool IsLooping() const { return mbLoop; }
    bool ShouldPlay() const { return mbPlay; }

    SoundGenericPlaybackModuleInstance(const SoundGenericPlaybackModuleInstance&) = delete;
    SoundGenericPlaybackModuleInstance& operator=(const SoundGenericPlaybackModuleInstance&) = delete;

    // Fields the key bindings store into.
    float mVolume = 1.0f;
    bool mbLoop = false;
    bool mbDrawSpheres = false;
    bool mbPlay = false;

protected:
    // Starts at level 3 in the dirty list.
    explicit SoundGenericPlaybackModuleInstance(Agent* agent);
    ~SoundGenericPlaybackModuleInstance() { Release(); }

    // Registers a callback for every key binding of T on the agent's set and fires them once.
    void BindKeys();
    // What destruction does (callbacks removed, sounds ended, out of the list, agent forgotten);
    // the module calls it before its own fields go. Running it again does nothing more.
    void Release();
    // The agent's property set, or null.
    PropertySet* GetAgentProps() const;

private:
    template <size_t I>
    void OnKeyChanged();
    template <size_t... I>
    void AddKeyCallbacks(PropertySet& props, std::index_sequence<I...>);
    void Update(SoundSystem* system);
    void Start(SoundSystem* system);
    void Unlink();

    Base* mpDirtyPrev = nullptr;
    Base* mpDirtyNext = nullptr;
    int32_t mDirtyLevel = eDirty_Clean;
    bool mbInDirtyList = false;
    Agent* mpAgent = nullptr;
    std::vector<SoundModulePlaying> mPlaying;

    static inline DirtyList sDirtyList;
};
