#include "script/functions/ViewportScriptFunctions.h"

#include <cstdint>

#include "core/math/SaturatingConvert.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "script/functions/EngineServiceSlots.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaRecords.h"

#include "lua.hpp"

namespace
{
ScriptViewportFigures CurrentViewportFigures()
{
    ScriptViewportFigures figures;
    if (GetScriptViewportSlots().getFigures != nullptr)
        GetScriptViewportSlots().getFigures(figures);
    return figures;
}

// The argument, (0, 0) when absent; the stack cleared.
Vector2 ViewportPositionArgument(lua_State* L)
{
    Vector2 position;
    if (lua_gettop(L) >= 1)
        GetVector2FromLua(L, 1, position);
    lua_settop(L, 0);
    return position;
}

// The view's offset in the back buffer (integer halves of the differences).
int32_t ViewOffset(int32_t outer, int32_t inner)
{
    return (outer - inner) / 2;
}

int PushViewportResult(lua_State* L, bool valid, float x, float y)
{
    if (!valid)
    {
        lua_pushnil(L);
        return 1;
    }
    return PushVector3(L, Vector3(x, y, 0.0f));
}

// Fractions of the client area (device) or of the back buffer (screen) to fractions of the render
// view.
int PushToViewport(lua_State* L, bool fromDevice)
{
    const ScriptViewportFigures f = CurrentViewportFigures();
    const Vector2 p = ViewportPositionArgument(L);
    const int32_t width = fromDevice ? f.mClientWidth : f.mBackBufferWidth;
    const int32_t height = fromDevice ? f.mClientHeight : f.mBackBufferHeight;
    if (!f.mbHasWindow || f.mViewWidth <= 0 || f.mViewHeight <= 0 || width <= 0 || height <= 0)
        return PushViewportResult(L, false, 0.0f, 0.0f);
    // Whole pixels, saturating; the offset is taken off in floating point, which a pixel at either
    // end of the range cannot overflow.
    const int32_t px = SaturatingFloatToInt32(static_cast<float>(width) * p.x);
    const int32_t py = SaturatingFloatToInt32(static_cast<float>(height) * p.y);
    const int32_t ox = ViewOffset(f.mBackBufferWidth, f.mViewWidth);
    const int32_t oy = ViewOffset(f.mBackBufferHeight, f.mViewHeight);
    return PushViewportResult(L, true,
                              (static_cast<float>(px) - static_cast<float>(ox)) / static_cast<float>(f.mViewWidth),
                              (static_cast<float>(py) - static_cast<float>(oy)) / static_cast<float>(f.mViewHeight));
}

// Fractions of the render view to fractions of the back buffer.
int PushFromViewport(lua_State* L)
{
    const ScriptViewportFigures f = CurrentViewportFigures();
    const Vector2 p = ViewportPositionArgument(L);
    if (!f.mbHasWindow || f.mBackBufferWidth <= 0 || f.mBackBufferHeight <= 0 || f.mViewWidth <= 0 ||
        f.mViewHeight <= 0)
        return PushViewportResult(L, false, 0.0f, 0.0f);
    const float px = static_cast<float>(SaturatingFloatToInt32(static_cast<float>(f.mViewWidth) * p.x)) +
                     static_cast<float>(ViewOffset(f.mBackBufferWidth, f.mViewWidth));
    const float py = static_cast<float>(SaturatingFloatToInt32(static_cast<float>(f.mViewHeight) * p.y)) +
                     static_cast<float>(ViewOffset(f.mBackBufferHeight, f.mViewHeight));
    return PushViewportResult(L, true, px / static_cast<float>(f.mBackBufferWidth),
                              py / static_cast<float>(f.mBackBufferHeight));
}

int PushViewDimensions(lua_State* L)
{
    lua_settop(L, 0);
    const ScriptViewportFigures f = CurrentViewportFigures();
    return PushVector3(L, Vector3(static_cast<float>(f.mViewWidth), static_cast<float>(f.mViewHeight), 0.0f));
}
} // namespace

int luaGetDevicePhysicalSize(lua_State* L)
{
    lua_settop(L, 0);
    return PushVector3(L, Vector3());
}

int luaGetDeviceDimensions(lua_State* L)
{
    return PushViewDimensions(L);
}

int luaGetViewportDimensions(lua_State* L)
{
    return PushViewDimensions(L);
}

int luaViewportToScreen(lua_State* L)
{
    return PushFromViewport(L);
}

int luaScreenToViewport(lua_State* L)
{
    return PushToViewport(L, false);
}

int luaViewportToDevice(lua_State* L)
{
    return PushFromViewport(L);
}

int luaDeviceToViewport(lua_State* L)
{
    return PushToViewport(L, true);
}
