#pragma once

// The audio-thread message that creates Studio channels: "PlaySoundEventData" on the command queue
// makes an event (kind 0), snapshot (kind 1) or dialog (kind 2) channel and registers it under the
// main thread's channel id; any other kind creates nothing.

namespace SoundSystemInternal
{
namespace AudioThread
{

class State;

void RegisterEventChannelHandlers(State& state);

} // namespace AudioThread
} // namespace SoundSystemInternal
