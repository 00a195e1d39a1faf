#pragma once

// SoundMusicInterface: the module of a scene's music agent. It turns the agent's keys
// ("module_sound_music_interface.prop") into the scene's music request: an event by name, or a
// legacy sound file when no event is named and the file loads. A change of what should play sends
// the request at once (SoundSystem::SetSceneMusic); the volume, fade time, looping and drift option
// are read by the music pass of every frame, which also hands the agent's other float keys to the
// music event as parameters. Destroying the module sends nothing: the music plays on.
//
// Main thread only.

#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "resources/Handle.h"
#include "sound/SoundEventName.h"
#include "sound/SoundReference.h"

class Agent;
class PropertySet;
class ResourceConcreteLocation;
class SoundData;

class SoundMusicInterface
{
public:
    // Stores the agent and the defaults; with an agent, binds the key callbacks and fires them once.
    explicit SoundMusicInterface(Agent* agent);
    // Empties the scene's music agent name, removes the callbacks, releases the handle.
    ~SoundMusicInterface();
    SoundMusicInterface(const SoundMusicInterface&) = delete;
    SoundMusicInterface& operator=(const SoundMusicInterface&) = delete;

    // Writes "module_sound_music_interface.prop".
    static bool CreateModuleProperties(const Ptr<ResourceConcreteLocation>& location);
    // When the agent's properties inherit the module: the agent becomes its scene's music agent and
    // gets a new module on its node.
    static void SetupModule(Agent* agent);
    // True for the module's seven keys.
    static bool IsInterfaceKey(Symbol key);

    // What the module asks for now: nothing (kind 0) while Play is false; the legacy sound (kind 1)
    // when no event is named and the file loads; otherwise the event by name (kind 4).
    SoundReference GetMusicReference();

    // Key callbacks: each reads its key (a value of another type reads as the default).
    void OnEventNameChanged();
    void OnLegacySoundChanged();
    void OnVolumeChanged();
    void OnFadeTimeChanged();
    void OnPlayChanged();
    void OnLoopingChanged();
    void OnDontDriftChanged();

    // Not counted.
    Agent* mpAgent = nullptr;
    SoundEventName<0> mEvent;
    Handle<SoundData> mhLegacySound;
    float mVolume = 1.0f;
    float mFadeTime = 0.0f;
    bool mbPlay = false;
    bool mbLooping = false;
    bool mbDontDrift = false;

private:
    PropertySet* GetAgentProps() const;
    bool UsesLegacySound();
    void Send(const SoundReference& reference) const;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<SoundMusicInterface>)
{
    return "SoundMusicInterface";
}
// Size and the delete and destroy functions only.
template <>
MetaClassDescription* GetMetaClassDescription<SoundMusicInterface>();
