#include "sound/SoundSceneAudioVolumes.h"

#include "core/object/HookSlot.h"

#include <cstddef>

namespace
{
float gSceneAudioVolumes[static_cast<size_t>(SceneAudioBus::Count)] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
int32_t gSceneReverbPreset = 0;
HookSlot<UserControlPreferenceQuery> gUserControlPreferences;
constexpr int32_t kUserControlCount = 5;
} // namespace

float GetSceneAudioVolume(SceneAudioBus bus)
{
    return bus < SceneAudioBus::Count ? gSceneAudioVolumes[static_cast<size_t>(bus)] : 0.0f;
}

void SetSceneAudioVolume(SceneAudioBus bus, float volume)
{
    if (bus < SceneAudioBus::Count)
        gSceneAudioVolumes[static_cast<size_t>(bus)] = volume;
}

int32_t GetSceneReverbPreset()
{
    return gSceneReverbPreset;
}

void SetSceneReverbPreset(int32_t preset)
{
    gSceneReverbPreset = preset;
}

void SetUserControlPreferenceQuery(UserControlPreferenceQuery query)
{
    gUserControlPreferences.Set(query);
}

float UserControlVolume(int32_t control)
{
    if (control < 0 || control >= kUserControlCount)
        return 1.0f;
    const UserControlPreferenceQuery query = gUserControlPreferences.Get();
    float volume = query != nullptr ? query(control) : 1.0f;
    if (control == 0)
    {
        const float scene = GetSceneAudioVolume(SceneAudioBus::Master);
        if (scene >= 0.0f)
            volume *= scene;
    }
    return volume;
}
