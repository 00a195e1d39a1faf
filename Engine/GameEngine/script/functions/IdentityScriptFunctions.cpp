// The names, modes and switches of the engine-and-system category: the game's and project's names,
// the preferences, full screen, the developer key chord and the switches that only scripts read.

#include "script/functions/IdentityScriptFunctions.h"

#include "script/functions/EngineServiceSlots.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaRecords.h"
#include "script/lua/LuaResourceArguments.h"

#include "core/math/Color.h"
#include "core/text/String.h"
#include "core/thread/FrameTimer.h"
#include "properties/GlobalPrefs.h"
#include "properties/PropertySet.h"
#include "resources/patchset/ResourcePatchSet.h"

#include "lua.hpp"

#include <cstring>

namespace
{
bool gbScriptPermitsManualSaves = true;
bool gbScriptSystemInterruptionEnabled = true;

int PushIdentityBool(lua_State* L, bool value)
{
    lua_settop(L, 0);
    lua_pushboolean(L, value);
    return 1;
}

// The text before the last "\" (else before the last "/"), else the whole text.
String BeforeLastSeparator(const String& text)
{
    const char* backslash = std::strrchr(text.c_str(), '\\');
    const char* cut = backslash != nullptr ? backslash : std::strrchr(text.c_str(), '/');
    return cut != nullptr ? String(text.c_str(), static_cast<size_t>(cut - text.c_str())) : text;
}
} // namespace

bool GetScriptPermitsManualSaves()
{
    return gbScriptPermitsManualSaves;
}

bool GetScriptSystemInterruptionEnabled()
{
    return gbScriptSystemInterruptionEnabled;
}

int luaGameSetName(lua_State* L)
{
    const String name = LuaTextArgument(L, 1);
    lua_settop(L, 0);
    if (ScriptShellSlots& slots = GetScriptShellSlots(); slots.setGameName != nullptr)
        slots.setGameName(name.c_str());
    return 0;
}

int luaGameGetName(lua_State* L)
{
    lua_settop(L, 0);
    const ScriptShellSlots& slots = GetScriptShellSlots();
    const char* name = slots.getGameName != nullptr ? slots.getGameName() : nullptr;
    lua_pushstring(L, name != nullptr ? name : "");
    return 1;
}

int luaGameSetPermitsManualSaves(lua_State* L)
{
    gbScriptPermitsManualSaves = LuaReadBool(L, 1);
    lua_settop(L, 0);
    return 0;
}

int luaSystemInterruptionEnable(lua_State* L)
{
    gbScriptSystemInterruptionEnabled = LuaReadBool(L, 1);
    lua_settop(L, 0);
    return 0;
}

int luaProjectSetID(lua_State* L)
{
    const int32_t id = LuaReadInt(L, 1);
    lua_settop(L, 0);
    if (ScriptShellSlots& slots = GetScriptShellSlots(); slots.setProjectId != nullptr)
        slots.setProjectId(id);
    return 0;
}

int luaGetProjectName(lua_State* L)
{
    lua_settop(L, 0);
    String name;
    if (const ScriptShellSlots& slots = GetScriptShellSlots(); slots.getProjectName != nullptr)
        slots.getProjectName(name);
    lua_pushlstring(L, name.c_str(), name.size());
    return 1;
}

int luaGetPreferences(lua_State* L)
{
    lua_settop(L, 0);
    const Handle<PropertySet> prefs = GetGlobalPrefs();
    if (prefs.GetHandleObjectInfo() == nullptr)
        return 0;
    PushHandle(L, prefs);
    return 1;
}

int luaGetSubProjectExists(lua_State* L)
{
    const String name = BeforeLastSeparator(LuaTextArgument(L, 1));
    return PushIdentityBool(L, static_cast<bool>(ResourcePatchSet::Find(Symbol(name))));
}

int luaIsRunningFromCommandLine(lua_State* L)
{
    const ScriptShellSlots& slots = GetScriptShellSlots();
    return PushIdentityBool(L, slots.isRunningFromCommandLine != nullptr && slots.isRunningFromCommandLine());
}

int luaIsFullScreen(lua_State* L)
{
    const ScriptShellSlots& slots = GetScriptShellSlots();
    return PushIdentityBool(L, slots.isFullScreen != nullptr && slots.isFullScreen());
}

int luaFullScreen(lua_State* L)
{
    const bool fullScreen = lua_gettop(L) < 1 || LuaReadBool(L, 1);
    lua_settop(L, 0);
    const ScriptShellSlots& slots = GetScriptShellSlots();
    const bool isFullScreen = slots.isFullScreen != nullptr && slots.isFullScreen();
    if (fullScreen != isFullScreen && slots.setFullScreen != nullptr)
        slots.setFullScreen(fullScreen);
    return 0;
}

int luaDeveloperKeyPressed(lua_State* L)
{
    const ScriptShellSlots& slots = GetScriptShellSlots();
    return PushIdentityBool(L, slots.isDeveloperKeyPressed != nullptr && slots.isDeveloperKeyPressed());
}

int luaUpdateUsagePrefs(lua_State* L)
{
    lua_settop(L, 0);
    Handle<PropertySet> prefs = Handle<PropertySet>::HandleFromName(Symbol("prefs.prop"));
    if (PropertySet* set = prefs.GetObject())
        set->SetKeyValue<float>(Symbol("Usage Session Execution Time"), FrameTimer::GetGameClock());
    return 0;
}

int luaNoteAddCategory(lua_State* L)
{
    const String name = LuaTextArgument(L, 1);
    // Opaque black unless argument 2 is a colour (a failed read leaves it as it is).
    Color color(0.0f, 0.0f, 0.0f, 1.0f);
    if (lua_gettop(L) >= 2)
        GetColorFromLua(L, 2, color);
    lua_settop(L, 0);
    if (ScriptShellSlots& slots = GetScriptShellSlots(); slots.addNoteCategory != nullptr)
        slots.addNoteCategory(name, color);
    return 0;
}
