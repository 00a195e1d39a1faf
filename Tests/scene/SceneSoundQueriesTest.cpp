// The scene's reverb and snapshot queries: scenes whose agents set no sound keys answer "none",
// with or without an active camera (the keys themselves: SceneKeysTest); the active camera's own
// reverb wins over the scene's while its resource is there.

#include <gtest/gtest.h>

#include <memory>

#include "SceneTestSupport.h"
#include "camera/CameraTestSupport.h"
#include "resources/HandleObjectInfoTable.h"
#include "scene/SceneInstData.h"
#include "scene/camera/Camera.h"
#include "sound/SoundEventName.h"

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
        const SoundEventName<1> snapshot = scene->GetReverbSnapshot();
        EXPECT_TRUE(snapshot.mEventGuid.IsEmpty());
        EXPECT_TRUE(snapshot.mEventDisplayName.IsEmpty());
    }
}

TEST(SceneSoundQueriesTest, TheActiveCamerasReverbWinsWhileItsResourceIsThere)
{
    SceneHolder holder;
    Scene* scene = holder.Make("sound_reverb.scene");
    scene->FindOrCreateCameraLayer("sound_reverb.scene", 0);
    Agent* sceneAgent = SceneHolder::AddAgent(scene, "sound_reverb.scene");
    const Handle<SoundReverbDefinition> hall(ResourceAddress(Symbol("hall.reverb"), ResourceAddress::eScheme_Locator));
    sceneAgent->GetAgentProps()->SetKeyValue(Symbol("Scene Audio: Reverb Definition"), hall);
    SetupSceneModule(sceneAgent);

    Handle<PropertySet> module = scenetest::MakeClassSet("sound_reverb_camera_module.prop");
    WriteCameraModuleDefaults(*module.GetObject());
    EXPECT_EQ(module.GetObject()->GetKeyValuePtr(Symbol("Audio Reverb Override"), false), nullptr); // own sets only
    Camera* camera = scenetest::AddBoundCamera(scene, "ReverbCamera", module);
    ASSERT_NE(camera, nullptr);
    scene->ActivateCamera(camera);
    PropertySet* cameraProps = camera->GetAgent()->GetAgentProps();
    auto setOverride = [&](const Handle<SoundReverbDefinition>& reverb) {
        cameraProps->SetKeyValue(Symbol("Audio Reverb Override"), reverb);
        cameraProps->CallPendingKeyCallbacks(true);
    };

    EXPECT_EQ(scene->GetReverbDefinition(), hall); // the camera sets none

    const Handle<SoundReverbDefinition> missing(
        ResourceAddress(Symbol("missing_camera.reverb"), ResourceAddress::eScheme_Locator));
    setOverride(missing);
    EXPECT_EQ(camera->GetAudioReverbOverride(), missing);
    EXPECT_EQ(scene->GetReverbDefinition(), hall); // nothing to load: the scene's

    Handle<SoundReverbDefinition> cave;
    cave.SetObject(HandleObjectInfoTable::Get()
                       ->InsertObject(ResourceAddress("vhcache:cave_camera.reverb"), new SoundReverbDefinition,
                                      GetMetaClassDescription<SoundReverbDefinition>())
                       .GetHandleObjectInfo());
    ASSERT_NE(cave.GetObject(), nullptr);
    setOverride(cave);
    EXPECT_EQ(scene->GetReverbDefinition(), cave);

    // Only the active camera speaks: another one taking over brings the scene's back.
    Camera* plain = scenetest::AddBoundCamera(scene, "PlainCamera", module);
    scene->ActivateCamera(plain);
    EXPECT_EQ(scene->GetReverbDefinition(), hall);
    scene->ActivateCamera(camera);
    EXPECT_EQ(scene->GetReverbDefinition(), cave);
    setOverride(Handle<SoundReverbDefinition>());
    EXPECT_EQ(scene->GetReverbDefinition(), hall);
}
} // namespace
