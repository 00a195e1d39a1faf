#include "app/shell/ModuleDefaultFiles.h"

#include "address/ResourceConcreteLocation.h"
#include "animation/Animation.h"
#include "chore/IdleManager.h"
#include "dialog/DialogUI.h"
#include "dlg/DlgModulePropsFiles.h"
#include "dlg/DlgSystemSettings.h"
#include "language/DialogModuleDefaults.h"
#include "language/LipSync.h"
#include "language/LipSync2.h"
#include "mesh/MeshModule.h"
#include "movement/FootSteps.h"
#include "movement/Footsteps2.h"
#include "movement/NavCam.h"
#include "particles/ParticleAffector.h"
#include "particles/ParticleEmitterModule.h"
#include "particles/VfxGroup.h"
#include "scene/camera/Camera.h"
#include "scene/light/AgentStateModule.h"
#include "scene/light/CinematicLightModules.h"
#include "scene/light/Environment.h"
#include "scene/light/EnvironmentLightModule.h"
#include "scene/light/EnvironmentTile.h"
#include "scene/light/LightModule.h"
#include "scene/light/LightProbe.h"
#include "scene/logic/Trigger.h"
#include "scene/render/AfterEffect.h"
#include "scene/render/RenderObject_HLSMovie.h"
#include "scene/render/RenderObject_Viewport.h"
#include "scene/sound/Sound3dInstance.h"
#include "scene/sound/SoundAmbienceInterface.h"
#include "scene/sound/SoundEventEmitterInstance.h"
#include "scene/sound/SoundEventPreloadInterface.h"
#include "scene/sound/SoundListenerInterface.h"
#include "scene/sound/SoundMusicInterface.h"
#include "scene/sound/SoundReverbInterface.h"
#include "scene/sound/SoundSfxInterface.h"
#include "scene/sound/SoundSnapshotInstance.h"
#include "scene/sound/VoiceSpeaker.h"
#include "skeleton/AnimationConstraintsModule.h"
#include "skeleton/InverseKinematics.h"
#include "skeleton/Procedural_LookAt.h"
#include "sound/SoundData.h"
#include "text/LegacyText.h"
#include "text/Rollover.h"
#include "text/Text2Module.h"

namespace
{
// The agent modules' files, then the project-wide settings files.
const DefaultFileWriterRow kDefaultFileWriters[] = {
    {"module_camera.prop", &RegisterCameraModule},
    {"module_nav_cam.prop", &RegisterNavCamModule},
    {"module_trigger.prop", &RegisterTriggerModule},
    {"module_animation_constraints.prop", &RegisterAnimationConstraintsModule},
    {"module_inversekinematics.prop", &RegisterInverseKinematicsModule},
    {"module_inversekinematicsattach.prop", &RegisterInverseKinematicsAttachModule},
    {"module_particleinversekinematics.prop", &RegisterParticleInverseKinematicsModule},
    {"module_dialog.prop", &RegisterDialogModule},
    {"module_dialog_choice.prop", &RegisterDialogUIModules},
    // With the presentation set, the dialog objects' group files (dlg/DlgModulePropsFiles.h).
    {"module_dlg_choice_presentation.prop", &CreateDlgModulePropsFiles},
    {"module_animation.prop", &Animation::RegisterModuleProps},
    {"module_procedual_look_at.prop", &Procedural_LookAt::CreateModuleProps},
    {"module_lipsync.prop", &RegisterLipSyncModule},
    {"module_text.prop", &RenderObject_Text::CreateModuleProps},
    {"module_text2.prop", &RegisterText2Module},
    {"module_sound_data.prop", &SoundData::CreateModuleProperties},
    {"module_footsteps.prop", &FootSteps::CreateModuleProperties},
    {"module_footsteps2.prop", &Footsteps2::CreateModuleProperties},
    // With its parent "module_sound_3d_params.prop".
    {"module_sound_3d.prop", &Sound3dInstance::CreateModuleProperties},
    {"module_soundsnapshot.prop", &SoundSnapshotInstance::CreateModuleProperties},
    {"module_soundevent_emitter.prop", &SoundEventEmitterInstance::CreateModuleProperties},
    {"module_voicespeaker.prop", &VoiceSpeaker::CreateModuleProperties},
    {"module_sound_ambience_interface.prop", &SoundAmbienceInterface::CreateModuleProperties},
    {"module_sound_music_interface.prop", &SoundMusicInterface::CreateModuleProperties},
    {"module_sound_listener_interface.prop", &SoundListenerInterface::CreateModuleProperties},
    {"module_sound_reverb_interface.prop", &SoundReverbInterface::CreateModuleProperties},
    {"module_sound_sfx_interface.prop", &SoundSfxInterface::CreateModuleProperties},
    // With "common_sound_event_preload.prop" when the game data has none.
    {"module_sound_event_preload_interface.prop", &SoundEventPreloadInterface::CreateModuleProperties},
    {"module_after_effect.prop", &RegisterAfterEffectModule},
    {"module_rollover.prop", &RegisterRolloverModule},
    {"module_hls.prop", &RegisterHLSMovieModule},
    {"module_viewport.prop", &RenderObject_Viewport::CreateModuleProps},
    {"module_env_tile.prop", &RegisterEnvironmentTileModule},
    {"module_light.prop", &RegisterLightProperties},
    // With its parent "module_chorecorder.prop" named, not written.
    {"module_renderable.prop", &RegisterMeshModuleProperties},
    {"module_cin_light.prop", &RegisterCinematicLightModule},
    {"module_cin_lightrig.prop", &RegisterCinematicLightRigModule},
    {"module_env_light.prop", &RegisterEnvironmentLightModule},
    {"module_lightprobe.prop", &RegisterLightProbeModule},
    {"module_environment.prop", &RegisterEnvironmentModule},
    {"module_particleemitter.prop", &CreateParticleEmitterModuleProperties},
    {"module_agent_state.prop", &RegisterStateModule},
    {"module_particleaffector.prop", &RegisterParticleAffectorModule},
    {"module_vfx_group.prop", &RegisterVfxGroupModule},
    {"project_lipsync2.prop", &RegisterLipSync2ProjectProps},
    {"project_idle.prop", &IdleManager::CreateProjectIdleProps},
    {"project_dlg.prop", &WriteDlgProjectDefaults},
};
} // namespace

const DefaultFileWriterRow* GetDefaultFileWriterRows(size_t& count)
{
    count = sizeof(kDefaultFileWriters) / sizeof(kDefaultFileWriters[0]);
    return kDefaultFileWriters;
}

bool WriteModuleDefaultFiles(const Ptr<ResourceConcreteLocation>& location)
{
    // Nothing to write into: no writer is asked (they build their sets before they look).
    if (!location)
        return false;
    bool all = true;
    for (const DefaultFileWriterRow& row : kDefaultFileWriters)
        all = row.mWrite(location) && all;
    return all;
}
