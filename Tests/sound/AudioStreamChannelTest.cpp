// The audio thread's stream channel against the FMOD stand-in: the caller's frames heard through the
// mixer, a pass counting one second whatever its length, the low-level kind it reports without
// taking low-level messages, the release function called once, and the defaults of a request.

#include "LowLevelChannelTestSupport.h"

#include "sound/AudioStreamChannel.h"

namespace
{

// A 440 Hz sine at amplitude 0.5 in mono floats, continued from call to call; counts releases.
struct StreamToneSource
{
    int32_t rate = 0;
    uint64_t frame = 0;
    int32_t releases = 0;
};

void FillStreamTone(void* context, void* buffer, uint32_t byteCount)
{
    auto* source = static_cast<StreamToneSource*>(context);
    auto* out = static_cast<float*>(buffer);
    for (uint32_t i = 0; i < byteCount / sizeof(float); ++i, ++source->frame)
        out[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(source->frame) /
                                                   static_cast<double>(source->rate)));
}

void ReleaseStreamTone(void* context)
{
    ++static_cast<StreamToneSource*>(context)->releases;
}

class StreamChannels : public LowLevelChannels
{
protected:
    // A mono float stream at the mixer's rate; `length` bytes a pass (0: the default).
    void PlayStream(int32_t id, uint32_t length)
    {
        mSource.rate = mRate;
        uint8_t payload[180] = {};
        ChannelParameters parameters = OneShot();
        std::memcpy(payload, &id, 4);
        std::memcpy(payload + 8, &parameters, kChannelParametersSize);
        const StreamFillFunction fill = &FillStreamTone;
        const StreamReleaseFunction release = &ReleaseStreamTone;
        void* context = &mSource;
        const int32_t fields[] = {1, mRate, 0, static_cast<int32_t>(length), FMOD_SOUND_FORMAT_PCMFLOAT};
        std::memcpy(payload + 128, &fill, 8);
        std::memcpy(payload + 136, &release, 8);
        std::memcpy(payload + 144, &context, 8);
        std::memcpy(payload + 152, &context, 8);
        std::memcpy(payload + 160, fields, sizeof(fields));
        Post("PlayStream", payload, sizeof(payload));
    }

    StreamChannel* PassUntilStreaming(int32_t id)
    {
        for (int32_t pass = 0; pass < 4; ++pass)
        {
            Pass();
            Channel* channel = FindChannel(mState, id);
            if (channel != nullptr && channel->GetState() == ChannelLifeState::Playing)
                return static_cast<StreamChannel*>(channel);
        }
        return nullptr;
    }

    StreamToneSource mSource;
};

TEST_F(StreamChannels, TheFillFunctionsFramesAreHeardInTheMix)
{
    PlayStream(1, 0);
    StreamChannel* channel = PassUntilStreaming(1);
    ASSERT_NE(channel, nullptr);
    const std::vector<float> heard = StereoSide(Render(static_cast<uint32_t>(mRate / 2)), 0);
    EXPECT_GT(mSource.frame, static_cast<uint64_t>(mRate / 2 - 1));
    EXPECT_NEAR(SignalFrequency(heard, mRate), 440.0, 2.0);
    EXPECT_GT(SignalRms(heard), 0.1);
    EXPECT_EQ(channel->GetRequest().length, static_cast<uint32_t>(mRate) * 4u);
}

TEST_F(StreamChannels, EachPassCountsOneSecondWhateverItsLength)
{
    // A pass of a quarter second: after 0.6 s two passes went and 0.1 s of the third.
    const uint32_t passFrames = static_cast<uint32_t>(mRate / 4);
    PlayStream(2, passFrames * 4);
    StreamChannel* channel = PassUntilStreaming(2);
    ASSERT_NE(channel, nullptr);
    const uint32_t tenth = static_cast<uint32_t>(mRate / 10);
    Render(passFrames * 2 + tenth);
    const float into = static_cast<float>(tenth) / static_cast<float>(mRate);
    EXPECT_NEAR(channel->GetPosition(), 2.0f + into, 1e-3f);
    Pass();
    EXPECT_FLOAT_EQ(channel->GetElapsedLoops(), 2.0f);
    int32_t loops = 0;
    ASSERT_EQ(channel->GetFmodChannel()->getLoopCount(&loops), FMOD_OK);
    EXPECT_EQ(loops, 100);
    EXPECT_NEAR(channel->GetPosition(), 2.0f + into, 1e-3f);
}

TEST_F(StreamChannels, AStreamReportsTheLowLevelKindButTakesNoLowLevelMessage)
{
    PlayStream(3, 0);
    StreamChannel* channel = PassUntilStreaming(3);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->GetKind(), ChannelKind::LowLevel);
    EXPECT_EQ(channel->AsLowLevel(), nullptr);
    ChangeParameter(3, 3, 2.0f);
    IdAndByte("SetChannelLooped", 3, 0);
    Pass();
    float pitch = 0.0f;
    ASSERT_EQ(channel->GetFmodChannel()->getPitch(&pitch), FMOD_OK);
    EXPECT_FLOAT_EQ(pitch, 1.0f);
    EXPECT_TRUE(channel->IsPlaying());
}

TEST_F(StreamChannels, AStoppedStreamCallsItsReleaseFunctionOnce)
{
    PlayStream(4, 0);
    ASSERT_NE(PassUntilStreaming(4), nullptr);
    Render(256);
    IdAndByte("StopChannel", 4, 0);
    PassUntilGone(4);
    EXPECT_EQ(mSource.releases, 1);
}

TEST(StreamRequestDefaults, ZeroDecodeBufferAndLengthTakeTheFrequencysDefaults)
{
    struct Case
    {
        int32_t frequency;
        int32_t channels;
        uint32_t decode;
        uint32_t length;
        uint32_t expectedDecode;
        uint32_t expectedLength;
    };
    const Case cases[] = {{48000, 2, 0, 0, 48000, 384000}, {22050, 1, 512, 1000, 512, 1000}};
    for (const Case& c : cases)
    {
        StreamRequest request;
        request.frequency = c.frequency;
        request.channelCount = c.channels;
        request.decodeBufferSize = c.decode;
        request.length = c.length;
        const StreamRequest filled = MakeStreamRequest(request);
        EXPECT_EQ(filled.decodeBufferSize, c.expectedDecode);
        EXPECT_EQ(filled.length, c.expectedLength);
    }
}

} // namespace
