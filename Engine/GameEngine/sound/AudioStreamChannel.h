#pragma once

// The channel of a caller's PCM stream: an FMOD user stream whose read callback asks the caller's
// fill function for the next bytes. The stream loops over one pass of its buffer and never runs out
// of loops; each pass counts as one second of position, whatever the pass's length (a pass of the
// default length is one second of 4-byte samples). It reports the low-level kind but is not a
// low-level channel: the low-level-only messages pass it by. Audio thread only, but for the read
// callback, which runs on the mixing thread.

#include "fmod/FmodTypes.h"
#include "sound/AudioChannel.h"
#include "sound/SoundStreamDescription.h"

#include <atomic>
#include <cstdint>

namespace FMOD
{
class Channel;
class Sound;
} // namespace FMOD

namespace SoundSystemInternal
{
namespace AudioThread
{

using StreamFillFunction = SoundStreamFillFunction;
using StreamReleaseFunction = SoundStreamReleaseFunction;
// The stream fields of "PlayStream"; a decode buffer size or length of 0 is already replaced by its
// default (see MakeStreamRequest).
using StreamRequest = SoundStreamDescription;

// The request with its defaults: decode buffer size 0 is the frequency, length 0 one second of
// 4-byte samples (frequency × channel count × 4).
StreamRequest MakeStreamRequest(StreamRequest request);

class StreamChannel : public Channel
{
public:
    StreamChannel(State& state, int32_t audioId, const ChannelParameters& parameters, const StreamRequest& request);
    ~StreamChannel() override;

    void Stop(bool immediate) override;
    float GetPosition() override;
    float GetAudibility() override;
    bool IsLooped() override { return true; }
    bool UsesStartPosition() override { return false; }
    // A stream cannot be made again after a temporary shutdown.
    Ptr<Channel> Recreate() override { return Ptr<Channel>(); }
    bool HasFailed() override { return false; }
    bool Start(float startSeconds) override;
    void Update(float seconds) override;
    void ApplyVolume(float level) override;
    void ApplyPaused(bool paused) override;
    bool IsPlaying() override;

    const StreamRequest& GetRequest() const { return mRequest; }
    FMOD::Channel* GetFmodChannel() const { return mpChannel; }
    float GetElapsedLoops() const { return mElapsedLoops; }

private:
    static FMOD_RESULT OnRead(FMOD::Sound* sound, void* data, uint32_t length);

    StreamRequest mRequest;
    // Set once the stream plays; read by the mixing thread's read callback.
    std::atomic<bool> mbStarted{false};
    float mElapsedLoops = 0.0f;
    FMOD::Sound* mpSound = nullptr;
    FMOD::Channel* mpChannel = nullptr;
};

} // namespace AudioThread
} // namespace SoundSystemInternal
