#pragma once

// What the channel update reads of the sound system besides the channel: its modes, its bus map and
// the engine's time scale.

#include "core/text/Symbol.h"
#include "sound/SoundMainThreadBus.h"

#include <map>

struct ChannelUpdateContext
{
    // The audio thread built its buses from the bus descriptions.
    bool mbMixerMode = false;
    // The audio thread loaded the Studio master banks.
    bool mbEventMode = false;
    const std::map<Symbol, SoundSystemInternal::MainThread::Bus>* mpBuses = nullptr;
    // The engine's time scale (what GetTimeScale answers).
    float mEngineTimeScale = 1.0f;
};

// The channel volume below which a channel is sent silence.
inline constexpr float kAudibleVolume = 0.01f;
