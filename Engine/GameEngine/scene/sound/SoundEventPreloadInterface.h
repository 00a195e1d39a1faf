#pragma once

// SoundEventPreloadInterface: the module that makes its agent the scene's event preload agent. It
// keeps the two lists of event folder names its keys give (folders common to the game, folders of
// the scene) and raises the sound system's event-preload flag whenever a list changes and when it
// goes. Nothing in the engine reads the lists or the flag yet: the audio thread's folder preload is
// never asked for.
//
// Its module file step also creates "common_sound_event_preload.prop" (an empty set whose parent is
// the module's set) when the game data has none.
//
// Main thread only.

#include "containers/DCArray.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"

class Agent;
class ResourceConcreteLocation;

class SoundEventPreloadInterface
{
public:
    // Stores the agent with two empty lists; with an agent, binds the key callbacks and fires them.
    explicit SoundEventPreloadInterface(Agent* agent);
    // Empties the scene's event preload agent name, removes the module's callbacks and raises the
    // event-preload flag.
    ~SoundEventPreloadInterface();
    SoundEventPreloadInterface(const SoundEventPreloadInterface&) = delete;
    SoundEventPreloadInterface& operator=(const SoundEventPreloadInterface&) = delete;

    // Writes "module_sound_event_preload_interface.prop"; then, unless "common_sound_event_preload.prop"
    // loads from the game data or the location has a file of that name, creates it in the location.
    static bool CreateModuleProperties(const Ptr<ResourceConcreteLocation>& location);
    // When the agent has the module: its name becomes the scene's event preload agent name and a new
    // module joins its object list.
    static void SetupModule(Agent* agent);
    // True for the module's two keys.
    static bool IsInterfaceKey(Symbol key);

    // Key callbacks: each copies its list (a value of another type reads as empty) and raises the
    // event-preload flag.
    void OnCommonFoldersChanged();
    void OnSceneFoldersChanged();

    // Not counted.
    Agent* mpAgent = nullptr;
    DCArray<String> mCommonFolders;
    DCArray<String> mSceneFolders;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<SoundEventPreloadInterface>)
{
    return "SoundEventPreloadInterface";
}
// Class size and the object functions; no members.
template <>
MetaClassDescription* GetMetaClassDescription<SoundEventPreloadInterface>();
