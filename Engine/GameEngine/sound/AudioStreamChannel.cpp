#include "sound/AudioStreamChannel.h"

#include "fmod/FmodChannel.h"
#include "fmod/FmodLowLevel.h"
#include "fmod/FmodSound.h"
#include "sound/AudioThreadState.h"

namespace SoundSystemInternal
{
namespace AudioThread
{

namespace
{
// The loops a stream is given, topped up by every update; each one that went counts a second.
constexpr int32_t kStreamLoops = 100;
constexpr float kSecondsPerStreamPass = 1.0f;
constexpr uint32_t kStreamSampleBytes = 4;
constexpr int32_t kCreateSoundExInfoSize = 232;

FMOD_RESULT OnStreamSetPosition(FMOD::Sound*, int32_t, uint32_t, FMOD_TIMEUNIT)
{
    return FMOD_OK;
}
} // namespace

StreamRequest MakeStreamRequest(StreamRequest request)
{
    if (request.decodeBufferSize == 0)
        request.decodeBufferSize = static_cast<uint32_t>(request.frequency);
    if (request.length == 0)
        request.length =
            static_cast<uint32_t>(request.frequency) * static_cast<uint32_t>(request.channelCount) * kStreamSampleBytes;
    return request;
}

StreamChannel::StreamChannel(State& state, int32_t audioId, const ChannelParameters& parameters,
                             const StreamRequest& request)
    : Channel(state, audioId, ChannelKind::LowLevel, parameters, Symbol("test")), mRequest(request)
{
    mParameters.looped = 1;
}

StreamChannel::~StreamChannel()
{
    if (mpSound != nullptr)
        mpSound->release();
    if (mRequest.release != nullptr)
        mRequest.release(mRequest.releaseContext);
}

FMOD_RESULT StreamChannel::OnRead(FMOD::Sound* sound, void* data, uint32_t length)
{
    void* userData = nullptr;
    if (sound == nullptr || sound->getUserData(&userData) != FMOD_OK || userData == nullptr)
        return FMOD_OK;
    auto* channel = static_cast<StreamChannel*>(userData);
    if (channel->mbStarted.load(std::memory_order_acquire) && channel->mRequest.fill != nullptr)
        channel->mRequest.fill(channel->mRequest.fillContext, data, length);
    return FMOD_OK;
}

bool StreamChannel::Start(float)
{
    if (mOwner.mpLowLevel == nullptr)
        return true;
    FMOD_CREATESOUNDEXINFO info;
    info.cbsize = kCreateSoundExInfoSize;
    info.length = mRequest.length;
    info.numchannels = mRequest.channelCount;
    info.defaultfrequency = mRequest.frequency;
    info.format = static_cast<FMOD_SOUND_FORMAT>(mRequest.format);
    info.decodebuffersize = mRequest.decodeBufferSize;
    info.pcmreadcallback = &StreamChannel::OnRead;
    info.pcmsetposcallback = &OnStreamSetPosition;
    info.userdata = this;
    FMOD::Sound* sound = nullptr;
    mOwner.mpLowLevel->createStream(nullptr, FMOD_OPENUSER, &info, &sound);
    mpSound = sound;
    FMOD::Channel* channel = nullptr;
    if (sound != nullptr)
        mOwner.mpLowLevel->playSound(sound, nullptr, true, &channel);
    mpChannel = channel;
    if (channel == nullptr)
        return true;
    channel->setLoopCount(kStreamLoops);
    channel->setMode(FMOD_LOOP_NORMAL);
    mbStarted.store(true, std::memory_order_release);
    channel->setPosition(0, FMOD_TIMEUNIT_MS);
    if (!IsPaused())
        channel->setPaused(false);
    return true;
}

void StreamChannel::Stop(bool)
{
    if (mpChannel != nullptr)
        mpChannel->stop();
}

float StreamChannel::GetPosition()
{
    uint32_t frames = 0;
    int32_t loops = kStreamLoops;
    if (mpChannel == nullptr || mRequest.frequency <= 0)
        return 0.0f;
    mpChannel->getPosition(&frames, FMOD_TIMEUNIT_PCM);
    mpChannel->getLoopCount(&loops);
    return static_cast<float>(frames) / static_cast<float>(mRequest.frequency) + mElapsedLoops +
           static_cast<float>(kStreamLoops - loops) * kSecondsPerStreamPass;
}

void StreamChannel::Update(float)
{
    int32_t loops = kStreamLoops;
    if (mpChannel == nullptr || mpChannel->getLoopCount(&loops) != FMOD_OK || loops >= kStreamLoops)
        return;
    mElapsedLoops += static_cast<float>(kStreamLoops - loops) * kSecondsPerStreamPass;
    mpChannel->setLoopCount(kStreamLoops);
}

float StreamChannel::GetAudibility()
{
    float audibility = 0.0f;
    if (mpChannel == nullptr || mpChannel->getAudibility(&audibility) != FMOD_OK)
        return 0.0f;
    return audibility;
}

void StreamChannel::ApplyVolume(float level)
{
    if (mpChannel != nullptr)
        mpChannel->setVolume(level);
}

void StreamChannel::ApplyPaused(bool paused)
{
    if (mpChannel != nullptr)
        mpChannel->setPaused(paused);
}

bool StreamChannel::IsPlaying()
{
    bool playing = false;
    return mpChannel != nullptr && mpChannel->isPlaying(&playing) == FMOD_OK && playing;
}

} // namespace AudioThread
} // namespace SoundSystemInternal
