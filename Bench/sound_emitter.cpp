// An event emitter forwarding its agent's float keys: the agent holds 100 float keys besides the
// emitter's own, and each frame one of them changes, so the emitter is at level 1 and its parameter
// pass sends every forwarded key to its playing channel (SoundEventEmitterInstance's step: the
// agent's key records through its parents in key order, the type of each, the channel's event
// parameter, the callback check, then the distances, the controller's contribution and loop flag).
// Beside it, a hand loop keeping its own list of those keys: each frame it reads their current values
// through the agent's parents, sets the same 100 parameters and the distances on the same channel,
// and gives the controller its contribution and loop flag. The floor posts values it copied once,
// reading no key: the bare cost of the channel's parameters. The emitter keeps its own record of the
// keys it watches: the property set's callback lookup walks every key that has callbacks, which over
// 100 watched keys would cost more than the parameters themselves. Times are per frame.

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "BenchScale.h"
#include "playback/PlaybackController.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertySet.h"
#include "resources/HandleObjectInfo.h"
#include "scene/Scene.h"
#include "scene/SceneStartUp.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentModules.h"
#include "scene/agent/Node.h"
#include "scene/sound/SoundEventEmitterInstance.h"
#include "scene/sound/SoundModuleKeyValues.h"
#include "sound/SoundSystem.h"

namespace
{
struct EmitterBenchWorld
{
    Scene scene;
    Agent* agent = nullptr;
    SoundEventEmitterInstance* emitter = nullptr;
    int32_t channel = -1;
    PlaybackController* controller = nullptr;
    std::vector<std::pair<Symbol, float>> parameters;
};

EmitterBenchWorld& GetEmitterBenchWorld()
{
    static EmitterBenchWorld* sWorld = [] {
        static const bool sStarted = StartUpToScene();
        (void)sStarted;
        PointModulePropertyHandles();
        SoundSystem::Initialize();
        HandleObjectInfo* module = GetModulePropertyHandle(ModuleId::SoundEventEmitter).GetHandleObjectInfo();
        module->SetObject(GetMetaClassDescription<PropertySet>()->New());
        WriteSoundModuleKeyDefaults(*static_cast<PropertySet*>(module->GetObject()),
                                    SoundModuleKeys::kSoundEventEmitter);
        Handle<PropertySet> classSet = Handle<PropertySet>::HandleFromName(Symbol("bench_sound_emitter_class.prop"));
        classSet.GetHandleObjectInfo()->SetObject(GetMetaClassDescription<PropertySet>()->New());
        classSet.GetObject()->AddParent(GetModulePropertyHandle(ModuleId::SoundEventEmitter), false, true, false,
                                        false);

        auto* world = new EmitterBenchWorld;
        world->scene.SetName("bench_sound_emitter.scene");
        world->scene.mbActive = true;
        Scene::AgentInfo* info = world->scene.AddAgentInfo("BenchEmitter", classSet);
        world->agent = world->scene.CreateAgentFromInfo(info, false);
        PropertySet* props = world->agent->GetAgentProps();
        const size_t count = BenchSize(100);
        for (size_t i = 0; i < count; ++i)
            props->SetKeyValue(Symbol(("Bench Parameter " + std::to_string(i)).c_str()), static_cast<float>(i));
        SoundEventName<0> event;
        event.mEventGuid = Symbol("{bench-emitter-event}");
        props->SetKeyValue(Symbol("Sound Event Emitter - Event Name"), event);
        props->SetKeyValue(Symbol("Sound Event Emitter - Play"), true);
        props->CallPendingKeyCallbacks(true);
        SetupAllAgentModules(world->agent);
        world->emitter = world->agent->GetNode()->GetObjData<SoundEventEmitterInstance>(Symbol());
        SoundGenericPlaybackModuleInstance<SoundEventEmitterInstance>::UpdateDirtyInstances();
        if (world->emitter != nullptr && !world->emitter->GetPlaying().empty())
        {
            world->channel = world->emitter->GetPlaying()[0].mChannelId;
            world->controller = world->emitter->GetPlaying()[0].mpController.Get();
        }
        // What the hand loop sends: the same keys in the same order with their values.
        Set<Symbol> keys;
        props->GetKeys(keys, true);
        for (const Symbol key : keys)
            if (const float* value = props->GetKeyValue<float>(key))
                if (!(key == Symbol("Sound Event Emitter - Volume") ||
                      key == Symbol("Sound Event Emitter - Min Distance (Legacy)") ||
                      key == Symbol("Sound Event Emitter - Max Distance (Legacy)")))
                    world->parameters.emplace_back(key, *value);
        return world;
    }();
    return *sWorld;
}

void BM_SoundEmitterParameters_Engine(benchmark::State& state)
{
    EmitterBenchWorld& world = GetEmitterBenchWorld();
    if (world.emitter == nullptr || world.channel < 0)
    {
        state.SkipWithError("the emitter does not play");
        return;
    }
    for (auto _ : state)
    {
        world.emitter->OnParametersChanged();
        SoundGenericPlaybackModuleInstance<SoundEventEmitterInstance>::UpdateDirtyInstances();
    }
}
BENCHMARK(BM_SoundEmitterParameters_Engine)->Unit(benchmark::kMicrosecond);

void BM_SoundEmitterParameters_HandLoop(benchmark::State& state)
{
    EmitterBenchWorld& world = GetEmitterBenchWorld();
    if (world.channel < 0 || world.controller == nullptr)
    {
        state.SkipWithError("the emitter does not play");
        return;
    }
    SoundSystem* system = SoundSystem::Get();
    PropertySet* props = world.agent->GetAgentProps();
    for (auto _ : state)
    {
        for (const auto& entry : world.parameters)
            if (const float* value = props->GetKeyValue<float>(entry.first))
                SoundSystem::SetChannelEventParameter(system, world.channel, entry.first, *value);
        SoundSystem::SetChannel3dDistances(system, world.channel, 5.0f, 10.0f);
        world.controller->SetContribution(1.0f);
        world.controller->mFlags.Clear(PlaybackController::eController_Looping);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SoundEmitterParameters_HandLoop)->Unit(benchmark::kMicrosecond);

void BM_SoundEmitterParameters_PostingFloor(benchmark::State& state)
{
    EmitterBenchWorld& world = GetEmitterBenchWorld();
    if (world.channel < 0)
    {
        state.SkipWithError("the emitter does not play");
        return;
    }
    SoundSystem* system = SoundSystem::Get();
    for (auto _ : state)
    {
        for (const auto& [key, value] : world.parameters)
            SoundSystem::SetChannelEventParameter(system, world.channel, key, value);
        SoundSystem::SetChannel3dDistances(system, world.channel, 5.0f, 10.0f);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SoundEmitterParameters_PostingFloor)->Unit(benchmark::kMicrosecond);
} // namespace
