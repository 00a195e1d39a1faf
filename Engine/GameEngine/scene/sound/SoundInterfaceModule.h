#pragma once

// What the scene-level sound interface modules share (the reverb, listener, sound effects and
// event preload interfaces): each makes its agent the scene's agent for one sound concern by
// writing the agent's name into one of the scene's names at set-up, and writes the empty name
// there when it goes (also when a later set-up has put another agent's name there).

#include <cstddef>

#include "core/object/FunctionBase.h"
#include "core/text/Symbol.h"
#include "properties/PropertySet.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "scene/sound/SoundModuleKeyValues.h"
#include "scene/sound/SoundModuleSetup.h"

// The scene field an interface module keeps its agent's name in.
using SceneSoundAgentName = Symbol Scene::*;

// The agent's scene's name field, or null when the agent has no scene.
inline Symbol* SceneSoundAgentNameOf(Agent* agent, SceneSoundAgentName field)
{
    Scene* scene = agent != nullptr ? agent->GetScene() : nullptr;
    return scene != nullptr ? &(scene->*field) : nullptr;
}

// The set-up step of an interface module: when the agent's properties inherit the module's set, a
// new module joins the agent's object list and the agent's name goes into the scene's field. A
// module that could not be made names nothing (no module would empty the name again).
template <class Module>
Module* SetupSoundInterfaceModule(Agent* agent, ModuleId id, SceneSoundAgentName field)
{
    Module* module = AddSoundModuleInstance<Module>(agent, id);
    if (module != nullptr)
        if (Symbol* name = SceneSoundAgentNameOf(agent, field))
            *name = agent->GetNameSymbol();
    return module;
}

// The interface module of that type on the agent of that name; null when the name is empty, no
// agent has it or the agent has no such module.
template <class Module>
Module* FindSoundInterfaceModule(const Symbol& agentName)
{
    if (agentName.IsEmpty())
        return nullptr;
    Agent* agent = Agent::FindAgent(agentName);
    Node* node = agent != nullptr ? agent->GetNode() : nullptr;
    return node != nullptr ? node->GetObjData<Module>(Symbol()) : nullptr;
}

// One key of an interface module: its row and the member callback that reads it.
template <class Module>
struct SoundInterfaceKeyBinding
{
    const SoundModuleKeyRow* mpRow;
    void (Module::*mpCallback)();
};

// Binds one callback per key on the agent's set and fires them once.
template <class Module, size_t N>
void BindSoundInterfaceKeys(Module* module, Agent* agent, const SoundInterfaceKeyBinding<Module> (&bindings)[N])
{
    PropertySet* props = agent != nullptr ? agent->GetAgentProps() : nullptr;
    if (props == nullptr)
        return;
    for (const SoundInterfaceKeyBinding<Module>& binding : bindings)
        if (FunctionBase* delegate = NewMethodDelegate<Module>(module, binding.mpCallback))
            props->AddKeyCallback(Symbol(binding.mpRow->mpKey), delegate);
    props->CallAllCallbacks(static_cast<const void*>(module));
}

// What every interface module does when it goes: the scene's name emptied, its key callbacks
// removed, the agent forgotten.
inline void ReleaseSoundInterfaceModule(Agent*& agent, SceneSoundAgentName field, const void* module)
{
    if (agent != nullptr)
    {
        if (Symbol* name = SceneSoundAgentNameOf(agent, field))
            *name = Symbol();
        if (PropertySet* props = agent->GetAgentProps())
            props->RemoveAllCallbacks(module, Symbol());
    }
    agent = nullptr;
}

// The key's value of that type on the agent's set (searching parents), or the fallback when the
// key is missing or holds another type.
template <class T>
T ReadSoundInterfaceKey(Agent* agent, const SoundModuleKeyRow& row, const T& fallback)
{
    PropertySet* props = agent != nullptr ? agent->GetAgentProps() : nullptr;
    const T* value = props != nullptr ? props->GetKeyValue<T>(Symbol(row.mpKey)) : nullptr;
    return value != nullptr ? *value : fallback;
}
