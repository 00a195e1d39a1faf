// Light groups in a scene with light agents: a key change reaches the instances of the light's
// groups, key lights are ordered by their agents' names, and a scene's end leaves no group behind.

#include <algorithm>
#include <vector>

#include "../SceneTestSupport.h"
#include "core/memory/ObjectPool.h"
#include "properties/ModulePropertyFiles.h"
#include "scene/agent/AgentModules.h"
#include "scene/agent/Node.h"
#include "scene/light/LightGroup.h"
#include "scene/light/LightGroupInstance.h"
#include "scene/light/LightInstance.h"
#include "scene/light/LightModule.h"
#include "support/ModulePropertySetsSupport.h"

namespace
{
class LightGroupSceneTest : public ModulePropertySetsTest
{
protected:
    void SetUp() override
    {
        ModulePropertySetsTest::SetUp();
        WriteLightModuleDefaults(*ModuleSet(ModuleId::Light));
        mScene = mScenes.Make("lightgroups.scene");
    }
    void TearDown() override
    {
        mScenes = scenetest::SceneHolder();
        EXPECT_EQ(Agent::AllAgents().GetCount(), 0);
        ModulePropertySetsTest::TearDown();
    }

    LightInstance* AddLight(Scene* scene, const char* name, const Vector3& position)
    {
        const std::string className = std::string("lightgroup_") + name + ".prop";
        Handle<PropertySet> classSet = scenetest::MakeClassSet(className.c_str());
        classSet.GetObject()->ClearParents(0);
        if (!AddModule(*classSet.GetObject(), ModuleId::Light))
            return nullptr;
        Agent* agent = scenetest::SceneHolder::AddAgent(scene, name, classSet);
        if (agent == nullptr)
            return nullptr;
        SetupAgentModulesFully(agent);
        agent->GetNode()->SetWorldTransform(Transform(Quaternion(), position));
        return agent->GetNode()->GetObjData<LightInstance>(Symbol());
    }
    static void SetKey(LightInstance* light, const char* key, float value)
    {
        PropertySet* props = light->GetAgent()->GetAgentProps();
        props->SetKeyValue(Symbol(key), value);
        props->CallPendingKeyCallbacks(true);
    }

    scenetest::SceneHolder mScenes;
    Scene* mScene = nullptr;
};

TEST_F(LightGroupSceneTest, AKeyChangeOfALightReachesTheInstancesOfItsGroups)
{
    LightInstance* lamp = AddLight(mScene, "Lamp", Vector3(0, 0, 0.5f));
    ASSERT_NE(lamp, nullptr);
    LightGroup* group = mScene->FindLightGroup(Symbol("default"), false);
    ASSERT_NE(group, nullptr);
    LightGroupInstance instance;
    instance.SetLightGroup(group);
    instance.mBoundingSphereRadius = 0.5f;
    instance.UpdateLighting(group, Transform(), 1.0f, false);
    ASSERT_EQ(instance.mKeyLights[0].mpLight, lamp);
    instance.mKeyLights[0].mbCached = true;
    instance.mbDirty = false;

    SetKey(lamp, "Light Intensity", 3.0f);
    EXPECT_TRUE(instance.mbDirty);
    EXPECT_TRUE(instance.mbChanged);
    EXPECT_FALSE(instance.mKeyLights[0].mbCached);
    EXPECT_EQ(instance.mKeyLights[0].mRefresh, 5.0f);

    // Moving the agent's node is a change of reach.
    instance.mbDirty = false;
    lamp->GetAgent()->GetNode()->SetWorldTransform(Transform(Quaternion(), Vector3(0, 0, 40)));
    EXPECT_TRUE(instance.mbDirty);
    instance.UpdateLighting(group, Transform(), 1.0f, false);
    EXPECT_EQ(instance.mKeyLights[0].mpLight, nullptr);
}

TEST_F(LightGroupSceneTest, KeyLightsAfterTheFirstAreOrderedByTheirAgentsNames)
{
    const char* names[] = {"Kilo", "Alpha", "Zulu", "Mike"};
    std::vector<LightInstance*> lights;
    for (int i = 0; i < 4; ++i)
    {
        // Increasing distance: the first is the brightest at the object.
        lights.push_back(AddLight(mScene, names[i], Vector3(0, 0, 0.3f * static_cast<float>(i))));
        ASSERT_NE(lights.back(), nullptr);
        SetKey(lights.back(), "Light Max Distance", 20.0f);
    }
    LightGroup* group = mScene->FindLightGroup(Symbol("default"), false);
    ASSERT_NE(group, nullptr);
    const auto byName = [](const LightInstance* a, const LightInstance* b) {
        return a->GetAgentName().GetCRC() < b->GetAgentName().GetCRC();
    };
    for (bool sortAll : {false, true})
    {
        LightGroupInstance instance;
        instance.mbSortAllKeyLights = sortAll;
        instance.UpdateLighting(group, Transform(), 1.0f, false);
        std::vector<LightInstance*> keys;
        for (const LightGroupInstance::KeyLightSlot& slot : instance.mKeyLights)
            keys.push_back(slot.mpLight);
        ASSERT_EQ(std::count(keys.begin(), keys.end(), nullptr), 0);
        std::vector<LightInstance*> expected = lights;
        std::sort(sortAll ? expected.begin() : expected.begin() + 1, expected.end(), byName);
        EXPECT_EQ(keys, expected) << sortAll;
    }
}

TEST_F(LightGroupSceneTest, ASceneEndsWithoutLeavingAGroupBehind)
{
    ObjectPool* pool = ObjectPool::GetNamedPool(NamedPool::LightGroup);
    const uint64_t before = pool->GetUsedBytes();
    {
        scenetest::SceneHolder holder;
        Scene* scene = holder.Make("ending.scene");
        ASSERT_NE(AddLight(scene, "Lantern", Vector3(0, 0, 0)), nullptr);
        ASSERT_NE(scene->FindLightGroup(Symbol("default"), false), nullptr);
        EXPECT_GT(pool->GetUsedBytes(), before);
    }
    // The light leaves its groups after they went: none is made again for it.
    EXPECT_EQ(pool->GetUsedBytes(), before);
}
} // namespace
