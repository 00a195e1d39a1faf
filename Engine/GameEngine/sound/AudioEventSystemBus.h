#pragma once

// A Studio bus, used when the master banks loaded: user volume is its fader, pause and mute its own.

#include "sound/AudioBus.h"

namespace FMOD
{
namespace Studio
{
class Bus;
}
} // namespace FMOD

namespace SoundSystemInternal
{
namespace AudioThread
{

class EventSystemBus : public Bus
{
public:
    void SetUserVolume(float volume) override;
    void SetPaused(bool paused) override;
    FMOD::ChannelGroup* GetChannelGroup() override;
    void ApplyMute() override;

    FMOD::Studio::Bus* mpStudioBus = nullptr;
    uint64_t mUnused = 0;
    float mUserVolume = 1.0f;
};

} // namespace AudioThread
} // namespace SoundSystemInternal
