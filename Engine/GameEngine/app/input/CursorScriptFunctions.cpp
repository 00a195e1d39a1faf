// The cursor category: how many cursors exist, each cursor's look, position, visibility, switch
// and confinement, and what lies under it. Most functions take the cursor index as their last
// argument (0 when absent); an index that names no cursor makes a setter do nothing and a getter
// give nil, without a console line.

#include "app/input/InputScriptFunctions.h"

#include "app/input/Cursors.h"
#include "app/input/RawMice.h"
#include "app/window/CursorPointOnAgent.h"
#include "app/window/GameWindow.h"
#include "app/window/ScreenPositions.h"
#include "core/math/SaturatingConvert.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/camera/Camera.h"
#include "scene/functions/AgentScriptArguments.h"
#include "scene/functions/SceneScriptArguments.h"
#include "scene/render/RenderView.h"
#include "script/ScriptFunctionCategory.h"
#include "script/host/ScriptError.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaRecords.h"
#include "script/lua/LuaResourceArguments.h"

#include "lua.hpp"

#include <algorithm>

namespace
{

// The cursor named by the argument at the index (0 when absent), or null.
Cursor* CursorArgument(lua_State* L, int index)
{
    const int32_t cursorIndex = lua_isnoneornil(L, index) ? 0 : LuaReadInt(L, index);
    return GetCursor(cursorIndex);
}

float ClampUnit(float value)
{
    if (!(value >= 0.0f))
        return 0.0f;
    return value >= 1.0f ? 1.0f : value;
}

// The scene of a 3D query: the argument when exactly one is given, else the bottom scene.
Scene* CursorQueryScene(lua_State* L)
{
    return lua_gettop(L) == 1 ? GetSceneFromLua(L, 1) : Scene::GetBottomScene();
}

int PushZeroVector3(lua_State* L)
{
    PushVector3(L, Vector3(0.0f, 0.0f, 0.0f));
    return 1;
}

int luaCursorEnableMultiple(lua_State* L)
{
    const bool enable = lua_toboolean(L, 1) != 0;
    int32_t count = lua_isnoneornil(L, 2) ? 1 : LuaReadInt(L, 2);
    // A cursor follows one mouse: more than the mice followed would only hold memory, and a count
    // from a script can be as large as the integers go.
    if (count > kMaxRawMice)
    {
        LogScriptError(L, "CursorEnableMultiple: %d cursors asked for, at most %d are made", count, kMaxRawMice);
        count = kMaxRawMice;
    }
    lua_settop(L, 0);
    Cursor::EnableMultiple(enable);
    while (GetCursorCount() < count)
        CreateCursors();
    return 0;
}

int luaCursorSet(lua_State* L)
{
    Handle<PropertySet> props;
    GetHandleFromLua(props, L, 1);
    Cursor* cursor = CursorArgument(L, 2);
    lua_settop(L, 0);
    if (cursor != nullptr && props.GetObject() != nullptr)
        cursor->Set(props);
    return 0;
}

int luaCursorReset(lua_State* L)
{
    Cursor* cursor = CursorArgument(L, 1);
    lua_settop(L, 0);
    if (cursor != nullptr)
        cursor->ApplyPrefs();
    return 0;
}

int luaCursorConfine(lua_State* L)
{
    GameWindow* window = GameWindow::Get();
    const int count = lua_gettop(L);
    if (window == nullptr)
    {
        lua_settop(L, 0);
        return 0;
    }
    if (count == 0)
        window->ConfineCursor(true);
    else if (count == 1 && lua_isboolean(L, 1))
        window->ConfineCursor(lua_toboolean(L, 1) != 0);
    else if (count == 2 && lua_istable(L, 1) && lua_istable(L, 2))
    {
        Vector2 first;
        Vector2 second;
        GetVector2FromLua(L, 1, first);
        GetVector2FromLua(L, 2, second);
        window->ClipCursorToRect(ScreenPosToViewportPos(first.x, first.y), ScreenPosToViewportPos(second.x, second.y));
    }
    lua_settop(L, 0);
    return 0;
}

// A position of the cursor named by argument 1 as a Vector3 (z 0), or nil without the cursor.
template <Vector2 (*Position)(const Cursor& cursor)>
int luaCursorPosition(lua_State* L)
{
    Cursor* cursor = CursorArgument(L, 1);
    lua_settop(L, 0);
    if (cursor == nullptr)
    {
        lua_pushnil(L);
        return 1;
    }
    const Vector2 position = Position(*cursor);
    PushVector3(L, Vector3(position.x, position.y, 0.0f));
    return 1;
}

Vector2 CursorScreenPosition(const Cursor& cursor)
{
    return cursor.GetScreenPosition();
}

Vector2 CursorDevicePosition(const Cursor& cursor)
{
    const PixelPosition device = cursor.GetDevicePosition();
    return Vector2(static_cast<float>(device.x), static_cast<float>(device.y));
}

int luaCursorSetAtScreenCenter(lua_State* L)
{
    Cursor* cursor = CursorArgument(L, 1);
    lua_settop(L, 0);
    const GameWindow* window = GameWindow::Get();
    if (cursor == nullptr || window == nullptr)
        return 0;
    const WindowRect rect = window->GetClientRect();
    cursor->SetPosition(PixelPosition{SaturatingFloatToInt32(static_cast<float>(rect.right - rect.left) * 0.5f),
                                      SaturatingFloatToInt32(static_cast<float>(rect.bottom - rect.top) * 0.5f)});
    return 0;
}

int luaCursorSetPos(lua_State* L)
{
    Vector2 position;
    const bool read = GetVector2FromLua(L, 1, position);
    Cursor* cursor = CursorArgument(L, 2);
    lua_settop(L, 0);
    if (cursor != nullptr && read)
        cursor->SetPosition(ScreenPosToViewportPos(ClampUnit(position.x), ClampUnit(position.y)));
    return 0;
}

// A flag of the cursor named by argument 2 set from the boolean argument 1 (inverted for Hide).
template <void (Cursor::*Set)(bool), bool Invert>
int luaCursorSetFlag(lua_State* L)
{
    const bool value = (lua_toboolean(L, 1) != 0) != Invert;
    Cursor* cursor = CursorArgument(L, 2);
    lua_settop(L, 0);
    if (cursor != nullptr)
        (cursor->*Set)(value);
    return 0;
}

// A flag of the cursor named by argument 1 (inverted for Hidden), nil without the cursor.
template <bool (Cursor::*Get)() const, bool Invert>
int luaCursorGetFlag(lua_State* L)
{
    Cursor* cursor = CursorArgument(L, 1);
    lua_settop(L, 0);
    if (cursor == nullptr)
        lua_pushnil(L);
    else
        lua_pushboolean(L, (cursor->*Get)() != Invert);
    return 1;
}

int luaCursorSetTexture(lua_State* L)
{
    Handle<QXTexture> texture;
    GetHandleFromLua(texture, L, 1);
    Cursor* cursor = CursorArgument(L, 2);
    lua_settop(L, 0);
    if (cursor != nullptr)
        cursor->mhTexture = texture;
    return 0;
}

int luaCursorGetTexture(lua_State* L)
{
    Cursor* cursor = CursorArgument(L, 1);
    lua_settop(L, 0);
    if (cursor == nullptr)
    {
        lua_pushnil(L);
        return 1;
    }
    PushHandle(L, cursor->mhTexture);
    return 1;
}

int luaCursorSetOffset(lua_State* L)
{
    const float x = LuaReadNumber(L, 1);
    const float y = LuaReadNumber(L, 2);
    Cursor* cursor = CursorArgument(L, 3);
    lua_settop(L, 0);
    if (cursor != nullptr)
    {
        cursor->mOffsetX = x;
        cursor->mOffsetY = y;
    }
    return 0;
}

int luaCursorSetSize(lua_State* L)
{
    const float size = LuaReadNumber(L, 1);
    Cursor* cursor = CursorArgument(L, 2);
    lua_settop(L, 0);
    if (cursor != nullptr)
        cursor->mSize = size;
    return 0;
}

int luaCursorSetColor(lua_State* L)
{
    const Color color(LuaReadNumber(L, 1), LuaReadNumber(L, 2), LuaReadNumber(L, 3), LuaReadNumber(L, 4));
    Cursor* cursor = CursorArgument(L, 5);
    lua_settop(L, 0);
    if (cursor != nullptr)
        cursor->mColor = color;
    return 0;
}

int luaCursorEnableRelativeMode(lua_State* L)
{
    lua_settop(L, 0);
    return 0;
}

int luaScreenPosToWorldDir(lua_State* L)
{
    Vector2 position;
    GetVector2FromLua(L, 1, position);
    Scene* scene = lua_isnoneornil(L, 2) ? Scene::GetBottomScene() : GetSceneFromLua(L, 2);
    lua_settop(L, 0);
    Camera* camera = scene != nullptr ? scene->GetCamera() : nullptr;
    if (camera == nullptr)
        return PushZeroVector3(L);
    const RenderViewArea view = GetRenderView();
    PushVector3(L, camera->ScreenPixelToWorldDir(
                       SaturatingFloatToInt32(ClampUnit(position.x) * static_cast<float>(view.mWidth)),
                       SaturatingFloatToInt32(ClampUnit(position.y) * static_cast<float>(view.mHeight))));
    return 1;
}

int luaCursorGet3DOrigin(lua_State* L)
{
    Scene* scene = CursorQueryScene(L);
    lua_settop(L, 0);
    Camera* camera = scene != nullptr ? scene->GetCamera() : nullptr;
    Agent* agent = camera != nullptr ? camera->GetAgent() : nullptr;
    if (agent == nullptr)
        return PushZeroVector3(L);
    PushVector3(L, agent->GetWorldPosition());
    return 1;
}

int luaCursorGet3DDirection(lua_State* L)
{
    Scene* scene = CursorQueryScene(L);
    lua_settop(L, 0);
    Camera* camera = scene != nullptr ? scene->GetCamera() : nullptr;
    if (camera == nullptr)
        return PushZeroVector3(L);
    const PixelPosition cursor = GetCursorPosition(0);
    PushVector3(L, camera->ScreenPixelToWorldDir(cursor.x, cursor.y));
    return 1;
}

int luaCursorGetAgent(lua_State* L)
{
    const int32_t index = lua_isnoneornil(L, 1) ? 0 : LuaReadInt(L, 1);
    lua_settop(L, 0);
    PushAgentToLua(L, FindAgentAtCursor(index, true));
    return 1;
}

int luaCursorGetPointOnAgent(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    lua_settop(L, 0);
    PushVector3(L, GetCursorPointOnAgent(agent));
    return 1;
}

// In the order of the interface's list of the cursor category.
const ScriptFunctionEntry kCursorScriptFunctionEntries[] = {
    {"CursorEnableRelativeMode", &luaCursorEnableRelativeMode},
    {"CursorGetPointOnAgent", &luaCursorGetPointOnAgent},
    {"CursorGetAgent", &luaCursorGetAgent},
    {"CursorGet3DDirection", &luaCursorGet3DDirection},
    {"CursorGet3DOrigin", &luaCursorGet3DOrigin},
    {"ScreenPosToWorldDir", &luaScreenPosToWorldDir},
    {"CursorSetColor", &luaCursorSetColor},
    {"CursorSetSize", &luaCursorSetSize},
    {"CursorGetTexture", &luaCursorGetTexture},
    {"CursorSetOffset", &luaCursorSetOffset},
    {"CursorSetTexture", &luaCursorSetTexture},
    {"CursorIsEnabled", &luaCursorGetFlag<&Cursor::IsEnabled, false>},
    {"CursorEnable", &luaCursorSetFlag<&Cursor::SetEnabled, false>},
    {"CursorHidden", &luaCursorGetFlag<&Cursor::IsVisible, true>},
    {"CursorHide", &luaCursorSetFlag<&Cursor::SetVisible, true>},
    {"CursorSetPos", &luaCursorSetPos},
    {"CursorSetAtScreenCenter", &luaCursorSetAtScreenCenter},
    {"CursorGetDevicePos", &luaCursorPosition<&CursorDevicePosition>},
    {"CursorGetPos", &luaCursorPosition<&CursorScreenPosition>},
    {"CursorConfine", &luaCursorConfine},
    {"CursorReset", &luaCursorReset},
    {"CursorSet", &luaCursorSet},
    {"CursorEnableMultiple", &luaCursorEnableMultiple},
};

} // namespace

const ScriptFunctionCategory kCursorScriptFunctions = {
    12, nullptr, kCursorScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kCursorScriptFunctionEntries) / sizeof(kCursorScriptFunctionEntries[0]))};
