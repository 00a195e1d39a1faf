#pragma once

// The audio thread's channels: registration under a new audio-thread id (and the main thread's id
// when it tracks the channel), look-up by the main thread's id, the per-pass update that collects
// the channels that stopped and reports them, and the whole-table operations of the thread's
// shutdown, the temporary shutdown and the listener. Audio thread only.

#include "core/object/Ptr.h"

#include <cstdint>

namespace SoundSystemInternal
{
namespace AudioThread
{

class Channel;
class State;
struct ChannelPassClock;

// Enters the channel in the table (or the channels added meanwhile while it is walked); a
// non-negative main-thread id then names it, replacing any channel that id named before.
void RegisterChannel(State& state, const Ptr<Channel>& channel);
// The live channel the main thread knows by `channelId`; null for a negative, unknown or gone id.
Channel* FindChannel(State& state, int32_t channelId);

// One update of every channel in audio-thread id order (none while the mixer is suspended); those
// that reached the stopped state are kept for ReportStoppedChannels. Channels registered meanwhile
// join the table afterwards, so they are first updated in the next pass. Sets mbChannelsOpening to
// whether a channel is still opening once the walk is done. `clock` is the pass's moment.
void UpdateChannels(State& state, const ChannelPassClock& clock);
// Whether a channel is still on its way to playing (created, waiting to start or opening its sound).
bool AnyChannelOpening(const State& state);
// Posts ChannelStopped for each stopped channel the main thread tracks, drops them, and forgets the
// main-thread ids of channels that are gone.
void ReportStoppedChannels(State& state);

// The thread ends: every channel stops at once and is destroyed.
void StopAllChannels(State& state);
// The temporary shutdown and the restart: every channel lets go of its FMOD objects, then takes
// them again.
void SuspendChannels(State& state);
void ResumeChannels(State& state);
// The listener moved: every channel places its stored 3D position again.
void ReapplyChannelPositions(State& state);
// Places a channel's stored 3D position relative to the listener and hands it to the channel.
void ApplyChannelPosition(State& state, Channel& channel);

void PostChannelPlayed(State& state, int32_t channelId, bool started);

} // namespace AudioThread
} // namespace SoundSystemInternal
