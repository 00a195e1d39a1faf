// The sound modules' set-up steps and the frame's playback module, ambience and music, and reverb
// steps, installed by the scene layer's start-up; and the module files' defaults written from the
// key rows.

#include "scene/sound/SoundModules.h"

#include "properties/PropertySet.h"
#include "scene/agent/AgentModules.h"
#include "scene/sound/SceneAmbienceMusic.h"
#include "scene/sound/SceneAudioReverb.h"
#include "scene/sound/Sound3dInstance.h"
#include "scene/sound/SoundAmbienceInterface.h"
#include "scene/sound/SoundEventEmitterInstance.h"
#include "scene/sound/SoundEventPreloadInterface.h"
#include "scene/sound/SoundListenerInterface.h"
#include "scene/sound/SoundModuleKeyValues.h"
#include "scene/sound/SoundMusicInterface.h"
#include "scene/sound/SoundReverbInterface.h"
#include "scene/sound/SoundSfxInterface.h"
#include "scene/sound/SoundSnapshotInstance.h"
#include "scene/sound/VoiceSpeaker.h"
#include "sound/SoundAmbience.h"
#include "sound/SoundContainers.h"
#include "sound/SoundData.h"
#include "sound/SoundFrameHooks.h"

namespace
{
struct SoundModuleSetupRow
{
    ModuleId mId;
    AgentModuleSetup mSetup;
};

const SoundModuleSetupRow kSoundModuleSetups[] = {
    {ModuleId::Sound3d, &Sound3dInstance::SetupModule},
    {ModuleId::SoundSnapshot, &SoundSnapshotInstance::SetupModule},
    {ModuleId::SoundEventEmitter, &SoundEventEmitterInstance::SetupModule},
    {ModuleId::VoiceSpeaker, &VoiceSpeaker::SetupModule},
    {ModuleId::SoundAmbienceInterface, &SoundAmbienceInterface::SetupModule},
    {ModuleId::SoundMusicInterface, &SoundMusicInterface::SetupModule},
    {ModuleId::SoundListenerInterface, &SoundListenerInterface::SetupModule},
    {ModuleId::SoundReverbInterface, &SoundReverbInterface::SetupModule},
    {ModuleId::SoundSfxInterface, &SoundSfxInterface::SetupModule},
    {ModuleId::SoundEventPreloadInterface, &SoundEventPreloadInterface::SetupModule},
};
} // namespace

void WriteSoundModuleKeyDefaults(PropertySet& props, const SoundModuleKeyRow* pRows, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const SoundModuleKeyRow& row = pRows[i];
        const Symbol key(row.mpKey);
        switch (row.mType)
        {
        case SoundModuleKeyType::Float: props.SetKeyValue(key, row.mDefault); break;
        case SoundModuleKeyType::Bool: props.SetKeyValue(key, row.mDefault != 0.0f); break;
        case SoundModuleKeyType::SoundHandle: props.SetKeyValue(key, Handle<SoundData>()); break;
        case SoundModuleKeyType::EventName: props.SetKeyValue(key, SoundEventName<0>()); break;
        case SoundModuleKeyType::SnapshotName: props.SetKeyValue(key, SoundEventName<1>()); break;
        case SoundModuleKeyType::DialogName: props.SetKeyValue(key, SoundEventName<2>()); break;
        case SoundModuleKeyType::BankSet: props.SetKeyValue(key, VoiceSpeaker::BankSet()); break;
        case SoundModuleKeyType::AmbienceHandle:
            props.SetKeyValue(key, Handle<SoundAmbience::AmbienceDefinition>());
            break;
        case SoundModuleKeyType::String: props.SetKeyValue(key, String()); break;
        case SoundModuleKeyType::StringArray: props.SetKeyValue(key, DCArray<String>()); break;
        }
    }
}

bool IsSoundModuleKeyOf(const SoundModuleKeyRow* pRows, size_t count, const Symbol& key)
{
    for (size_t i = 0; i < count; ++i)
        if (Symbol(pRows[i].mpKey) == key)
            return true;
    return false;
}

void UpdateSoundPlaybackModules(SoundSystem::Implementation&)
{
    SoundGenericPlaybackModuleInstance<Sound3dInstance>::UpdateDirtyInstances();
    SoundGenericPlaybackModuleInstance<SoundSnapshotInstance>::UpdateDirtyInstances();
    SoundGenericPlaybackModuleInstance<SoundEventEmitterInstance>::UpdateDirtyInstances();
}

bool InstallSoundModules()
{
    for (const SoundModuleSetupRow& row : kSoundModuleSetups)
        SetAgentModuleSetup(row.mId, row.mSetup);
    GetSoundFrameHooks().playbackModules = &UpdateSoundPlaybackModules;
    GetSoundFrameHooks().ambienceAndMusic = &UpdateSceneAmbienceAndMusic;
    GetSoundFrameHooks().reverb = &UpdateSceneReverb;
    return true;
}

void RemoveSoundModules()
{
    if (GetSoundFrameHooks().playbackModules == &UpdateSoundPlaybackModules)
        GetSoundFrameHooks().playbackModules = nullptr;
    if (GetSoundFrameHooks().ambienceAndMusic == &UpdateSceneAmbienceAndMusic)
        GetSoundFrameHooks().ambienceAndMusic = nullptr;
    if (GetSoundFrameHooks().reverb == &UpdateSceneReverb)
        GetSoundFrameHooks().reverb = nullptr;
    for (const SoundModuleSetupRow& row : kSoundModuleSetups)
        SetAgentModuleSetup(row.mId, nullptr);
}
