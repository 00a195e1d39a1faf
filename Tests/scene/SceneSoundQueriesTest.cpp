// The scene's reverb and snapshot queries of scenes whose agents set no sound keys (the keys
// themselves: SceneKeysTest): every scene answers "none", with or without an active camera.

#include <gtest/gtest.h>

#include <memory>

#include "SceneTestSupport.h"
#include "scene/camera/Camera.h"

using scenetest::SceneHolder;

namespace
{
TEST(SceneSoundQueriesTest, EveryQueryAnswersNone)
{
    SceneHolder holder;
    Scene* bare = holder.Make("sound_bare.scene");
    Scene* filmed = holder.Make("sound_filmed.scene");
    filmed->FindOrCreateCameraLayer("sound_filmed.scene", 0);
    auto camera = std::make_unique<Camera>(SceneHolder::AddAgent(filmed, "Microphone"));
    filmed->ActivateCamera(camera.get());
    ASSERT_EQ(filmed->GetCamera(), camera.get());

    for (Scene* scene : {bare, filmed})
    {
        SCOPED_TRACE(scene->GetName().c_str());
        EXPECT_TRUE(scene->GetReverbDefinition().IsEmpty());
        EXPECT_TRUE(scene->GetSnapshotSuite().IsEmpty());
        Symbol guid("stale guid");
        Symbol displayName("stale name");
        EXPECT_FALSE(scene->GetReverbEvent(guid, displayName));
        EXPECT_TRUE(guid.IsEmpty());
        EXPECT_TRUE(displayName.IsEmpty());
    }
}
} // namespace
