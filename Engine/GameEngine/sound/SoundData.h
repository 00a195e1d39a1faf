#pragma once

// SoundData: a sound file as a resource ("wav"). The record never reads the file: it names the
// sound and the location that holds it, and the audio thread opens the file there when the sound is
// preloaded or played. It keeps the length the audio thread measured, and whether the sound is to be
// streamed rather than loaded whole (set by whoever plays it last).
//
// Main thread only.

#include <cstdint>

#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "resources/Handle.h"

class HandleObjectInfo;
class PropertySet;
class ResourceConcreteLocation;

class SoundData
{
public:
    SoundData();
    // A sound found at a location (the record holds one reference on it).
    SoundData(Ptr<ResourceConcreteLocation> location, const Symbol& name);
    SoundData(const SoundData& other);
    SoundData& operator=(const SoundData& other);
    ~SoundData();

    // The cached length while it is above 0 and no new measurement is forced; otherwise the audio
    // thread's answer (0 while the sound system is absent or disabled), which is cached.
    float GetLength(bool force = false);
    // Seconds; -1 until measured, and 0 or below counts as unknown.
    float GetCachedLength() const { return mLength; }
    void SetCachedLength(float seconds) { mLength = seconds; }
    // Play as stream: the audio thread streams the file instead of loading it whole.
    void SetPlaybackFlag(bool stream) { mbPlayAsStream = stream; }
    bool GetPlaybackFlag() const { return mbPlayAsStream; }
    // The name of the location holding the sound; empty without one.
    Symbol GetLocationName() const;

    // Asks the audio thread to read the sound ahead (current preload batch, at once, kept for no
    // particular time); nothing without a running sound system.
    void QueueForPreload() const;
    // Gives one use of the sound back to the audio thread's cache.
    void Unload() const;

    // The module set "module_sound_data.prop" that every sound's own properties descend from:
    // written into the location with its keys and defaults (an existing file is merged and saved
    // only when something changed). False when it could not be written.
    static bool CreateModuleProperties(const Ptr<ResourceConcreteLocation>& location);
    // The sound's own set ("<name>.prop") when one exists, loads and descends from the module set;
    // otherwise the module set.
    static Handle<PropertySet> GetSoundProperties(const SoundData& sound);

    // Plays the sound for a chore resource: the request is the chore's attach request (its type
    // belongs to the chores, above the sound layer), which the chores' player turns into a play of
    // the sound system. The chores fill the slot at start-up; while it is empty nothing plays.
    using ChoreResourcePlayer = int32_t (*)(SoundData& sound, void* attachRequest);
    static void SetChoreResourcePlayer(ChoreResourcePlayer player);
    // Runs the chore resource player; 0 while it is empty.
    int32_t PlayForChoreResource(void* attachRequest);

    Symbol mName;
    Ptr<ResourceConcreteLocation> mpLocation;
    float mLength = -1.0f;
    bool mbPlayAsStream = false;
    // The record that owns the object (not counted).
    HandleObjectInfo* mpHandleObjectInfo = nullptr;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<SoundData>)
{
    return "SoundData";
}
template <>
MetaClassDescription* GetMetaClassDescription<SoundData>();

// The meta operation ids that SoundData answers by writing a fixed number into the integer it is
// given.
inline constexpr int32_t kSoundDataAnswersZeroOperation = 30;
inline constexpr int32_t kSoundDataAnswersTwoOperation = 69;

// Start-up: builds the description of SoundData.
void RegisterSoundDataType();
