#include "sound/SoundSceneAudioVolumes.h"

#include <gtest/gtest.h>

namespace
{

// Preferences as the slot answers them: 0.5 for the master, 0.25 for the voice, 1 otherwise.
float UserControlTestPreferences(int32_t control)
{
    return control == 0 ? 0.5f : (control == 2 ? 0.25f : 1.0f);
}

TEST(UserControlVolume, IsThePreferencesPartTimesTheSceneMasterVolume)
{
    for (int32_t control = -1; control <= 5; ++control)
        EXPECT_EQ(UserControlVolume(control), 1.0f) << control; // nothing set, no preferences

    SetUserControlPreferenceQuery(&UserControlTestPreferences);
    SetSceneAudioVolume(SceneAudioBus::Voice, 0.5f); // the scene keys' voice volume is not a factor here
    struct Case
    {
        float sceneMaster;
        int32_t control;
        float expected;
    };
    const Case cases[] = {{1.0f, 0, 0.5f},  {0.5f, 0, 0.25f}, {-1.0f, 0, 0.5f}, {0.0f, 0, 0.0f},
                          {0.5f, 2, 0.25f}, {0.5f, 4, 1.0f},  {0.5f, 7, 1.0f}};
    for (const Case& c : cases)
    {
        SetSceneAudioVolume(SceneAudioBus::Master, c.sceneMaster);
        EXPECT_FLOAT_EQ(UserControlVolume(c.control), c.expected) << c.control << " " << c.sceneMaster;
    }
    SetUserControlPreferenceQuery(nullptr);
    SetSceneAudioVolume(SceneAudioBus::Master, 1.0f);
    SetSceneAudioVolume(SceneAudioBus::Voice, 1.0f);
    EXPECT_EQ(GetSceneAudioVolume(SceneAudioBus::Count), 0.0f);
}

} // namespace
