#include "scene/SceneScriptHooks.h"

#include "playback/SceneTimeFactorHook.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "script/ScriptHostHooks.h"
#include "script/host/ScriptObject.h"

bool PushAgentScriptObject(lua_State* L, Agent* agent)
{
    Ptr<ScriptObject> object = agent ? agent->GetScriptObject() : nullptr;
    if (!object)
        return false;
    object->PushToLua(L);
    return true;
}

namespace
{

String AgentNameOf(Agent* agent)
{
    return agent ? agent->GetName() : String();
}

MetaClassDescription* AgentDescription()
{
    return GetMetaClassDescription<Agent>();
}

String SceneNameOf(const Scene* scene)
{
    return scene ? scene->GetName() : String();
}

bool SceneIsStalled(const Scene* scene)
{
    return scene && (!scene->IsActive() || scene->GetTimeScale() == 0.0f);
}

float SceneTimeFactor(const Scene* scene)
{
    if (scene == nullptr)
        return 1.0f;
    return scene->IsActive() ? scene->GetTimeScale() : 0.0f;
}
} // namespace

bool InstallSceneScriptHooks()
{
    ScriptSceneHooks& hooks = GetScriptHostHooks().scene;
    hooks.pushAgentScriptObject = &PushAgentScriptObject;
    hooks.getAgentName = &AgentNameOf;
    hooks.getAgentDescription = &AgentDescription;
    hooks.getSceneName = &SceneNameOf;
    hooks.isSceneStalled = &SceneIsStalled;
    SetSceneTimeFactorHook(&SceneTimeFactor);
    return true;
}

void RemoveSceneScriptHooks()
{
    ScriptSceneHooks& hooks = GetScriptHostHooks().scene;
    hooks.pushAgentScriptObject = nullptr;
    hooks.getAgentName = nullptr;
    hooks.getAgentDescription = nullptr;
    hooks.getSceneName = nullptr;
    hooks.isSceneStalled = nullptr;
    SetSceneTimeFactorHook(nullptr);
}
