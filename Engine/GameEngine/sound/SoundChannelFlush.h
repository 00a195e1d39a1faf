#pragma once

// The flush of the channels that changed this frame: for each, in order, its start, its stop, or the
// messages of its dirty bits. A message that does not fit ends the flush: the bits and event
// parameters whose messages got out are cleared from that channel, the rest of it and every later
// channel keep theirs for the next frame.

#include <cstddef>
#include <cstdint>
#include <vector>

class DialogWaveMap;
class SoundCommandPosting;

namespace SoundSystemInternal
{
namespace MainThread
{
class ChannelState;
}
} // namespace SoundSystemInternal

struct ChannelFlushResult
{
    // How many of the channels were flushed whole; fewer than all when a message did not fit.
    size_t mFlushed = 0;
    // Channels whose start failed, to be erased without a message.
    std::vector<int32_t> mSetAside;
};

// The dialog wave map serves the starts of voice lines (null: none).
ChannelFlushResult FlushChannels(SoundCommandPosting& posting,
                                 const std::vector<SoundSystemInternal::MainThread::ChannelState*>& channels,
                                 const DialogWaveMap* waves);
