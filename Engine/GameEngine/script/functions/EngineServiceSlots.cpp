#include "script/functions/EngineServiceSlots.h"

#include "lua.hpp"

namespace
{
// What a walking function gives while its slot is empty.
enum class WalkingSlotAnswer
{
    Nothing,
    Nil,
    Zero,
};

int CallWalkingSlot(lua_State* L, int (*function)(lua_State*), WalkingSlotAnswer answer)
{
    if (function != nullptr)
        return function(L);
    lua_settop(L, 0);
    switch (answer)
    {
    case WalkingSlotAnswer::Nothing: return 0;
    case WalkingSlotAnswer::Nil: lua_pushnil(L); return 1;
    case WalkingSlotAnswer::Zero: lua_pushnumber(L, 0.0f); return 1;
    }
    return 0;
}
} // namespace

ScriptViewportSlots& GetScriptViewportSlots()
{
    static ScriptViewportSlots sSlots;
    return sSlots;
}

ScriptShellSlots& GetScriptShellSlots()
{
    static ScriptShellSlots sSlots;
    return sSlots;
}

ScriptWalkingAgentSlots& GetScriptWalkingAgentSlots()
{
    static ScriptWalkingAgentSlots sSlots;
    return sSlots;
}

int luaAgentGetLookAtPosition(lua_State* L)
{
    return CallWalkingSlot(L, GetScriptWalkingAgentSlots().agentGetLookAtPosition, WalkingSlotAnswer::Nil);
}

int luaAgentGetForwardAnimVelocity(lua_State* L)
{
    return CallWalkingSlot(L, GetScriptWalkingAgentSlots().agentGetForwardAnimVelocity, WalkingSlotAnswer::Zero);
}

int luaAgentGetWalkAnimatorForwardController(lua_State* L)
{
    return CallWalkingSlot(L, GetScriptWalkingAgentSlots().agentGetWalkAnimatorForwardController,
                           WalkingSlotAnswer::Nil);
}

int luaAgentGetWalkAnimatorIdleController(lua_State* L)
{
    return CallWalkingSlot(L, GetScriptWalkingAgentSlots().agentGetWalkAnimatorIdleController, WalkingSlotAnswer::Nil);
}

int luaAgentSetWalkAnimatorPrevPos(lua_State* L)
{
    return CallWalkingSlot(L, GetScriptWalkingAgentSlots().agentSetWalkAnimatorPrevPos, WalkingSlotAnswer::Nothing);
}

int luaWalkAnimatorUsePrioritiesVer2(lua_State* L)
{
    return CallWalkingSlot(L, GetScriptWalkingAgentSlots().walkAnimatorUsePrioritiesVer2, WalkingSlotAnswer::Nothing);
}

int luaWalkAnimatorUseCurrentPriorities(lua_State* L)
{
    return CallWalkingSlot(L, GetScriptWalkingAgentSlots().walkAnimatorUseCurrentPriorities,
                           WalkingSlotAnswer::Nothing);
}
