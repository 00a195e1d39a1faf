#include "scene/render/EffectPreloadScriptFunctions.h"

#include "address/ResourceAddressString.h"
#include "lua.hpp"
#include "render/effects/QXEffectPreload.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/lua/LuaArguments.h"

namespace
{
// "low", "normal", "critical" in any letter case; anything else, or none, is low.
int32_t PreloadPriorityOfText(lua_State* L, int index)
{
    if (!LuaIsString(L, index))
        return QXEffectPreload::kPriorityLow;
    const Symbol text(LuaTextArgument(L, index));
    if (text == Symbol("normal"))
        return QXEffectPreload::kPriorityNormal;
    if (text == Symbol("critical"))
        return QXEffectPreload::kPriorityCritical;
    return QXEffectPreload::kPriorityLow;
}

// RenderEffectPreloadPackage(name [, time offset [, priority text [, blocking]]]) -> bool
int luaRenderEffectPreloadPackage(lua_State* L)
{
    const int count = lua_gettop(L);
    const ResourceAddressString address(LuaTextArgument(L, 1));
    const float offset = count >= 2 ? LuaReadNumber(L, 2) : 0.0f;
    const int32_t priority = PreloadPriorityOfText(L, 3);
    const bool blocking = count >= 4 && LuaReadBool(L, 4);
    lua_settop(L, 0);
    lua_pushboolean(L, QXEffectPreload::PreloadPackage(address, offset, priority, blocking) ? 1 : 0);
    return 1;
}

int luaRenderEndEffectPreloadRecording(lua_State* L)
{
    lua_settop(L, 0);
    QXEffectPreload::EndRecording();
    return 0;
}

// RenderBeginEffectPreloadRecording(scene name) -> bool
int luaRenderBeginEffectPreloadRecording(lua_State* L)
{
    const ResourceAddressString address(LuaTextArgument(L, 1));
    lua_settop(L, 0);
    lua_pushboolean(L, QXEffectPreload::BeginRecording(address) ? 1 : 0);
    return 1;
}

int luaRenderSetEffectPreloadAutoRecordingEnabled(lua_State* L)
{
    const bool enabled = LuaReadBool(L, 1);
    lua_settop(L, 0);
    QXEffectPreload::SetAutoRecordingEnabled(enabled);
    return 0;
}

int luaRenderSetEffectPreloadRecordingEnabled(lua_State* L)
{
    const bool enabled = LuaReadBool(L, 1);
    lua_settop(L, 0);
    QXEffectPreload::SetRecordingEnabled(enabled);
    return 0;
}

// In the order of the list of script functions.
const ScriptFunctionEntry kEffectPreloadScriptEntries[] = {
    {"RenderEffectPreloadPackage", &luaRenderEffectPreloadPackage},
    {"RenderEndEffectPreloadRecording", &luaRenderEndEffectPreloadRecording},
    {"RenderBeginEffectPreloadRecording", &luaRenderBeginEffectPreloadRecording},
    {"RenderSetEffectPreloadAutoRecordingEnabled", &luaRenderSetEffectPreloadAutoRecordingEnabled},
    {"RenderSetEffectPreloadRecordingEnabled", &luaRenderSetEffectPreloadRecordingEnabled},
};

const ScriptFunctionCategory kEffectPreloadScriptFunctions = {
    30, nullptr, kEffectPreloadScriptEntries,
    static_cast<int32_t>(sizeof(kEffectPreloadScriptEntries) / sizeof(kEffectPreloadScriptEntries[0]))};
} // namespace

bool ContributeEffectPreloadScriptFunctions()
{
    AddScriptFunctionContribution(kEffectPreloadScriptFunctions);
    return true;
}

void RemoveEffectPreloadScriptFunctions()
{
    RemoveScriptFunctionContribution(kEffectPreloadScriptFunctions);
}
