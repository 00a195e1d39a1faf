// Idles still playing when the engine shuts down go with that life: the shutdown empties the idle
// manager while the controllers can still be flushed, so neither a group nor a controller is left
// for the next life.

#include "ShellTestSupport.h"

#include "chore/Chore.h"
#include "chore/IdleManager.h"
#include "chore/IdleSlotDefaults.h"
#include "meta/MetaClassDescription.h"
#include "playback/PlaybackController.h"
#include "resources/ObjCacheMgr.h"

namespace
{
const Symbol kShutdownIdleGroup("shutdown idles");

// A looping idle in slot 1 and one still fading in in slot 2, of an agentless chore in the cache.
void PlayTwoIdles()
{
    auto* chore = new Chore();
    chore->mName = "shutdown_idle.chore";
    chore->mLength = 4.0f;
    const ResourceAddress address{Symbol("shutdown_idle.chore")};
    ObjCacheMgr::Get()->AddObject(address, chore, GetMetaClassDescription<Chore>());
    const Handle<Chore> idle(address);
    IdleGroup* group = IdleManager::Get().GetIdleGroup(kShutdownIdleGroup, true);
    ASSERT_NE(group, nullptr);
    group->GetInstance(1)->Play(idle, IdleTransitionSettings::eStyle_Immediate, 0.0f);
    group->GetInstance(2)->Play(idle, IdleTransitionSettings::eStyle_Linear, 1.0f);
    ASSERT_EQ(group->CountActiveInstances(), 2);
    ASSERT_EQ(PlaybackController::CountControllers(), 2);
}

void ExpectNoIdleLeft(const char* when)
{
    EXPECT_TRUE(IdleManager::Get().GetIdleGroups().empty()) << when;
    EXPECT_EQ(PlaybackController::CountControllers(), 0) << when;
    EXPECT_EQ(PlaybackController::GetFirstController(), nullptr) << when;
}

TEST(IdleShutdownTest, IdlesPlayingAtShutdownLeaveNoGroupOrControllerForTheNextLife)
{
    ASSERT_TRUE(GameEngine::InitializeOnce(nullptr));
    ASSERT_EQ(PlaybackController::CountControllers(), 0);
    PlayTwoIdles();
    GameEngine::Shutdown();
    ExpectNoIdleLeft("after the shutdown");

    ASSERT_TRUE(GameEngine::InitializeOnce(nullptr));
    ExpectNoIdleLeft("in the next life");
    GameEngine::Shutdown();
}
} // namespace
