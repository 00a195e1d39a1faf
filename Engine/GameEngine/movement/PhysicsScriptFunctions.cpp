#include "movement/PhysicsScriptFunctions.h"

#include <strings.h>

#include "core/diag/Diagnostics.h"
#include "core/object/Callbacks.h"
#include "core/text/String.h"
#include "movement/PhysicsMove.h"
#include "scene/agent/Agent.h"
#include "scene/functions/AgentScriptArguments.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/lua/LuaArguments.h"

#include "lua.hpp"

namespace
{
Vector3 PhysicsVectorArgument(lua_State* L, int index)
{
    Vector3 value;
    GetVector3FromLuaCopy(L, index, value);
    return value;
}

// "time" (any case) ends by time; any other text ends at rest.
Physics::EndCondition PhysicsEndArgument(lua_State* L, int index)
{
    const char* text = lua_tolstring(L, index, nullptr);
    return text && strcasecmp(text, "time") == 0 ? Physics::EndCondition::ByTime : Physics::EndCondition::AtRest;
}

// The arguments of the "To" and "Through" moves: 1 agent, 2 target, 3 time or speed, 4 move agent,
// 5 gravity; for "Through" also 6 end condition, 7 kept value, 8 bounce, 9 restitution.
struct PhysicsTargetArguments
{
    Agent* mpAgent = nullptr;
    Vector3 mTarget;
    float mAmount = 0.0f;
    bool mbGravity = false;
    Physics::MoveParams mHow;
};

PhysicsTargetArguments ReadPhysicsTargetArguments(lua_State* L, bool through)
{
    const int count = lua_gettop(L);
    PhysicsTargetArguments args;
    args.mpAgent = GetAgentFromLua(L, 1);
    args.mTarget = PhysicsVectorArgument(L, 2);
    args.mAmount = LuaReadNumber(L, 3);
    args.mHow.mbMoveAgent = lua_toboolean(L, 4) != 0;
    args.mbGravity = lua_toboolean(L, 5) != 0;
    if (through)
    {
        args.mHow.mEnd = PhysicsEndArgument(L, 6);
        args.mHow.mKeptValue = LuaReadNumber(L, 7);
        if (count >= 8)
            args.mHow.mbBounce = lua_toboolean(L, 8) != 0;
        if (count >= 9)
            args.mHow.mRestitution = LuaReadNumber(L, 9);
    }
    lua_settop(L, 0);
    return args;
}

template <bool kThrough, bool kBySpeed>
int luaPhysicsMoveAgentToward(lua_State* L)
{
    const PhysicsTargetArguments args = ReadPhysicsTargetArguments(L, kThrough);
    if (kBySpeed)
        Physics::MoveAgentToBySpeed(args.mpAgent, args.mTarget, args.mAmount, args.mHow, args.mbGravity);
    else
        Physics::MoveAgentToByTime(args.mpAgent, args.mTarget, args.mAmount, args.mHow, args.mbGravity);
    return 0;
}

int luaPhysicsMoveAgent(lua_State* L)
{
    const int count = lua_gettop(L);
    Agent* agent = GetAgentFromLua(L, 1);
    Physics::MoveParams params;
    params.mVelocity = PhysicsVectorArgument(L, 2);
    params.mAcceleration = PhysicsVectorArgument(L, 3);
    params.mbMoveAgent = lua_toboolean(L, 4) != 0;
    params.mEnd = PhysicsEndArgument(L, 5);
    params.mDuration = LuaReadNumber(L, 6);
    if (count >= 7)
        params.mbBounce = lua_toboolean(L, 7) != 0;
    if (count >= 8)
        params.mRestitution = LuaReadNumber(L, 8);
    lua_settop(L, 0);
    Physics::MoveAgent(agent, params);
    return 0;
}

int luaPhysicsStopMovingAgent(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    const bool notify = lua_gettop(L) >= 2 && lua_toboolean(L, 2) != 0;
    lua_settop(L, 0);
    Physics::StopMovingAgent(agent, notify);
    return 0;
}

int luaPhysicsStopAllMovingAgents(lua_State* L)
{
    const bool notify = lua_gettop(L) >= 1 && lua_toboolean(L, 1) != 0;
    lua_settop(L, 0);
    Physics::StopAllMovingAgents(notify);
    return 0;
}

int luaPhysicsGetMovingAgentPos(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    lua_settop(L, 0);
    Vector3 position;
    if (agent && !Physics::GetMovingAgentPos(agent, &position))
        EngineLog(LogLevel::Ordinary, "", "%s has no physics move\n", agent->GetName().c_str());
    return PushVector3(L, position);
}

int luaPhysicsSetDoneMovingCallback(lua_State* L)
{
    const char* name = lua_tolstring(L, 1, nullptr);
    const String functionName(name ? name : "");
    lua_settop(L, 0);
    Physics::GetDoneMovingCallbacks().AddLuaCallback(functionName);
    return 0;
}

// In the order of the interface's list of the category.
const ScriptFunctionEntry kPhysicsScriptFunctionEntries[] = {
    {"PhysicsGetMovingAgentPos", &luaPhysicsGetMovingAgentPos},
    {"PhysicsStopAllMovingAgents", &luaPhysicsStopAllMovingAgents},
    {"PhysicsStopMovingAgent", &luaPhysicsStopMovingAgent},
    {"PhysicsMoveAgent", &luaPhysicsMoveAgent},
    {"PhysicsMoveAgentThroughBySpeed", &luaPhysicsMoveAgentToward<true, true>},
    {"PhysicsMoveAgentThroughByTime", &luaPhysicsMoveAgentToward<true, false>},
    {"PhysicsMoveAgentToBySpeed", &luaPhysicsMoveAgentToward<false, true>},
    {"PhysicsMoveAgentToByTime", &luaPhysicsMoveAgentToward<false, false>},
    {"PhysicsSetDoneMovingCallback", &luaPhysicsSetDoneMovingCallback},
};

const ScriptFunctionCategory kPhysicsScriptFunctions = {
    43, nullptr, kPhysicsScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kPhysicsScriptFunctionEntries) / sizeof(kPhysicsScriptFunctionEntries[0]))};
} // namespace

bool ContributePhysicsScriptFunctions()
{
    return AddScriptFunctionContribution(kPhysicsScriptFunctions);
}

void RemovePhysicsScriptFunctions()
{
    // Moves end with the scripting that started them; their callbacks are script delegates.
    Physics::StopAllMovingAgents(false);
    Physics::GetDoneMovingCallbacks().Clear();
    RemoveScriptFunctionContribution(kPhysicsScriptFunctions);
}
