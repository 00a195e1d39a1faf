#pragma once

// Module property files: each agent module (renderable, camera, walk animator, sounds...) keeps its
// keys and their defaults in a property file "module_<name>.prop". An agent has a module when the
// module's set is among the parents of the agent's property set (directly or through a parent's
// parents), so the module's defaults reach the agent by ordinary parent lookup.
//
// The engine keeps one Handle<PropertySet> per module, built empty before the engine starts.
// Initialisation points every handle at the record of its file (the set loads later, on demand,
// through the handle); shutdown clears them, and a restart points them again. A module finds its
// set on an agent by the identity of that record, never by name.
//
// The module registry (loading with its module hooks, per-agent set-up, writing default files)
// belongs to the application shell; this file holds the table it works from and the handles.

#include <cstddef>
#include <cstdint>

#include "containers/Map.h"
#include "core/text/String.h"
#include "properties/PropertySet.h"
#include "resources/Handle.h"

// The module files in load order.
enum class ModuleId : int32_t
{
    Scene,
    Light,
    Camera,
    Selectable,
    Skeleton,
    AnimationConstraints,
    Renderable,
    PathTo,
    VfxGroup,
    NavCam,
    Text,
    Text2,
    Rollover,
    Trigger,
    Dialog,
    Footsteps,
    Footsteps2,
    WalkAnimator,
    Style,
    Cursor,
    LipSync,
    MoviePlayer,
    Hls,
    Sound3d,
    ParticleEmitter,
    ParticleAffector,
    SoundSnapshot,
    SoundEventEmitter,
    SoundAmbienceInterface,
    SoundListenerInterface,
    SoundMusicInterface,
    SoundReverbInterface,
    SoundSfxInterface,
    SoundEventPreloadInterface,
    VoiceSpeaker,
    Viewport,
    AfterEffect,
    LightProbe,
    EnvLight,
    CinLight,
    CinLightRig,
    Environment,
    EnvTile,
    AgentState,
    Count,
};
inline constexpr size_t kModuleCount = static_cast<size_t>(ModuleId::Count);

// When the agent set-up runs a module: in the core pass, in the pass of the other modules, or never
// (its handle is filled and cleared but no set-up reads it).
enum class ModuleSetupPass : int32_t
{
    Core,
    Other,
    None,
};

struct ModulePropertyFileRow
{
    ModuleId mId;
    const char* mpFileName;
    ModuleSetupPass mPass;
    // Place in its pass, from 1 (0 for none). A module that sets up twice (lip sync, then its
    // second version with the same handle) gives its first place; mSecondSetupOrder its second.
    int32_t mSetupOrder;
    int32_t mSecondSetupOrder;
    // A module the agent must have as well before this one sets up (the navigation camera needs
    // the camera), or Count for none.
    ModuleId mRequires;
};

// The table in load order (row i describes ModuleId i).
const ModulePropertyFileRow* GetModulePropertyFileRows(size_t& count);
const ModulePropertyFileRow& GetModulePropertyFileRow(ModuleId id);

// The global handle of a module's set, and the one of "anim_group_properties.prop" (the acting
// primitives' animation-group properties, loaded after the modules).
Handle<PropertySet>& GetModulePropertyHandle(ModuleId id);
Handle<PropertySet>& GetAnimGroupPropertiesHandle();

// Points every module handle, in load order, at the record of its file's address for the
// PropertySet type (finding or creating the record; nothing is loaded). False when a record could
// not be had (the handles that could be pointed stay pointed).
bool PointModulePropertyHandles();
// Points the "anim_group_properties.prop" handle at its record and marks the record's embedded
// resources as registered. False when the record could not be had.
bool PointAnimGroupPropertiesHandle();
// Clears every module handle and the "anim_group_properties.prop" handle.
void ClearModulePropertyHandles();

// Whether the agent's property set has the module: its set is a parent, searched through the
// parents' parents, and any module it requires is found as well.
bool AgentHasModule(PropertySet& agentProperties, ModuleId id);

// Texts of property files the engine names.
namespace ModulePropertyFileNames
{
extern const String AnimGroupProperties;     // "anim_group_properties.prop"
extern const String Null;                    // "module_null.prop": the empty set written first with the defaults
extern const String ChoreRecorder;           // "module_chorecorder.prop": a parent of the renderable module's set
extern const String CommonSoundEventPreload; // "common_sound_event_preload.prop"
extern const String TransitionMap;           // "module_transition_map.prop"
extern const String ProjectGeneral;          // "project_general.prop": "Project Name" when the project lacks it
extern const String Platform;                // "platform.prop": the platform keys
extern const String DefaultSave;             // "default.save": the default save game (not a property file)
extern const String ModulesFolder;           // "Properties\Modules\" (read by no engine code)
// Module files that have a name but that no engine code loads.
extern const String* const kUnloaded[];
extern const size_t kUnloadedCount;
} // namespace ModulePropertyFileNames

// Per dialog node type, the script function to call when a node of that type begins and ends
// (filled by the dialog script functions, read by the dialog code). Empty at start.
Map<int, String>& GetDlgNodeBeginCallbacks();
Map<int, String>& GetDlgNodeEndCallbacks();
