// The handle of an agent's embedded transient property set.

#include <gtest/gtest.h>

#include "../SceneTestSupport.h"

using scenetest::SceneHolder;

namespace
{
TEST(AgentTransientHandleTest, TheHandleNamesTheEmbeddedSetAndKeepsItsRecord)
{
    SceneHolder scenes;
    Scene* scene = scenes.Make("transient.scene");
    Agent* agent = SceneHolder::AddAgent(scene, "Hero");
    ASSERT_NE(agent, nullptr);
    Handle<PropertySet> first;
    Handle<PropertySet>& answered = agent->GetTransientPropsHandle(first);
    EXPECT_EQ(&answered, &first);
    ASSERT_NE(first.GetHandleObjectInfo(), nullptr);
    EXPECT_EQ(first.GetObject(), &agent->mAgentTransientProps);
    Handle<PropertySet> second;
    agent->GetTransientPropsHandle(second);
    EXPECT_EQ(second.GetHandleObjectInfo(), first.GetHandleObjectInfo());
    // Another agent's set has a record of its own.
    Agent* other = SceneHolder::AddAgent(scene, "ANA");
    ASSERT_NE(other, nullptr);
    Handle<PropertySet> third;
    EXPECT_NE(other->GetTransientPropsHandle(third).GetHandleObjectInfo(), first.GetHandleObjectInfo());
}
} // namespace
