#include "sound/SoundUserVolumes.h"

#include "core/object/HookSlot.h"
#include "sound/SoundCommandPosting.h"
#include "sound/SoundSceneAudioVolumes.h"
#include "sound/SoundSceneHooks.h"
#include "sound/SoundSystemImplementation.h"

#include <cstring>

namespace
{
HookSlot<UserControlPreferenceQuery> gUserControlPreferenceQuery;

// Each kind's scene factor and the scene agent's key that sets it per frame (none for the master,
// which only the scene key callback sets).
struct UserControlSceneFactor
{
    SceneAudioBus mBus;
    const char* mKey;
};
constexpr UserControlSceneFactor kSceneFactors[kUserControlKindCount] = {
    {SceneAudioBus::Master, nullptr},
    {SceneAudioBus::Music, "Scene Audio: Music"},
    {SceneAudioBus::Voice, "Scene Audio: Voice"},
    {SceneAudioBus::Ambient, "Scene Audio: Ambient"},
    {SceneAudioBus::SFX, "Scene Audio: SFX"},
};

constexpr float kVolumeEpsilon = 0.000001f;

float SceneFactor(Scene* scene, int32_t kind)
{
    const UserControlSceneFactor& factor = kSceneFactors[kind];
    const SoundSceneLayerHooks& queries = GetSoundSceneHooks().scene;
    float value = 0.0f;
    if (factor.mKey != nullptr && scene != nullptr && queries.getSceneAgentFloat != nullptr &&
        queries.getSceneAgentFloat(scene, Symbol(factor.mKey), value))
        SetSceneAudioVolume(factor.mBus, value);
    return GetSceneAudioVolume(factor.mBus);
}

bool PostVolume(int32_t kind, float volume, SoundCommandPosting& posting)
{
    uint8_t payload[8];
    const uint32_t control = static_cast<uint32_t>(kind);
    std::memcpy(payload, &control, 4);
    std::memcpy(payload + 4, &volume, 4);
    static const Symbol kAdjust("AdjustUserControlVolume");
    return posting.Post(kAdjust, payload, sizeof(payload));
}

bool PostVoiceMute(bool muted, SoundCommandPosting& posting)
{
    uint8_t payload[8] = {};
    const uint32_t control = SoundSystemInternal::AudioThread::eUserControl_Voice;
    std::memcpy(payload, &control, 4);
    payload[4] = muted ? 1 : 0;
    static const Symbol kOverrideMute("OverrideMuteUserControlBus");
    return posting.Post(kOverrideMute, payload, sizeof(payload));
}
} // namespace

void SetUserControlPreferenceQuery(UserControlPreferenceQuery query)
{
    gUserControlPreferenceQuery.Set(query);
}

UserControlPreferences GetUserControlPreferences()
{
    UserControlPreferences preferences;
    if (const UserControlPreferenceQuery query = gUserControlPreferenceQuery.Get())
        query(preferences);
    return preferences;
}

float WantedUserControlVolume(const SoundSystem::Implementation& impl, Scene* bottomScene,
                              const UserControlPreferences& preferences, int32_t kind)
{
    if (kind < 0 || kind >= kUserControlKindCount)
        return 1.0f;
    if (impl.mbMixerMode || impl.mbEventMode)
    {
        const bool ownVolume = kind == SoundSystemInternal::AudioThread::eUserControl_Master ||
                               kind == SoundSystemInternal::AudioThread::eUserControl_Music;
        return ownVolume ? preferences.mVolume[kind] : 1.0f;
    }
    return preferences.mMix[kind] * preferences.mVolume[kind] * SceneFactor(bottomScene, kind);
}

void UpdateUserControlVolumes(SoundSystem::Implementation& impl, Scene* bottomScene, SoundCommandPosting& posting)
{
    const UserControlPreferences preferences = GetUserControlPreferences();
    for (int32_t kind = 0; kind < kUserControlKindCount; ++kind)
    {
        SoundSystemInternal::MainThread::Bus* bus = impl.mpWellKnownBuses[kind];
        if (bus == nullptr)
            continue;
        const float wanted = WantedUserControlVolume(impl, bottomScene, preferences, kind);
        const float sent = bus->mLastUserControlVolume;
        if (wanted >= sent - kVolumeEpsilon && wanted <= sent + kVolumeEpsilon)
            continue;
        if (PostVolume(kind, wanted, posting))
            bus->mLastUserControlVolume = wanted;
    }
    SoundSystemInternal::MainThread::Bus* voice =
        impl.mpWellKnownBuses[SoundSystemInternal::AudioThread::eUserControl_Voice];
    if (voice != nullptr && voice->mbLastUserMute != preferences.mbMuteVoices &&
        PostVoiceMute(preferences.mbMuteVoices, posting))
        voice->mbLastUserMute = preferences.mbMuteVoices;
}
