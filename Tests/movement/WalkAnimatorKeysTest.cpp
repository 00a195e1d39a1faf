// The walk animator follows its agent's keys: a locomotion manager set on the agent starts its
// graphs (another replaces them, an empty one stops them), and the agent's idle remap becomes the
// agent-name map that chores played for the agent take.

#include "BlendGraphFixture.h"

#include "chore/IdleAgentRemap.h"
#include "movement/BlendGraphManagerInst.h"
#include "movement/WalkAnimator.h"
#include "properties/EnginePropertyKeys.h"
#include "scene/agent/Agent.h"

namespace
{
class WalkAnimatorKeysTest : public blendtest::BlendGraphFixture
{
protected:
    void ReleaseInstances() override
    {
        if (WalkAnimator* walk = WalkAnimator::FindForAgent(mAgent))
            walk->SetBlendGraphManager(mAgent, Handle<BlendGraphManager>());
    }

    void SetManagerKey(const Handle<BlendGraphManager>& hManager)
    {
        mAgent->GetAgentProps()->SetKeyValue(PropertyKeys::LocomotionBlendGraphManager, hManager);
        mAgent->GetAgentProps()->CallPendingKeyCallbacks(true);
    }

    void SetRemapKey(const Map<String, String>& remap)
    {
        mAgent->GetAgentProps()->SetKeyValue(PropertyKeys::IdleAgentRemap, remap);
        mAgent->GetAgentProps()->CallPendingKeyCallbacks(true);
    }
};
} // namespace

TEST_F(WalkAnimatorKeysTest, TheManagerKeyStartsReplacesAndStopsTheGraphs)
{
    WalkAnimator* walk = WalkAnimator::GetOrCreateForAgent(mAgent);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->GetAgent(), mAgent);
    EXPECT_EQ(walk->GetBlendGraphManagerInst(), nullptr);

    SetManagerKey(MakeWalkingManager()->GetHandle());
    BlendGraphManagerInst* first = walk->GetBlendGraphManagerInst();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->mpController, nullptr);
    EXPECT_EQ(first->mpController->mPriority, WalkAnimator::kManagerControllerPriority);
    EXPECT_TRUE(first->mpController->mFlags.Test(PlaybackController::eController_Looping));
    for (int frame = 0; frame < 3; ++frame)
        walk->UpdateBlendGraphs(0.15f, true, 1.0f);
    EXPECT_NE(walk->GetBlendGraphState(), BlendGraphManagerInst::eState_Inactive);

    SetManagerKey(MakeWalkingManager()->GetHandle());
    ASSERT_NE(walk->GetBlendGraphManagerInst(), nullptr);
    EXPECT_EQ(walk->GetBlendGraphState(), BlendGraphManagerInst::eState_Inactive);

    SetManagerKey(Handle<BlendGraphManager>());
    EXPECT_EQ(walk->GetBlendGraphManagerInst(), nullptr);
}

TEST_F(WalkAnimatorKeysTest, AManagerAlreadyOnTheAgentStartsWithTheWalkAnimator)
{
    SetManagerKey(MakeWalkingManager()->GetHandle());
    WalkAnimator* walk = WalkAnimator::GetOrCreateForAgent(mAgent);
    ASSERT_NE(walk, nullptr);
    EXPECT_NE(walk->GetBlendGraphManagerInst(), nullptr);
}

TEST_F(WalkAnimatorKeysTest, TheIdleRemapKeyBecomesTheAgentNameMapChoresTake)
{
    // Without a walk animator chores map the default names to the agent.
    EXPECT_EQ(WalkAwareIdleAgentRemap(mAgent), DefaultIdleAgentRemap(mAgent));
    WalkAnimator* walk = WalkAnimator::GetOrCreateForAgent(mAgent);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->GetAgentRemap(), DefaultIdleAgentRemap(mAgent));

    Map<String, String> remap;
    remap[String("Default")] = String("Double");
    remap[String("friend")] = String("Sidekick");
    SetRemapKey(remap);
    const Map<String, String> taken = WalkAwareIdleAgentRemap(mAgent);
    Map<String, String> expected = DefaultIdleAgentRemap(mAgent);
    expected[String("Default")] = String("Double");
    expected[String("friend")] = String("Sidekick");
    ASSERT_EQ(expected.size(), 4u);
    EXPECT_EQ(taken, expected);

    // A new remap replaces the old one rather than adding to it.
    SetRemapKey(Map<String, String>());
    EXPECT_EQ(WalkAwareIdleAgentRemap(mAgent), DefaultIdleAgentRemap(mAgent));
}
