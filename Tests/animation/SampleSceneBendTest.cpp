// The sample game's Hero as the sample data writer leaves it: "e2e.scene" opened from its folder
// gives Hero the skeleton its scene names ("e2e_hero.skl": "root" at the node, "top" half a unit
// above it), and "bend.anm" played on Hero through the agent's animation manager in 1/30 s frames
// turns the upper half about the node's z axis: the skinning matrix of "top" carries the top of
// the box, one unit above the node, round the pivot towards half a unit along +x at its height.

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "animation/Animation.h"
#include "animation/AnimationManager.h"
#include "core/math/Matrix4.h"
#include "playback/PlaybackController.h"
#include "properties/ModulePropertyFiles.h"
#include "resources/Handle.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "script/host/ScriptManager.h"
#include "skeleton/SkeletonInstance.h"
#include "support/TestFolderLocation.h"

#include "SampleSceneStartUp.h"

#ifdef ENGINE_MAKE_E2E_DATA

namespace sample_scene_bend_test
{

ResourceAddress SampleAddress(const char* name)
{
    return ResourceAddress(Symbol(name), ResourceAddress::eScheme_Locator);
}

TEST(SampleSceneBendTest, BendTurnsHerosUpperHalfFromUpToPlusXInOneSecond)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("e2e-bend-" + std::to_string(getpid()));
    const std::string command = std::string("'") + ENGINE_MAKE_E2E_DATA + "' '" + folder.string() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    {
        Ptr<TestFolderLocation> location(new TestFolderLocation(folder));
        SampleSceneSkeletonLayer skeletons;
        ASSERT_TRUE(skeletons.IsStarted());
        // The module files of the folder are the modules' sets, as the engine's start points them:
        // Hero's class set names the skeleton module's set as a parent.
        ASSERT_TRUE(PointModulePropertyHandles());
        BootScripting(false, false);
        Scene::RequestOpen(SampleAddress("e2e.scene"), String(), 0);
        Scene::UpdateAll(0.0f);
        Agent* hero = Agent::FindAgent(Symbol("Hero"));
        ASSERT_NE(hero, nullptr);
        SkeletonInstance* skeleton = SkeletonInstance::FindForAgent(hero);
        ASSERT_NE(skeleton, nullptr);
        ASSERT_EQ(skeleton->GetJointCount(), 2);
        const int32_t top = skeleton->FindNodeDataIndex(Symbol("top"));
        ASSERT_GE(top, 0);
        Handle<Animation> bend(SampleAddress("bend.anm"));
        ASSERT_NE(bend.GetObject(), nullptr);
        EXPECT_FLOAT_EQ(bend->mLength, 1.0f);

        AnimationManager* manager = AnimationManager::GetOrCreate(hero);
        ASSERT_NE(manager, nullptr);
        Ptr<PlaybackController> controller(PlaybackController::New());
        controller->SetLength(bend->mLength);
        controller->Play();
        manager->ApplyAnimation(controller, bend.GetObject(), AnimationManager::eApply_All, Handle<TransitionMap>());

        // Where the top of the box (one unit above the node, at its centre line) is carried while the
        // animation plays: the upper half turns about the pivot half a unit up, by a quarter turn
        // over the animation's length (from +y towards +x), at an even pace between its two keys.
        constexpr float kFrame = 1.0f / 30.0f;
        constexpr float kQuarterTurn = 1.57079633f;
        int played = 0;
        for (const int frames : {0, 15, 30})
        {
            for (; played < frames; ++played)
                PlaybackController::UpdateAll(kFrame, kFrame);
            ASSERT_FALSE(controller->IsCompleted());
            AnimationManager::RefreshAll(AnimationManager::eApply_All & ~AnimationManager::eApply_Skeleton);
            skeleton->UpdateForced(false, true);
            const Matrix4* matrices = skeleton->GetSkinningMatrices();
            ASSERT_NE(matrices, nullptr);
            const float angle = kQuarterTurn * controller->mTime / bend->mLength;
            const Vector3 carried = Vector3(0.0f, 1.0f, 0.0f) * matrices[top];
            SCOPED_TRACE(frames);
            EXPECT_NEAR(carried.x, 0.5f * std::sin(angle), 1e-4f);
            EXPECT_NEAR(carried.y, 0.5f + 0.5f * std::cos(angle), 1e-4f);
            EXPECT_NEAR(carried.z, 0.0f, 1e-4f);
        }
        // Most of the way round by the last frame before the end.
        EXPECT_GT(controller->mTime, 0.9f * bend->mLength);

        manager->StopAll();
        hero->GetScene()->Delete();
        ShutdownScripting();
        ClearModulePropertyHandles();
    }
    std::filesystem::remove_all(folder);
}

} // namespace sample_scene_bend_test

#endif
