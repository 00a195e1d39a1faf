#pragma once

// The record that makes an agent its scene's own agent: while it exists, the scene's property keys
// (scene/SceneKeys.h) are bound to the agent's property set, so every change of a key reaches the
// scene's setters. The agent owns it as an unnamed owned object of its node; other code recognises
// the scene's own agent by it.

#include "core/object/Ptr.h"
#include "meta/MetaFwd.h"
#include "scene/agent/Agent.h"

class Scene;

class SceneInstData
{
public:
    // Binds the keys of the agent's property set to the agent's scene and fires them once.
    explicit SceneInstData(Agent* pAgent);
    // Removes every callback of the scene from the agent's property set.
    ~SceneInstData();
    SceneInstData(const SceneInstData&) = delete;
    SceneInstData& operator=(const SceneInstData&) = delete;

    Ptr<Agent> mpAgent;
    Scene* mpScene = nullptr;
};

// The scene module's set-up step: the scene's own agent gets its record (once).
void SetupSceneModule(Agent* pAgent);
// Start-up: installs and removes that step.
bool InstallSceneModuleSetup();
void RemoveSceneModuleSetup();

constexpr const char* MetaTypeNameOf(MetaTypeTag<SceneInstData>)
{
    return "SceneInstData";
}
template <>
MetaClassDescription* GetMetaClassDescription<SceneInstData>();
