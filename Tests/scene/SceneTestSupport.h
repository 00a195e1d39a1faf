#pragma once

// Shared by the scene tests: scenes that delete their agents (and leave the registries empty)
// when the test ends, and an in-memory class property set.

#include <memory>
#include <vector>

#include "core/text/String.h"
#include "properties/PropertySet.h"
#include "resources/Handle.h"
#include "scene/Agent.h"
#include "scene/AgentPropertySets.h"
#include "scene/Scene.h"

namespace scenetest
{
// Scenes made by a test; destroying the holder deletes them with their agents.
class SceneHolder
{
public:
    Scene* Make(const char* name, int32_t agentPriority = 0, int32_t renderOrder = 0)
    {
        mScenes.push_back(std::make_unique<Scene>());
        Scene* scene = mScenes.back().get();
        scene->SetName(name);
        scene->mAgentPriority = agentPriority;
        scene->mRenderOrder = renderOrder;
        return scene;
    }

    // An agent with its info and property sets, created in the scene.
    static Agent* AddAgent(Scene* scene, const char* name, const Handle<PropertySet>& classProps = {})
    {
        Scene::AgentInfo* info = scene->AddAgentInfo(name, classProps);
        return info ? scene->CreateAgentFromInfo(info, false) : nullptr;
    }

private:
    std::vector<std::unique_ptr<Scene>> mScenes;
};

// A class property set of the object cache under a test name.
inline Handle<PropertySet> MakeClassSet(const char* name)
{
    return GetOrCreateCachePropertySet(Symbol(name));
}
} // namespace scenetest
