#pragma once

// SoundListenerInterface: the module that makes its agent the scene's listener interface agent. It
// names, by agent name, the agent the scene is heard from and the agent distances are measured from,
// and keeps a copy of the distance above which the listener glides instead of jumping. The scene's
// listener queries read the names; the listener step reads the distance from the agent's set itself.
// Nothing is sent by the module.
//
// Main thread only.

#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"

class Agent;
class ResourceConcreteLocation;
class Scene;

class SoundListenerInterface
{
public:
    // Stores the agent and the defaults; with an agent, binds the key callbacks and fires them.
    explicit SoundListenerInterface(Agent* agent);
    // Empties the scene's listener agent name and removes the module's callbacks.
    ~SoundListenerInterface();
    SoundListenerInterface(const SoundListenerInterface&) = delete;
    SoundListenerInterface& operator=(const SoundListenerInterface&) = delete;

    // Writes "module_sound_listener_interface.prop".
    static bool CreateModuleProperties(const Ptr<ResourceConcreteLocation>& location);
    // When the agent has the module: its name becomes the scene's listener agent name and a new
    // module joins its object list.
    static void SetupModule(Agent* agent);
    // The module of the agent of that name (null: no such agent or module).
    static SoundListenerInterface* Find(const Symbol& agentName);
    // True for the module's three keys.
    static bool IsInterfaceKey(Symbol key);
    // "Sound Listener - Max Move Distance Before Lerp" of the scene's listener interface agent's set;
    // 0 when there is no such agent or the key is missing (or holds another type).
    static float GetGlideDistance(Scene* scene);

    // Key callbacks: each stores its key's value (a value of another type reads as the default).
    void OnListenerAgentChanged();
    void OnPlayerOriginChanged();
    void OnMaxMoveDistanceChanged();

    // Not counted.
    Agent* mpAgent = nullptr;
    String mListenerAgentName;
    String mPlayerOriginName;
    float mMaxMoveDistance = 0.0f;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<SoundListenerInterface>)
{
    return "SoundListenerInterface";
}
// Class size and the object functions; no members.
template <>
MetaClassDescription* GetMetaClassDescription<SoundListenerInterface>();
