// The sample game as the sample data writer leaves it: "e2e.scene" opened from its folder, and
// "wave.anm" played on "Hero" through the agent's animation manager in 1/30 s frames.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "animation/Animation.h"
#include "animation/AnimationManager.h"
#include "playback/PlaybackController.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertySet.h"
#include "resources/Handle.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "script/host/ScriptManager.h"
#include "support/TestFolderLocation.h"

#include "SampleSceneStartUp.h"

#ifdef ENGINE_MAKE_E2E_DATA

namespace
{

ResourceAddress SampleAddress(const char* name)
{
    return ResourceAddress(Symbol(name), ResourceAddress::eScheme_Locator);
}

TEST(SampleSceneWaveTest, TheWaveOnHeroReadsOneWhenTheControllerReachesHalfASecond)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("e2e-wave-" + std::to_string(getpid()));
    const std::string command = std::string("'") + ENGINE_MAKE_E2E_DATA + "' '" + folder.string() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    {
        Ptr<TestFolderLocation> location(new TestFolderLocation(folder));
        SampleSceneSkeletonLayer skeletons;
        ASSERT_TRUE(skeletons.IsStarted());
        // The sample's sets stay loaded after this case: point the module sets as the engine's
        // start does, so that a later case of this program reads Hero's class set with its parents.
        ASSERT_TRUE(PointModulePropertyHandles());
        BootScripting(false, false);
        Scene::RequestOpen(SampleAddress("e2e.scene"), String(), 0);
        Scene::UpdateAll(0.0f);
        Agent* hero = Agent::FindAgent(Symbol("Hero"));
        ASSERT_NE(hero, nullptr);
        ASSERT_TRUE(hero->GetScene() != nullptr && hero->GetScene()->IsActive());
        Handle<Animation> wave(SampleAddress("wave.anm"));
        ASSERT_NE(wave.GetObject(), nullptr);

        AnimationManager* manager = AnimationManager::GetOrCreate(hero);
        ASSERT_NE(manager, nullptr);
        Ptr<PlaybackController> controller(PlaybackController::New());
        controller->SetLength(wave->mLength);
        controller->Play();
        manager->ApplyAnimation(controller, wave.GetObject(), AnimationManager::eApply_All, Handle<TransitionMap>());

        constexpr float kFrame = 1.0f / 30.0f;
        float value = -1.0f;
        for (int frame = 0; frame < 60 && !controller->IsCompleted(); ++frame)
        {
            PlaybackController::UpdateAll(kFrame, kFrame);
            AnimationManager::RefreshAll(AnimationManager::eApply_All & ~AnimationManager::eApply_Skeleton);
            PropertySet::ProcessModifiedSets();
            // The wave is aimed at the transient set, above the runtime set.
            const float* read = hero->mAgentTransientProps.GetKeyValue<float>(Symbol("e2e value"));
            ASSERT_NE(read, nullptr);
            value = *read;
            if (controller->mTime >= wave->mLength)
                break;
        }
        EXPECT_EQ(controller->mTime, wave->mLength);
        EXPECT_EQ(value, 1.0f);

        manager->StopAll();
        hero->GetScene()->Delete();
        ShutdownScripting();
    }
    std::filesystem::remove_all(folder);
}

} // namespace

#endif
