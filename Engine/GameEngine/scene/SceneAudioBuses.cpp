#include "scene/SceneAudioBuses.h"

#include "core/object/FunctionBase.h"
#include "core/text/String.h"
#include "properties/PropertySet.h"
#include "scene/agent/Agent.h"
#include "sound/SoundSystemImplementation.h"

namespace
{
using MainThreadBus = SoundSystemInternal::MainThread::Bus;
using BusSetter = void (MainThreadBus::*)(float);

// The key name of a bus value: "Audio Bus: " + name + " " + suffix.
Symbol BusKeyName(const MainThreadBus& bus, const char* suffix)
{
    const String text = String("Audio Bus: ") + bus.mName + " " + suffix;
    return Symbol(text);
}

void AddBusKey(PropertySet* runtime, PropertySet* agentProps, MainThreadBus& bus, const char* suffix, float initial,
               BusSetter setter)
{
    const Symbol key = BusKeyName(bus, suffix);
    if (runtime != nullptr)
    {
        if (const float* value = runtime->GetKeyValue<float>(key))
            (bus.*setter)(*value);
        else
            runtime->SetKeyValue<float>(key, initial);
    }
    if (agentProps == nullptr)
        return;
    MethodOptimizedImpl<MainThreadBus, float> probe(&bus, setter);
    if (agentProps->HasKeyCallback(key, &probe))
        return;
    if (auto* delegate = new MethodOptimizedImpl<MainThreadBus, float>(&bus, setter))
        agentProps->AddKeyCallback(key, delegate);
}

SoundSystem::Implementation* ImplementationOf(SoundSystem* system)
{
    return system != nullptr ? system->GetImplementation() : nullptr;
}

void SetFloatKey(PropertySet& properties, Symbol key, float value)
{
    properties.SetKeyValue<float>(key, value);
}
} // namespace

void CreateBuses(SoundSystem* system, const Ptr<Agent>& agent)
{
    SoundSystem::Implementation* impl = ImplementationOf(system);
    if (impl == nullptr || impl->mbEventMode || impl->mbDisabled || !agent)
        return;
    PropertySet* runtime = agent->mhRuntimeProps.GetObject();
    PropertySet* agentProps = agent->mhAgentProps.GetObject();
    for (auto& [key, bus] : impl->mBuses)
    {
        AddBusKey(runtime, agentProps, bus, "Volume", bus.mVolume, &MainThreadBus::SetVolume);
        AddBusKey(runtime, agentProps, bus, "Reverb Wet Level", bus.mReverbWetLevel, &MainThreadBus::SetReverbWetLevel);
        if (bus.mbHasLowPass)
            AddBusKey(runtime, agentProps, bus, "Low Pass Cutoff", 1.0f, &MainThreadBus::SetLowPassCutoff);
        if (bus.mbHasHighPass)
            AddBusKey(runtime, agentProps, bus, "High Pass Cutoff", 1.0f, &MainThreadBus::SetHighPassCutoff);
    }
}

void ApplySceneAudioBuses(SoundSystem* system)
{
    SoundSystem::Implementation* impl = ImplementationOf(system);
    if (impl == nullptr)
        return;
    Agent* agent = Agent::FindAgent(Symbol("audio_buses"));
    if (agent == nullptr)
        return;
    PropertySet* runtime = agent->mhRuntimeProps.GetObject();
    if (runtime == nullptr)
        return;
    const Symbol voice("voice");
    for (auto& [key, bus] : impl->mBuses)
    {
        const bool isVoice = key == voice;
        if (isVoice)
            bus.SetVolume(1.0f);
        bus.SetReverbWetLevel(1.0f);
        bus.SetLowPassCutoff(1.0f);
        bus.SetHighPassCutoff(1.0f);
        if (isVoice)
            SetFloatKey(*runtime, BusKeyName(bus, "Volume"), 1.0f);
        SetFloatKey(*runtime, BusKeyName(bus, "Reverb Wet Level"), 1.0f);
        for (const char* filter : {"Low Pass Cutoff", "High Pass Cutoff"})
        {
            const Symbol name = BusKeyName(bus, filter);
            if (runtime->ExistKey(name, true))
                SetFloatKey(*runtime, name, 1.0f);
        }
    }
}
