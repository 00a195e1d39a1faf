// An audio-thread pass (RunAudioThreadPass: the sound cache's step, the messages, every channel's
// update, the buses, the replies and the Studio update) over 256 looping low-level channels playing
// one tone, beside a hand loop making the same stand-in calls: the memory reading of the cache step,
// each channel asked whether it plays, and the Studio update, with the clock read once and each
// channel's time moved on. The engine clock stands still, so the headless output mixes nothing: the
// pass's own work is measured, not the mixing (Bench/fmod_mixing.cpp).
//
// Every pass does the same work (the same instruction count pass after pass). Per channel the
// engine reads a quarter of a cache line of its channel table and two lines of the channel (the
// first, and the one holding the owner and the FMOD channel; both fetched ahead of its update), some
// 37 KB a pass, and the hand loop its two arrays, 3 KB; both read the stand-in's handle table and
// channel records, about two lines a channel. Neither fits the first-level cache, the engine less
// so: in phases in which memory access is slower (other work on the machine) the engine's figure
// rises more than the hand's, and another process on the same processor doubles either side's real
// time. Timed far apart, the two sides can land in different conditions: compare them within one
// process run, as scripts/bench.sh does, run by run.

#include "address/ResourceRootLocation.h"
#include "core/diag/EngineClock.h"
#include "fmod/FmodChannel.h"
#include "fmod/FmodMemory.h"
#include "fmod/FmodStudio.h"
#include "playback/PlaybackController.h"
#include "sound/AudioChannel.h"
#include "sound/AudioChannelMap.h"
#include "sound/AudioLowLevelChannel.h"
#include "sound/SoundChannelPlayback.h"
#include "sound/SoundData.h"
#include "sound/SoundStartUp.h"
#include "sound/SoundSystemImplementation.h"
#include "support/TestFolderLocation.h"
#include "support/WaveFileBytes.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

namespace
{
namespace PassBenchAudio = SoundSystemInternal::AudioThread;

constexpr int32_t kPassBenchChannels = 256;
constexpr const char* kPassBenchTone = "sound_audio_pass_bench.wav";

uint64_t PassBenchClock()
{
    return 1000000;
}

// 256 looping channels of one tone, started through the main thread's frames and the audio thread's
// passes (run on this thread), until every one plays.
struct PassBenchChannels
{
    PassBenchChannels()
    {
        StartUpToSound();
        SetEngineClockSource(&PassBenchClock, 1000000);
        // Lookups by bare name go through the root, which the folder's location joins.
        CreateRootLocation();
        // One folder for the process: the sound's record keeps the location it resolved the first
        // time, so every run of the benchmark plays from the same one.
        static TempFolder* folder = new TempFolder("sound_audio_pass_bench");
        static TestFolderLocation* location = [] {
            std::ofstream(folder->mPath / kPassBenchTone, std::ios::binary) << WaveSineBytes(440.0, 44100, 44100, 0.5);
            return new TestFolderLocation(folder->mPath, "<SoundAudioPassBench>");
        }();
        (void)location;
        mhSound = Handle<SoundData>::HandleFromName(Symbol(kPassBenchTone));
        if (mhSound.GetHandleObjectInfo()->GetObject() == nullptr)
            mhSound.GetHandleObjectInfo()->SetObject(new SoundData);
        mhSound.GetHandleObjectInfo()->ResolveLocation();
        mpImpl = std::make_unique<SoundSystem::Implementation>();
        mbBegun = PassBenchAudio::BeginAudioThread(mpImpl->mAudioThread, Symbol(), Symbol());
        if (!mbBegun)
            return;
        mpImpl->DispatchReplies();
        for (int32_t i = 0; i < kPassBenchChannels; ++i)
        {
            Ptr<ChannelPlayback> playback(new ChannelPlayback);
            playback->mReference = SoundReference::FromHandle(mhSound);
            playback->mpController = PlaybackController::New();
            playback->mpController->mFlags.Set(PlaybackController::eController_Playing);
            playback->mpController->mFlags.Set(PlaybackController::eController_Looping);
            mIds.push_back(mpImpl->CreateChannelForPlayback(playback.Get())->mId);
            mPlaybacks.push_back(playback);
        }
        // The tone opens on FMOD's loader thread: frames until every channel plays (bounded).
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < giveUp && CountPlaying() < kPassBenchChannels)
        {
            mpImpl->Update();
            Pass();
            std::this_thread::yield();
        }
    }
    ~PassBenchChannels()
    {
        if (mbBegun)
            PassBenchAudio::EndAudioThread(mpImpl->mAudioThread);
        mpImpl.reset();
        mPlaybacks.clear();
        PlaybackController::FlushDeleted();
        SetEngineClockSource(nullptr, 0);
    }

    void Pass()
    {
        mpImpl->mAudioThread.mWakeEvent.Set();
        PassBenchAudio::RunAudioThreadPass(mpImpl->mAudioThread);
    }
    int32_t CountPlaying()
    {
        int32_t playing = 0;
        for (int32_t id : mIds)
        {
            PassBenchAudio::Channel* channel = PassBenchAudio::FindChannel(mpImpl->mAudioThread, id);
            playing += channel != nullptr && channel->GetState() == PassBenchAudio::ChannelLifeState::Playing ? 1 : 0;
        }
        return playing;
    }
    std::vector<FMOD::Channel*> FmodChannels()
    {
        std::vector<FMOD::Channel*> out;
        for (int32_t id : mIds)
            if (PassBenchAudio::Channel* channel = PassBenchAudio::FindChannel(mpImpl->mAudioThread, id))
                if (PassBenchAudio::LowLevelChannel* lowLevel = channel->AsLowLevel())
                    out.push_back(lowLevel->GetFmodChannel());
        return out;
    }

    Handle<SoundData> mhSound;
    std::unique_ptr<SoundSystem::Implementation> mpImpl;
    std::vector<Ptr<ChannelPlayback>> mPlaybacks;
    std::vector<int32_t> mIds;
    bool mbBegun = false;
};

// One pass, apart so that instruction counts (callgrind) can be read per pass.
[[gnu::noinline]] void PassBenchEnginePass(PassBenchChannels& channels)
{
    channels.Pass();
}

void BM_SoundAudioPass_Engine(benchmark::State& state)
{
    PassBenchChannels channels;
    if (channels.CountPlaying() != kPassBenchChannels)
    {
        state.SkipWithError("the channels did not all start");
        return;
    }
    for (auto _ : state)
        PassBenchEnginePass(channels);
    if (channels.CountPlaying() != kPassBenchChannels)
        state.SkipWithError("a channel stopped during the passes");
}
BENCHMARK(BM_SoundAudioPass_Engine);

// The hand loop's pass: the same stand-in calls (the memory reading of the cache step, each
// channel asked whether it plays, the Studio update), the clock read once, and each channel's time
// kept beside it.
[[gnu::noinline]] int32_t PassBenchHandPass(const std::vector<FMOD::Channel*>& fmodChannels, std::vector<float>& times,
                                            FMOD::Studio::System* studio)
{
    int32_t allocated = 0;
    int32_t peak = 0;
    FMOD_Memory_GetStats(&allocated, &peak, false);
    int32_t playing = 0;
    const uint64_t now = GetPerformanceCounter();
    const double secondsPerCycle = GetSecondsPerCycle();
    for (size_t i = 0; i < fmodChannels.size(); ++i)
    {
        bool isPlaying = false;
        if (fmodChannels[i]->isPlaying(&isPlaying) == FMOD_OK && isPlaying)
        {
            times[i] += static_cast<float>(static_cast<double>(now % 7) * secondsPerCycle);
            ++playing;
        }
    }
    studio->update();
    return playing;
}

void BM_SoundAudioPass_HandLoop(benchmark::State& state)
{
    PassBenchChannels channels;
    const std::vector<FMOD::Channel*> fmodChannels = channels.FmodChannels();
    if (static_cast<int32_t>(fmodChannels.size()) != kPassBenchChannels)
    {
        state.SkipWithError("the channels did not all start");
        return;
    }
    std::vector<float> times(fmodChannels.size());
    FMOD::Studio::System* studio = channels.mpImpl->mAudioThread.mpStudio;
    for (auto _ : state)
        benchmark::DoNotOptimize(PassBenchHandPass(fmodChannels, times, studio));
}
BENCHMARK(BM_SoundAudioPass_HandLoop);

} // namespace
