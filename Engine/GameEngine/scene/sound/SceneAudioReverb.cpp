// The scene reverb's frame step and the reverb send of sounds outside mixer mode.

#include "scene/sound/SceneAudioReverb.h"

#include "playback/PlaybackController.h"
#include "properties/PropertySet.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/sound/SoundReverbInterface.h"
#include "sound/SoundChannelPlayback.h"
#include "sound/SoundCommandPosting.h"
#include "sound/SoundEventResources.h"
#include "sound/SoundReverbDefinition.h"
#include "sound/SoundSceneAudioVolumes.h"
#include "sound/SoundSceneHooks.h"
#include "sound/SoundSystemImplementation.h"

using SoundSystemInternal::MainThread::PlaybackScheduler;

namespace
{
const Symbol& ChangeReverbMessage()
{
    static const Symbol kChangeReverb("ChangeReverb");
    return kChangeReverb;
}

// The snapshot the entry plays; empty when it plays nothing (any more).
Symbol PlayingSnapshot(const PlaybackScheduler* entry)
{
    const ChannelPlayback* playback = entry != nullptr ? entry->mpPlayback.Get() : nullptr;
    if (playback == nullptr || playback->mReference.mKind != SoundReference::eKind_EventSnapshotData)
        return Symbol();
    const auto* snapshot = static_cast<const SoundEventSnapshotData*>(playback->mReference.mhSound.GetObject());
    return snapshot != nullptr ? snapshot->mSnapshot : Symbol();
}

// "Sound Reverb - Intensity" of the scene's reverb agent; 1 when there is no such agent or key.
float ReverbIntensity(Scene& scene)
{
    static const Symbol kIntensity("Sound Reverb - Intensity");
    Agent* agent = scene.mReverbAgentName.IsEmpty() ? nullptr : Agent::FindAgent(scene.mReverbAgentName);
    PropertySet* props = agent != nullptr ? agent->GetAgentProps() : nullptr;
    const float* intensity = props != nullptr ? props->GetKeyValue<float>(kIntensity) : nullptr;
    return intensity != nullptr ? *intensity : 1.0f;
}

bool PostReverb(SoundCommandPosting& posting, const SoundReverbDefinition& definition)
{
    return posting.Post(ChangeReverbMessage(), &definition, sizeof(definition));
}
} // namespace

void UpdateReverbSnapshot(SoundSystem::Implementation& system, Scene* bottomScene)
{
    PlaybackScheduler* entry = nullptr;
    if (system.mReverbSnapshotId != -1)
    {
        const auto found = system.mPlaybacks.find(system.mReverbSnapshotId);
        if (found != system.mPlaybacks.end())
            entry = &found->second;
    }
    float intensity = 1.0f;
    Symbol wanted;
    if (bottomScene != nullptr)
    {
        intensity = ReverbIntensity(*bottomScene);
        wanted = bottomScene->GetReverbSnapshot().mEventGuid;
    }
    if (wanted != PlayingSnapshot(entry))
    {
        if (entry != nullptr)
            system.StopWithCoda(entry->mId);
        system.mReverbSnapshotId = -1;
        entry = nullptr;
        if (!wanted.IsEmpty())
        {
            // Direct: the channel takes the request's volume as it is, with no controller.
            SoundPlayRequest request;
            request.mhSound = FindOrCreateSoundEventSnapshotData(wanted);
            request.mbDirect = true;
            request.mVolume = intensity;
            entry = &system.SchedulePlayback(request);
            system.mReverbSnapshotId = entry->mId;
        }
    }
    if (ChannelPlayback* playback = entry != nullptr ? entry->mpPlayback.Get() : nullptr)
        playback->mVolume = intensity;
}

void UpdateReverb(SoundSystem::Implementation& system, Scene* bottomScene, SoundCommandPosting& posting)
{
    if (system.mbMixerMode)
    {
        if (bottomScene == nullptr)
            return;
        // The same handle sends nothing, even when its resource changed under the same name.
        const Handle<SoundReverbDefinition> reverb = bottomScene->GetReverbDefinition();
        if (reverb == system.mhReverbDefinition)
            return;
        const SoundReverbDefinition* loaded = reverb.IsEmpty() ? nullptr : reverb.GetObject();
        const SoundReverbDefinition definition = loaded != nullptr ? *loaded : SoundReverbDefinition::FromPreset(0);
        if (!PostReverb(posting, definition))
            return;
        system.mReverbDefinition = definition;
        system.mhReverbDefinition = reverb;
        return;
    }
    const SoundReverbDefinition definition = SoundReverbDefinition::FromPreset(GetSceneReverbPreset());
    if (definition != system.mReverbDefinition && PostReverb(posting, definition))
        system.mReverbDefinition = definition;
}

void UpdateSceneReverb(SoundSystem::Implementation& system, SoundCommandPosting& posting)
{
    const auto bottomScene = GetSoundSceneHooks().scene.bottomScene;
    Scene* scene = bottomScene != nullptr ? bottomScene() : nullptr;
    if (system.mbEventMode)
        UpdateReverbSnapshot(system, scene);
    else
        UpdateReverb(system, scene, posting);
}

float GetSceneReverbScale(const ChannelPlayback& playback)
{
    const PlaybackController* controller = playback.mpController.Get();
    if (controller == nullptr)
        return 0.0f;
    if (controller->mFlags.Test(PlaybackController::eController_Music) ||
        controller->mFlags.Test(PlaybackController::eController_Ambient))
        return 0.0f;
    Scene* scene = controller->GetScene();
    if (scene == nullptr)
        return controller->mFlags.Test(PlaybackController::eController_Voice) ? 1.0f : 0.0f;
    Agent* agent = scene->GetSceneAgent();
    PropertySet* props = agent != nullptr ? agent->GetAgentProps() : nullptr;
    if (props == nullptr)
        return 1.0f;
    static const Symbol kPresetKey("Scene Audio Reverb");
    static const Symbol kScaleKey("Scene Audio Reverb Scale");
    const SoundReverbPreset* preset = props->GetKeyValue<SoundReverbPreset>(kPresetKey);
    if (preset != nullptr && preset->mPreset == -1)
        return 0.0f;
    const float* scale = props->GetKeyValue<float>(kScaleKey);
    return scale != nullptr ? *scale : 1.0f;
}
