#pragma once

// Studio channels driven as the main thread drives them: a stepped audio thread over a manifest bank
// of events (a one-shot and looping 440 Hz wave, an event with a "Stop Trigger", a snapshot with an
// "Intensity", a dialog event playing a programmer sound, an event with a game parameter) whose
// passes handle the posted messages without the Studio update (only the test's renders move
// positions).

#include "LowLevelChannelTestSupport.h"

#include "fmod/FmodEventInstance.h"
#include "fmod/FmodStudio.h"
#include "sound/AudioDialogSoundPosition.h"
#include "sound/AudioEventChannel.h"
#include "sound/AudioEventDialogChannel.h"
#include "sound/DialogWaveMap.h"

inline FMOD_GUID EventTestGuid(uint32_t n)
{
    FMOD_GUID guid;
    guid.Data1 = 0xE7E00000u + n;
    guid.Data4[7] = static_cast<uint8_t>(n);
    return guid;
}

inline fmodstandin::BankManifestEntry EventTestEntry(uint32_t n, const char* path, bool oneShot)
{
    fmodstandin::BankManifestEntry entry{false, EventTestGuid(n), 1000, path};
    entry.oneShot = oneShot;
    entry.plays = fmodstandin::BankEventPlays::Wave;
    entry.waveKey = "tone.wav";
    return entry;
}

enum EventTestId : uint32_t
{
    eEventTest_OneShot = 1,
    eEventTest_Looping = 2,
    eEventTest_StopTrigger = 3,
    eEventTest_Snapshot = 4,
    eEventTest_Dialog = 5,
    eEventTest_Wind = 6,
};

class EventChannels : public SteppedChannels
{
protected:
    void SetUp() override
    {
        SteppedAudioThread::SetUp();
        mFolder = std::make_unique<TempFolder>("event_channel_test");
        fmodstandin::BankManifest manifest;
        manifest.version = 2;
        manifest.entries.push_back(EventTestEntry(eEventTest_OneShot, "event:/Tone", true));
        manifest.entries.push_back(EventTestEntry(eEventTest_Looping, "event:/Loop", false));
        fmodstandin::BankManifestEntry trigger = EventTestEntry(eEventTest_StopTrigger, "event:/Triggered", false);
        trigger.parameters.push_back({"Stop Trigger", FMOD_STUDIO_PARAMETER_GAME_CONTROLLED, 0.0f, 1.0f, 0.0f});
        manifest.entries.push_back(trigger);
        fmodstandin::BankManifestEntry snapshot{false, EventTestGuid(eEventTest_Snapshot), 0, "snapshot:/Quiet"};
        snapshot.parameters.push_back({"Intensity", FMOD_STUDIO_PARAMETER_GAME_CONTROLLED, 20.0f, 100.0f, 100.0f});
        manifest.entries.push_back(snapshot);
        fmodstandin::BankManifestEntry dialog{false, EventTestGuid(eEventTest_Dialog), 0, "event:/Dialog"};
        dialog.oneShot = true;
        dialog.plays = fmodstandin::BankEventPlays::Programmer;
        manifest.entries.push_back(dialog);
        fmodstandin::BankManifestEntry wind = EventTestEntry(eEventTest_Wind, "event:/Wind", false);
        wind.parameters.push_back({"Stop Trigger", FMOD_STUDIO_PARAMETER_GAME_CONTROLLED, 0.0f, 1.0f, 0.0f});
        wind.parameters.push_back({"Strength", FMOD_STUDIO_PARAMETER_GAME_CONTROLLED, 0.0f, 10.0f, 0.0f});
        manifest.entries.push_back(wind);
        manifest.entries.push_back({true, EventTestGuid(9), 0, "bus:/"});
        manifest.waves.push_back({"tone.wav", ToneWave(1.0)});
        manifest.waves.push_back({"1234.wav", ToneWave(0.5)});
        std::ofstream(mFolder->mPath / "Master Bank.bank", std::ios::binary)
            << fmodstandin::WriteBankManifest(manifest);
        std::ofstream(mFolder->mPath / "Master Bank.strings.bank", std::ios::binary) << "strings";
        mLocation = std::make_unique<TestFolderLocation>(mFolder->mPath, "<EventChannelTest>");
        mChannelReplyHandlers.Register(&mChannelReplies, kChannelReplyRows);
        ASSERT_TRUE(Begin(Symbol("<EventChannelTest>"), Symbol("<EventChannelTest>")));
        ASSERT_EQ(mState.mpLowLevel->getSoftwareFormat(&mRate, nullptr, nullptr), FMOD_OK);
    }
    void PlayEvent(int32_t id, uint32_t event, int32_t kind, const ChannelParameters& parameters,
                   Symbol owner = Symbol(), Symbol wave = Symbol(), float length = 0.0f)
    {
        uint8_t payload[180] = {};
        const uint64_t ownerKey = owner.GetCRC();
        const uint64_t waveKey = wave.GetCRC();
        std::memcpy(payload + 160, &ownerKey, 8);
        std::memcpy(payload + 168, &waveKey, 8);
        std::memcpy(payload + 176, &length, 4);
        std::memcpy(payload, &id, 4);
        const uint64_t key = Symbol(FormatGuidText(EventTestGuid(event))).GetCRC();
        std::memcpy(payload + 8, &key, 8);
        std::memcpy(payload + 16, &parameters, kChannelParametersSize);
        std::memcpy(payload + 136, &kind, 4);
        Post("PlaySoundEventData", payload, sizeof(payload));
    }

    // Passes until the channel plays (bounded: a wave decodes at the start).
    EventChannel* PassUntilPlaying(int32_t id)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline)
        {
            Pass();
            Channel* channel = FindChannel(mState, id);
            if (channel == nullptr)
                return nullptr;
            if (channel->GetState() == ChannelLifeState::Playing)
                return static_cast<EventChannel*>(channel);
            std::this_thread::yield();
        }
        return nullptr;
    }

    void ChangeVolume(int32_t id, float volume)
    {
        const ChannelParameterPayload payload{id, 2, volume};
        Post("ChangeChannelParameter", &payload, sizeof(payload));
    }

    int32_t PlaybackOf(EventChannel& channel)
    {
        int32_t playback = -1;
        EXPECT_EQ(channel.GetInstance()->getPlaybackState(&playback), FMOD_OK);
        return playback;
    }

    static ChannelParameters Plain()
    {
        ChannelParameters parameters;
        parameters.volume = 1.0f;
        parameters.pitch = 1.0f;
        return parameters;
    }
};
