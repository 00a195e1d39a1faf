#include "particles/ParticleScriptFunctions.h"

#include "particles/ParticleEmitter.h"
#include "scene/functions/AgentScriptArguments.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"

#include "lua.hpp"

namespace
{
// The first emitter of the agent of argument 1, or null.
ParticleEmitter* ParticleEmitterArgument(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    lua_settop(L, 0);
    return ParticleEmitter::FindForAgent(agent);
}

int luaParticleEmitterGetAndResetSpawnCounter(lua_State* L)
{
    ParticleEmitter* emitter = ParticleEmitterArgument(L);
    lua_pushinteger(L, emitter != nullptr ? emitter->GetAndResetSpawnCounter() : 0);
    return 1;
}

int luaParticleEmitterGetCount(lua_State* L)
{
    ParticleEmitter* emitter = ParticleEmitterArgument(L);
    lua_pushinteger(L, emitter != nullptr ? emitter->GetCount() : 0);
    return 1;
}

// In the order of the interface's list of the category.
const ScriptFunctionEntry kParticleScriptFunctionEntries[] = {
    {"ParticleEmitterGetAndResetSpawnCounter", &luaParticleEmitterGetAndResetSpawnCounter},
    {"ParticleEmitterGetCount", &luaParticleEmitterGetCount},
};

const ScriptFunctionCategory kParticleScriptFunctions = {
    53, nullptr, kParticleScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kParticleScriptFunctionEntries) / sizeof(kParticleScriptFunctionEntries[0]))};
} // namespace

bool ContributeParticleScriptFunctions()
{
    return AddScriptFunctionContribution(kParticleScriptFunctions);
}

void RemoveParticleScriptFunctions()
{
    RemoveScriptFunctionContribution(kParticleScriptFunctions);
}
