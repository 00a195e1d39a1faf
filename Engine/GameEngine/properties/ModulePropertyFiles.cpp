#include "properties/ModulePropertyFiles.h"

#include "address/ResourceAddress.h"
#include "resources/HandleObjectInfo.h"

namespace
{
using Pass = ModuleSetupPass;
constexpr ModuleId kNone = ModuleId::Count;

const ModulePropertyFileRow kModuleRows[] = {
    {ModuleId::Scene, "module_scene.prop", Pass::Core, 1, 0, kNone},
    {ModuleId::Light, "module_light.prop", Pass::Core, 2, 0, kNone},
    {ModuleId::Camera, "module_camera.prop", Pass::Core, 3, 0, kNone},
    {ModuleId::Selectable, "module_selectable.prop", Pass::Core, 4, 0, kNone},
    {ModuleId::Skeleton, "module_skeleton.prop", Pass::Core, 5, 0, kNone},
    {ModuleId::AnimationConstraints, "module_animation_constraints.prop", Pass::Core, 6, 0, kNone},
    {ModuleId::Renderable, "module_renderable.prop", Pass::Core, 7, 0, kNone},
    {ModuleId::PathTo, "module_path_to.prop", Pass::Other, 1, 0, kNone},
    {ModuleId::VfxGroup, "module_vfx_group.prop", Pass::Other, 2, 0, kNone},
    {ModuleId::NavCam, "module_nav_cam.prop", Pass::Other, 3, 0, ModuleId::Camera},
    {ModuleId::Text, "module_text.prop", Pass::Other, 4, 0, kNone},
    {ModuleId::Text2, "module_text2.prop", Pass::Other, 5, 0, kNone},
    {ModuleId::Rollover, "module_rollover.prop", Pass::Other, 6, 0, kNone},
    {ModuleId::Trigger, "module_trigger.prop", Pass::Other, 7, 0, kNone},
    {ModuleId::Dialog, "module_dialog.prop", Pass::Other, 8, 0, kNone},
    {ModuleId::Footsteps, "module_footsteps.prop", Pass::Other, 9, 0, kNone},
    {ModuleId::Footsteps2, "module_footsteps2.prop", Pass::Other, 10, 0, kNone},
    {ModuleId::WalkAnimator, "module_walk_animator.prop", Pass::Other, 11, 0, kNone},
    {ModuleId::Style, "module_style.prop", Pass::Other, 12, 0, kNone},
    {ModuleId::Cursor, "module_cursor.prop", Pass::None, 0, 0, kNone},
    {ModuleId::LipSync, "module_lipsync.prop", Pass::Other, 13, 14, kNone},
    {ModuleId::MoviePlayer, "module_movieplayer.prop", Pass::None, 0, 0, kNone},
    {ModuleId::Hls, "module_hls.prop", Pass::Other, 15, 0, kNone},
    {ModuleId::Sound3d, "module_sound_3d.prop", Pass::Other, 16, 0, kNone},
    {ModuleId::ParticleEmitter, "module_particleemitter.prop", Pass::Other, 17, 0, kNone},
    {ModuleId::ParticleAffector, "module_particleaffector.prop", Pass::Other, 18, 0, kNone},
    {ModuleId::SoundSnapshot, "module_soundsnapshot.prop", Pass::Other, 19, 0, kNone},
    {ModuleId::SoundEventEmitter, "module_soundevent_emitter.prop", Pass::Other, 20, 0, kNone},
    {ModuleId::SoundAmbienceInterface, "module_sound_ambience_interface.prop", Pass::Other, 21, 0, kNone},
    {ModuleId::SoundListenerInterface, "module_sound_listener_interface.prop", Pass::Other, 22, 0, kNone},
    {ModuleId::SoundMusicInterface, "module_sound_music_interface.prop", Pass::Other, 23, 0, kNone},
    {ModuleId::SoundReverbInterface, "module_sound_reverb_interface.prop", Pass::Other, 24, 0, kNone},
    {ModuleId::SoundSfxInterface, "module_sound_sfx_interface.prop", Pass::Other, 25, 0, kNone},
    {ModuleId::SoundEventPreloadInterface, "module_sound_event_preload_interface.prop", Pass::Other, 26, 0, kNone},
    {ModuleId::VoiceSpeaker, "module_voicespeaker.prop", Pass::Other, 27, 0, kNone},
    {ModuleId::Viewport, "module_viewport.prop", Pass::Other, 28, 0, kNone},
    {ModuleId::AfterEffect, "module_after_effect.prop", Pass::Other, 29, 0, kNone},
    {ModuleId::LightProbe, "module_lightprobe.prop", Pass::Other, 30, 0, kNone},
    {ModuleId::EnvLight, "module_env_light.prop", Pass::Other, 32, 0, kNone},
    {ModuleId::CinLight, "module_cin_light.prop", Pass::Other, 33, 0, kNone},
    {ModuleId::CinLightRig, "module_cin_lightrig.prop", Pass::Other, 34, 0, kNone},
    {ModuleId::Environment, "module_environment.prop", Pass::Other, 35, 0, kNone},
    {ModuleId::EnvTile, "module_env_tile.prop", Pass::Other, 31, 0, kNone},
    {ModuleId::AgentState, "module_agent_state.prop", Pass::None, 0, 0, kNone},
};
static_assert(sizeof(kModuleRows) / sizeof(kModuleRows[0]) == kModuleCount, "one row per module, in load order");

Handle<PropertySet> gModuleHandles[kModuleCount];
Handle<PropertySet> gAnimGroupPropertiesHandle;

bool PointHandle(Handle<PropertySet>& handle, const char* pFileName)
{
    handle.SetObject(ResourceAddress(pFileName), GetMetaClassDescription<PropertySet>());
    return handle.GetHandleObjectInfo() != nullptr;
}
} // namespace

const ModulePropertyFileRow* GetModulePropertyFileRows(size_t& count)
{
    count = kModuleCount;
    return kModuleRows;
}

const ModulePropertyFileRow& GetModulePropertyFileRow(ModuleId id)
{
    return kModuleRows[static_cast<size_t>(id)];
}

Handle<PropertySet>& GetModulePropertyHandle(ModuleId id)
{
    return gModuleHandles[static_cast<size_t>(id)];
}

Handle<PropertySet>& GetAnimGroupPropertiesHandle()
{
    return gAnimGroupPropertiesHandle;
}

bool PointModulePropertyHandles()
{
    bool all = true;
    for (const ModulePropertyFileRow& row : kModuleRows)
        all = PointHandle(GetModulePropertyHandle(row.mId), row.mpFileName) && all;
    return all;
}

bool PointAnimGroupPropertiesHandle()
{
    if (!PointHandle(gAnimGroupPropertiesHandle, "anim_group_properties.prop"))
        return false;
    gAnimGroupPropertiesHandle.GetHandleObjectInfo()->SetEmbeddedRegistered(true);
    return true;
}

void ClearModulePropertyHandles()
{
    for (Handle<PropertySet>& handle : gModuleHandles)
        handle.Clear();
    gAnimGroupPropertiesHandle.Clear();
}

bool AgentHasModule(PropertySet& agentProperties, ModuleId id)
{
    const ModulePropertyFileRow& row = GetModulePropertyFileRow(id);
    Handle<PropertySet>& handle = GetModulePropertyHandle(id);
    if (handle.GetHandleObjectInfo() == nullptr || !agentProperties.IsMyParent(handle, true))
        return false;
    return row.mRequires == ModuleId::Count || AgentHasModule(agentProperties, row.mRequires);
}

namespace ModulePropertyFileNames
{
const String AnimGroupProperties("anim_group_properties.prop");
const String Null("module_null.prop");
const String ChoreRecorder("module_chorecorder.prop");
const String CommonSoundEventPreload("common_sound_event_preload.prop");
const String TransitionMap("module_transition_map.prop");
const String ProjectGeneral("project_general.prop");
const String Platform("platform.prop");
const String DefaultSave("default.save");
const String ModulesFolder("Properties\\Modules\\");

namespace
{
const String kContextMenu("module_context_menu.prop");
const String kDialogChoice("module_dialog_choice.prop");
const String kSceneBrush("module_scene_brush.prop");
const String kSceneBrushOutline("module_scene_brushoutline.prop");
const String kSceneDof("module_scene_dof.prop");
const String kSceneHbao("module_scene_hbao.prop");
const String kSceneLightEnv("module_scene_lightenv.prop");
const String kSceneLightEnvAdvanced("module_scene_lightenv_advanced.prop");
const String kSceneToneMap("module_scene_tonemap.prop");
const String kSceneToneMapRgb("module_scene_tonemap_rgb.prop");
const String kSceneVignette("module_scene_vignette.prop");
} // namespace

const String* const kUnloaded[] = {
    &kContextMenu,   &kDialogChoice,          &kSceneBrush,   &kSceneBrushOutline, &kSceneDof,      &kSceneHbao,
    &kSceneLightEnv, &kSceneLightEnvAdvanced, &kSceneToneMap, &kSceneToneMapRgb,   &kSceneVignette,
};
const size_t kUnloadedCount = sizeof(kUnloaded) / sizeof(kUnloaded[0]);
} // namespace ModulePropertyFileNames

Map<int, String>& GetDlgNodeBeginCallbacks()
{
    static Map<int, String> sCallbacks;
    return sCallbacks;
}

Map<int, String>& GetDlgNodeEndCallbacks()
{
    static Map<int, String> sCallbacks;
    return sCallbacks;
}
