// The animation manager's way to the agent's mover, which lives above the animation layer: the
// controller and the root-motion values of an applied animation reach the routing hooks that the
// movement layer fills, as the flags and the hooks' answers allow.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AnimationManagerTestSupport.h"
#include "animation/AnimationRoutingHooks.h"

namespace animmanagertest
{
namespace
{

const std::vector<KeyRow<float>> kMoverRoutingRamp = {{0.0f, 0.0f, eTangentKnot}, {1.0f, 10.0f, eTangentKnot}};

// What the hooks were asked; the mover is a token that the manager only hands back to the hooks.
struct MoverRoutingRecord
{
    bool mRefuseMover = false;
    int32_t mAttachCalls = 0;
    Agent* mpAgent = nullptr;
    PlaybackController* mpController = nullptr;
    std::vector<AnimationValueInterfaceBase*> mValues;
};
MoverRoutingRecord gMoverRouting;
int gMoverRoutingToken = 0;

Mover* RoutingTestMover()
{
    return reinterpret_cast<Mover*>(&gMoverRoutingToken);
}

Mover* RecordMoverAttach(Agent* agent, PlaybackController* controller)
{
    ++gMoverRouting.mAttachCalls;
    gMoverRouting.mpAgent = agent;
    gMoverRouting.mpController = controller;
    return gMoverRouting.mRefuseMover ? nullptr : RoutingTestMover();
}

bool RecordMoverValue(Mover* mover, PlaybackController* controller, AnimationValueInterfaceBase* value)
{
    EXPECT_EQ(mover, RoutingTestMover());
    EXPECT_EQ(controller, gMoverRouting.mpController);
    gMoverRouting.mValues.push_back(value);
    return true;
}

class AnimationManagerMoverRoutingTest : public AnimationManagerTest
{
protected:
    void TearDown() override
    {
        GetAnimationRoutingHooks().mover = AnimationRoutingMoverHooks();
        AnimationManagerTest::TearDown();
    }

    // A property track of "Wave", then two root-motion tracks, the second for the mover's second mixer.
    Animation* MakeMovingAnimation()
    {
        Animation* animation = Keep(MakePropertyAnimation("Wave", kMoverRoutingRamp));
        AddRootMotionValue(animation, 0);
        AddRootMotionValue(animation, eAnimValue_TransientTarget);
        return animation;
    }
};

TEST_F(AnimationManagerMoverRoutingTest, RootMotionReachesTheMoverAsTheFlagsAndTheHooksAllow)
{
    struct Case
    {
        const char* mName;
        bool mHooksFilled;
        bool mRefuseMover;
        int32_t mFlags;
        int32_t mAttachCalls;
        bool mValuesRouted;
        bool mPropertyAnimated;
    };
    const int32_t all = AnimationManager::eApply_All;
    const Case cases[] = {
        {"every target", true, false, all, 1, true, true},
        {"the mover alone", true, false, AnimationManager::eApply_Mover, 1, true, false},
        {"every target but the mover", true, false, all & ~AnimationManager::eApply_Mover, 0, false, true},
        {"no mover to be had", true, true, all, 1, false, true},
        {"no movement layer", false, false, all, 0, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        gMoverRouting = MoverRoutingRecord();
        gMoverRouting.mRefuseMover = c.mRefuseMover;
        GetAnimationRoutingHooks().mover = c.mHooksFilled
                                               ? AnimationRoutingMoverHooks{&RecordMoverAttach, &RecordMoverValue}
                                               : AnimationRoutingMoverHooks();
        Animation* animation = MakeMovingAnimation();
        Ptr<PlaybackController> controller = PlayingController("walk", 2.0f);
        mManager->ApplyAnimation(controller, animation, c.mFlags, Handle<TransitionMap>());

        EXPECT_EQ(gMoverRouting.mAttachCalls, c.mAttachCalls);
        if (c.mAttachCalls > 0)
        {
            EXPECT_EQ(gMoverRouting.mpAgent, mAgent);
            EXPECT_EQ(gMoverRouting.mpController, controller.Get());
        }
        const std::vector<AnimationValueInterfaceBase*> routed = {animation->mValues[1].Get(),
                                                                  animation->mValues[2].Get()};
        EXPECT_EQ(gMoverRouting.mValues, c.mValuesRouted ? routed : std::vector<AnimationValueInterfaceBase*>());
        EXPECT_EQ(mManager->GetRuntimePropertyValues().count(Symbol("Wave")), c.mPropertyAnimated ? 1u : 0u);
        EXPECT_EQ(mManager->FindController(Symbol("walk")).Get(), controller.Get());
        mManager->RemoveController(controller.Get());
    }
}

} // namespace
} // namespace animmanagertest
