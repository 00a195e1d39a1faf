#pragma once

// Event instances of the FMOD stand-in: one playing of an event description. An instance has a
// channel group of its own, which plays into the master bus ("bus:/") while that bus's channel
// group is locked, else into the master group; started, it plays what its event plays (the
// manifest's "plays" line) as one channel in that group: the embedded wave (its sample data when
// loaded, else the wave decoded at the start), or the sound the game hands over through the
// create-programmer-sound callback, which is called on the Studio system's loader thread (the
// destroy-programmer-sound callback too, once the instance has stopped). A one-shot event plays its
// sound once and stops at its end; any other loops it until stopped. A 3D event is heard from its
// 3D position (set3DAttributes) by inverse-distance rolloff from listener 0. An event that plays
// nothing is playing from its start until it is stopped.
//
// Playback states move only by these calls, by rendering (a sound that reaches its end) and by
// Studio::System::update, which brings them up to date: stopped → starting (a programmer sound not
// ready yet) → playing → stopping (stopped with fade-out: the sound plays out its current pass) →
// stopped. A released instance plays on until it stops, then is destroyed and its handle answers
// FMOD_ERR_INVALID_HANDLE. Unloading the event's bank destroys its instances.

#include "fmod/FmodStudio.h"

inline constexpr int32_t FMOD_STUDIO_PLAYBACK_PLAYING = 0;
inline constexpr int32_t FMOD_STUDIO_PLAYBACK_SUSTAINING = 1;
inline constexpr int32_t FMOD_STUDIO_PLAYBACK_STOPPED = 2;
inline constexpr int32_t FMOD_STUDIO_PLAYBACK_STARTING = 3;
inline constexpr int32_t FMOD_STUDIO_PLAYBACK_STOPPING = 4;

inline constexpr int32_t FMOD_STUDIO_STOP_ALLOWFADEOUT = 0;
inline constexpr int32_t FMOD_STUDIO_STOP_IMMEDIATE = 1;

// Event callback types (bits of the mask given to setCallback); only the programmer-sound pair is
// called by this stand-in.
inline constexpr uint32_t FMOD_STUDIO_EVENT_CALLBACK_CREATE_PROGRAMMER_SOUND = 0x80;
inline constexpr uint32_t FMOD_STUDIO_EVENT_CALLBACK_DESTROY_PROGRAMMER_SOUND = 0x100;
inline constexpr uint32_t FMOD_STUDIO_EVENT_CALLBACK_ALL = 0xFFFFFFFFu;

// What the programmer-sound callbacks exchange: the create callback sets `sound` (null plays
// nothing); the destroy callback is handed the same sound back, for the game to release.
struct FMOD_STUDIO_PROGRAMMER_SOUND_PROPERTIES
{
    const char* name = nullptr;
    FMOD::Sound* sound = nullptr;
    int32_t subsoundIndex = -1;
};

namespace FMOD
{
namespace Studio
{
class EventInstance;
}
} // namespace FMOD

// `parameters` is a FMOD_STUDIO_PROGRAMMER_SOUND_PROPERTIES for the programmer-sound types.
using FMOD_STUDIO_EVENT_CALLBACK = FMOD_RESULT (*)(uint32_t type, FMOD::Studio::EventInstance* event, void* parameters);

namespace FMOD
{
namespace Studio
{

// One parameter of one instance: its value, clamped to the parameter's range, starts at the default.
// A parameter named "Stop Trigger" set to its maximum lets a looping sound play out its pass, as
// the events that have one are made to end.
class ParameterInstance
{
public:
    bool isValid();
    FMOD_RESULT getDescription(FMOD_STUDIO_PARAMETER_DESCRIPTION* description);
    FMOD_RESULT getValue(float* value);
    FMOD_RESULT setValue(float value);

    ParameterInstance() = delete;
};

class EventInstance
{
public:
    bool isValid();
    FMOD_RESULT getDescription(EventDescription** description);
    // Starts (again, from the start, when it plays); FMOD_ERR_FORMAT when the event's wave cannot
    // be decoded.
    FMOD_RESULT start();
    FMOD_RESULT stop(int32_t mode);
    // The instance is destroyed once it has stopped (at once when it is stopped).
    FMOD_RESULT release();
    FMOD_RESULT getPlaybackState(int32_t* state);
    FMOD_RESULT setPaused(bool paused);
    FMOD_RESULT getPaused(bool* paused);
    FMOD_RESULT setVolume(float volume);
    FMOD_RESULT getVolume(float* volume);
    FMOD_RESULT set3DAttributes(const FMOD_3D_ATTRIBUTES* attributes);
    FMOD_RESULT get3DAttributes(FMOD_3D_ATTRIBUTES* attributes);
    // Milliseconds into the sound it plays (within the current pass of a loop); set before the start,
    // the sound starts there.
    FMOD_RESULT setTimelinePosition(int32_t position);
    FMOD_RESULT getTimelinePosition(int32_t* position);
    FMOD_RESULT getChannelGroup(ChannelGroup** group);
    FMOD_RESULT setUserData(void* userData);
    FMOD_RESULT getUserData(void** userData);
    FMOD_RESULT setCallback(FMOD_STUDIO_EVENT_CALLBACK callback, uint32_t callbackMask);
    // Releases a looping sound from its loop: it plays out its current pass and the event stops.
    // FMOD_ERR_EVENT_NOTFOUND for an event without a cue.
    FMOD_RESULT triggerCue();
    // FMOD_ERR_EVENT_NOTFOUND for a name the event has no parameter of.
    FMOD_RESULT getParameter(const char* name, ParameterInstance** parameter);
    FMOD_RESULT getParameterCount(int32_t* count);
    FMOD_RESULT getParameterByIndex(int32_t index, ParameterInstance** parameter);

    EventInstance() = delete;
};

} // namespace Studio
} // namespace FMOD
