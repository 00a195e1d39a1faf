#include "scene/AgentModules.h"

#include <cstring>

#include "scene/Agent.h"

namespace
{
const AgentModuleRow kCoreModules[] = {
    {"module_scene.prop", nullptr},
    {"module_light.prop", nullptr},
    {"module_camera.prop", nullptr},
    {"module_selectable.prop", nullptr},
    {"module_skeleton.prop", nullptr},
    {"module_animation_constraints.prop", nullptr},
    {"module_renderable.prop", nullptr},
};

const AgentModuleRow kOtherModules[] = {
    {"module_path_to.prop", nullptr},
    {"module_vfx_group.prop", nullptr},
    {"module_nav_cam.prop", nullptr},
    {"module_text.prop", nullptr},
    {"module_text2.prop", nullptr},
    {"module_rollover.prop", nullptr},
    {"module_trigger.prop", nullptr},
    {"module_dialog.prop", nullptr},
    {"module_footsteps.prop", nullptr},
    {"module_footsteps2.prop", nullptr},
    {"module_walk_animator.prop", nullptr},
    {"module_style.prop", nullptr},
    {"module_lipsync.prop", nullptr},
    {"module_lipsync.prop", nullptr}, // the second lip-sync kind keys on the same file
    {"module_hls.prop", nullptr},
    {"module_sound_3d.prop", nullptr},
    {"module_particleemitter.prop", nullptr},
    {"module_particleaffector.prop", nullptr},
    {"module_soundsnapshot.prop", nullptr},
    {"module_soundevent_emitter.prop", nullptr},
    {"module_sound_ambience_interface.prop", nullptr},
    {"module_sound_listener_interface.prop", nullptr},
    {"module_sound_music_interface.prop", nullptr},
    {"module_sound_reverb_interface.prop", nullptr},
    {"module_sound_sfx_interface.prop", nullptr},
    {"module_sound_event_preload_interface.prop", nullptr},
    {"module_voicespeaker.prop", nullptr},
    {"module_viewport.prop", nullptr},
    {"module_after_effect.prop", nullptr},
    {"module_lightprobe.prop", nullptr},
    {"module_env_tile.prop", nullptr},
    {"module_env_light.prop", nullptr},
    {"module_cin_light.prop", nullptr},
    {"module_cin_lightrig.prop", nullptr},
    {"module_environment.prop", nullptr},
};

// Loaded with the others; their users reach them through the registry.
const char* const kRegistryOnlyModules[] = {
    "module_cursor.prop",
    "module_movieplayer.prop",
    "module_agent_state.prop",
};

constexpr const char* kAnimGroupProperties = "anim_group_properties.prop";

struct ModuleRegistry
{
    struct Entry
    {
        const char* mpFile;
        Handle<PropertySet> mHandle;
    };
    std::vector<Entry> mEntries;
    Handle<PropertySet> mAnimGroupProperties;
};

ModuleRegistry& Registry()
{
    static ModuleRegistry sRegistry;
    return sRegistry;
}

void AddRegistryEntry(const char* pFile)
{
    for (const ModuleRegistry::Entry& entry : Registry().mEntries)
    {
        if (std::strcmp(entry.mpFile, pFile) == 0)
            return;
    }
    Registry().mEntries.push_back({pFile, Handle<PropertySet>::HandleFromName(Symbol(pFile))});
}

void RunModuleRows(Agent* pAgent, const AgentModuleRow* pRows, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        if (!pRows[i].mpSetup)
            continue;
        const Handle<PropertySet> module = GetModulePropertySet(pRows[i].mpFile);
        if (AgentHasModule(pAgent, module))
            pRows[i].mpSetup(pAgent, module);
    }
}
} // namespace

const AgentModuleRow* GetCoreAgentModules(size_t& count)
{
    count = sizeof(kCoreModules) / sizeof(kCoreModules[0]);
    return kCoreModules;
}

const AgentModuleRow* GetOtherAgentModules(size_t& count)
{
    count = sizeof(kOtherModules) / sizeof(kOtherModules[0]);
    return kOtherModules;
}

bool LoadModulePropertySets()
{
    ReleaseModulePropertySets();
    for (const AgentModuleRow& row : kCoreModules)
        AddRegistryEntry(row.mpFile);
    for (const AgentModuleRow& row : kOtherModules)
        AddRegistryEntry(row.mpFile);
    for (const char* file : kRegistryOnlyModules)
        AddRegistryEntry(file);
    Registry().mAnimGroupProperties = Handle<PropertySet>::HandleFromName(Symbol(kAnimGroupProperties));
    return true;
}

void ReleaseModulePropertySets()
{
    Registry().mEntries.clear();
    Registry().mAnimGroupProperties.Clear();
}

Handle<PropertySet> GetModulePropertySet(const char* pFile)
{
    for (const ModuleRegistry::Entry& entry : Registry().mEntries)
    {
        if (std::strcmp(entry.mpFile, pFile) == 0)
            return entry.mHandle;
    }
    return Handle<PropertySet>();
}

bool AgentHasModule(Agent* pAgent, const Handle<PropertySet>& hModule)
{
    PropertySet* agentProps = pAgent ? pAgent->GetAgentProps() : nullptr;
    return agentProps && hModule.GetHandleObjectInfo() && agentProps->IsMyParent(hModule, true);
}

void SetupAgentModules(Agent* pAgent)
{
    size_t count = 0;
    const AgentModuleRow* rows = GetCoreAgentModules(count);
    RunModuleRows(pAgent, rows, count);
}

void SetupAllAgentModules(Agent* pAgent)
{
    size_t count = 0;
    const AgentModuleRow* rows = GetOtherAgentModules(count);
    RunModuleRows(pAgent, rows, count);
}

void SetupAgentModulesFully(Agent* pAgent)
{
    SetupAgentModules(pAgent);
    AgentSetupState state;
    PrepareRenderObject_Mesh(pAgent, false, state);
    SetupAllAgentModules(pAgent);
}

void PrepareRenderObject_Mesh(Agent*, bool, AgentSetupState& state)
{
    // No mesh object exists yet to collect pending objects: nothing is left to fire.
    state.mPendingObjects.clear();
    state.mNext = 0;
    state.mbPending = false;
}

bool StepRenderableSetup(Agent* pAgent, AgentSetupState& state)
{
    if (!state.mbStarted)
    {
        state.mbStarted = true;
        PrepareRenderObject_Mesh(pAgent, true, state);
        return !state.mbPending;
    }
    if (state.mNext < state.mPendingObjects.size())
    {
        if (PropertySet* agentProps = pAgent->GetAgentProps())
            agentProps->CallAllCallbacks(state.mPendingObjects[state.mNext]);
        ++state.mNext;
    }
    return state.mNext >= state.mPendingObjects.size();
}
