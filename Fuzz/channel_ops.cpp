// libFuzzer target of the per-channel operations through the real sound system (its own audio
// thread, the FMOD stand-in's headless output): a byte program plays a short tone (once or looped,
// started or not), stops, pauses and resumes its controllers, sets pitches and raw times, asks raw
// times, stops with coda and queues preloads, on live ids, stale ones (of stopped sounds), negative
// ones and any other number, with frames between them. The engine clock is the target's own and
// moves only by the frames, which wait for the audio thread as a fixed-step run's do. At the end
// every controller stops and frames run until the audio thread has reported every channel stopped
// (or 20 s of sound have been mixed): each channel whose start went out is stopped exactly once, by
// the audio thread's report (the channel trace's lines) or, for one still playing out with its stop
// sent, by the shutdown; none is reported that never started. With CHANNEL_OPS_FUZZ_SEEDS=<folder>
// set, a few programs are written there; with CHANNEL_OPS_FUZZ_REPORT set, each input's counts go to
// stderr.

#include "FuzzSupport.h"
#include "address/ResourceRootLocation.h"
#include "core/diag/EngineClock.h"
#include "playback/PlaybackController.h"
#include "sound/SoundChannelStart.h"
#include "sound/SoundChannelState.h"
#include "sound/SoundData.h"
#include "sound/SoundFrameLockstep.h"
#include "sound/SoundPlayParameters.h"
#include "sound/SoundStartUp.h"
#include "sound/SoundSystem.h"
#include "sound/SoundSystemImplementation.h"
#include "support/ConsoleCapture.h"
#include "support/TestFolderLocation.h"
#include "support/WaveFileBytes.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr uint64_t kChannelOpsTicksPerSecond = 1000000;
// A frame of the program moves the clock by 1/30 s; the closing frames by a tenth.
constexpr uint64_t kChannelOpsFrameTicks = kChannelOpsTicksPerSecond / 30;
constexpr uint64_t kChannelOpsClosingTicks = kChannelOpsTicksPerSecond / 10;
constexpr int kChannelOpsClosingFrames = 200;
constexpr size_t kChannelOpsMaxSteps = 256;
constexpr const char* kChannelOpsTone = "channel_ops_tone.wav";
constexpr const char* kChannelOpsLocation = "<ChannelOpsFuzz>";

std::atomic<uint64_t> gChannelOpsClock{0};

uint64_t ReadChannelOpsClock()
{
    return gChannelOpsClock.load(std::memory_order_acquire);
}

std::unique_ptr<TempFolder> gChannelOpsFolder;
std::unique_ptr<TestFolderLocation> gChannelOpsLocation;

enum ChannelOp : uint8_t
{
    eOp_Play,
    eOp_Stop,
    eOp_Pause,
    eOp_Resume,
    eOp_Pitch,
    eOp_SetRawTime,
    eOp_GetRawTime,
    eOp_StopWithCoda,
    eOp_Preload,
    eOp_Frame,
    eOp_Count
};

class ChannelOpsProgram
{
public:
    ChannelOpsProgram(const uint8_t* data, size_t size) : mpData(data), mSize(size) {}
    bool AtEnd() const { return mAt >= mSize; }
    uint8_t Byte() { return mAt < mSize ? mpData[mAt++] : 0; }
    float Float()
    {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= static_cast<uint32_t>(Byte()) << (8 * i);
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }

private:
    const uint8_t* mpData;
    size_t mSize;
    size_t mAt = 0;
};

struct ChannelOpsRun
{
    SoundSystem* system = nullptr;
    std::vector<Ptr<PlaybackController>> controllers;
    std::vector<int32_t> liveIds;
    std::vector<int32_t> staleIds;
};

// A channel id: a live one, a stale one, a negative one or any number, as the program says.
int32_t PickChannelId(ChannelOpsProgram& program, const ChannelOpsRun& run)
{
    const uint8_t kind = program.Byte();
    const uint8_t index = program.Byte();
    switch (kind % 4)
    {
    case 0:
        if (!run.liveIds.empty())
            return run.liveIds[index % run.liveIds.size()];
        return -1;
    case 1:
        if (!run.staleIds.empty())
            return run.staleIds[index % run.staleIds.size()];
        return 0;
    case 2: return -1 - static_cast<int32_t>(index);
    default: return static_cast<int32_t>(index) * 7919 - 1000;
    }
}

PlaybackController* PickController(ChannelOpsProgram& program, ChannelOpsRun& run, size_t& index)
{
    const uint8_t pick = program.Byte();
    if (run.controllers.empty())
        return nullptr;
    index = pick % run.controllers.size();
    return run.controllers[index].Get();
}

void ChannelOpsFrame(SoundSystem* system, uint64_t ticks)
{
    gChannelOpsClock.fetch_add(ticks, std::memory_order_acq_rel);
    const float seconds = static_cast<float>(static_cast<double>(ticks) / kChannelOpsTicksPerSecond);
    PlaybackController::UpdateAll(seconds, seconds);
    SoundSystem::Update(system, seconds);
}

void RunChannelOp(ChannelOpsProgram& program, ChannelOpsRun& run)
{
    size_t index = 0;
    switch (program.Byte() % eOp_Count)
    {
    case eOp_Play:
    {
        const uint8_t flags = program.Byte();
        SoundPlayParameters parameters;
        parameters.mbLoop = (flags & 1) != 0;
        parameters.mbStart = (flags & 2) == 0;
        parameters.mb3D = (flags & 4) != 0;
        const SoundPlayResult result = SoundSystem::Play(
            run.system, HandleBase(Handle<SoundData>::HandleFromName(Symbol(kChannelOpsTone))), parameters);
        if (result.mpController)
        {
            run.controllers.push_back(result.mpController);
            run.liveIds.push_back(result.mChannelId);
        }
        break;
    }
    case eOp_Stop:
        if (PlaybackController* controller = PickController(program, run, index))
        {
            controller->Stop();
            run.staleIds.push_back(run.liveIds[index]);
            run.controllers.erase(run.controllers.begin() + static_cast<std::ptrdiff_t>(index));
            run.liveIds.erase(run.liveIds.begin() + static_cast<std::ptrdiff_t>(index));
        }
        break;
    case eOp_Pause:
        if (PlaybackController* controller = PickController(program, run, index))
            controller->Pause();
        break;
    case eOp_Resume:
        if (PlaybackController* controller = PickController(program, run, index))
            controller->Play();
        break;
    case eOp_Pitch:
    {
        const int32_t id = PickChannelId(program, run);
        SoundSystem::SetPitch(run.system, id, program.Float());
        break;
    }
    case eOp_SetRawTime:
    {
        const int32_t id = PickChannelId(program, run);
        SoundSystem::SetRawTime(run.system, id, program.Float());
        break;
    }
    case eOp_GetRawTime:
        if (!std::isfinite(SoundSystem::GetRawTime(run.system, PickChannelId(program, run))))
            std::abort();
        break;
    case eOp_StopWithCoda: SoundSystem::StopWithCoda(run.system, PickChannelId(program, run)); break;
    case eOp_Preload:
    {
        const uint8_t batch = program.Byte();
        const float keepUntil = program.Float();
        SoundSystem::QueueSoundDataForPreload(run.system, static_cast<int8_t>(batch), Symbol(kChannelOpsTone),
                                              Symbol(kChannelOpsLocation), 0.0f, keepUntil, (batch & 1) != 0);
        break;
    }
    default: ChannelOpsFrame(run.system, kChannelOpsFrameTicks * (1 + program.Byte() % 8)); break;
    }
}

// Channel ids of the trace's lines "channel N starts ..." and "channel N stopped".
void CountChannelTrace(const ConsoleCapture& console, std::map<int32_t, int>& started, std::map<int32_t, int>& stopped)
{
    for (const std::string& text : console.TextsOf(kSoundChannelTraceCategory))
    {
        int32_t id = 0;
        char word[16] = {};
        if (std::sscanf(text.c_str(), "channel %d %15s", &id, word) != 2)
            std::abort();
        ++(std::strcmp(word, "stopped") == 0 ? stopped : started)[id];
    }
}

void WriteChannelOpsSeeds(const char* folder)
{
    const std::vector<std::vector<uint8_t>> programs = {
        // Play once, a few frames, stop.
        {eOp_Play, 0, eOp_Frame, 3, eOp_Frame, 3, eOp_Stop, 0, eOp_Frame, 1},
        // Play looped, pitch and raw time on it, ask its time, pause, resume, stop with coda.
        {eOp_Play,  1, eOp_Frame, 2,    eOp_Pitch,      0, 0,
         0,         0, 0,         0x40, eOp_SetRawTime, 0, 0,
         0,         0, 0,         0x3F, eOp_GetRawTime, 0, 0,
         eOp_Pause, 0, eOp_Frame, 1,    eOp_Resume,     0, eOp_StopWithCoda,
         0,         0, eOp_Frame, 4},
        // Operations on stale, negative and stray ids, and preloads.
        {eOp_Play,       2, eOp_Stop, 0,           eOp_Pitch, 1, 0, 0,    0,    0xC0,      0x7F, eOp_StopWithCoda, 2, 5,
         eOp_GetRawTime, 3, 9,        eOp_Preload, 3,         0, 0, 0x80, 0x3F, eOp_Frame, 7},
    };
    for (size_t i = 0; i < programs.size(); ++i)
        WriteSeedBytes(folder, static_cast<int>(i), ".bin", programs[i]);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToSound);
    // Lookups by bare name go through the root, which the tone's folder joins.
    CreateRootLocation();
    gChannelOpsFolder = std::make_unique<TempFolder>("channel_ops_fuzz");
    std::ofstream(gChannelOpsFolder->mPath / kChannelOpsTone, std::ios::binary)
        << WaveSineBytes(440.0, 44100, 44100 / 4, 0.5);
    gChannelOpsLocation = std::make_unique<TestFolderLocation>(gChannelOpsFolder->mPath, kChannelOpsLocation);
    Handle<SoundData> tone = Handle<SoundData>::HandleFromName(Symbol(kChannelOpsTone));
    tone.GetHandleObjectInfo()->SetObject(new SoundData);
    tone.GetHandleObjectInfo()->ResolveLocation();
    gChannelOpsClock.store(kChannelOpsTicksPerSecond);
    SetEngineClockSource(&ReadChannelOpsClock, kChannelOpsTicksPerSecond);
    SetSoundFrameLockstep(true);
    if (const char* folder = std::getenv("CHANNEL_OPS_FUZZ_SEEDS"))
        WriteChannelOpsSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ConsoleCapture console;
    SoundSystem::Initialize();
    ChannelOpsRun run;
    run.system = SoundSystem::Get();
    if (run.system == nullptr || run.system->GetImplementation() == nullptr)
        std::abort();
    ChannelOpsProgram program(data, size);
    for (size_t step = 0; step < kChannelOpsMaxSteps && !program.AtEnd(); ++step)
        RunChannelOp(program, run);

    // Everything stops; the audio thread reports each channel as it goes.
    for (const Ptr<PlaybackController>& controller : run.controllers)
        controller->Stop();
    run.controllers.clear();
    SoundSystem::Implementation& impl = *run.system->GetImplementation();
    for (int frame = 0; frame < kChannelOpsClosingFrames && !impl.mChannels.empty(); ++frame)
        ChannelOpsFrame(run.system, kChannelOpsClosingTicks);
    // What is left still plays out (a one-shot asked to stop near its end, at a pitch that may never
    // get it there): its stop went out, and the shutdown stops it, once.
    std::map<int32_t, bool> left;
    for (const auto& [id, channel] : impl.mChannels)
        left[id] = channel.mbStopRequested &&
                   (channel.mDirty & SoundSystemInternal::MainThread::ChannelState::eDirty_Stop) == 0;
    SoundSystem::Shutdown();
    PlaybackController::FlushDeleted();

    std::map<int32_t, int> started;
    std::map<int32_t, int> stopped;
    CountChannelTrace(console, started, stopped);
    if (std::getenv("CHANNEL_OPS_FUZZ_REPORT") != nullptr)
        std::fprintf(stderr, "channel_ops: %zu channels started, %zu reported stopped, %zu left to the shutdown\n",
                     started.size(), stopped.size(), left.size());
    for (const auto& [id, count] : stopped)
        if (count != 1 || started.count(id) == 0 || left.count(id) != 0)
            std::abort();
    for (const auto& [id, stopSent] : left)
        if (!stopSent || started.count(id) == 0)
            std::abort();
    for (const auto& [id, count] : started)
        if (count != 1 || stopped.count(id) + left.count(id) != 1)
            std::abort();
    return 0;
}
