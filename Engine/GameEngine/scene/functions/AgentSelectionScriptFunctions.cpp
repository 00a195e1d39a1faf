// An agent's selection box from scripts: its centre and corners, whether the scene camera may see
// it, whether two agents' boxes overlap or one holds the other, and the switch that makes an agent
// game-selectable. The box is the agent's selectable's, in the agent's frame; an agent without one
// gives the neutral result.

#include "scene/functions/AgentScreenScriptFunctions.h"

#include "core/geometry/BoundingBox.h"
#include "core/geometry/VolumeIntersection.h"
#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"
#include "scene/agent/Agent.h"
#include "scene/camera/Camera.h"
#include "scene/functions/AgentScriptArguments.h"
#include "scene/select/Selectable.h"
#include "script/ScriptFunctionCategory.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaPropertyValues.h"

#include "lua.hpp"

namespace
{
// The corner codes' bits choose the minimum of x, y and z.
constexpr int32_t kCornerMinX = 1;
constexpr int32_t kCornerMinY = 2;
constexpr int32_t kCornerMinZ = 4;

int luaAgentGetSelectionCenter(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    const bool bWorld = lua_gettop(L) == 2 && lua_toboolean(L, 2) != 0;
    lua_settop(L, 0);
    const Selectable* selectable = GetAgentSelectable(agent);
    if (!selectable)
    {
        lua_pushnil(L);
        return 1;
    }
    Vector3 centre = (selectable->mBoundingBox.mMin + selectable->mBoundingBox.mMax) * 0.5f;
    if (bWorld)
    {
        const Transform& world = agent->GetWorldTransform();
        centre = world.mTrans + RotateVector(centre, world.mRot);
    }
    PushVector3(L, centre);
    return 1;
}

int luaAgentIsOnScreen(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    lua_settop(L, 0);
    const Selectable* selectable = GetAgentSelectable(agent);
    Camera* camera = GetAgentSceneCamera(agent);
    lua_pushboolean(L, selectable && camera &&
                           camera->IsVisible(selectable->mBoundingBox, agent->GetWorldTransform(), Vector3(1, 1, 1)));
    return 1;
}

int luaAgentGetCorner(lua_State* L)
{
    const Selectable* selectable = GetAgentSelectable(GetAgentFromLua(L, 1));
    const int32_t code = LuaReadInt(L, 2);
    lua_settop(L, 0);
    if (!selectable)
    {
        PushVector3(L, Vector3());
        return 1;
    }
    const BoundingBox& box = selectable->mBoundingBox;
    PushVector3(L,
                Vector3((code & kCornerMinX) ? box.mMin.x : box.mMax.x, (code & kCornerMinY) ? box.mMin.y : box.mMax.y,
                        (code & kCornerMinZ) ? box.mMin.z : box.mMax.z));
    return 1;
}

// Both agents' boxes with their world transforms; false when either is missing.
struct PlacedBoxPair
{
    const BoundingBox* a = nullptr;
    Transform ta;
    const BoundingBox* b = nullptr;
    Transform tb;
};

bool ReadPlacedBoxPair(lua_State* L, PlacedBoxPair& out)
{
    Agent* first = GetAgentFromLua(L, 1);
    Agent* second = GetAgentFromLua(L, 2);
    lua_settop(L, 0);
    const Selectable* sa = GetAgentSelectable(first);
    const Selectable* sb = GetAgentSelectable(second);
    if (!sa || !sb)
        return false;
    out = {&sa->mBoundingBox, first->GetWorldTransform(), &sb->mBoundingBox, second->GetWorldTransform()};
    return true;
}

// Every one of b's eight corners, placed, inside a's placed box (its faces included).
bool PlacedBoxHoldsBox(const PlacedBoxPair& pair)
{
    Vector3 corners[8];
    pair.b->GetCorners(corners);
    const Transform relative = Transform::Relative(pair.tb, pair.ta);
    for (const Vector3& corner : corners)
        if (pair.a->ComputeOutcode(relative.TransformPoint(corner)) != 0)
            return false;
    return true;
}

int luaAgentCollide(lua_State* L)
{
    PlacedBoxPair pair;
    const bool bRead = ReadPlacedBoxPair(L, pair);
    lua_pushboolean(L, bRead && OrientedBoxesIntersect(*pair.a, pair.ta, *pair.b, pair.tb));
    return 1;
}

int luaAgentContaining(lua_State* L)
{
    PlacedBoxPair pair;
    const bool bRead = ReadPlacedBoxPair(L, pair);
    lua_pushboolean(L, bRead && PlacedBoxHoldsBox(pair));
    return 1;
}

// Writes the agent's "Game Selectable" key, which must exist along its sets; nil changes nothing.
int luaAgentSetSelectable(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    if (agent && !agent->mhAgentProps.IsEmpty())
        SetPropertyValueFromLua(L, agent->mhAgentProps, Symbol("Game Selectable"), 2);
    lua_settop(L, 0);
    return 0;
}

// In the order of the interface's list of the agents category.
const ScriptFunctionEntry kAgentSelectionScriptFunctionEntries[] = {
    {"AgentGetCorner", &luaAgentGetCorner},
    {"AgentIsOnScreen", &luaAgentIsOnScreen},
    {"AgentGetSelectionCenter", &luaAgentGetSelectionCenter},
    {"AgentSetSelectable", &luaAgentSetSelectable},
    {"AgentContaining", &luaAgentContaining},
    {"AgentCollide", &luaAgentCollide},
};
} // namespace

const ScriptFunctionCategory kAgentSelectionScriptFunctions = {
    3, nullptr, kAgentSelectionScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kAgentSelectionScriptFunctionEntries) /
                         sizeof(kAgentSelectionScriptFunctionEntries[0]))};
