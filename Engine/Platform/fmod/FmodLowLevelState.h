#pragma once

// The records behind the low-level handles, shared by the low-level and Studio halves of the stand-in.

#include "fmod/FmodChannel.h"
#include "fmod/FmodObjects.h"
#include "fmod/FmodOutput.h"

#include <string>
#include <vector>

namespace fmodstandin
{

class BankLoader;

struct LowLevelSystemState : Object
{
    static constexpr ObjectKind kKind = ObjectKind::LowLevelSystem;
    LowLevelSystemState() : Object(kKind) {}

    FMOD_FILE_OPEN_CALLBACK open = nullptr;
    FMOD_FILE_CLOSE_CALLBACK close = nullptr;
    FMOD_FILE_READ_CALLBACK read = nullptr;
    FMOD_FILE_SEEK_CALLBACK seek = nullptr;
    FMOD_SYSTEM_CALLBACK callback = nullptr;
    uint32_t callbackMask = 0;
    void* userData = nullptr;
    void* master = nullptr;
    FMOD_REVERB_PROPERTIES reverb[4];
    int32_t reverbSetCount = 0;
    bool mixerSuspended = false;
    // Every group and DSP made through this system, released with it.
    std::vector<void*> groups;
    std::vector<void*> dsps;
    // Every sound made through this system, released with it.
    std::vector<void*> sounds;
    // The channels playing, in the order they started.
    std::vector<void*> channels;
    // Where the listener stands, as 3D channels are heard from.
    FMOD_VECTOR listenerPosition;
    // The Studio system's loader, which runs non-blocking sound opens; null before initialize and
    // once release has begun.
    BankLoader* loader = nullptr;
    OutputDevice output;
};

struct ChannelGroupState : Object
{
    static constexpr ObjectKind kKind = ObjectKind::ChannelGroup;
    ChannelGroupState() : Object(kKind) {}

    std::string name;
    void* system = nullptr;
    void* parent = nullptr;
    std::vector<void*> children;
    std::vector<void*> dsps;
    float volume = 1.0f;
    bool mute = false;
    bool paused = false;
};

struct DspState : Object
{
    static constexpr ObjectKind kKind = ObjectKind::Dsp;
    DspState() : Object(kKind) {}

    int32_t type = 0;
    float parameters[8] = {};
    int32_t intParameters[8] = {};
    // The group or channel it filters.
    void* owner = nullptr;
    // A filter's biquad: feed-forward and feedback coefficients and a state per stereo side.
    float b[3] = {};
    float a[2] = {};
    float z[2][2] = {};
};

// A new low-level system with its master group; null when the pool has no room.
FMOD::System* CreateLowLevelSystem();
// Releases the system with every group, DSP and sound made through it (the output must be closed
// and the loader stopped).
void ReleaseLowLevelSystem(FMOD::System* system);
// Calls the system callback when its mask has the type; outside the object lock.
void CallSystemCallback(FMOD::System* system, uint32_t type);

} // namespace fmodstandin
