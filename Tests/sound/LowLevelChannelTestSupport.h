#pragma once

// Low-level channels driven as the main thread drives them: a stepped audio thread whose passes
// handle the posted channel messages without the Studio update (only the test's renders move
// positions), a 440 Hz tone in a folder location, and the channel replies it posts.

#include "AudioThreadTestSupport.h"

#include "fmod/FmodChannel.h"
#include "fmod/FmodLowLevel.h"
#include "fmod/FmodMixer.h"
#include "sound/AudioChannel.h"
#include "sound/AudioChannelMap.h"
#include "sound/AudioLowLevelChannel.h"
#include "sound/AudioSnapshotMix.h"
#include "support/RenderedMixMeasures.h"
#include "support/WaveFileBytes.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

using namespace SoundSystemInternal::AudioThread;

inline constexpr int32_t kToneRate = 44100;

// A mono 16-bit wave of `seconds` of a 440 Hz sine at amplitude 0.5; with `loopEnd` > 0 a "smpl"
// loop over [loopStart, loopEnd] (frames, inclusive) and a "cue " point at `cue`.
inline std::string ToneWave(double seconds, uint32_t loopStart = 0, uint32_t loopEnd = 0, uint32_t cue = 0)
{
    WaveFileSpec spec;
    spec.rate = kToneRate;
    spec.pcm16 = WaveSinePcm16(440.0, kToneRate, static_cast<uint32_t>(seconds * kToneRate), 0.5);
    if (loopEnd > 0)
    {
        spec.cues = {cue};
        spec.loop = WaveLoop{loopStart, loopEnd};
        spec.smplNamesPeriod = true;
    }
    return WaveFileBytes(spec);
}

struct ChannelReply
{
    int32_t id;
    uint8_t flag;
    friend bool operator==(const ChannelReply&, const ChannelReply&) = default;
};

inline void PrintTo(const ChannelReply& reply, std::ostream* out)
{
    *out << "{" << reply.id << ", " << int(reply.flag) << "}";
}

struct ChannelReplies
{
    std::vector<ChannelReply> played;
    std::vector<ChannelReply> stopped;
};

inline ChannelReply ReadChannelReply(const uint8_t* payload)
{
    ChannelReply reply{};
    std::memcpy(&reply.id, payload, 4);
    reply.flag = payload[4];
    return reply;
}

inline void RecordChannelPlayed(void* owner, const uint8_t* payload)
{
    static_cast<ChannelReplies*>(owner)->played.push_back(ReadChannelReply(payload));
}

inline void RecordChannelStopped(void* owner, const uint8_t* payload)
{
    static_cast<ChannelReplies*>(owner)->stopped.push_back(ReadChannelReply(payload));
}

inline constexpr MessageHandlerRow kChannelReplyRows[] = {{"ChannelPlayed", &RecordChannelPlayed},
                                                          {"ChannelStopped", &RecordChannelStopped}};

struct ChannelParameterPayload
{
    int32_t id;
    int32_t parameter;
    float value;
};

// What the low-level and the Studio channel fixtures share: a stepped audio thread whose passes
// handle the posted messages, a folder location the fixture fills, the channel replies and the
// rendered master mix.
class SteppedChannels : public SteppedAudioThread
{
protected:
    void TearDown() override
    {
        SteppedAudioThread::TearDown();
        mLocation.reset();
    }

    // A pass of message handling and channel updates, without the Studio update whose headless
    // output would render by wall-clock time: here only the test's renders move positions.
    void Pass()
    {
        // Everything posted since the last pass goes in one buffer, as a frame's messages do.
        ASSERT_TRUE(mState.mCommandQueue.Flush());
        mState.mWakeEvent.Set();
        ProcessMessages(mState);
        mReplyQueue.Dispatch(mChannelReplyHandlers);
    }

    void Post(const char* message, const void* payload, uint64_t size)
    {
        ASSERT_TRUE(mState.mCommandQueue.GetWriteBuffer()->Post(Symbol(message), payload, size));
    }

    void IdAndByte(const char* message, int32_t id, uint8_t value)
    {
        uint8_t payload[8] = {};
        std::memcpy(payload, &id, 4);
        payload[4] = value;
        Post(message, payload, sizeof(payload));
    }

    std::vector<float> Render(uint32_t frames)
    {
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        EXPECT_TRUE(fmodstandin::RenderMasterMix(mState.mpLowLevel, out.data(), frames));
        return out;
    }

    std::unique_ptr<TempFolder> mFolder;
    std::unique_ptr<TestFolderLocation> mLocation;
    MessageHandlerTable mChannelReplyHandlers;
    ChannelReplies mChannelReplies;
    int32_t mRate = 0;
};

class LowLevelChannels : public SteppedChannels
{
protected:
    void SetUp() override
    {
        SteppedAudioThread::SetUp();
        mFolder = std::make_unique<TempFolder>("low_level_channel_test");
        std::ofstream(mFolder->mPath / "tone.wav", std::ios::binary) << ToneWave(1.0);
        // Loops over 0.1 to 0.5 s, with a sync point at 0.3 s.
        std::ofstream(mFolder->mPath / "tail.wav", std::ios::binary)
            << ToneWave(1.0, kToneRate / 10, kToneRate / 2 - 1, kToneRate * 3 / 10);
        // Loops whole, with a sync point.
        std::ofstream(mFolder->mPath / "whole.wav", std::ios::binary)
            << ToneWave(1.0, 0, kToneRate - 1, kToneRate * 3 / 10);
        mLocation = std::make_unique<TestFolderLocation>(mFolder->mPath, "<LowLevelChannelTest>");
        mChannelReplyHandlers.Register(&mChannelReplies, kChannelReplyRows);
        ASSERT_TRUE(Begin());
        ASSERT_EQ(mState.mpLowLevel->getSoftwareFormat(&mRate, nullptr, nullptr), FMOD_OK);
    }
    void Play(int32_t id, const char* sound, const ChannelParameters& parameters)
    {
        uint8_t payload[32 + kChannelParametersSize] = {};
        std::memcpy(payload, &id, 4);
        const uint64_t name = Symbol(sound).GetCRC();
        const uint64_t location = Symbol("<LowLevelChannelTest>").GetCRC();
        std::memcpy(payload + 8, &name, 8);
        std::memcpy(payload + 16, &location, 8);
        std::memcpy(payload + 32, &parameters, kChannelParametersSize);
        Post("PlaySoundData", payload, sizeof(payload));
    }

    void ChangeParameter(int32_t id, int32_t parameter, float value)
    {
        const ChannelParameterPayload payload{id, parameter, value};
        Post("ChangeChannelParameter", &payload, sizeof(payload));
    }

    // "ChannelTimelinePosition" answered by one pass (without the Studio update, as Pass).
    float TimelinePosition(int32_t id)
    {
        float result = -1.0f;
        ReplySlot slot{&result};
        uint8_t payload[12] = {};
        const ReplySlot* address = &slot;
        std::memcpy(payload, &address, 8);
        std::memcpy(payload + 8, &id, 4);
        mState.mImmediateQueue.GetWriteBuffer()->Post(Symbol("ChannelTimelinePosition"), payload, sizeof(payload));
        EXPECT_TRUE(mState.mImmediateQueue.Flush());
        Pass();
        EXPECT_EQ(slot.load(), nullptr) << "the handler did not answer";
        return result;
    }

    LowLevelChannel* ChannelOf(int32_t id)
    {
        Channel* channel = FindChannel(mState, id);
        return channel != nullptr ? channel->AsLowLevel() : nullptr;
    }

    // Passes until the channel plays (its sound opens on FMOD's loader thread; bounded).
    LowLevelChannel* PassUntilPlaying(int32_t id)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline)
        {
            Pass();
            LowLevelChannel* channel = ChannelOf(id);
            if (channel == nullptr || channel->GetState() == ChannelLifeState::Playing)
                return channel;
            std::this_thread::yield();
        }
        return nullptr;
    }

    // Passes until the channel is gone from the map (bounded).
    void PassUntilGone(int32_t id)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (FindChannel(mState, id) != nullptr && std::chrono::steady_clock::now() < deadline)
        {
            Pass();
            std::this_thread::yield();
        }
        EXPECT_EQ(FindChannel(mState, id), nullptr);
    }

    static ChannelParameters OneShot()
    {
        ChannelParameters parameters;
        parameters.volume = 1.0f;
        parameters.pitch = 1.0f;
        return parameters;
    }
};
