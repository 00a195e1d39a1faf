#pragma once

// The channel of a Studio snapshot: an event channel whose volume is the snapshot's intensity (its
// "Intensity" parameter placed between that parameter's minimum and maximum). A snapshot holds until
// it is stopped and always starts from its beginning; it has no place, pause or timeline.

#include "sound/AudioEventChannel.h"

namespace SoundSystemInternal
{
namespace AudioThread
{

class EventSnapshotChannel : public EventChannel
{
public:
    EventSnapshotChannel(State& state, int32_t audioId, const ChannelParameters& parameters, Symbol snapshotKey);

    bool IsLooped() override { return true; }
    bool UsesStartPosition() override { return false; }
    Ptr<Channel> Recreate() override;
    bool Start(float startSeconds) override;
    void ApplyVolume(float level) override;
    void Set3DPosition(const Vector3&) override {}
    void ApplyPaused(bool) override {}
    void Seek(float) override {}
};

} // namespace AudioThread
} // namespace SoundSystemInternal
