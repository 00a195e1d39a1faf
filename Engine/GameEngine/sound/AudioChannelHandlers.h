#pragma once

// The audio-thread messages that create and change channels: "PlaySoundData" (a low-level
// channel), "StopChannel", "PauseChannel", "ChangeChannelParameter", "ChangeChannelEventParameter",
// "ChangeChannel3dPostion", and the low-level channels' "SetChannelLooped",
// "ChangeChannelEffectEnabled", "ChangeChannelBus" and "ChangeChannelSnapshot" on the command
// queue; "ChannelTimelinePosition" on the immediate queue. A message for an unknown channel id, or
// a low-level message for another kind of channel, does nothing.
//
// "ChangeChannelSnapshot" carries at 8 a SnapshotDefinition pointer holding one reference that the
// sender gave up (Ptr::Detach) or null: the handler takes that reference over, whether or not it
// finds the channel.

namespace SoundSystemInternal
{
namespace AudioThread
{

class State;

void RegisterChannelHandlers(State& state);

} // namespace AudioThread
} // namespace SoundSystemInternal
