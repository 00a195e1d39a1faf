#pragma once

// The channel of low-level mode: a sound data resource played as a low-level FMOD sound taken from
// the audio thread's sound cache, with volume, pitch, pan, 3D placement, a reverb send, three
// optional effects (pan, low-pass, high-pass), a loop tail played out on a sync point when it is
// stopped, and an optional snapshot of the low-level mix. Audio thread only.

#include "sound/AudioChannel.h"
#include "sound/AudioSoundCache.h"

namespace FMOD
{
class Channel;
class DSP;
class Sound;
} // namespace FMOD

namespace SoundSystemInternal
{
namespace AudioThread
{

struct SnapshotDefinition;

enum class ChannelEffect : int32_t
{
    Pan = 0,
    LowPass = 1,
    HighPass = 2,
};

// The parameters of "ChangeChannelParameter" that only low-level channels take.
enum class LowLevelParameter : int32_t
{
    Pitch = 3,
    Pan = 5,
    SurroundDirection = 6,
    SurroundExtent = 7,
    LfeSend = 8,
    ReverbWet = 9,
    MinDistance = 10,
    MaxDistance = 11,
    LowPassCutoff = 12,
    HighPassCutoff = 13,
    SnapshotIntensity = 14,
};

class LowLevelChannel final : public Channel
{
public:
    // Asks the sound cache for the sound at once (at the restart when FMOD is shut down for the
    // while); the channel holds one use of it until it is suspended or destroyed.
    LowLevelChannel(State& state, int32_t audioId, const ChannelParameters& parameters, const SoundKey& key,
                    bool unloadWhenDone, bool stream);
    ~LowLevelChannel() override;

    void Stop(bool immediate) override;
    float GetPosition() override;
    float GetLength() override;
    float GetAudibility() override;
    bool IsLooped() override { return mParameters.looped != 0; }
    Ptr<Channel> Recreate() override;
    void Suspend() override;
    void Resume() override;
    bool HasFailed() override;
    void Prepare() override;
    bool IsPrepared() override { return mpSound != nullptr; }
    bool Start(float startSeconds) override;
    bool IsLoading() override;
    void ReleaseResources() override;
    void Update(float) override;
    void Set3DPosition(const Vector3& position) override;
    void ApplyVolume(float level) override;
    void ApplyPaused(bool paused) override;
    void Seek(float seconds) override;
    bool IsPlaying() override;
    LowLevelChannel* AsLowLevel() override { return this; }

    // A "ChangeChannelParameter" value for one of the low-level parameters.
    void SetParameter(LowLevelParameter parameter, float value);
    void EnableEffect(ChannelEffect effect, bool enabled);
    void SetLooped(bool looped);
    void SetBus(Symbol bus);
    void SetSnapshot(const Ptr<SnapshotDefinition>& snapshot, float intensity);

    FMOD::Channel* GetFmodChannel() const { return mpChannel; }
    FMOD::DSP* GetEffect(ChannelEffect effect) const { return mpEffects[static_cast<int32_t>(effect)]; }
    Symbol GetCurrentBus() const { return mCurrentBus; }
    bool HasLoopTail() const { return mbHasLoopTail; }
    int32_t GetSnapshotId() const { return mSnapshotId; }

private:
    // The pass's playing update with this class's operations called directly (the class is final).
    void UpdatePlaying(const ChannelPassClock& clock) override { UpdatePlayingAs<LowLevelChannel>(clock); }
    SoundKey CacheKey() const { return SoundKey{GetKey(), mSoundLocation}; }
    void RequestSound();
    void GiveSoundBack();
    bool Is3D() const { return mParameters.positional != 0; }
    bool IsEffectOn(ChannelEffect effect) const;
    void CreateEffect(ChannelEffect effect);
    void ApplyReverbSend();
    void SetEffectParameter(ChannelEffect effect, int32_t index, float value);

    // First: the pass asks it whether it plays, beside the base's owner.
    FMOD::Channel* mpChannel = nullptr;
    FMOD::Sound* mpSound = nullptr;
    FMOD::DSP* mpEffects[3] = {};
    Symbol mSoundLocation;
    Symbol mCurrentBus;
    bool mbUnloadWhenDone = false;
    bool mbStream = false;
    bool mbHasLoopTail = false;
    bool mbHoldsSound = false;
    int32_t mLoopEnd = -1;
    int32_t mSnapshotId = -1;
};

} // namespace AudioThread
} // namespace SoundSystemInternal
