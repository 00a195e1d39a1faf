// The walk animator on a walking blend graph manager: it starts, loops and stops its agent's graphs
// as the agent moves and halts, rests when the stop is done, and lets the graphs go when its manager
// changes or it dies; it follows its agent's manager and idle remap keys (the remap is the
// agent-name map chores take); its module gives module agents a walk animator, and chores reach it
// for a refresh.

#include "BlendGraphFixture.h"

#include <string>
#include <vector>

#include "chore/ChoreInstHooks.h"
#include "chore/IdleAgentRemap.h"
#include "movement/BlendGraphManagerInst.h"
#include "movement/WalkAnimator.h"
#include "properties/EnginePropertyKeys.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentModules.h"
#include "support/MetaStreamTestSupport.h"
#include "support/ModulePropertySetsSupport.h"

namespace
{
class WalkAnimatorBlendGraphTest : public blendtest::BlendGraphFixture
{
protected:
    void ReleaseInstances() override
    {
        if (WalkAnimator* walk = WalkAnimator::FindForAgent(mAgent))
            walk->SetBlendGraphManager(mAgent, Handle<BlendGraphManager>());
    }

    Handle<BlendGraphManager> WalkingManager()
    {
        BlendGraphManager* resource = MakeWalkingManager();
        return resource->GetHandle();
    }

    // Eight frames of walking, then twenty of halting, recording the states.
    static void WalkThenHalt(WalkAnimator& walk, std::vector<std::string>& states)
    {
        for (int frame = 0; frame < 28; ++frame)
        {
            const bool moving = frame < 8;
            walk.UpdateBlendGraphs(0.15f, moving, moving ? 1.0f : 0.0f);
            Record(states, walk);
        }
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

    // The state texts in the order they appear, each once.
    static void Record(std::vector<std::string>& states, const WalkAnimator& walk)
    {
        const char* text = WalkAnimator::StateToText(walk.GetBlendGraphState());
        if (states.empty() || states.back() != text)
            states.emplace_back(text);
    }
};
} // namespace

TEST_F(WalkAnimatorBlendGraphTest, WalkingAndHaltingPassesThroughEveryState)
{
    WalkAnimator* walk = WalkAnimator::GetOrCreateForAgent(mAgent);
    ASSERT_NE(walk, nullptr);
    ASSERT_TRUE(walk->SetBlendGraphManager(mAgent, WalkingManager()));
    ASSERT_NE(walk->GetBlendGraphManagerInst(), nullptr);
    std::vector<std::string> states;
    Record(states, *walk);
    WalkThenHalt(*walk, states);
    const std::vector<std::string> expected = {"Inactive",       "Starting", "Loop Scheduled", "Looping",
                                               "Stop Scheduled", "Stopping", "Inactive"};
    EXPECT_EQ(states, expected);
    EXPECT_TRUE(walk->GetBlendGraphManagerInst()->mbReset);
}

TEST_F(WalkAnimatorBlendGraphTest, AStoredManagerNamesItsGraphsAndWalksTheSame)
{
    // The manager as a "bgm" stream: its graphs are stored by name and found again by name.
    BlendGraphManager* original = MakeWalkingManager(0.25f);
    const Bytes bytes = WriteObject(*original);
    auto* loaded = new BlendGraphManager();
    ASSERT_EQ(ReadObject(bytes, *loaded), eMetaOp_Succeed);
    EXPECT_EQ(loaded->mfTransitionTime, 0.25f);
    EXPECT_EQ(loaded->mhFreewalkLoopGraph.GetObject(), original->mhFreewalkLoopGraph.GetObject());
    EXPECT_TRUE(loaded->mhChoredMovementStartGraph.IsNull());
    const HandleBase record =
        HandleObjectInfoTable::Get()->CreateRecord(Symbol(blendtest::UniqueName("stored", "bgm").c_str()), loaded,
                                                   GetMetaClassDescription<BlendGraphManager>(), true);

    WalkAnimator* walk = WalkAnimator::GetOrCreateForAgent(mAgent);
    ASSERT_TRUE(walk->SetBlendGraphManager(mAgent, Handle<BlendGraphManager>(record.GetHandleObjectInfo())));
    std::vector<std::string> states;
    WalkThenHalt(*walk, states);
    const std::vector<std::string> expected = {"Starting",       "Loop Scheduled", "Looping",
                                               "Stop Scheduled", "Stopping",       "Inactive"};
    EXPECT_EQ(states, expected);
    walk->SetBlendGraphManager(mAgent, Handle<BlendGraphManager>());
}

TEST_F(WalkAnimatorBlendGraphTest, MovingAgainCancelsAQueuedStop)
{
    WalkAnimator* walk = WalkAnimator::GetOrCreateForAgent(mAgent);
    ASSERT_TRUE(walk->SetBlendGraphManager(mAgent, WalkingManager()));
    for (int frame = 0; frame < 6; ++frame)
        walk->UpdateBlendGraphs(0.15f, true, 1.0f);
    ASSERT_EQ(walk->GetBlendGraphState(), BlendGraphManagerInst::eState_Looping);
    walk->UpdateBlendGraphs(0.01f, false, 0.0f);
    BlendGraphManagerInst* manager = walk->GetBlendGraphManagerInst();
    ASSERT_EQ(manager->mQueue.size(), 1u);
    walk->UpdateBlendGraphs(0.01f, true, 1.0f);
    EXPECT_TRUE(manager->mQueue.empty());
    EXPECT_EQ(walk->GetBlendGraphState(), BlendGraphManagerInst::eState_Looping);
}

TEST_F(WalkAnimatorBlendGraphTest, ANewManagerStopsTheOldGraphs)
{
    WalkAnimator* walk = WalkAnimator::GetOrCreateForAgent(mAgent);
    ASSERT_TRUE(walk->SetBlendGraphManager(mAgent, WalkingManager()));
    BlendGraphManagerInst* first = walk->GetBlendGraphManagerInst();
    Ptr<PlaybackController> graphController = first->Find(Symbol(BlendGraphKeys::kFreewalkStart))->mpController;
    ASSERT_TRUE(walk->SetBlendGraphManager(mAgent, WalkingManager()));
    EXPECT_NE(walk->GetBlendGraphManagerInst(), nullptr);
    EXPECT_TRUE(graphController->IsCompleted());
    // An empty handle only stops.
    EXPECT_TRUE(walk->SetBlendGraphManager(mAgent, Handle<BlendGraphManager>()));
    EXPECT_EQ(walk->GetBlendGraphManagerInst(), nullptr);
    EXPECT_EQ(walk->GetBlendGraphState(), BlendGraphManagerInst::eState_Inactive);
    walk->UpdateBlendGraphs(0.1f, true, 1.0f);
}

TEST_F(WalkAnimatorBlendGraphTest, ChoresAskTheWalkAnimatorForARefresh)
{
    const ChoreInstHooks& hooks = GetChoreInstHooks();
    ASSERT_NE(hooks.requestWalkRefresh, nullptr);
    hooks.requestWalkRefresh(mAgent); // no walk animator: nothing
    WalkAnimator* walk = WalkAnimator::GetOrCreateForAgent(mAgent);
    EXPECT_FALSE(walk->IsRefreshRequested());
    hooks.requestWalkRefresh(mAgent);
    EXPECT_TRUE(walk->IsRefreshRequested());
}

TEST_F(WalkAnimatorBlendGraphTest, TheManagerKeyStartsReplacesAndStopsTheGraphs)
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

TEST_F(WalkAnimatorBlendGraphTest, AManagerAlreadyOnTheAgentStartsWithTheWalkAnimator)
{
    SetManagerKey(MakeWalkingManager()->GetHandle());
    WalkAnimator* walk = WalkAnimator::GetOrCreateForAgent(mAgent);
    ASSERT_NE(walk, nullptr);
    EXPECT_NE(walk->GetBlendGraphManagerInst(), nullptr);
}

TEST_F(WalkAnimatorBlendGraphTest, TheIdleRemapKeyBecomesTheAgentNameMapChoresTake)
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

namespace
{
class WalkAnimatorModuleTest : public ModulePropertySetsTest
{
protected:
    void TearDown() override
    {
        mScenes = scenetest::SceneHolder();
        ModulePropertySetsTest::TearDown();
    }
    scenetest::SceneHolder mScenes;
};
} // namespace

TEST_F(WalkAnimatorModuleTest, AgentsWithTheModuleGetAWalkAnimatorWhenSetUp)
{
    Scene* scene = mScenes.Make("walk_module.scene");
    Agent* walker = scenetest::SceneHolder::AddAgent(scene, "Walker");
    Agent* post = scenetest::SceneHolder::AddAgent(scene, "Post");
    ASSERT_TRUE(walker && post);
    ASSERT_TRUE(AddModule(*walker->GetAgentProps(), ModuleId::WalkAnimator));
    SetupAllAgentModules(walker);
    SetupAllAgentModules(post);
    EXPECT_NE(WalkAnimator::FindForAgent(walker), nullptr);
    EXPECT_EQ(WalkAnimator::FindForAgent(post), nullptr);
}
