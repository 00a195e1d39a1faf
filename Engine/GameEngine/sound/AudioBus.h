#pragma once

// A mixer bus on the audio thread: the group channels play into and that user volume, mute and
// pause act on. Two kinds derive from it: the Studio bus (event-system mode) and the low-level bus
// (a channel-group tree of our own). The audio thread's bus map owns them by count.

#include "core/text/String.h"

#include <atomic>
#include <cstdint>

namespace FMOD
{
class ChannelGroup;
}

namespace SoundSystemInternal
{
namespace AudioThread
{

// The user controls, and the bus kinds that name them (-1: any other bus).
enum UserControl : int32_t
{
    eUserControl_Master = 0,
    eUserControl_Music = 1,
    eUserControl_Voice = 2,
    eUserControl_Ambient = 3,
    eUserControl_Sfx = 4,
    eUserControl_Count = 5,
    eBusKind_Other = -1,
};

class Bus
{
public:
    virtual ~Bus() = default;
    // One pass of the audio thread; `now` is the pass's performance counter and `secondsPerCycle`
    // the length of its tick, both read once for all buses.
    virtual void Update(uint64_t, double) {}
    virtual float GetVolume() { return 1.0f; }
    virtual void SetVolume(float) {}
    virtual void SetUserVolume(float) {}
    virtual void SetPaused(bool) {}
    virtual bool HasLowPass() { return false; }
    virtual bool HasHighPass() { return false; }
    virtual FMOD::ChannelGroup* GetChannelGroup() { return nullptr; }
    virtual float GetReverbLevel() { return 1.0f; }
    virtual Bus* GetParent() { return nullptr; }
    virtual void ApplyMute() {}
    // The snapshot mix's level for this bus, in decibels (0 leaves the bus as it is), reached over
    // `seconds`. Buses without a mix of their own ignore it.
    virtual void FadeSnapshotLevel(float, float) {}

    std::atomic<int32_t> mRefCount{0};
    String mName;
    int32_t mKind = eBusKind_Other;
    uint8_t mbUserMute = 0;
    uint8_t mbSystemMute = 0;
    // The snapshot entry applied to this bus by the low-level mix, -1 for none.
    int32_t mAppliedSnapshotId = -1;
};

void PtrModifyRefCount(Bus* bus, int delta);

} // namespace AudioThread
} // namespace SoundSystemInternal
