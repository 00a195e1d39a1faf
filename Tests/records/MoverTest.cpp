// The agent's mover as the animation manager reaches it through the movement layer's routing: made
// on the agent's node when the mover bit asks for it, the controllers recorded once, root-motion
// values in the mixer their flags select, absolute placements written into the node by the update, a
// stopped controller leaving with its values, and the routing filled and emptied by the layer's
// start-up row.

#include <cstring>
#include <initializer_list>
#include <memory>

#include <gtest/gtest.h>

#include "animation/AnimationManagerTestSupport.h"
#include "animation/AnimationRoutingHooks.h"
#include "animation/SingleValue.h"
#include "animation/TransformKeyRules.h"
#include "meta/MetaClassDescription.h"
#include "movement/MovementStartUp.h"
#include "movement/Mover.h"
#include "scene/agent/LocationInfo.h"
#include "scene/agent/Node.h"

namespace
{
int32_t CountContributions(const AnimationMixerBase* mixer)
{
    return mixer != nullptr ? mixer->mActiveValues.mCount + mixer->mInactiveValues.mCount : 0;
}

Ptr<PlaybackController> PlayingMoverController(const char* name)
{
    return animmanagertest::PlayingController(name, 2.0f);
}

const EngineStartUpRow& MoverStartUpRow()
{
    for (const EngineStartUpRow& row : kMovementOwnStartUpRows)
        if (std::strcmp(row.name, "movers") == 0)
            return row;
    ADD_FAILURE() << "no start-up row of the movers";
    return kMovementOwnStartUpRows[0];
}

// The animation manager's fixture (an agent in an active scene and its manager), with animations of
// root-motion values.
class MoverTest : public animmanagertest::AnimationManagerTest
{
protected:
    // One root-motion value per entry, with the entry's extra value flags.
    Animation* RootMotion(std::initializer_list<uint32_t> extraFlags)
    {
        Animation* animation = Keep(std::make_unique<Animation>());
        for (uint32_t extra : extraFlags)
            animmanagertest::AddRootMotionValue(animation, extra);
        return animation;
    }

    void Apply(const Ptr<PlaybackController>& controller, Animation* animation, int32_t flags)
    {
        mManager->ApplyAnimation(controller, animation, flags, Handle<TransitionMap>());
    }

    Mover* AgentMover() const { return mAgent->GetNode()->GetObjData<Mover>(Symbol()); }

public:
    // The ways the agent's placement changes under a mover that exists.
    void PlaceByLocationInfo(const Quaternion& rotation)
    {
        LocationInfo location;
        location.mInitialLocalTransform = Transform(rotation, Vector3(2.0f, 0.0f, 3.0f));
        mAgent->OnLocationInfoChanged(location);
    }
    // As a script's AgentSetRot turns the node, then a chore joins the mover.
    void TurnNodeThenJoinController(const Quaternion& rotation)
    {
        mAgent->GetNode()->mLocalXform.mRot = rotation;
        Apply(PlayingMoverController("joining"), RootMotion({}), AnimationManager::eApply_Mover);
    }
    // An absolute value (a navigation camera's placement) written into the node by the update.
    void PlaceByUpdate(const Quaternion& rotation)
    {
        Animation* animation = Keep(std::make_unique<Animation>());
        auto* absolute = new SingleValue<Transform>(Transform(rotation, Vector3(1.0f, 0.0f, 0.0f)));
        absolute->mName = Symbol("absoluteNode");
        absolute->SetMixFlags(AnimationManager::kMoverValueKind);
        absolute->mFlags.Set(Mover::kAbsoluteValueFlag);
        animation->mValues.Push(Ptr<AnimationValueInterfaceBase>(absolute));
        Apply(PlayingMoverController("placing"), animation, AnimationManager::eApply_Mover);
        AgentMover()->mFlags.Clear(Mover::eMover_Changed);
        AgentMover()->Update(0.0f);
    }
};

TEST_F(MoverTest, OnlyTheMoverBitMakesTheAgentsMover)
{
    const int32_t all = AnimationManager::eApply_All;
    Apply(PlayingMoverController("still"), RootMotion({0}), all & ~AnimationManager::eApply_Mover);
    EXPECT_EQ(AgentMover(), nullptr);

    // Every bit: a mover even for an animation without root motion, and the same one afterwards.
    Ptr<PlaybackController> first = PlayingMoverController("first");
    Apply(first, RootMotion({}), all);
    Mover* mover = AgentMover();
    ASSERT_NE(mover, nullptr);
    EXPECT_EQ(mover->GetAgent(), mAgent);
    EXPECT_TRUE(mover->mFlags.Test(Mover::eMover_Changed));
    EXPECT_EQ(mover->GetMixer(0), nullptr);
    Apply(PlayingMoverController("second"), RootMotion({}), AnimationManager::eApply_Mover);
    EXPECT_EQ(AgentMover(), mover);
    EXPECT_EQ(mover->GetControllers().size(), 2u);
    EXPECT_EQ(mAgent->GetNode()->GetObjDataCount(), 2); // the manager and the mover
}

TEST_F(MoverTest, RootMotionGoesToTheMixerItsFlagsSelect)
{
    const struct
    {
        const char* mName;
        std::initializer_list<uint32_t> mValueFlags;
        int32_t mFirst;
        int32_t mSecond;
    } cases[] = {
        {"plain", {0}, 1, 0},
        {"second mixer", {Mover::kSecondMixerValueFlag}, 0, 1},
        {"both", {0, Mover::kSecondMixerValueFlag, 0}, 2, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        Ptr<PlaybackController> controller = PlayingMoverController(c.mName);
        Apply(controller, RootMotion(c.mValueFlags), AnimationManager::eApply_All);
        Mover* mover = AgentMover();
        ASSERT_NE(mover, nullptr);
        EXPECT_EQ(CountContributions(mover->GetMixer(0)), c.mFirst);
        EXPECT_EQ(CountContributions(mover->GetMixer(1)), c.mSecond);
        for (int32_t i = 0; i < Mover::kMixerCount; ++i)
            if (mover->GetMixer(i) != nullptr)
            {
                EXPECT_EQ(mover->GetMixer(i)->GetValueClassDescription(), GetMetaClassDescription<Transform>());
            }
        controller->Kill();
        EXPECT_EQ(CountContributions(mover->GetMixer(0)) + CountContributions(mover->GetMixer(1)), 0);
    }
}

TEST_F(MoverTest, AbsoluteValuesPlaceTheNodeWhileTheirControllerPlays)
{
    Quaternion turn;
    QuaternionFromEuler(turn, 0.0f, 0.7f, 0.0f);
    const Transform placement(turn, Vector3(1.0f, 2.0f, 3.0f));
    Animation* animation = Keep(std::make_unique<Animation>());
    auto* absolute = new SingleValue<Transform>(placement);
    absolute->mName = Symbol("absoluteNode");
    absolute->SetMixFlags(AnimationManager::kMoverValueKind);
    absolute->mFlags.Set(Mover::kAbsoluteValueFlag);
    animation->mValues.Push(Ptr<AnimationValueInterfaceBase>(absolute));
    animmanagertest::AddRootMotionValue(animation, 0);

    Ptr<PlaybackController> controller = PlayingMoverController("absolute");
    Apply(controller, animation, AnimationManager::eApply_All);
    Mover* mover = AgentMover();
    ASSERT_NE(mover, nullptr);
    // The root motion keeps to its mixer; the placement has one of its own.
    EXPECT_EQ(CountContributions(mover->GetMixer(0)), 1);
    EXPECT_EQ(CountContributions(mover->GetMixer(Mover::kAbsoluteMixer)), 1);

    Node* node = mAgent->GetNode();
    node->mLocalXform = Transform();
    node->Invalidate(nullptr, true);
    mover->Update(0.0f);
    EXPECT_EQ(node->mLocalXform.mTrans, placement.mTrans);
    EXPECT_TRUE(node->mLocalXform.mRot.IsEquivalent(turn, 1.0f));
    EXPECT_EQ(node->GetGlobalPosition(), placement.mTrans);

    // Gone with its controller: the node stays where it was put.
    controller->Kill();
    EXPECT_EQ(CountContributions(mover->GetMixer(Mover::kAbsoluteMixer)), 0);
    node->mLocalXform.mTrans = Vector3(-1.0f, 0.0f, 0.0f);
    Mover::UpdateAll(0.02f);
    EXPECT_EQ(node->mLocalXform.mTrans, Vector3(-1.0f, 0.0f, 0.0f));
}

TEST_F(MoverTest, AValueOfAnotherTypeIsNotTaken)
{
    Mover mover;
    Ptr<PlaybackController> controller = PlayingMoverController("float");
    KeyframedValue<float> wave;
    wave.SetMixFlags(AnimationManager::kMoverValueKind);
    EXPECT_FALSE(mover.AddAnimationValue(controller.Get(), &wave));
    EXPECT_FALSE(mover.AddAnimationValue(controller.Get(), nullptr));
    EXPECT_EQ(mover.GetMixer(0), nullptr);
    EXPECT_EQ(mover.GetMixer(1), nullptr);
}

TEST_F(MoverTest, AStoppedControllerLeavesTheMoverWithItsValues)
{
    Ptr<PlaybackController> leaving = PlayingMoverController("leaving");
    Ptr<PlaybackController> staying = PlayingMoverController("staying");
    Apply(leaving, RootMotion({0}), AnimationManager::eApply_All);
    // Applied twice, the controller is recorded once, with one delegate of the mover.
    Apply(leaving, RootMotion({0}), AnimationManager::eApply_All);
    Apply(staying, RootMotion({0}), AnimationManager::eApply_All);
    Mover* mover = AgentMover();
    ASSERT_NE(mover, nullptr);
    EXPECT_EQ(mover->GetControllers().size(), 2u);
    EXPECT_EQ(CountContributions(mover->GetMixer(0)), 3);

    leaving->Kill();
    EXPECT_EQ(mover->GetControllers().size(), 1u);
    EXPECT_EQ(mover->GetControllers().count(staying), 1u);
    EXPECT_EQ(CountContributions(mover->GetMixer(0)), 1);
    EXPECT_EQ(leaving->GetStoppedCallbacks().RemoveCallbacksOfObject(mover), 0);
    EXPECT_EQ(staying->GetStoppedCallbacks().RemoveCallbacksOfObject(mover), 1);
}

TEST_F(MoverTest, AMoverThatGoesFirstLeavesItsControllersRings)
{
    Ptr<PlaybackController> controller = PlayingMoverController("outliving");
    Apply(controller, RootMotion({0}), AnimationManager::eApply_All);
    Mover* mover = AgentMover();
    ASSERT_NE(mover, nullptr);
    const int32_t before = controller->GetStoppedCallbacks().Count();
    ASSERT_TRUE(mAgent->GetNode()->RemoveObjData<Mover>(Symbol()));
    EXPECT_EQ(controller->GetStoppedCallbacks().Count(), before - 1);
    EXPECT_EQ(controller->GetMixerValueInfos().mCount, 0);
    controller->Kill(); // the manager's delegate alone runs
    EXPECT_TRUE(mManager->mpControllers.empty());
}

TEST_F(MoverTest, TheStartUpRowFillsTheRoutingAndItsStopEmptiesIt)
{
    const EngineStartUpRow& row = MoverStartUpRow();
    ASSERT_NE(row.start, nullptr);
    ASSERT_NE(row.stop, nullptr);
    EXPECT_NE(GetAnimationRoutingHooks().mover.attachController, nullptr);
    EXPECT_NE(GetAnimationRoutingHooks().mover.addValue, nullptr);
    EXPECT_NE(GetAnimationRoutingHooks().mover.rotation, nullptr);

    row.stop();
    EXPECT_EQ(GetAnimationRoutingHooks().mover.attachController, nullptr);
    EXPECT_EQ(GetAnimationRoutingHooks().mover.addValue, nullptr);
    EXPECT_EQ(GetAnimationRoutingHooks().mover.rotation, nullptr);
    Apply(PlayingMoverController("unrouted"), RootMotion({0}), AnimationManager::eApply_All);
    EXPECT_EQ(AgentMover(), nullptr);

    EXPECT_TRUE(row.start());
    Apply(PlayingMoverController("routed"), RootMotion({0}), AnimationManager::eApply_All);
    ASSERT_NE(AgentMover(), nullptr);
    EXPECT_EQ(CountContributions(AgentMover()->GetMixer(0)), 1);
}

// The path blocking value turns an agent from its mover's rotation: none without a mover (and the
// question makes none), else the rotation of the mover's placement.
TEST_F(MoverTest, RotationIsTheMoversPlacementAndNoneWithoutAMover)
{
    auto rotationOf = GetAnimationRoutingHooks().mover.rotation;
    ASSERT_NE(rotationOf, nullptr);
    Quaternion rotation(1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_FALSE(rotationOf(mAgent, rotation));
    EXPECT_EQ(rotation, Quaternion(1.0f, 2.0f, 3.0f, 4.0f));
    EXPECT_EQ(AgentMover(), nullptr);
    EXPECT_FALSE(rotationOf(nullptr, rotation));

    Apply(PlayingMoverController("placed"), RootMotion({}), AnimationManager::eApply_Mover);
    ASSERT_NE(AgentMover(), nullptr);
    // A mover that has taken in its changes stands at its placement, wherever its node is.
    AgentMover()->mFlags.Clear(Mover::eMover_Changed);
    AgentMover()->mPlacement.mRot = Quaternion(0.0f, 0.6f, 0.0f, 0.8f);
    EXPECT_TRUE(rotationOf(mAgent, rotation));
    EXPECT_EQ(rotation, Quaternion(0.0f, 0.6f, 0.0f, 0.8f));
}

// A rotation asked for after the agent's placement changed sees the new placement, whatever changed
// it: its location info, a direct turn of its node followed by a controller joining the mover, or the
// mover's own update placing the node. The save's agent placements read the same.
TEST_F(MoverTest, ARotationAfterAPlacementChangeSeesTheNewPlacement)
{
    auto rotationOf = GetAnimationRoutingHooks().mover.rotation;
    ASSERT_NE(rotationOf, nullptr);
    const Quaternion turned(0.0f, 0.6f, 0.0f, 0.8f);
    const struct
    {
        const char* mName;
        void (MoverTest::*mChange)(const Quaternion& rotation);
    } cases[] = {
        {"location info", &MoverTest::PlaceByLocationInfo},
        {"node turned, then a controller joins", &MoverTest::TurnNodeThenJoinController},
        {"the update places the node", &MoverTest::PlaceByUpdate},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        Node* node = mAgent->GetNode();
        node->RemoveObjData<Mover>(Symbol());
        node->mLocalXform = Transform();
        node->Invalidate(nullptr, true);
        Apply(PlayingMoverController("first"), RootMotion({}), AnimationManager::eApply_Mover);
        Mover* mover = AgentMover();
        ASSERT_NE(mover, nullptr);
        // The mover has taken in where it started: no change pending.
        mover->mFlags.Clear(Mover::eMover_Changed);
        Quaternion rotation(1.0f, 2.0f, 3.0f, 4.0f);
        ASSERT_TRUE(rotationOf(mAgent, rotation));
        ASSERT_EQ(rotation, Quaternion());

        (this->*c.mChange)(turned);
        ASSERT_EQ(AgentMover(), mover);
        ASSERT_TRUE(node->mLocalXform.mRot.IsEquivalent(turned, 1.0f));
        ASSERT_TRUE(rotationOf(mAgent, rotation));
        EXPECT_TRUE(rotation.IsEquivalent(turned, 1.0f))
            << rotation.x << " " << rotation.y << " " << rotation.z << " " << rotation.w;
        EXPECT_TRUE(mover->CurrentPlacement(*node).mRot.IsEquivalent(turned, 1.0f));
    }
}

} // namespace
