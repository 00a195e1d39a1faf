// The music pass of the sound frame over a scene whose music agent holds 200 float keys, half its
// own and half its class set's: each frame the pass finds the scene's entry and channel, and the
// refresh forwards every float key that is no interface module's key (the agent's keys through its
// parents in key order, the type of each, the channel's event parameter) and the module's volume
// and looping. Beside it, a hand loop reads the same 200 keys from a list it keeps and sets the same
// parameters, volume and looping on the same channel. Both run 1,000 frames per iteration, with the
// heap calls of their frames counted: the refresh walks the key records without gathering a key
// list, so a steady frame makes none.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchHeapCalls.h"
#include "BenchScale.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertySet.h"
#include "resources/HandleObjectInfo.h"
#include "scene/Scene.h"
#include "scene/SceneStartUp.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentModules.h"
#include "scene/sound/SceneAmbienceMusic.h"
#include "scene/sound/SoundAmbienceMusicKeys.h"
#include "scene/sound/SoundModuleKeyValues.h"
#include "sound/SoundEventName.h"
#include "sound/SoundSceneMusic.h"
#include "sound/SoundSystem.h"
#include "sound/SoundSystemImplementation.h"

namespace
{
using SoundSystemInternal::MainThread::ChannelState;

struct MusicBenchWorld
{
    Scene scene;
    Agent* agent = nullptr;
    SoundSystem::Implementation* system = nullptr;
    ChannelState* channel = nullptr;
    std::vector<Symbol> keys;
};

MusicBenchWorld& GetMusicBenchWorld()
{
    static MusicBenchWorld* sWorld = [] {
        static const bool sStarted = StartUpToScene();
        (void)sStarted;
        PointModulePropertyHandles();
        SoundSystem::Initialize();
        HandleObjectInfo* module = GetModulePropertyHandle(ModuleId::SoundMusicInterface).GetHandleObjectInfo();
        module->SetObject(GetMetaClassDescription<PropertySet>()->New());
        WriteSoundModuleKeyDefaults(*static_cast<PropertySet*>(module->GetObject()),
                                    SoundModuleKeys::kSoundMusicInterface);
        Handle<PropertySet> classSet = Handle<PropertySet>::HandleFromName(Symbol("bench_music_class.prop"));
        classSet.GetHandleObjectInfo()->SetObject(GetMetaClassDescription<PropertySet>()->New());
        classSet.GetObject()->AddParent(GetModulePropertyHandle(ModuleId::SoundMusicInterface), false, true, false,
                                        false);

        auto* world = new MusicBenchWorld;
        world->scene.SetName("bench_music_refresh.scene");
        world->scene.mbActive = true;
        world->scene.InsertIntoOpenScenes();
        const size_t count = BenchSize(200);
        for (size_t i = 0; i < count; i += 2)
        {
            const Symbol key(("Bench Music Parameter " + std::to_string(i)).c_str());
            classSet.GetObject()->SetKeyValue(key, static_cast<float>(i));
            world->keys.push_back(key);
        }
        Scene::AgentInfo* info = world->scene.AddAgentInfo("BenchMusic", classSet);
        world->agent = world->scene.CreateAgentFromInfo(info, false);
        PropertySet* props = world->agent->GetAgentProps();
        for (size_t i = 1; i < count; i += 2)
        {
            const Symbol key(("Bench Music Parameter " + std::to_string(i)).c_str());
            props->SetKeyValue(key, static_cast<float>(i));
            world->keys.push_back(key);
        }
        SoundEventName<0> event;
        event.mEventGuid = Symbol("{bench-music-event}");
        props->SetKeyValue(Symbol("Sound Music - Event Name"), event);
        props->SetKeyValue(Symbol("Sound Music - Play"), true);
        props->CallPendingKeyCallbacks(true);
        SetupAllAgentModules(world->agent);
        world->system = SoundSystem::Get()->GetImplementation();
        if (world->system == nullptr)
            return world;
        UpdateMusic(*world->system);
        for (SoundMusicEntry& entry : world->system->mMusic.mEntries)
            if (entry.mSceneName == Symbol(world->scene.GetName()))
            {
                const auto found = world->system->mChannels.find(entry.mChannelId);
                if (found != world->system->mChannels.end())
                    world->channel = &found->second;
            }
        return world;
    }();
    return *sWorld;
}

constexpr int kFrames = 1000;

void BM_MusicRefresh_Engine(benchmark::State& state)
{
    MusicBenchWorld& world = GetMusicBenchWorld();
    if (world.channel == nullptr || world.channel->mEventParameters.size() != world.keys.size())
    {
        state.SkipWithError("the music does not play with the agent's parameters");
        return;
    }
    // A first pass outside the count grows the key list.
    UpdateMusic(*world.system);
    double frames = 0;
    HeapCallCount heap;
    for (auto _ : state)
    {
        for (int frame = 0; frame < kFrames; ++frame)
            UpdateMusic(*world.system);
        frames += kFrames;
    }
    state.counters["heap_calls_per_frame"] = frames > 0 ? HeapCallsCounted(heap) / frames : 0.0;
}
BENCHMARK(BM_MusicRefresh_Engine)->Unit(benchmark::kMicrosecond);

void BM_MusicRefresh_HandLoop(benchmark::State& state)
{
    MusicBenchWorld& world = GetMusicBenchWorld();
    if (world.channel == nullptr)
    {
        state.SkipWithError("the music does not play");
        return;
    }
    PropertySet* props = world.agent->GetAgentProps();
    ChannelState& channel = *world.channel;
    double frames = 0;
    HeapCallCount heap;
    for (auto _ : state)
    {
        for (int frame = 0; frame < kFrames; ++frame)
        {
            for (const Symbol key : world.keys)
                if (const float* value = props->GetKeyValue<float>(key))
                    channel.SetEventParameter(key, *value);
            channel.SetVolume(1.0f);
            channel.SetLooped(false);
            benchmark::ClobberMemory();
        }
        frames += kFrames;
    }
    state.counters["heap_calls_per_frame"] = frames > 0 ? HeapCallsCounted(heap) / frames : 0.0;
}
BENCHMARK(BM_MusicRefresh_HandLoop)->Unit(benchmark::kMicrosecond);
} // namespace
