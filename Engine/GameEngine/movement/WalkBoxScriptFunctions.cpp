#include "movement/WalkBoxScriptFunctions.h"

#include "core/diag/Diagnostics.h"
#include "core/geometry/BoundingBox.h"
#include "core/math/Vector3.h"
#include "resources/Handle.h"
#include "scene/Scene.h"
#include "scene/WalkBoxes.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "scene/camera/Camera.h"
#include "scene/functions/AgentScreenScriptFunctions.h"
#include "scene/functions/AgentScriptArguments.h"
#include "scene/functions/SceneScriptArguments.h"
#include "scene/select/CursorPosition.h"
#include "scene/select/Selectable.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaResourceArguments.h"

#include "lua.hpp"

namespace
{
// The walk boxes of argument 1 when they can be had, else null.
WalkBoxes* WalkBoxesArgument(lua_State* L, Handle<WalkBoxes>& handle)
{
    GetHandleFromLua(handle, L, 1);
    return handle.GetObject();
}

// An index argument: the number truncated toward zero, saturating (NaN reads as 0).
int32_t WalkBoxIndexArgument(lua_State* L, int index)
{
    return LuaReadInt(L, index);
}

// A position argument; the zero vector (with a script error) when it cannot be read.
Vector3 WalkBoxPositionArgument(lua_State* L, int index)
{
    Vector3 position;
    GetVector3FromLuaCopy(L, index, position);
    return position;
}

int luaWalkBoxesEnableAll(lua_State* L)
{
    Handle<WalkBoxes> handle;
    WalkBoxes* boxes = WalkBoxesArgument(L, handle);
    lua_settop(L, 0);
    if (boxes)
        boxes->EnableAll();
    return 0;
}

int luaWalkBoxesDisableTri(lua_State* L)
{
    const bool switchOff = lua_gettop(L) >= 3 ? lua_toboolean(L, 3) != 0 : true;
    Handle<WalkBoxes> handle;
    WalkBoxes* boxes = WalkBoxesArgument(L, handle);
    const int32_t index = WalkBoxIndexArgument(L, 2);
    lua_settop(L, 0);
    if (!boxes || index < 0 || index >= boxes->mTris.GetSize())
        return 0;
    if (switchOff)
        boxes->mTris[index].mFlags.Set(WalkBoxes::eTriFlag_Disabled);
    else
        boxes->mTris[index].mFlags.Clear(WalkBoxes::eTriFlag_Disabled);
    return 0;
}

int luaWalkBoxesValidatePosition(lua_State* L)
{
    Handle<WalkBoxes> handle;
    WalkBoxes* boxes = WalkBoxesArgument(L, handle);
    const Vector3 position = WalkBoxPositionArgument(L, 2);
    lua_settop(L, 0);
    const int32_t tri = boxes ? boxes->FindTriangle(position) : -1;
    lua_pushboolean(L, tri >= 0 && !boxes->mTris[tri].mFlags.Test(WalkBoxes::eTriFlag_Disabled));
    return 1;
}

int luaWalkBoxesSetVertexPos(lua_State* L)
{
    Handle<WalkBoxes> handle;
    WalkBoxes* boxes = WalkBoxesArgument(L, handle);
    const int32_t index = WalkBoxIndexArgument(L, 2);
    const Vector3 position = WalkBoxPositionArgument(L, 3);
    lua_settop(L, 0);
    if (boxes)
        boxes->SetVertexPos(index, position);
    return 0;
}

// Switches the triangles meeting the agent's selection box (grown by the margin on every side) on
// or off.
void SetWalkBoxAreaAroundAgent(WalkBoxes* boxes, Agent* agent, const Vector3& margin, bool switchOn)
{
    Selectable* selectable = boxes && agent ? GetAgentSelectable(agent) : nullptr;
    if (!selectable)
        return;
    BoundingBox box = selectable->mBoundingBox;
    box.mMin -= margin;
    box.mMax += margin;
    boxes->SetAreaAroundAgentEnabled(box, agent->GetNode()->GetGlobalTransform(), switchOn);
}

int luaWalkBoxesDisableAreaAroundAgent(lua_State* L)
{
    Handle<WalkBoxes> handle;
    WalkBoxes* boxes = WalkBoxesArgument(L, handle);
    Agent* agent = GetAgentFromLua(L, 2);
    Vector3 margin;
    float scalar = 0.0f;
    if (lua_gettop(L) >= 3)
    {
        if (lua_type(L, 3) == LUA_TNUMBER)
            scalar = LuaReadNumber(L, 3);
        else
            margin = WalkBoxPositionArgument(L, 3);
    }
    lua_settop(L, 0);
    SetWalkBoxAreaAroundAgent(boxes, agent, margin + Vector3(scalar, scalar, scalar), false);
    return 0;
}

int luaWalkBoxesEnableAreaAroundAgent(lua_State* L)
{
    Handle<WalkBoxes> handle;
    WalkBoxes* boxes = WalkBoxesArgument(L, handle);
    Agent* agent = GetAgentFromLua(L, 2);
    lua_settop(L, 0);
    SetWalkBoxAreaAroundAgent(boxes, agent, Vector3(), true);
    return 0;
}

// Searches leave out switched-off triangles; a height of -1 takes every height.
constexpr float kWalkBoxAnyHeight = -1.0f;

int luaWalkBoxesPosOnWalkBoxes(lua_State* L)
{
    const int count = lua_gettop(L);
    const Vector3 position = WalkBoxPositionArgument(L, 1);
    const float radius = count >= 2 ? LuaReadNumber(L, 2) : 0.0f;
    Handle<WalkBoxes> handle;
    float height = kWalkBoxAnyHeight;
    if (count == 2)
    {
        if (Scene* bottom = Scene::GetBottomScene())
            handle = bottom->GetWalkBoxesHandle();
    }
    else if (count >= 3)
    {
        GetHandleFromLua(handle, L, 3);
        if (count >= 4)
            height = LuaReadNumber(L, 4);
    }
    lua_settop(L, 0);
    Vector3 result;
    if (WalkBoxes* boxes = handle.GetObject())
        boxes->PosOnWalkBoxes(position, radius, &result, false, height);
    return PushVector3(L, result);
}

// The point of the walk boxes under cursor 0, through the scene's camera: with one argument the walk
// boxes given and the bottom scene's camera, with two the scene of argument 2 and its walk boxes,
// otherwise the bottom scene's. Without walk boxes, a scene or a camera it reports and gives nil.
int luaWalkBoxesGetClickPos(lua_State* L)
{
    const int count = lua_gettop(L);
    Scene* scene = Scene::GetBottomScene();
    Handle<WalkBoxes> handle;
    if (count == 1)
        GetHandleFromLua(handle, L, 1);
    else if (count == 2)
    {
        scene = GetSceneFromLua(L, 2);
        if (scene)
            handle = scene->GetWalkBoxesHandle();
    }
    else if (scene)
        handle = scene->GetWalkBoxesHandle();
    lua_settop(L, 0);
    WalkBoxes* boxes = handle.GetObject();
    Camera* camera = scene ? scene->GetCamera() : nullptr;
    Agent* eye = camera ? camera->GetAgent() : nullptr;
    if (!boxes || !eye)
    {
        EngineLog(LogLevel::Ordinary, "ScriptError", "%s", "");
        lua_pushnil(L);
        return 1;
    }
    const Vector3 origin = eye->GetNode()->GetGlobalTransform().mTrans;
    int32_t x = 0, y = 0;
    GetCursorPosition(x, y);
    const Vector3 direction = camera->ScreenPosToWorldRay(x, y);
    Vector3 result;
    boxes->GetClickPos(origin, direction, 0.0f, &result, false, kWalkBoxAnyHeight);
    return PushVector3(L, result);
}

// In the order of the interface's list of the category.
const ScriptFunctionEntry kWalkBoxScriptFunctionEntries[] = {
    {"WalkBoxesSetVertexPos", &luaWalkBoxesSetVertexPos},
    {"WalkBoxesValidatePosition", &luaWalkBoxesValidatePosition},
    {"WalkBoxesEnableAreaAroundAgent", &luaWalkBoxesEnableAreaAroundAgent},
    {"WalkBoxesDisableAreaAroundAgent", &luaWalkBoxesDisableAreaAroundAgent},
    {"WalkBoxesDisableTri", &luaWalkBoxesDisableTri},
    {"WalkBoxesEnableAll", &luaWalkBoxesEnableAll},
    {"WalkBoxesPosOnWalkBoxes", &luaWalkBoxesPosOnWalkBoxes},
    {"WalkBoxesGetClickPos", &luaWalkBoxesGetClickPos},
};

const ScriptFunctionCategory kWalkBoxScriptFunctions = {
    29, nullptr, kWalkBoxScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kWalkBoxScriptFunctionEntries) / sizeof(kWalkBoxScriptFunctionEntries[0]))};
} // namespace

bool ContributeWalkBoxScriptFunctions()
{
    return AddScriptFunctionContribution(kWalkBoxScriptFunctions);
}

void RemoveWalkBoxScriptFunctions()
{
    RemoveScriptFunctionContribution(kWalkBoxScriptFunctions);
}
