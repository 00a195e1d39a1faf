// The sound system settings script functions. None raises a Lua error.

#include "chore/functions/SoundSettingsScriptFunctions.h"

#include "scene/SceneAudioBuses.h"
#include "scene/agent/Agent.h"
#include "scene/functions/AgentScriptArguments.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/lua/LuaArguments.h"
#include "sound/SoundSystem.h"

#include "lua.hpp"

namespace
{
// Nothing to switch on: every feature is always there.
int luaSoundSystemActivateAdvancedFeatures(lua_State* L)
{
    lua_settop(L, 0);
    return 0;
}

// The agent's properties get a key for each bus value; nothing without an agent.
int luaSoundSystemCreateBuses(lua_State* L)
{
    Ptr<Agent> agent(GetAgentFromLua(L, 1));
    lua_settop(L, 0);
    if (agent)
        CreateBuses(SoundSystem::Get(), agent);
    return 0;
}

// Gives its own arguments back, the stack left as it was.
int luaSoundSystemSetAudioThreadPauseThreshold(lua_State* L)
{
    const float seconds = LuaReadNumber(L, 1);
    SoundSystem::SetAudioThreadPauseThreshold(SoundSystem::Get(), seconds);
    return lua_gettop(L);
}

const ScriptFunctionEntry kSoundSettingsScriptEntries[] = {
    {"SoundSystemActivateAdvancedFeatures", &luaSoundSystemActivateAdvancedFeatures},
    {"SoundSystemCreateBuses", &luaSoundSystemCreateBuses},
    {"SoundSystemSetAudioThreadPauseThreshold", &luaSoundSystemSetAudioThreadPauseThreshold},
};

const ScriptFunctionCategory kSoundSettingsScriptFunctions = {
    8, nullptr, kSoundSettingsScriptEntries,
    static_cast<int32_t>(sizeof(kSoundSettingsScriptEntries) / sizeof(kSoundSettingsScriptEntries[0]))};
} // namespace

bool ContributeSoundSettingsScriptFunctions()
{
    AddScriptFunctionContribution(kSoundSettingsScriptFunctions);
    return true;
}

void RemoveSoundSettingsScriptFunctions()
{
    RemoveScriptFunctionContribution(kSoundSettingsScriptFunctions);
}
