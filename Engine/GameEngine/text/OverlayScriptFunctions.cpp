#include "text/OverlayScriptFunctions.h"

#include "render/QXOverlayData.h"
#include "resources/Handle.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaResourceArguments.h"
#include "text/OverlayManager.h"
#include "text/OverlayPrefs.h"

#include "lua.hpp"

namespace
{
Handle<QXOverlayData> OverlayArgument(lua_State* L)
{
    Handle<QXOverlayData> overlay;
    GetHandleFromLua(overlay, L, 1);
    return overlay;
}

// OverlayShow(overlay [, show]): shown with its fade when `show` is true; hidden otherwise, also
// when the second argument is left out.
int luaOverlayShow(lua_State* L)
{
    const Handle<QXOverlayData> overlay = OverlayArgument(L);
    const bool show = LuaReadBool(L, 2);
    lua_settop(L, 0);
    OverlayManager::Show(overlay, show ? OverlayManager::eShow_WithFade : OverlayManager::eShow_Hide);
    return 0;
}

// OverlayBump(overlay, seconds) and OverlayBumpOnHitch(overlay, seconds).
template <void (*Request)(const Handle<QXOverlayData>&, float)>
int luaOverlayTimedRequest(lua_State* L)
{
    const Handle<QXOverlayData> overlay = OverlayArgument(L);
    const float seconds = LuaReadNumber(L, 2);
    lua_settop(L, 0);
    Request(overlay, seconds);
    return 0;
}

int luaOverlayIsShowing(lua_State* L)
{
    const Handle<QXOverlayData> overlay = OverlayArgument(L);
    lua_settop(L, 0);
    lua_pushboolean(L, OverlayManager::IsShowing(overlay) ? 1 : 0);
    return 1;
}

// OverlayShowLoadingScreen(show): shown with its fade when `show` is true, else its delayed hide
// starts. Nothing when the preference names no overlay that loads.
int luaOverlayShowLoadingScreen(lua_State* L)
{
    const bool show = LuaReadBool(L, 1);
    lua_settop(L, 0);
    const Handle<QXOverlayData>& overlay = GetLoadingScreenOverlay();
    if (overlay.GetObject() == nullptr)
        return 0;
    if (show)
        OverlayManager::Show(overlay, OverlayManager::eShow_WithFade);
    else
        OverlayManager::MarkLoadingScreen(overlay);
    return 0;
}

int luaOverlayIsLoadingScreenShowing(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushboolean(L, OverlayManager::IsShowing(GetLoadingScreenOverlay()) ? 1 : 0);
    return 1;
}

// In the order of the interface's list of the category.
const ScriptFunctionEntry kOverlayScriptEntries[] = {
    {"OverlayIsShowing", &luaOverlayIsShowing},
    {"OverlayIsLoadingScreenShowing", &luaOverlayIsLoadingScreenShowing},
    {"OverlayShowLoadingScreen", &luaOverlayShowLoadingScreen},
    {"OverlayShow", &luaOverlayShow},
    {"OverlayBumpOnHitch", &luaOverlayTimedRequest<&OverlayManager::BumpOnHitch>},
    {"OverlayBump", &luaOverlayTimedRequest<&OverlayManager::Bump>},
};

const ScriptFunctionCategory kOverlayScriptFunctions = {
    56, nullptr, kOverlayScriptEntries,
    static_cast<int32_t>(sizeof(kOverlayScriptEntries) / sizeof(kOverlayScriptEntries[0]))};
} // namespace

bool ContributeOverlayScriptFunctions()
{
    return AddScriptFunctionContribution(kOverlayScriptFunctions);
}

void RemoveOverlayScriptFunctions()
{
    RemoveScriptFunctionContribution(kOverlayScriptFunctions);
}
