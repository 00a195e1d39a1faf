#pragma once

// The record behind a channel handle, shared by the channel calls and the mixer.

#include "fmod/FmodChannel.h"
#include "fmod/FmodObjects.h"

#include <vector>

namespace fmodstandin
{

struct ChannelState : Object
{
    static constexpr ObjectKind kKind = ObjectKind::Channel;
    ChannelState() : Object(kKind) {}

    void* system = nullptr;
    void* sound = nullptr;
    void* group = nullptr;
    FMOD_MODE mode = FMOD_DEFAULT;
    float volume = 1.0f;
    float pitch = 1.0f;
    float frequency = 0.0f;
    float pan = 0.0f;
    bool paused = false;
    bool mute = false;
    int32_t loopCount = -1;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;
    uint32_t frames = 0;
    int32_t channels = 0;
    int32_t sampleRate = 0;
    // In source frames, with the fraction between two frames.
    double position = 0.0;
    FMOD_VECTOR position3D;
    float minDistance = 1.0f;
    float maxDistance = 10000.0f;
    FMOD_CHANNELCONTROL_CALLBACK callback = nullptr;
    void* userData = nullptr;
    std::vector<void*> dsps;
    // Send levels to the four reverb instances.
    float reverbWet[4] = {};
};

// A channel's mode holds what a channel may change: the loop, 2D/3D and roll-off groups. setMode
// replaces a group only when the new mode names one of its flags, so turning the loop off keeps a
// 3D channel 3D.
inline constexpr FMOD_MODE kChannelLoopModes = 0x1 | 0x2 | 0x4;
inline constexpr FMOD_MODE kChannelDimensionModes = 0x8 | 0x10;
inline constexpr FMOD_MODE kChannelRolloffModes = 0x100000 | 0x200000 | 0x400000 | 0x800000 | 0x4000000;
inline FMOD_MODE MergeChannelMode(FMOD_MODE current, FMOD_MODE change)
{
    for (FMOD_MODE group : {kChannelLoopModes, kChannelDimensionModes, kChannelRolloffModes})
        if ((change & group) != 0)
            current = (current & ~group) | (change & group);
    return current;
}

struct LowLevelSystemState;
struct DspState;
// Takes a channel out of its system's playing list (the mixer no longer renders it); the record
// stays until RemoveObject. Callers hold ObjectLock().
void DetachChannel(LowLevelSystemState& system, void* channel);
// Takes a DSP off the group or channel it filters. Callers hold ObjectLock().
void DetachDspFromOwner(DspState& dsp, void* handle);
// Detaches and removes every channel of the system, without callbacks (the system goes).
void ReleaseSystemChannels(LowLevelSystemState& system);

} // namespace fmodstandin
