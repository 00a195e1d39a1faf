// Picking agents from scripts: the agent under a screen position, a logical position or the cursor,
// and whether one agent's box is under them or hidden behind another's. Every pick goes through the
// selectable list (scene/select/SelectablePick.h); a missing agent, module, cursor or window gives nil or
// false.

#include "scene/functions/AgentScreenScriptFunctions.h"

#include "core/math/SaturatingConvert.h"
#include "core/math/Vector2.h"
#include "scene/agent/Agent.h"
#include "scene/functions/AgentScriptArguments.h"
#include "scene/functions/SceneScriptArguments.h"
#include "scene/render/RenderView.h"
#include "scene/select/CursorPosition.h"
#include "scene/select/Selectable.h"
#include "scene/select/SelectablePick.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/lua/LuaRecords.h"

#include "lua.hpp"

namespace
{
// A logical or screen position argument; (0, 0) once the reader has reported an unusable one.
Vector2 PickPositionArgument(lua_State* L, int index)
{
    Vector2 position;
    if (!GetVector2FromLua(L, index, position))
        position = Vector2();
    return position;
}

// The filter arguments that follow a position: game selectables only (true unless given) and the
// scene (any when not given).
struct PickFilter
{
    bool bGameSelectableOnly = true;
    Scene* scene = nullptr;
    bool bSceneGiven = false;
};

PickFilter PickFilterArguments(lua_State* L, int index)
{
    PickFilter filter;
    if (!lua_isnoneornil(L, index))
        filter.bGameSelectableOnly = lua_toboolean(L, index) != 0;
    if (!lua_isnoneornil(L, index + 1))
    {
        filter.bSceneGiven = true;
        filter.scene = GetSceneFromLua(L, index + 1);
    }
    return filter;
}

Agent* AgentOfSelectable(Selectable* selectable)
{
    return selectable ? selectable->GetAgent() : nullptr;
}

// The agent whose box the pixel line of the back buffer meets first; none without a window.
Agent* AgentAtBackBufferPixel(int32_t x, int32_t y, const PickFilter& filter)
{
    if (!GetRenderView().mbHasWindow)
        return nullptr;
    return AgentOfSelectable(PickSelectableAtScreenPos(x, y, filter.bGameSelectableOnly, filter.scene));
}

int luaAgentAtCursorPos(lua_State* L)
{
    // The arguments stay: a script that passed any gets them back before the agent.
    int32_t x = 0;
    int32_t y = 0;
    Agent* agent = GetCursorPosition(x, y) ? AgentAtBackBufferPixel(x, y, PickFilter()) : nullptr;
    PushAgentToLua(L, agent);
    return lua_gettop(L);
}

int luaAgentIsUnderCursor(lua_State* L)
{
    Selectable* selectable = GetAgentSelectable(GetAgentFromLua(L, 1));
    lua_settop(L, 0);
    int32_t x = 0;
    int32_t y = 0;
    lua_pushboolean(L, selectable && GetCursorPosition(x, y) && selectable->IsAtScreenPos(x, y));
    return 1;
}

// The position is over the render view, which sits centred in the back buffer.
int luaAgentAtScreenPos(lua_State* L)
{
    const Vector2 position = PickPositionArgument(L, 1);
    const PickFilter filter = PickFilterArguments(L, 2);
    lua_settop(L, 0);
    const RenderViewArea view = GetRenderView();
    const int32_t x =
        SaturatingFloatToInt32(static_cast<float>(view.mWidth) * position.x + static_cast<float>(view.mOffsetX));
    const int32_t y =
        SaturatingFloatToInt32(static_cast<float>(view.mHeight) * position.y + static_cast<float>(view.mOffsetY));
    PushAgentToLua(L, filter.bSceneGiven && !filter.scene ? nullptr : AgentAtBackBufferPixel(x, y, filter));
    return 1;
}

int luaAgentAtLogicalScreenPos(lua_State* L)
{
    const Vector2 position = PickPositionArgument(L, 1);
    const PickFilter filter = PickFilterArguments(L, 2);
    lua_settop(L, 0);
    Agent* agent = nullptr;
    if (!filter.bSceneGiven || filter.scene)
        agent = AgentOfSelectable(
            PickSelectableAtLogicalScreenPos(position.x, position.y, filter.bGameSelectableOnly, filter.scene));
    PushAgentToLua(L, agent);
    return 1;
}

// Nearest first; nil rather than an empty table when nothing is hit.
int luaAgentsAtLogicalScreenPos(lua_State* L)
{
    const Vector2 position = PickPositionArgument(L, 1);
    const PickFilter filter = PickFilterArguments(L, 2);
    lua_settop(L, 0);
    AgentPickSet hits;
    if (!filter.bSceneGiven || filter.scene)
        PickAgentsAtLogicalScreenPos(hits, position.x, position.y, filter.bGameSelectableOnly, filter.scene);
    if (hits.empty())
    {
        lua_pushnil(L);
        return 1;
    }
    lua_createtable(L, static_cast<int>(hits.size()), 0);
    lua_Integer key = 0;
    for (const auto& hit : hits)
    {
        PushAgentToLua(L, hit.second.Get());
        lua_rawseti(L, -2, ++key);
    }
    return 1;
}

int luaIsAgentAtLogicalScreenPos(lua_State* L)
{
    Selectable* selectable = GetAgentSelectable(GetAgentFromLua(L, 1));
    const Vector2 position = PickPositionArgument(L, 2);
    lua_settop(L, 0);
    lua_pushboolean(L, selectable && selectable->IsAtLogicalScreenPos(position.x, position.y));
    return 1;
}

int luaAgentSelectionIsOccluded(lua_State* L)
{
    Selectable* selectable = GetAgentSelectable(GetAgentFromLua(L, 1));
    lua_settop(L, 0);
    lua_pushboolean(L, selectable && selectable->IsOccluded());
    return 1;
}

// In the order of the interface's list of the agents category.
const ScriptFunctionEntry kAgentPickScriptFunctionEntries[] = {
    {"AgentSelectionIsOccluded", &luaAgentSelectionIsOccluded},
    {"IsAgentAtLogicalScreenPos", &luaIsAgentAtLogicalScreenPos},
    {"AgentsAtLogicalScreenPos", &luaAgentsAtLogicalScreenPos},
    {"AgentAtLogicalScreenPos", &luaAgentAtLogicalScreenPos},
    {"AgentAtScreenPos", &luaAgentAtScreenPos},
    {"AgentIsUnderCursor", &luaAgentIsUnderCursor},
    {"AgentAtCursorPos", &luaAgentAtCursorPos},
};
} // namespace

const ScriptFunctionCategory kAgentPickScriptFunctions = {
    3, nullptr, kAgentPickScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kAgentPickScriptFunctionEntries) / sizeof(kAgentPickScriptFunctionEntries[0]))};
