#pragma once

// Shared by the scene tests: scenes that delete their agents (and leave the registries empty)
// when the test ends, a fixture around them, an in-memory class property set, resource addresses
// by name, and the first result of a script chunk (or its vector).

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "address/ResourceAddress.h"
#include "core/math/Vector3.h"
#include "core/text/String.h"
#include "properties/PropertySet.h"
#include "resources/Handle.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentPropertySets.h"
#include "scene/agent/Node.h"
#include "script/host/ScriptManager.h"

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
    // The same, the agent placed at the position with no rotation.
    static Agent* AddAgentAt(Scene* scene, const char* name, const Vector3& position)
    {
        Agent* agent = AddAgent(scene, name);
        if (agent != nullptr)
            agent->GetNode()->SetWorldTransform(Transform(Quaternion(), position));
        return agent;
    }

private:
    std::vector<std::unique_ptr<Scene>> mScenes;
};

// A test of scenes made through a holder: they go with their agents when the test ends, and no
// agent may be left.
class SceneHolderTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        mScenes = SceneHolder();
        EXPECT_EQ(Agent::AllAgents().GetCount(), 0);
    }
    SceneHolder mScenes;
};

// "<base>_<test name>.scene": a scene name no other test uses.
inline std::string PerTestSceneName(const char* base)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(base) + "_" + (test != nullptr ? test->name() : "none") + ".scene";
}

// The "locator" address of a resource name.
inline ResourceAddress LocatorAddress(const char* name)
{
    return ResourceAddress(Symbol(name), ResourceAddress::eScheme_Locator);
}

// The first result of a chunk run on the booted script state, "" when it has none.
inline std::string FirstScriptResult(const char* text)
{
    DCArray<String> results = ScriptManager::ExecuteForResults(text);
    return results.GetSize() > 0 ? std::string(results[0].c_str()) : std::string();
}

// The x, y and z of a script expression's vector, read back through text ((9, 9, 9) when it gives
// none).
inline Vector3 ScriptVectorResult(const std::string& expression)
{
    const std::string text = FirstScriptResult(
        ("local v = " + expression + " return string.format('%.9g %.9g %.9g', v.x, v.y, v.z)").c_str());
    Vector3 v(9, 9, 9);
    EXPECT_EQ(std::sscanf(text.c_str(), "%f %f %f", &v.x, &v.y, &v.z), 3) << text;
    return v;
}

// A class property set of the object cache under a test name.
inline Handle<PropertySet> MakeClassSet(const char* name)
{
    return GetOrCreateCachePropertySet(Symbol(name));
}
} // namespace scenetest
