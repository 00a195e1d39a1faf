// The footstep module of sound files on a walking agent: its keys and set-up, the touch-down
// hysteresis of its feet, the ground material under the agent, the round robin of a bank's lists
// with their fallbacks, the walk-animator condition, and preloading. A running sound system takes
// the plays (its audio thread: "Threaded").

#include "FootstepsTestSupport.h"

#include <cmath>
#include <limits>

#include "properties/PropertySet.h"
#include "scene/agent/AgentModules.h"

namespace
{
class FootStepsModuleThreadedTest : public footsteptest::FootstepsFixture
{
protected:
    // The agent with the module and its two feet, set up through the agents' module set-up.
    FootSteps* SetUpModule()
    {
        if (!AgentHasModule(mAgent, ModuleId::Footsteps))
        {
            EXPECT_TRUE(AddModule(*mAgent->GetAgentProps(), ModuleId::Footsteps));
        }
        DCArray<String> feet;
        feet.Push(String("foot_l"));
        feet.Push(String("foot_r"));
        feet.Push(String("no_such_foot"));
        mAgent->GetAgentProps()->SetKeyValue(PropertyKeys::FootstepsFootNodes, feet);
        SetupAllAgentModules(mAgent);
        return FootSteps::FindForAgent(mAgent);
    }

    // One frame with these foot heights; the number of sounds it played.
    size_t Frame(FootSteps& footsteps, const std::vector<float>& heights)
    {
        const size_t before = Played().size();
        SetFootHeights(heights);
        footsteps.Update();
        return Played().size() - before;
    }

    static FootSteps::SoundList Sounds(std::initializer_list<Handle<SoundData>> sounds)
    {
        FootSteps::SoundList list;
        for (const Handle<SoundData>& sound : sounds)
            list.Push(sound);
        return list;
    }
    // One lift and one touch-down of the left foot: a step.
    void Step(FootSteps& footsteps)
    {
        Frame(footsteps, {0.08f, 0.06f});
        Frame(footsteps, {0.04f, 0.06f});
    }
};
} // namespace

TEST_F(FootStepsModuleThreadedTest, TheSetUpBindsTheKeysAndWatchesTheFeetTheAgentHas)
{
    FootSteps* footsteps = SetUpModule();
    ASSERT_NE(footsteps, nullptr);
    EXPECT_EQ(footsteps->mpAgent.Get(), mAgent);
    ASSERT_EQ(footsteps->GetMonitors().size(), 2u);
    for (const FootSteps::FootStepMonitor& monitor : footsteps->GetMonitors())
    {
        EXPECT_TRUE(monitor.mbDown);
        EXPECT_EQ(monitor.mMinHeight, 0.05f);
        EXPECT_EQ(monitor.mMaxHeight, 0.075f);
    }
    // A second set-up makes no second module; an agent without the module gets none.
    SetupAllAgentModules(mAgent);
    EXPECT_EQ(FootSteps::FindForAgent(mAgent), footsteps);
    Agent* other = scenetest::SceneHolder::AddAgentAt(mScene, "NoFeet", Vector3());
    ASSERT_NE(other, nullptr);
    FootSteps::SetupModule(other);
    EXPECT_EQ(FootSteps::FindForAgent(other), nullptr);
}

TEST_F(FootStepsModuleThreadedTest, HeightSequencesStepOnlyAfterALift)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* what;
        std::vector<float> heights;
        std::vector<size_t> steps;
    } cases[] = {
        {"the monitor starts down: a lift, then the last touch-down",
         {0.06f, 0.04f, 0.06f, 0.08f, 0.04f},
         {0, 0, 0, 0, 1}},
        {"inside the band after a lift: no step until below the minimum", {0.08f, 0.06f, 0.05f, 0.049f}, {0, 0, 0, 1}},
        {"a foot must lift again before its next step", {0.08f, 0.01f, 0.04f, 0.08f, 0.0f}, {0, 1, 0, 0, 1}},
        {"a height that is not a number counts as a step", {0.08f, nan, nan}, {0, 1, 0}},
        // Turned into the root's frame an infinite position has no number for a height either.
        {"an infinite foot lifts no down foot but steps an up one", {inf, 0.08f, -inf}, {0, 0, 1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        FootSteps* footsteps = SetUpModule();
        ASSERT_NE(footsteps, nullptr);
        SetKey(PropertyKeys::FootstepsSoundFiles, Sounds({MakeSound("step")}));
        std::vector<size_t> steps;
        for (float height : c.heights)
            steps.push_back(Frame(*footsteps, {height, 0.06f}));
        EXPECT_EQ(steps, c.steps);
        mAgent->GetNode()->RemoveObjData<FootSteps>(Symbol());
    }
}

TEST_F(FootStepsModuleThreadedTest, FeetAreMeasuredAlongTheRootsUpAxis)
{
    // The agent lies on its side: its up axis is the world's x.
    Node* root = mAgent->GetNode();
    root->SetWorldTransform(Transform(Quaternion(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)), Vector3(1, 2, 1)));
    FootSteps* footsteps = SetUpModule();
    ASSERT_NE(footsteps, nullptr);
    SetKey(PropertyKeys::FootstepsSoundFiles, Sounds({MakeSound("side")}));
    EXPECT_EQ(Frame(*footsteps, {0.08f, 0.06f}), 0u);
    EXPECT_EQ(Frame(*footsteps, {0.04f, 0.06f}), 1u);
}

TEST_F(FootStepsModuleThreadedTest, TwoFeetDownInOneFramePlayOneSoundWithTheModulesSettings)
{
    FootSteps* footsteps = SetUpModule();
    ASSERT_NE(footsteps, nullptr);
    const Handle<SoundData> sound = MakeSound("both");
    SetKey(PropertyKeys::FootstepsSoundFiles, Sounds({sound}));
    SetKey(PropertyKeys::FootstepsBus, Symbol("steps_bus"));
    Frame(*footsteps, {0.08f, 0.08f});
    ASSERT_EQ(Frame(*footsteps, {0.0f, 0.0f}), 1u);
    const footsteptest::PlayedSound played = Played().back();
    EXPECT_EQ(played.mName, sound.GetObjectName());
    EXPECT_EQ(played.mKind, SoundReference::eKind_SoundData);
    EXPECT_EQ(played.mBus, Symbol("steps_bus"));
    EXPECT_FALSE(played.mb3D);
    EXPECT_FALSE(played.mbPositionGiven);
    // The default volume adjust, 0.9, is below 1: the controller takes it.
    EXPECT_FLOAT_EQ(played.mContribution, 0.9f);
}

TEST_F(FootStepsModuleThreadedTest, ABankListPlaysInOrderRoundRobinSkippingWhatCannotLoad)
{
    FootSteps* footsteps = SetUpModule();
    ASSERT_NE(footsteps, nullptr);
    const Handle<SoundData> one = MakeSound("one"), two = MakeSound("two"), three = MakeSound("three");
    SetKey(PropertyKeys::FootstepsSoundFiles, Sounds({one, two, MissingSound("footstep_missing.wav"), three}));
    for (int step = 0; step < 5; ++step)
        Step(*footsteps);
    const std::vector<Symbol> expected = {one.GetObjectName(), two.GetObjectName(), three.GetObjectName(),
                                          one.GetObjectName(), two.GetObjectName()};
    EXPECT_EQ(PlayedNames(), expected);
}

TEST_F(FootStepsModuleThreadedTest, TheMaterialUnderTheAgentPicksItsListOrTheDefaultList)
{
    FootSteps* footsteps = SetUpModule();
    ASSERT_NE(footsteps, nullptr);
    const Handle<SoundData> plain = MakeSound("plain"), grass = MakeSound("grass"), wood = MakeSound("wood");
    SetKey(PropertyKeys::FootstepsSoundFiles, Sounds({plain}));
    const auto stepAt = [&](const Vector3& position) {
        mAgent->GetNode()->SetWorldPosition(position);
        Step(*footsteps);
        return Played().empty() ? Symbol() : Played().back().mName;
    };
    // "Grass" without a list: the default list.
    EXPECT_EQ(stepAt(Vector3(3.5f, 0.0f, 0.5f)), plain.GetObjectName());

    FootSteps::MaterialSounds materials;
    SoundFootsteps::EnumMaterial key;
    key.mVal = kGrass;
    materials[key] = Sounds({grass});
    key.mVal = 18;
    materials[key] = Sounds({wood});
    SetKey(PropertyKeys::FootstepsMaterialSoundFiles, materials);
    const struct
    {
        const char* what;
        Vector3 position;
        Symbol expected;
    } cases[] = {
        {"on grass", Vector3(3.5f, 0.0f, 0.5f), grass.GetObjectName()},
        {"on a default cell", Vector3(0.5f, 0.0f, 0.5f), plain.GetObjectName()},
        {"off the floor: the nearest cell, grass", Vector3(9.0f, 0.0f, 1.0f), grass.GetObjectName()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(stepAt(c.position), c.expected);
    }
    // Without footstep walk boxes every step is on the default material.
    mScene->mhFootstepWalkBoxes = Handle<WalkBoxes>();
    EXPECT_EQ(stepAt(Vector3(3.5f, 0.0f, 0.5f)), plain.GetObjectName());
}

TEST_F(FootStepsModuleThreadedTest, TheSelectedBankPlaysAndAMissingOneFallsBackToTheOwnLists)
{
    FootSteps* footsteps = SetUpModule();
    ASSERT_NE(footsteps, nullptr);
    const Handle<SoundData> own = MakeSound("own"), banked = MakeSound("banked"), grassy = MakeSound("grassy");
    SetKey(PropertyKeys::FootstepsSoundFiles, Sounds({own}));
    Map<Symbol, FootSteps::FootstepBank> banks;
    FootSteps::MaterialSounds materials;
    SoundFootsteps::EnumMaterial grass;
    grass.mVal = kGrass;
    materials[grass] = Sounds({grassy, MissingSound("footstep_gone.wav")});
    banks[Symbol("boots")] = FootSteps::FootstepBank(Sounds({banked}), materials);
    SetKey(PropertyKeys::FootstepsFootstepBanks, banks);
    ASSERT_EQ(footsteps->GetBanks().size(), 1u);

    SetKey(PropertyKeys::FootstepsSelectedFootstepBank, Symbol("boots"));
    Step(*footsteps);
    EXPECT_EQ(Played().back().mName, banked.GetObjectName());
    mAgent->GetNode()->SetWorldPosition(Vector3(3.5f, 0.0f, 0.5f));
    Step(*footsteps);
    EXPECT_EQ(Played().back().mName, grassy.GetObjectName());
    // The grass list's second sound never loads: the round robin goes on to the first.
    Step(*footsteps);
    EXPECT_EQ(Played().back().mName, grassy.GetObjectName());

    SetKey(PropertyKeys::FootstepsSelectedFootstepBank, Symbol("slippers"));
    Step(*footsteps);
    EXPECT_EQ(Played().back().mName, own.GetObjectName());
}

TEST_F(FootStepsModuleThreadedTest, WithTheWalkAnimatorOnlyAForwardWalkSteps)
{
    FootSteps* footsteps = SetUpModule();
    ASSERT_NE(footsteps, nullptr);
    SetKey(PropertyKeys::FootstepsSoundFiles, Sounds({MakeSound("walk")}));
    const struct
    {
        const char* what;
        float forwardWeight;
        bool useWalkAnimator;
        size_t steps;
    } cases[] = {
        {"standing", 0.5f, true, 0},
        {"at full forward weight", 1.0f, true, 1},
        {"just walking", 0.9f, true, 1},
        {"standing, the walk animator not asked", 0.5f, false, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetForwardWeight(c.forwardWeight);
        SetKey(PropertyKeys::FootstepsUseWalkAnimator, c.useWalkAnimator);
        const size_t before = Played().size();
        Step(*footsteps);
        Frame(*footsteps, {0.06f, 0.06f});
        EXPECT_EQ(Played().size() - before, c.steps);
    }
}

TEST_F(FootStepsModuleThreadedTest, APausedOrInactiveSceneStepsNot)
{
    FootSteps* footsteps = SetUpModule();
    ASSERT_NE(footsteps, nullptr);
    SetKey(PropertyKeys::FootstepsSoundFiles, Sounds({MakeSound("pause")}));
    mScene->mTimeScale = 0.0f;
    Step(*footsteps);
    mScene->mTimeScale = 1.0f;
    mScene->mbActive = false;
    Step(*footsteps);
    EXPECT_TRUE(Played().empty());
    mScene->mbActive = true;
    Step(*footsteps);
    EXPECT_EQ(Played().size(), 1u);
}

TEST_F(FootStepsModuleThreadedTest, TheFirstStepPreloadsForGoodAndKeysOfAnotherTypeTakeTheirDefaults)
{
    FootSteps* footsteps = SetUpModule();
    ASSERT_NE(footsteps, nullptr);
    SetKey(PropertyKeys::FootstepsSoundFiles, Sounds({MakeSound("pre")}));
    EXPECT_FALSE(footsteps->HasPreloaded());
    Step(*footsteps);
    EXPECT_TRUE(footsteps->HasPreloaded());
    SetKey(PropertyKeys::FootstepsPreload, false);
    EXPECT_TRUE(footsteps->HasPreloaded());

    SetKey(PropertyKeys::FootstepsVolumeAdjust, String("loud"));
    SetKey(PropertyKeys::FootstepsFootNodes, 7);
    SetKey(PropertyKeys::FootstepsFootstepBanks, 1.5f);
    EXPECT_TRUE(footsteps->GetMonitors().empty());
    EXPECT_TRUE(footsteps->GetBanks().empty());
    SetKey(PropertyKeys::FootstepsFootNodes, DCArray<String>());
    EXPECT_TRUE(footsteps->GetMonitors().empty());
}

TEST_F(FootStepsModuleThreadedTest, TheModuleFileHoldsEveryKeyWithItsDefault)
{
    PropertySet module;
    FootSteps::WriteModuleDefaults(module);
    EXPECT_EQ(module.GetKeyMap().size(), 11u);
    ASSERT_NE(module.GetKeyValue<float>(PropertyKeys::FootstepsVolumeAdjust), nullptr);
    EXPECT_EQ(*module.GetKeyValue<float>(PropertyKeys::FootstepsVolumeAdjust), 0.9f);
    EXPECT_EQ(*module.GetKeyValue<float>(PropertyKeys::FootstepsMinHeight), 0.05f);
    EXPECT_EQ(*module.GetKeyValue<float>(PropertyKeys::FootstepsMaxHeight), 0.075f);
    EXPECT_EQ(*module.GetKeyValue<bool>(PropertyKeys::FootstepsUseWalkAnimator), true);
    EXPECT_EQ(*module.GetKeyValue<bool>(PropertyKeys::FootstepsPreload), false);
    EXPECT_NE(module.GetKeyValue<DCArray<String>>(PropertyKeys::FootstepsFootNodes), nullptr);
    EXPECT_NE(module.GetKeyValue<FootSteps::SoundList>(PropertyKeys::FootstepsSoundFiles), nullptr);
    EXPECT_NE(module.GetKeyValue<FootSteps::MaterialSounds>(PropertyKeys::FootstepsMaterialSoundFiles), nullptr);
    EXPECT_NE(module.GetKeyValue<Symbol>(PropertyKeys::FootstepsBus), nullptr);
    EXPECT_NE(module.GetKeyValue<Symbol>(PropertyKeys::FootstepsSelectedFootstepBank), nullptr);
    EXPECT_NE((module.GetKeyValue<Map<Symbol, FootSteps::FootstepBank>>(PropertyKeys::FootstepsFootstepBanks)),
              nullptr);
}
