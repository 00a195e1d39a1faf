// Duplicating agents: the names a duplicate gets, when duplication fails, where the duplicate stands,
// which class sets and scene properties it takes, and the copies of the agents attached below it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "properties/EnginePropertyKeys.h"
#include "scene/agent/LocationInfo.h"
#include "scene/agent/Node.h"

namespace
{
class SceneDuplicateAgentTest : public scenetest::SceneHolderTest
{
protected:
    void SetUp() override
    {
        mpScene = mScenes.Make("dup.scene");
        mClass = scenetest::MakeClassSet("dup_test_class.prop");
        mExtra = scenetest::MakeClassSet("dup_test_extra.prop");
    }
    Scene* mScene() { return mpScene; }
    Agent* MakeSource(const char* name, const Vector3& position)
    {
        Agent* agent = mScene()->CreateAgent(name, mClass, position, Quaternion(), false, false);
        if (agent)
            mScene()->FindAgentInfo(Symbol(name))->mAgentSceneProps.AddParent(mExtra, false, false, false, false);
        return agent;
    }

    Scene* mpScene = nullptr;
    Handle<PropertySet> mClass;
    Handle<PropertySet> mExtra;
};

TEST_F(SceneDuplicateAgentTest, DuplicatesOfANamelessRequestTakeTheFirstFreePrefixedName)
{
    Agent* guard = MakeSource("Guard", Vector3());
    ASSERT_NE(guard, nullptr);
    Scene::DuplicateOptions options;
    options.mPrefix = "Copy";
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i)
    {
        Agent* copy = mScene()->DuplicateAgent(guard, String(), options);
        ASSERT_NE(copy, nullptr);
        names.emplace_back(copy->GetName().c_str());
        EXPECT_TRUE(Scene::IsTransient(*mScene()->FindAgentInfo(copy->GetNameSymbol())));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Copy_Guard", "Copy_Guard1", "Copy_Guard2", "Copy_Guard3"}));

    // A given name is used as it is, and fails when an agent has it already.
    Agent* named = mScene()->DuplicateAgent(guard, "Sentry", options);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->GetName(), String("Sentry"));
    EXPECT_EQ(mScene()->DuplicateAgent(guard, "Sentry", options), nullptr);
    EXPECT_EQ(mScene()->DuplicateAgent(guard, "Copy_Guard", options), nullptr);
    EXPECT_EQ(mScene()->DuplicateAgent(nullptr, "Other", options), nullptr);

    // Without a class set there is nothing to duplicate.
    Agent* bare = mScene()->CreateAgent("Bare", Handle<PropertySet>(), Vector3(), Quaternion(), false, false);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(mScene()->DuplicateAgent(bare, "BareCopy", options), nullptr);
    EXPECT_EQ(mScene()->FindAgentInfo(Symbol("BareCopy")), nullptr);
}

TEST_F(SceneDuplicateAgentTest, ClassSetsAndScenePropertiesFollowTheOptions)
{
    Agent* guard = MakeSource("Guard", Vector3(3, 0, 0));
    ASSERT_NE(guard, nullptr);
    mScene()->FindAgentInfo(Symbol("Guard"))->mAgentSceneProps.SetKeyValue(Symbol("dup test key"), 42);
    struct Case
    {
        const char* name;
        bool bKeepAll;
        bool bCopyProps;
    };
    const Case cases[] = {{"First", false, false}, {"All", true, false}, {"WithProps", false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Scene::DuplicateOptions options;
        options.mbKeepAllClassSets = c.bKeepAll;
        options.mbCopySceneProps = c.bCopyProps;
        Agent* copy = mScene()->DuplicateAgent(guard, c.name, options);
        ASSERT_NE(copy, nullptr);
        PropertySet& props = mScene()->FindAgentInfo(Symbol(c.name))->mAgentSceneProps;
        EXPECT_TRUE(props.IsMyParent(mClass, false));
        EXPECT_EQ(props.IsMyParent(mExtra, false), c.bKeepAll);
        EXPECT_EQ(props.ExistKey(Symbol("dup test key"), false), c.bCopyProps);
        EXPECT_TRUE(Scene::IsTransient(*mScene()->FindAgentInfo(Symbol(c.name))));
        // Without a target the duplicate stands where the source stands in the world.
        EXPECT_EQ(copy->GetWorldPosition(), Vector3(3, 0, 0));
    }
}

TEST_F(SceneDuplicateAgentTest, AttachmentsAreCopiedUnderTheDuplicate)
{
    Agent* horse = MakeSource("Horse", Vector3(10, 0, 0));
    Agent* rider = MakeSource("Rider", Vector3(0, 2, 0));
    ASSERT_NE(horse, nullptr);
    ASSERT_NE(rider, nullptr);
    rider->AttachToNode(horse->GetNode(), false);
    ASSERT_EQ(rider->GetNode()->mpParent, horse->GetNode());

    Scene::DuplicateOptions options;
    options.mPrefix = "Twin";
    options.mbCopyAttachments = true;
    Agent* copy = mScene()->DuplicateAgent(horse, String(), options);
    ASSERT_NE(copy, nullptr);
    Agent* riderCopy = Agent::FindAgent(Symbol("Twin_Rider"));
    ASSERT_NE(riderCopy, nullptr);
    EXPECT_EQ(riderCopy->GetNode()->mpParent, copy->GetNode());
    const LocationInfo* location = mScene()
                                       ->FindAgentInfo(Symbol("Twin_Rider"))
                                       ->mAgentSceneProps.GetKeyValue<LocationInfo>(PropertyKeys::SceneLocationInfo);
    ASSERT_NE(location, nullptr);
    EXPECT_EQ(location->mAttachmentAgent, String("Twin_Horse"));
    // Under a target the copy keeps the source's local placement.
    EXPECT_EQ(riderCopy->GetWorldPosition(), Vector3(10, 2, 0));

    // Without the option only the agent itself is copied.
    options.mbCopyAttachments = false;
    options.mPrefix = "Lone";
    ASSERT_NE(mScene()->DuplicateAgent(horse, String(), options), nullptr);
    EXPECT_EQ(Agent::FindAgent(Symbol("Lone_Rider")), nullptr);
}
} // namespace
