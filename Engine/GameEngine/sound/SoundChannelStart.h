#pragma once

// Starting a new channel at the flush: the play message of its playback's kind, carrying the
// channel's current values, on the command queue's write buffer.

class DialogWaveMap;
class SoundCommandPosting;

namespace SoundSystemInternal
{
namespace MainThread
{
class ChannelState;
}
} // namespace SoundSystemInternal

// The console category of the channel trace: a detail line when a channel's start goes out and when
// the audio thread reports it stopped.
inline constexpr const char* kSoundChannelTraceCategory = "SoundChannel";

enum class ChannelStart
{
    // The play message went out.
    eStarted,
    // The channel cannot start (stop already requested, nothing playable): it is erased without a
    // message.
    eFailed,
    // A message did not fit into the buffer: nothing was posted; the channel tries again next frame.
    eRefused,
};

// A voice line's wave is looked up in the dialog wave map (none: not in a map), then among the
// resources.
ChannelStart StartChannel(SoundCommandPosting& posting, SoundSystemInternal::MainThread::ChannelState& channel,
                          const DialogWaveMap* waves);
