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
using WalkAnimatorTalkingTest = scenetest::SceneHolderTest;

constexpr const char* kTalkingIdleName = "talking_idle.anm";

void SetTalkingIdle(Agent& agent, const char* name)
{
    AnimOrChore idle;
    idle.SetAnimation(Handle<Animation>::HandleFromName(Symbol(name)));
    agent.GetAgentProps()->SetKeyValue(PropertyKeys::TalkingIdle, idle);
}

TEST_F(WalkAnimatorTalkingTest, AnAgentTalksWithAWalkAnimatorAndATalkingIdleThatCanPlay)
{
    Agent* agent = scenetest::SceneHolder::AddAgent(mScenes.Make("talking.scene"), "Talker");
    ASSERT_NE(agent, nullptr);
    auto* animation = new Animation();
    animation->mName = Symbol(kTalkingIdleName);
    ObjCacheMgr::Get()->AddObject(scenetest::LocatorAddress(kTalkingIdleName), animation,
                                  GetMetaClassDescription<Animation>());
    SetTalkingIdle(*agent, kTalkingIdleName);
    EXPECT_FALSE(IsAgentTalking(*agent)) << "no walk animator";

    ASSERT_NE(WalkAnimator::GetOrCreateForAgent(agent), nullptr);
    EXPECT_TRUE(IsAgentTalking(*agent));
    SetTalkingIdle(*agent, "talking_idle_missing.anm");
    EXPECT_FALSE(IsAgentTalking(*agent)) << "a talking idle that cannot be had";
    agent->GetAgentProps()->RemoveKey(PropertyKeys::TalkingIdle);
    EXPECT_FALSE(IsAgentTalking(*agent)) << "no talking idle";
    ObjCacheMgr::Get()->DropObjectByAddress(scenetest::LocatorAddress(kTalkingIdleName));
}
} // namespace
