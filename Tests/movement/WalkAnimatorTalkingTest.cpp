// An agent counts as talking for its lines only with a walk animator and a talking idle that can
// play; the walk-animator module answers the line player's talking query once movement has started.

#include <gtest/gtest.h>

#include "animation/AnimOrChore.h"
#include "animation/Animation.h"
#include "language/AgentTalking.h"
#include "movement/WalkAnimator.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/PropertySet.h"
#include "resources/ObjCacheMgr.h"
#include "scene/SceneTestSupport.h"

namespace
{
class WalkAnimatorTalkingTest : public scenetest::SceneHolderTest
{
protected:
    void SetUp() override
    {
        mScene = mScenes.Make("talking.scene");
        mAgent = scenetest::SceneHolder::AddAgent(mScene, "Talker");
        ASSERT_NE(mAgent, nullptr);
    }
    void TearDown() override
    {
        ObjCacheMgr::Get()->DropObjectByAddress(scenetest::LocatorAddress(kIdleName));
        scenetest::SceneHolderTest::TearDown();
    }
    void SetTalkingIdle(const char* name)
    {
        AnimOrChore idle;
        idle.SetAnimation(Handle<Animation>::HandleFromName(Symbol(name)));
        mAgent->GetAgentProps()->SetKeyValue(PropertyKeys::TalkingIdle, idle);
    }

    static constexpr const char* kIdleName = "talking_idle.anm";
    Scene* mScene = nullptr;
    Agent* mAgent = nullptr;
};

TEST_F(WalkAnimatorTalkingTest, AnAgentTalksWithAWalkAnimatorAndATalkingIdleThatCanPlay)
{
    auto* animation = new Animation();
    animation->mName = Symbol(kIdleName);
    ObjCacheMgr::Get()->AddObject(scenetest::LocatorAddress(kIdleName), animation,
                                  GetMetaClassDescription<Animation>());
    SetTalkingIdle(kIdleName);
    EXPECT_FALSE(IsAgentTalking(*mAgent)) << "no walk animator";

    ASSERT_NE(WalkAnimator::GetOrCreateForAgent(mAgent), nullptr);
    EXPECT_TRUE(IsAgentTalking(*mAgent));
    SetTalkingIdle("talking_idle_missing.anm");
    EXPECT_FALSE(IsAgentTalking(*mAgent)) << "a talking idle that cannot be had";
    mAgent->GetAgentProps()->RemoveKey(PropertyKeys::TalkingIdle);
    EXPECT_FALSE(IsAgentTalking(*mAgent)) << "no talking idle";
}
} // namespace
