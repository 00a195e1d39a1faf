#include "scene/SceneSoundFrameQueries.h"

#include "properties/PropertySet.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/sound/SceneAudioReverb.h"
#include "scene/sound/SoundListenerInterface.h"
#include "sound/SoundBusSnapshot.h"
#include "sound/SoundSceneHooks.h"

namespace
{
// The sound system's agents are the scene's agents, known to it by their weak-pointer identity.
Agent* AgentOf(WeakPointerID* agent)
{
    return static_cast<Agent*>(agent);
}

bool AgentWorldPosition(WeakPointerID* id, Vector3& position)
{
    Agent* agent = AgentOf(id);
    if (agent == nullptr || agent->GetNode() == nullptr)
        return false;
    position = agent->GetWorldPosition();
    return true;
}

Symbol AgentName(WeakPointerID* id)
{
    Agent* agent = AgentOf(id);
    return agent != nullptr ? agent->GetNameSymbol() : Symbol();
}

PropertySet* AgentProperties(WeakPointerID* id)
{
    Agent* agent = AgentOf(id);
    return agent != nullptr ? agent->mhAgentProps.GetObject() : nullptr;
}

PropertySet* LogicGameProperties()
{
    static const Symbol kLogicGame("logic_game");
    Agent* agent = Agent::FindAgent(kLogicGame);
    return agent != nullptr ? agent->mhAgentProps.GetObject() : nullptr;
}

const SoundBusSnapshot::SnapshotSuite* SceneSnapshotSuite(Scene* scene)
{
    const Handle<SoundBusSnapshot::SnapshotSuite> suite = scene->GetSnapshotSuite();
    return suite.IsEmpty() ? nullptr : suite.GetObject();
}

WeakPointerID* ScenePlayerOrigin(Scene* scene, Vector3& position)
{
    Agent* agent = scene->GetAudioPlayerOriginAgent();
    if (agent == nullptr || agent->GetNode() == nullptr)
        return nullptr;
    position = agent->GetWorldPosition();
    return agent;
}

bool SceneListenerPlacement(Scene* scene, Vector3& position, Quaternion& orientation)
{
    Agent* agent = scene->GetAudioListenerAgent();
    if (agent == nullptr || agent->GetNode() == nullptr)
        return false;
    const Transform& world = agent->GetWorldTransform();
    position = world.mTrans;
    orientation = world.mRot;
    return true;
}

bool SceneAgentFloat(Scene* scene, Symbol key, float& value)
{
    Agent* agent = scene->GetSceneAgent();
    PropertySet* properties = agent != nullptr ? agent->mhAgentProps.GetObject() : nullptr;
    const float* found = properties != nullptr ? properties->GetKeyValue<float>(key) : nullptr;
    if (found == nullptr)
        return false;
    value = *found;
    return true;
}
} // namespace

bool InstallSceneSoundQueries()
{
    SoundSceneLayerHooks& hooks = GetSoundSceneHooks().scene;
    hooks.bottomScene = &Scene::GetBottomScene;
    hooks.getPlayerOrigin = &ScenePlayerOrigin;
    hooks.getListenerPlacement = &SceneListenerPlacement;
    hooks.getListenerGlideDistance = &SoundListenerInterface::GetGlideDistance;
    hooks.getSceneAgentFloat = &SceneAgentFloat;
    hooks.agentWorldPosition = &AgentWorldPosition;
    hooks.agentName = &AgentName;
    hooks.agentProperties = &AgentProperties;
    hooks.logicProperties = &LogicGameProperties;
    hooks.sceneSnapshotSuite = &SceneSnapshotSuite;
    hooks.sceneReverbScale = &GetSceneReverbScale;
    return true;
}

void RemoveSceneSoundQueries()
{
    GetSoundSceneHooks().scene = SoundSceneLayerHooks();
}
