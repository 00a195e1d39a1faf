// The animation manager: property keys driven frame by frame, writes only on change, the removal of
// a controller's values (runtime keys keep their value, transient keys go), StopAll's give-up,
// FindController, and managers of inactive scenes.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AnimationManagerTestSupport.h"
#include "core/object/FunctionBase.h"
#include "script/lua/ScriptEnum.h"

namespace animmanagertest
{
namespace
{

const std::vector<KeyRow<float>> kRamp = {{0.0f, 0.0f, eTangentKnot}, {1.0f, 10.0f, eTangentKnot}};

struct ValueListener
{
    void OnValue(float value) { mSeen.push_back(value); }
    std::vector<float> mSeen;
};

TEST_F(AnimationManagerTest, AKeyFollowsTheControllerFrameByFrameWithOneCallbackPerChange)
{
    ValueListener listener;
    Runtime()->AddKeyCallback(Symbol("Wave"),
                              NewMethodDelegate<ValueListener, float>(&listener, &ValueListener::OnValue));
    Ptr<PlaybackController> controller = PlayingController("ramp", 2.0f);
    mManager->ApplyAnimation(controller, Keep(MakePropertyAnimation("Wave", kRamp)), AnimationManager::eApply_All,
                             Handle<TransitionMap>());

    // The first frame after Play is the controller's pending frame: it reads time 0.
    const std::vector<float> expected = {0.0f, 2.5f, 5.0f, 7.5f, 10.0f};
    std::vector<float> read;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        Frame(0.25f);
        read.push_back(Read(Runtime(), "Wave"));
    }
    EXPECT_EQ(read, expected);
    EXPECT_EQ(listener.mSeen, expected);

    // Frozen time: the blend equals the stored value, so nothing is written and nobody is called.
    controller->Pause();
    Frame(0.25f);
    Frame(0.25f);
    EXPECT_EQ(listener.mSeen.size(), expected.size());
    EXPECT_EQ(Read(Runtime(), "Wave"), 10.0f);
}

// A keyframed script enumeration drives its property key: stepped keys hold their text until the
// next key.
TEST_F(AnimationManagerTest, AKeyframedScriptEnumPropertyMixes)
{
    mClass.GetObject()->SetKeyValue<ScriptEnum>(Symbol("Mode"), ScriptEnum{String("eOff")});
    auto animation = std::make_unique<Animation>();
    auto* track = new KeyframedValue<ScriptEnum>();
    track->mName = Symbol("Mode");
    track->SetMixFlags(AnimationManager::kPropertyValueKind);
    FillTrack<ScriptEnum>(*track, {{0.0f, ScriptEnum{String("eOff")}, eTangentStepped},
                                   {1.0f, ScriptEnum{String("eOn")}, eTangentStepped}});
    animation->mValues.Push(Ptr<AnimationValueInterfaceBase>(track));
    animation->mLength = 1.0f;
    Ptr<PlaybackController> controller = PlayingController("modes", 1.0f);
    mManager->ApplyAnimation(controller, Keep(std::move(animation)), AnimationManager::eApply_All,
                             Handle<TransitionMap>());
    ASSERT_EQ(mManager->GetRuntimePropertyValues().size(), 1u);

    std::vector<std::string> read;
    for (int frame = 0; frame < 4; ++frame)
    {
        Frame(0.4f);
        const ScriptEnum* value = Runtime()->GetKeyValue<ScriptEnum>(Symbol("Mode"));
        read.push_back(value != nullptr ? value->mCurValue.c_str() : "(none)");
    }
    EXPECT_EQ(read, (std::vector<std::string>{"eOff", "eOff", "eOff", "eOn"}));
}

TEST_F(AnimationManagerTest, ANewContributionForcesAWriteAndASteadyValueIsNotWrittenAgain)
{
    const std::vector<KeyRow<float>> flat = {{0.0f, kStartValue, eTangentKnot}, {1.0f, kStartValue, eTangentKnot}};
    int32_t calls = 0;
    struct Counter
    {
        int32_t* mpCalls;
        void On(float) { ++*mpCalls; }
    } counter{&calls};
    Runtime()->AddKeyCallback(Symbol("Glow"), NewMethodDelegate<Counter, float>(&counter, &Counter::On));
    Ptr<PlaybackController> controller = PlayingController("flat", 2.0f);
    mManager->ApplyAnimation(controller, Keep(MakePropertyAnimation("Glow", flat)), AnimationManager::eApply_All,
                             Handle<TransitionMap>());
    const AnimatedPropertyTree& tree = mManager->GetRuntimePropertyValues();
    ASSERT_EQ(tree.size(), 1u);
    const AnimationMixerBase* mixer = tree.begin()->second->mpMixer;
    EXPECT_TRUE(mixer->mFlags.Test(kAnimatedPropertyNewContribution));
    Frame(0.25f);
    EXPECT_FALSE(mixer->mFlags.Test(kAnimatedPropertyNewContribution));
    EXPECT_TRUE(Runtime()->FindLocalKeyInfo(Symbol("Glow")) != nullptr);
    const int32_t afterFirstWrite = calls;
    Frame(0.25f);
    Frame(0.25f);
    EXPECT_EQ(Read(Runtime(), "Glow"), kStartValue);
    EXPECT_EQ(calls, afterFirstWrite) << "a steady value never reaches the key callbacks again";
}

struct RemovalCase
{
    const char* mName;
    uint32_t mFlags;
    bool mTransient;
};

class AnimationManagerRemovalTest : public AnimationManagerTest, public ::testing::WithParamInterface<RemovalCase>
{
};

TEST_P(AnimationManagerRemovalTest, TheLastControllerOfAKeyTakesItsNodeAndATransientKeyGoesWithIt)
{
    const RemovalCase& c = GetParam();
    Ptr<PlaybackController> first = PlayingController("first", 2.0f);
    Ptr<PlaybackController> second = PlayingController("second", 2.0f);
    mManager->ApplyAnimation(first, Keep(MakePropertyAnimation("Bob", kRamp, c.mFlags)), AnimationManager::eApply_All,
                             Handle<TransitionMap>());
    mManager->ApplyAnimation(second, Keep(MakePropertyAnimation("Bob", kRamp, c.mFlags)), AnimationManager::eApply_All,
                             Handle<TransitionMap>());
    const AnimatedPropertyTree& tree =
        c.mTransient ? mManager->GetTransientPropertyValues() : mManager->GetRuntimePropertyValues();
    const AnimatedPropertyTree& other =
        c.mTransient ? mManager->GetRuntimePropertyValues() : mManager->GetTransientPropertyValues();
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_TRUE(other.empty());
    Frame(0.5f);
    Frame(0.5f);
    PropertySet* target = c.mTransient ? Transient() : Runtime();
    EXPECT_EQ(Read(target, "Bob"), 5.0f);

    mManager->RemoveController(first.Get());
    EXPECT_EQ(tree.size(), 1u);
    EXPECT_EQ(mManager->mpControllers.size(), 1u);

    second->Stop();
    second->Kill(); // completion runs the manager's delegate
    EXPECT_TRUE(tree.empty());
    EXPECT_TRUE(mManager->mpControllers.empty());
    EXPECT_EQ(target->FindLocalKeyInfo(Symbol("Bob")) != nullptr, !c.mTransient);
    // A transient key falls back to the sets below; a runtime key keeps its last value.
    EXPECT_EQ(Read(Transient(), "Bob"), c.mTransient ? Read(Runtime(), "Bob") : 5.0f);
    EXPECT_EQ(Read(Runtime(), "Bob"), c.mTransient ? kStartValue : 5.0f);
}

INSTANTIATE_TEST_SUITE_P(Targets, AnimationManagerRemovalTest,
                         ::testing::Values(RemovalCase{"runtime", 0, false},
                                           RemovalCase{"transient", eAnimValue_TransientTarget, true}),
                         [](const ::testing::TestParamInfo<RemovalCase>& info) {
                             return std::string(info.param.mName);
                         });

TEST_F(AnimationManagerTest, WhatIsNotAnimatedAsAProperty)
{
    struct Case
    {
        const char* mKey;
        int32_t mKind;
        int32_t mFlags;
    };
    const Case cases[] = {
        {"No Such Key", AnimationManager::kPropertyValueKind, AnimationManager::eApply_All},
        {"Wave", 4, AnimationManager::eApply_All},
        {"Wave", AnimationManager::kPropertyValueKind,
         AnimationManager::eApply_All & ~AnimationManager::eApply_Properties},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mKey) + " kind " + std::to_string(c.mKind));
        Animation* animation = Keep(MakePropertyAnimation(c.mKey, kRamp));
        animation->mValues[0]->SetMixFlags(static_cast<uint32_t>(c.mKind));
        Ptr<PlaybackController> controller = PlayingController("skipped", 2.0f);
        mManager->ApplyAnimation(controller, animation, c.mFlags, Handle<TransitionMap>());
        EXPECT_TRUE(mManager->GetRuntimePropertyValues().empty());
        EXPECT_FALSE(Runtime()->ExistKey(Symbol(c.mKey), false));
        EXPECT_EQ(mManager->FindController(Symbol("skipped")).Get(), controller.Get());
        mManager->RemoveController(controller.Get());
    }
}

TEST_F(AnimationManagerTest, AManagerOfAnInactiveSceneIsLeftAlone)
{
    Ptr<PlaybackController> controller = PlayingController("ramp", 2.0f);
    mManager->ApplyAnimation(controller, Keep(MakePropertyAnimation("Wave", kRamp)), AnimationManager::eApply_All,
                             Handle<TransitionMap>());
    const bool active[] = {false, true};
    const float expected[] = {kStartValue, 2.5f};
    for (int i = 0; i < 2; ++i)
    {
        mScene->mbActive = active[i];
        Frame(0.25f);
        EXPECT_EQ(Read(Runtime(), "Wave"), expected[i]) << "active " << active[i];
    }
}

TEST_F(AnimationManagerTest, FindControllerAnswersByName)
{
    Ptr<PlaybackController> a = PlayingController("alpha", 1.0f);
    Ptr<PlaybackController> b = PlayingController("beta", 1.0f);
    for (PlaybackController* c : {a.Get(), b.Get()})
        mManager->ApplyAnimation(Ptr<PlaybackController>(c), Keep(MakePropertyAnimation("Wave", kRamp)),
                                 AnimationManager::eApply_All, Handle<TransitionMap>());
    const struct
    {
        const char* mName;
        PlaybackController* mExpected;
    } cases[] = {{"alpha", a.Get()}, {"beta", b.Get()}, {"gamma", nullptr}};
    for (const auto& c : cases)
        EXPECT_EQ(mManager->FindController(Symbol(c.mName)).Get(), c.mExpected) << c.mName;
}

TEST_F(AnimationManagerTest, StopAllEndsEveryControllerOrGivesUpAfterTheEleventhStuckPass)
{
    // Counts the passes (each kills once); a sticky one puts the controller back whenever it stops.
    struct Witness
    {
        AnimationManager* mpManager = nullptr;
        int32_t mEnds = 0;
        void OnEnd(PlaybackController*) { ++mEnds; }
        void OnStopped(PlaybackController* controller)
        {
            mpManager->mpControllers.insert(Ptr<PlaybackController>(controller));
        }
    };
    const struct
    {
        bool mSticky;
        int32_t mEnds;
        size_t mLeft;
    } cases[] = {{false, 1, 0}, {true, AnimationManager::kMaxStuckPasses + 1, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mSticky ? "sticky" : "plain");
        Ptr<PlaybackController> controller = PlayingController("stopped", 2.0f);
        mManager->ApplyAnimation(controller, Keep(MakePropertyAnimation("Wave", kRamp)), AnimationManager::eApply_All,
                                 Handle<TransitionMap>());
        Witness witness{mManager};
        controller->GetEndCallbacks().AddCallback(
            NewMethodDelegate<Witness, PlaybackController*>(&witness, &Witness::OnEnd));
        if (c.mSticky)
            controller->GetStoppedCallbacks().AddCallback(
                NewMethodDelegate<Witness, PlaybackController*>(&witness, &Witness::OnStopped));
        mManager->StopAll();
        EXPECT_EQ(witness.mEnds, c.mEnds);
        EXPECT_EQ(mManager->mpControllers.size(), c.mLeft);
        EXPECT_TRUE(mManager->GetRuntimePropertyValues().empty());
        controller->GetEndCallbacks().RemoveCallbacksOfObject(&witness);
        controller->GetStoppedCallbacks().RemoveCallbacksOfObject(&witness);
        mManager->mpControllers.clear();
    }
}

TEST_F(AnimationManagerTest, EveryManagerIsListedAndTheAgentNodeKeepsOne)
{
    const int32_t before = AnimationManager::CountManagers();
    EXPECT_EQ(AnimationManager::GetOrCreate(mAgent), mManager);
    EXPECT_EQ(AnimationManager::GetOrCreate(nullptr), nullptr);
    {
        AnimationManager loose;
        EXPECT_EQ(AnimationManager::CountManagers(), before + 1);
    }
    EXPECT_EQ(AnimationManager::CountManagers(), before);
    EXPECT_EQ(mManager->GetAgent(), mAgent);
}

} // namespace
} // namespace animmanagertest
