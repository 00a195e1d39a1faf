// libFuzzer target of the music that scenes ask for: three scenes, each with a music agent, and a
// byte program that opens scenes (at a render order of its choice), closes them, gives them time
// scales (zero, negative, NaN and infinite among them), changes their agents' music (events and
// legacy files, found, missing and empty), play flags, fade times and drift options, and steps frames
// (the controllers and the sound frame, whose music pass serves the requests; the engine clock is the
// target's own and the frames run in lockstep with the audio thread). After every frame no
// music channel is leaked: each one still playing belongs to exactly one music entry, unless it is
// fading out or its controller has stopped or reached its end; entries name an open scene or none;
// and every channel volume and controller gain is finite. At the end every scene closes and, once
// the fades have run out, whatever music still plays belongs to a detached entry. With
// MUSIC_SCENES_FUZZ_SEEDS=<folder> set, a few programs are written there first.

#include "FuzzSupport.h"
#include "address/ResourceRootLocation.h"
#include "core/diag/EngineClock.h"
#include "playback/PlaybackController.h"
#include "properties/ModulePropertyFiles.h"
#include "resources/HandleObjectInfo.h"
#include "scene/Scene.h"
#include "scene/SceneStartUp.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentModules.h"
#include "scene/sound/SoundAmbienceMusicKeys.h"
#include "scene/sound/SoundModuleKeyValues.h"
#include "sound/SoundChannelPlayback.h"
#include "sound/SoundData.h"
#include "sound/SoundEventName.h"
#include "sound/SoundFrameLockstep.h"
#include "sound/SoundSceneMusic.h"
#include "sound/SoundSystem.h"
#include "sound/SoundSystemImplementation.h"
#include "support/ConsoleCapture.h"
#include "support/TestFolderLocation.h"
#include "support/WaveFileBytes.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
using SoundSystemInternal::MainThread::ChannelState;

constexpr int kMusicScenes = 3;
constexpr size_t kMusicScenesMaxSteps = 256;
constexpr uint64_t kMusicScenesTicksPerSecond = 1000000;
constexpr uint64_t kMusicScenesFrameTicks = kMusicScenesTicksPerSecond / 30;
constexpr float kMusicScenesFrame =
    static_cast<float>(static_cast<double>(kMusicScenesFrameTicks) / static_cast<double>(kMusicScenesTicksPerSecond));
// Longer than the longest fade the program can ask for.
constexpr int kMusicScenesClosingFrames = 90;

// The engine clock is the target's own and moves only by the frames, which wait for the audio
// thread as a fixed-step run's do: every frame then runs the music pass (a frame whose last batch
// the audio thread has not taken yet would leave it out).
std::atomic<uint64_t> gMusicScenesClock{0};

uint64_t ReadMusicScenesClock()
{
    return gMusicScenesClock.load(std::memory_order_acquire);
}

std::unique_ptr<TempFolder> gMusicScenesFolder;
std::unique_ptr<TestFolderLocation> gMusicScenesLocation;
Handle<PropertySet> gMusicScenesClass;

void RequireAt(bool condition, int line)
{
    if (!condition)
    {
        std::fprintf(stderr, "music_scenes: check at line %d failed\n", line);
        std::abort();
    }
}
#define Require(condition) RequireAt((condition), __LINE__)

struct MusicScenesRun
{
    std::unique_ptr<Scene> scenes[kMusicScenes];
    Agent* agents[kMusicScenes] = {};
    bool open[kMusicScenes] = {};
};

template <class T>
void SetMusicKey(Agent* agent, const char* key, const T& value)
{
    PropertySet* props = agent->GetAgentProps();
    props->SetKeyValue(Symbol(key), value);
    props->CallPendingKeyCallbacks(true);
}

void SetMusicName(Agent* agent, uint8_t value)
{
    static const char* const kEvents[] = {"", "{ms-theme}", "{ms-chase}"};
    static const char* const kFiles[] = {"ms_theme.wav", "ms_chase.wav", "ms_missing.wav", ""};
    if (value & 0x80)
    {
        SoundEventName<0> name;
        name.mEventGuid = Symbol(kEvents[value % 3]);
        SetMusicKey(agent, "Sound Music - Event Name", name);
    }
    else
        SetMusicKey(agent, "Sound Music - Wav Filename (Legacy)",
                    Handle<SoundData>::HandleFromName(Symbol(kFiles[value % 4])));
}

void MusicScenesFrame(SoundSystem* system)
{
    gMusicScenesClock.fetch_add(kMusicScenesFrameTicks, std::memory_order_acq_rel);
    PlaybackController::UpdateAll(kMusicScenesFrame, kMusicScenesFrame);
    SoundSystem::Update(system, kMusicScenesFrame);
}

PlaybackController* ControllerOf(const ChannelState& channel)
{
    return channel.mpPlayback ? channel.mpPlayback->mpController.Get() : nullptr;
}

// A channel no entry owns may only be on its way out: stopped, fading out, or with a controller that
// has stopped or has reached its end (the end of a fade-out among them), which the next frame
// completes.
bool IsLeaving(const ChannelState& channel)
{
    if (channel.mbStopRequested)
        return true;
    const PlaybackController* controller = ControllerOf(channel);
    return controller != nullptr &&
           (!controller->IsPlaying() || controller->mFlags.Test(PlaybackController::eController_FadingOut |
                                                                PlaybackController::eController_EndReached));
}

void CheckMusic(SoundSystem::Implementation& impl, bool closing)
{
    for (const SoundMusicEntry& entry : impl.mMusic.mEntries)
    {
        Require(entry.mSceneName == Symbol() || Scene::FindScene(entry.mSceneName) != nullptr);
        if (const PlaybackController* controller = entry.mpController.Get())
            Require(std::isfinite(controller->mEffectiveContribution) &&
                    std::isfinite(controller->mActiveContribution) && std::isfinite(controller->mEffectiveSoundVolume));
    }
    for (const auto& [id, channel] : impl.mChannels)
    {
        Require(std::isfinite(channel.mVolume));
        if (!channel.mbMusic)
            continue;
        int owners = 0;
        for (const SoundMusicEntry& entry : impl.mMusic.mEntries)
            owners += entry.mChannelId == id ? 1 : 0;
        Require(owners <= 1);
        if (closing)
            Require(channel.mbStopRequested || owners == 1);
        else
            Require(owners == 1 || IsLeaving(channel));
    }
}

void RunMusicScenes(FuzzProgram& program, MusicScenesRun& run, SoundSystem* system)
{
    static const float kTimeScales[] = {1.0f,
                                        0.0f,
                                        0.5f,
                                        2.0f,
                                        -1.0f,
                                        std::numeric_limits<float>::quiet_NaN(),
                                        std::numeric_limits<float>::infinity(),
                                        1.0e-30f};
    static const float kFadeTimes[] = {0.0f, 0.25f, 1.0f, 2.0f};
    SoundSystem::Implementation& impl = *system->GetImplementation();
    for (size_t step = 0; step < kMusicScenesMaxSteps && program.More(); ++step)
    {
        const uint8_t op = program.Byte() % 8;
        const int index = program.Byte() % kMusicScenes;
        Scene& scene = *run.scenes[index];
        Agent* agent = run.agents[index];
        const uint8_t value = program.Byte();
        switch (op)
        {
        case 0:
            if (!run.open[index])
            {
                scene.SetRenderOrder(static_cast<int32_t>(value % 5) - 2);
                scene.InsertIntoOpenScenes();
                run.open[index] = true;
            }
            break;
        case 1:
            if (run.open[index])
            {
                scene.RemoveFromOpenScenes();
                run.open[index] = false;
            }
            break;
        case 2: scene.mTimeScale = kTimeScales[value % 8]; break;
        case 3: SetMusicName(agent, value); break;
        case 4: SetMusicKey(agent, "Sound Music - Play", (value & 1) != 0); break;
        case 5: SetMusicKey(agent, "Sound Music - Fade Time", kFadeTimes[value % 4]); break;
        case 6:
            SetMusicKey(agent, "Sound Music - Don't Drift Across Scene Loads", (value & 1) != 0);
            SetMusicKey(agent, "Sound Music - Event is Looping", (value & 2) != 0);
            break;
        default:
            for (int frame = 0; frame <= value % 8; ++frame)
            {
                MusicScenesFrame(system);
                CheckMusic(impl, false);
            }
            break;
        }
    }
    for (int index = 0; index < kMusicScenes; ++index)
        if (run.open[index])
        {
            run.scenes[index]->RemoveFromOpenScenes();
            run.open[index] = false;
        }
    for (int frame = 0; frame < kMusicScenesClosingFrames; ++frame)
        MusicScenesFrame(system);
    CheckMusic(impl, true);
}

void WriteMusicScenesSeeds(const char* folder)
{
    // Steps are (op, scene, value): 0 open, 1 close, 2 time scale, 3 music name (0x80: an event),
    // 4 play, 5 fade time, 6 drift and looping, 7 frames.
    const std::vector<std::vector<uint8_t>> seeds = {
        // A scene's music, then the next scene asking for the same music while the first closes.
        {3, 0, 0, 4, 0, 1, 0, 0, 0, 7, 0, 2, 3, 1, 0, 4, 1, 1, 1, 0, 0, 0, 1, 1, 7, 0, 3},
        // A different music in the next scene fades the first over its fade time.
        {5, 0, 2, 3, 0, 0, 4, 0, 1, 0, 0, 2, 7, 0, 1, 3, 1, 1, 4, 1, 1, 0, 1, 3, 7, 0, 7, 7, 0, 7},
        // Events, a still scene and a covered one, music that may not drift.
        {3, 0, 0x81, 4, 0, 1, 6, 0, 1, 0, 0, 4, 7, 0, 1, 2, 0, 1, 7, 0, 1,
         3, 2, 0x82, 4, 2, 1, 0, 2, 0, 7, 0, 2, 2, 0, 5, 1, 0, 0, 7, 0, 3},
        // Three scenes open and close in turn with looping music, NaN and infinite time scales.
        {3, 0, 0, 3, 1, 1, 3, 2, 0, 6, 0, 2, 6, 1, 2, 4, 0, 1, 4, 1, 1, 4, 2, 1, 0, 0, 1, 0, 1, 4,
         0, 2, 0, 7, 0, 2, 2, 1, 5, 2, 2, 6, 7, 0, 3, 1, 1, 0, 1, 0, 0, 7, 0, 4, 1, 2, 0, 7, 0, 4},
        // Music fading in, then an empty event name: the fade-out runs to its end, and the frame
        // after that end completes the controller that no entry owns any more.
        {5, 0, 2, 3, 0, 0, 4, 0, 1, 0, 0, 2, 7, 0, 1, 3, 0, 0xFF, 7, 0, 7, 7, 0, 7, 7, 0, 7, 7, 0, 7},
    };
    int index = 0;
    for (const std::vector<uint8_t>& seed : seeds)
        WriteSeedBytes(folder, index++, ".bin", seed);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToScene);
    CreateRootLocation();
    gMusicScenesFolder = std::make_unique<TempFolder>("music_scenes_fuzz");
    for (const char* name : {"ms_theme.wav", "ms_chase.wav"})
        std::ofstream(gMusicScenesFolder->mPath / name, std::ios::binary) << WaveSilenceBytes(1000, 1500);
    gMusicScenesLocation = std::make_unique<TestFolderLocation>(gMusicScenesFolder->mPath, "<MusicScenesFuzz>");
    RequireFuzzSetUp(PointModulePropertyHandles(), "module handles");
    HandleObjectInfo* module = GetModulePropertyHandle(ModuleId::SoundMusicInterface).GetHandleObjectInfo();
    RequireFuzzSetUp(module != nullptr, "module record");
    module->SetObject(GetMetaClassDescription<PropertySet>()->New());
    WriteSoundModuleKeyDefaults(*static_cast<PropertySet*>(module->GetObject()), SoundModuleKeys::kSoundMusicInterface);
    gMusicScenesClass = Handle<PropertySet>::HandleFromName(Symbol("music_scenes_class.prop"));
    gMusicScenesClass.GetHandleObjectInfo()->SetObject(GetMetaClassDescription<PropertySet>()->New());
    RequireFuzzSetUp(gMusicScenesClass.GetObject()->AddParent(GetModulePropertyHandle(ModuleId::SoundMusicInterface),
                                                              false, true, false, false),
                     "module parent");
    gMusicScenesClock.store(kMusicScenesTicksPerSecond);
    SetEngineClockSource(&ReadMusicScenesClock, kMusicScenesTicksPerSecond);
    SetSoundFrameLockstep(true);
    if (const char* folder = std::getenv("MUSIC_SCENES_FUZZ_SEEDS"))
        WriteMusicScenesSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ConsoleCapture console;
    SoundSystem::Initialize();
    SoundSystem* system = SoundSystem::Get();
    Require(system != nullptr && system->GetImplementation() != nullptr);
    MusicScenesRun run;
    for (int index = 0; index < kMusicScenes; ++index)
    {
        run.scenes[index] = std::make_unique<Scene>();
        Scene& scene = *run.scenes[index];
        scene.SetName(("music_scenes_" + std::to_string(index) + ".scene").c_str());
        scene.mbActive = true;
        const std::string agentName = "MusicScenesAgent" + std::to_string(index);
        Scene::AgentInfo* info = scene.AddAgentInfo(agentName.c_str(), gMusicScenesClass);
        run.agents[index] = info != nullptr ? scene.CreateAgentFromInfo(info, false) : nullptr;
        Require(run.agents[index] != nullptr);
        run.agents[index]->GetRuntimeProps()->ClearKeys(true);
        SetupAllAgentModules(run.agents[index]);
    }
    FuzzProgram program{data, size};
    RunMusicScenes(program, run, system);
    for (int index = 0; index < kMusicScenes; ++index)
    {
        Ptr<Agent> doomed(run.agents[index]);
        run.agents[index] = nullptr;
        DestroyAgent(doomed);
        run.scenes[index].reset();
    }
    SoundSystem::Shutdown();
    PlaybackController::FlushDeleted();
    return 0;
}
