// The scene's reverb snapshot: the active camera's "Audio Reverb Event Snapshot Override" (a sound
// event name, described by the animated values) answers when it names an event id.

#include <gtest/gtest.h>

#include "core/text/String.h"
#include "properties/PropertySet.h"
#include "scene/camera/CameraTestSupport.h"
#include "sound/SoundEventName.h"

using scenetest::SceneHolder;

namespace
{
SoundEventName<1> MakeReverbEventName(const char* guid, const char* displayName)
{
    SoundEventName<1> name;
    name.mEventGuid = Symbol(guid);
    name.mEventDisplayName = Symbol(displayName);
    return name;
}

TEST(CameraReverbEventTest, TheActiveCamerasEventAnswersWhenItNamesAnId)
{
    SceneHolder holder;
    Scene* scene = holder.Make("reverb_event.scene");
    scene->FindOrCreateCameraLayer("reverb_event.scene", 0);
    Handle<PropertySet> module = scenetest::MakeClassSet("reverb_event_camera_module.prop");
    WriteCameraModuleDefaults(*module.GetObject());
    Camera* filmed = scenetest::AddBoundCamera(scene, "ReverbEventCamera", module);
    Camera* other = scenetest::AddBoundCamera(scene, "ReverbEventOther", module);
    ASSERT_NE(filmed, nullptr);
    ASSERT_NE(other, nullptr);
    scene->ActivateCamera(filmed);
    PropertySet* props = filmed->GetAgent()->GetAgentProps();
    const Symbol key("Audio Reverb Event Snapshot Override");

    struct Case
    {
        const char* what;
        const char* guid;
        const char* displayName;
        bool answers;
    };
    const Case cases[] = {
        {"id and name", "{1234-abcd}", "snapshot:/Cave", true},
        {"id alone", "{5678-ef01}", "", true},
        {"name without an id", "", "snapshot:/Hall", false},
        {"empty", "", "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        props->SetKeyValue(key, MakeReverbEventName(c.guid, c.displayName));
        const SoundEventName<1> snapshot = scene->GetReverbSnapshot();
        EXPECT_EQ(snapshot.mEventGuid, c.answers ? Symbol(c.guid) : Symbol());
        EXPECT_EQ(snapshot.mEventDisplayName, c.answers ? Symbol(c.displayName) : Symbol());
    }

    // Only the active camera speaks.
    props->SetKeyValue(key, MakeReverbEventName("{1234-abcd}", "snapshot:/Cave"));
    scene->ActivateCamera(other);
    EXPECT_TRUE(scene->GetReverbSnapshot().IsEmpty());
    scene->ActivateCamera(filmed);
    EXPECT_EQ(scene->GetReverbSnapshot().mEventGuid, Symbol("{1234-abcd}"));

    // A key of another type under that name is no event.
    props->SetKeyValue(key, String("{1234-abcd}"));
    EXPECT_TRUE(scene->GetReverbSnapshot().IsEmpty());
}
} // namespace
