#include "scene/SceneSoundFrameQueries.h"

#include "properties/PropertySet.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "sound/SoundSceneQueries.h"

namespace
{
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
    SoundSceneQueries& queries = GetSoundSceneQueries();
    queries.getPlayerOrigin = &ScenePlayerOrigin;
    queries.getListenerPlacement = &SceneListenerPlacement;
    queries.getSceneAgentFloat = &SceneAgentFloat;
    return true;
}

void RemoveSceneSoundQueries()
{
    GetSoundSceneQueries() = SoundSceneQueries();
}
