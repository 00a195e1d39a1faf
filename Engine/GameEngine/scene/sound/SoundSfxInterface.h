#pragma once

// SoundSfxInterface: the marker module of the scene's sound effects agent. Its module file has no
// keys; the module only writes its agent's name into the scene and empties it when it goes.
//
// Main thread only.

#include "core/object/Ptr.h"
#include "meta/MetaFwd.h"

class Agent;
class ResourceConcreteLocation;

class SoundSfxInterface
{
public:
    explicit SoundSfxInterface(Agent* agent) : mpAgent(agent) {}
    // Empties the scene's sound effects agent name and removes any callback bound to the module.
    ~SoundSfxInterface();
    SoundSfxInterface(const SoundSfxInterface&) = delete;
    SoundSfxInterface& operator=(const SoundSfxInterface&) = delete;

    // Writes "module_sound_sfx_interface.prop", an empty set.
    static bool CreateModuleProperties(const Ptr<ResourceConcreteLocation>& location);
    // When the agent has the module: its name becomes the scene's sound effects agent name and a
    // new module joins its object list.
    static void SetupModule(Agent* agent);

    // Not counted.
    Agent* mpAgent = nullptr;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<SoundSfxInterface>)
{
    return "SoundSfxInterface";
}
// Class size and the object functions; no members.
template <>
MetaClassDescription* GetMetaClassDescription<SoundSfxInterface>();
