#pragma once

// A bus of low-level mode: one channel group (and, for the buses with a user control, a user group
// below it that channels and child buses attach to), optional simple low-pass and high-pass
// filters, a volume from its description, and a reverb send that accumulates down the tree. It
// also carries the snapshot mix's level, in decibels, faded over time on each Update.

#include "core/object/Ptr.h"
#include "sound/AudioBus.h"

#include <cstdint>
#include <vector>

namespace FMOD
{
class DSP;
}

namespace SoundBusSystem
{
class BusDescription;
}

namespace SoundSystemInternal
{
namespace AudioThread
{

class LowLevelBus : public Bus
{
public:
    ~LowLevelBus() override;

    void Update(uint64_t now, double secondsPerCycle) override;
    float GetVolume() override;
    void SetVolume(float volume) override;
    void SetUserVolume(float volume) override;
    void SetPaused(bool paused) override;
    bool HasLowPass() override;
    bool HasHighPass() override;
    FMOD::ChannelGroup* GetChannelGroup() override { return mpAttachGroup; }
    float GetReverbLevel() override;
    Bus* GetParent() override { return mpParent; }
    void ApplyMute() override;
    void FadeSnapshotLevel(float level, float seconds) override;

    float GetReverbScaleChain();
    void SetReverbScale(float scale);
    void SetLowPassAmount(float amount);
    void SetHighPassAmount(float amount);
    // The high-pass cutoff for an amount: 22000 Hz at 0, the described cutoff at 1.
    static float HighPassCutoffOf(float describedCutoff, float amount);

    LowLevelBus* mpParent = nullptr;
    // The buses directly below, in creation order. Held by count: a second bus of a name already
    // in the bus map lives only here, and goes with its parent.
    std::vector<Ptr<LowLevelBus>> mChildren;
    uint64_t mLastUpdate = 0;
    FMOD::ChannelGroup* mpMainGroup = nullptr;
    FMOD::ChannelGroup* mpUserGroup = nullptr;
    FMOD::ChannelGroup* mpAttachGroup = nullptr;
    FMOD::DSP* mpLowPass = nullptr;
    FMOD::DSP* mpHighPass = nullptr;
    const SoundBusSystem::BusDescription* mpDescription = nullptr;
    float mLinearVolume = 1.0f;
    float mOwnReverbLevel = 0.0f;
    float mAccumulatedReverbLevel = 0.0f;
    float mReverbScale = 1.0f;
    float mEffectiveReverbScale = 1.0f;
    float mLowPassCutoff = 22000.0f;
    float mHighPassCutoff = 0.0f;
    float mLowPassAmount = 1.0f;
    float mHighPassAmount = 1.0f;

    // The bus's own volume (SetVolume's argument) and the snapshot level's fade, in decibels.
    float mVolume = 1.0f;
    float mSnapshotLevel = 0.0f;
    float mSnapshotTarget = 0.0f;
    float mSnapshotRate = 0.0f; // decibels per second; 0 when the level sits at its target

private:
    void ApplyMainVolume();
};

} // namespace AudioThread
} // namespace SoundSystemInternal
