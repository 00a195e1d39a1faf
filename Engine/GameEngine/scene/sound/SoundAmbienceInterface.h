#pragma once

// SoundAmbienceInterface: the module of a scene's ambience agent. It turns the agent's keys
// ("module_sound_ambience_interface.prop") into the scene's ambience request: an ambience
// definition, or a legacy sound file when no definition loads. A change of what should play sends
// the request at once (SoundSystem::SetSceneAmbience); the volume is read by the ambience pass of
// every frame. Destroying the module sends nothing: the ambience plays on until replaced.
//
// Main thread only.

#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "resources/Handle.h"
#include "sound/SoundReference.h"

class Agent;
class PropertySet;
class ResourceConcreteLocation;
class SoundData;
namespace SoundAmbience
{
class AmbienceDefinition;
}

class SoundAmbienceInterface
{
public:
    // Stores the agent and the defaults; with an agent, binds the key callbacks and fires them once.
    explicit SoundAmbienceInterface(Agent* agent);
    // Empties the scene's ambience agent name, removes the callbacks, releases the handles.
    ~SoundAmbienceInterface();
    SoundAmbienceInterface(const SoundAmbienceInterface&) = delete;
    SoundAmbienceInterface& operator=(const SoundAmbienceInterface&) = delete;

    // Writes "module_sound_ambience_interface.prop".
    static bool CreateModuleProperties(const Ptr<ResourceConcreteLocation>& location);
    // When the agent's properties inherit the module: the agent becomes its scene's ambience agent
    // and gets a new module on its node.
    static void SetupModule(Agent* agent);
    // The module keys the music agent's parameters leave out (the legacy file is not one of them).
    static bool IsInterfaceKey(Symbol key);

    // What the module asks for now: nothing (kind 0) while Play is false; the legacy sound (kind 1)
    // when it is used; otherwise the definition (kind 5).
    SoundReference GetAmbienceReference();
    // False when the definition is set and loads; otherwise whether the legacy sound is set and loads.
    bool UsesLegacySound();

    // Key callbacks: each reads its key (a value of another type reads as the default).
    void OnDefinitionChanged();
    void OnLegacySoundChanged();
    void OnVolumeChanged();
    void OnPlayChanged();

    // Not counted.
    Agent* mpAgent = nullptr;
    Handle<SoundAmbience::AmbienceDefinition> mhDefinition;
    Handle<SoundData> mhLegacySound;
    float mVolume = 1.0f;
    bool mbPlay = false;

private:
    PropertySet* GetAgentProps() const;
    void Send(const SoundReference& reference) const;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<SoundAmbienceInterface>)
{
    return "SoundAmbienceInterface";
}
// Size and the delete and destroy functions only.
template <>
MetaClassDescription* GetMetaClassDescription<SoundAmbienceInterface>();
