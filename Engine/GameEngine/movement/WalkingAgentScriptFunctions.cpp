// The walking-agent functions of the engine category, which the script host reaches through its
// slots (script/functions/EngineServiceSlots.h): the walk animators' priorities, an agent's walk
// animator's previous position, controllers and forward velocity, and where its look-at aims.

#include "movement/WalkAnimator.h"

#include "core/math/Vector3.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/PropertySet.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "scene/functions/AgentScriptArguments.h"
#include "script/functions/EngineServiceSlots.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaValueConversion.h"
#include "skeleton/SkeletonInstance.h"

#include "lua.hpp"

namespace
{
// The walk animator of argument 1's agent, or null; the stack cleared.
WalkAnimator* WalkAnimatorArgument(lua_State* L)
{
    WalkAnimator* walk = WalkAnimator::FindForAgent(GetAgentFromLua(L, 1));
    lua_settop(L, 0);
    return walk;
}

int PushWalkController(lua_State* L, PlaybackController* controller)
{
    if (controller == nullptr)
        lua_pushnil(L);
    else
        ToLua(L, controller, GetMetaClassDescription<PlaybackController>());
    return 1;
}

int WalkingUseCurrentPriorities(lua_State* L)
{
    lua_settop(L, 0);
    WalkAnimator::UseCurrentPriorities();
    return 0;
}

int WalkingUsePrioritiesVer2(lua_State* L)
{
    lua_settop(L, 0);
    WalkAnimator::UsePrioritiesVer2();
    return 0;
}

int WalkingSetPrevPos(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    Vector3 position;
    if (lua_gettop(L) >= 2 && (IsVector3Userdata(L, 2) || lua_istable(L, 2) || lua_type(L, 2) == LUA_TSTRING))
        GetVector3FromLuaCopy(L, 2, position);
    lua_settop(L, 0);
    if (WalkAnimator* walk = WalkAnimator::FindForAgent(agent))
        walk->SetPrevPos(position);
    return 0;
}

int WalkingIdleController(lua_State* L)
{
    const WalkAnimator* walk = WalkAnimatorArgument(L);
    return PushWalkController(L, walk != nullptr ? walk->GetIdleController() : nullptr);
}

int WalkingForwardController(lua_State* L)
{
    const WalkAnimator* walk = WalkAnimatorArgument(L);
    return PushWalkController(L, walk != nullptr ? walk->GetForwardController() : nullptr);
}

int WalkingForwardAnimVelocity(lua_State* L)
{
    const WalkAnimator* walk = WalkAnimatorArgument(L);
    lua_pushnumber(L, walk != nullptr ? walk->GetForwardAnimVelocity().Length() : 0.0f);
    return 1;
}

int WalkingLookAtPosition(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    lua_settop(L, 0);
    SkeletonInstance* skeleton = agent != nullptr ? SkeletonInstance::FindForAgent(agent) : nullptr;
    PropertySet* props = skeleton != nullptr ? agent->GetAgentProps() : nullptr;
    if (props == nullptr ||
        props->FindKeyInfo(PropertyKeys::LookAtTargetNodeName, PropertySet::eFind_WithParents) == nullptr)
    {
        lua_pushnil(L);
        return 1;
    }
    const String* text = props->GetKeyValue<String>(PropertyKeys::LookAtTargetNodeName);
    SklExtraNodeData* node = skeleton->GetOrCreateExtraNode(Symbol(text != nullptr ? text->c_str() : "LookHere"), true);
    if (node == nullptr)
    {
        lua_pushnil(L);
        return 1;
    }
    return PushVector3(L, node->GetNode().GetGlobalPosition());
}
} // namespace

bool InstallWalkingAgentScriptSlots()
{
    ScriptWalkingAgentSlots& slots = GetScriptWalkingAgentSlots();
    slots.agentGetLookAtPosition = &WalkingLookAtPosition;
    slots.agentGetForwardAnimVelocity = &WalkingForwardAnimVelocity;
    slots.agentGetWalkAnimatorForwardController = &WalkingForwardController;
    slots.agentGetWalkAnimatorIdleController = &WalkingIdleController;
    slots.agentSetWalkAnimatorPrevPos = &WalkingSetPrevPos;
    slots.walkAnimatorUsePrioritiesVer2 = &WalkingUsePrioritiesVer2;
    slots.walkAnimatorUseCurrentPriorities = &WalkingUseCurrentPriorities;
    return true;
}

void RemoveWalkingAgentScriptSlots()
{
    GetScriptWalkingAgentSlots() = ScriptWalkingAgentSlots();
    WalkAnimator::ResetPriorities();
}
