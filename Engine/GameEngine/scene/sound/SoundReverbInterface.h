#pragma once

// SoundReverbInterface: the module that makes its agent the scene's reverb agent. It names the
// snapshot the scene reverb plays while the scene is the frame's scene ("Sound Reverb - Snapshot")
// and keeps a copy of "Sound Reverb - Intensity"; the reverb step reads the intensity from the
// agent's set itself and polls the scene every frame, so the module sends nothing.
//
// Main thread only.

#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "sound/SoundEventName.h"

class Agent;
class ResourceConcreteLocation;

class SoundReverbInterface
{
public:
    // Stores the agent and the defaults; with an agent, binds the key callbacks and fires them.
    explicit SoundReverbInterface(Agent* agent);
    // Empties the scene's reverb agent name and removes the module's callbacks.
    ~SoundReverbInterface();
    SoundReverbInterface(const SoundReverbInterface&) = delete;
    SoundReverbInterface& operator=(const SoundReverbInterface&) = delete;

    // Writes "module_sound_reverb_interface.prop".
    static bool CreateModuleProperties(const Ptr<ResourceConcreteLocation>& location);
    // When the agent has the module: its name becomes the scene's reverb agent name and a new module
    // joins its object list.
    static void SetupModule(Agent* agent);
    // The module of the agent of that name (null: no such agent or module).
    static SoundReverbInterface* Find(const Symbol& agentName);
    // True for the module's two keys.
    static bool IsInterfaceKey(Symbol key);

    // Key callbacks: each stores its key's value (a value of another type reads as the default).
    void OnSnapshotChanged();
    void OnIntensityChanged();

    // Not counted.
    Agent* mpAgent = nullptr;
    SoundEventName<1> mSnapshot;
    float mIntensity = 1.0f;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<SoundReverbInterface>)
{
    return "SoundReverbInterface";
}
// Class size and the object functions; no members.
template <>
MetaClassDescription* GetMetaClassDescription<SoundReverbInterface>();
