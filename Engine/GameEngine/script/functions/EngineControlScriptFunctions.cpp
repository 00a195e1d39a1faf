#include "script/functions/EngineControlScriptFunctions.h"

#include "script/EngineControl.h"
#include "script/ScriptHostHooks.h"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptManagerState.h"
#include "script/host/ScriptObject.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaFunction.h"
#include "script/lua/LuaRef.h"

#include "core/diag/ConsoleBase.h"
#include "meta/MetaClassDescription.h"

#include "lua.hpp"

namespace
{
String ReadEngineControlText(lua_State* L, int index)
{
    String text;
    LuaReadText(L, index, text);
    return text;
}

// The script callbacks the engine holds. The shutdown function is a delegate whose reference the
// script host releases with every other at its shutdown; the suspend value lives in the engine
// reference table and so survives a restart of scripting as nil.
struct EngineControlCallbacks
{
    LUAFunction* shutdown = nullptr;
    LuaRef* suspend = nullptr;
    bool suspended = false;
};

EngineControlCallbacks& GetEngineControlCallbacks()
{
    static EngineControlCallbacks sCallbacks;
    return sCallbacks;
}

bool InUserBitRange(int32_t bit)
{
    return bit >= 0 && bit <= 7;
}

void SetResetKind(uint32_t kind)
{
    EngineControl& control = GetEngineControl();
    if (control.setResetFlags != nullptr)
        control.setResetFlags(kind, true);
}
} // namespace

EngineControl& GetEngineControl()
{
    static EngineControl sControl;
    return sControl;
}

// --- Running script text and steering the host ----------------------------------------------------

int luaDoString(lua_State* L)
{
    const String text = ReadEngineControlText(L, 1);
    lua_settop(L, 0);
    const DCArray<String> results = ScriptManager::ExecuteForResults(text.c_str());
    for (int32_t i = 0; i < results.GetSize(); ++i)
        lua_pushlstring(L, results[i].c_str(), results[i].length());
    return results.GetSize();
}

int luaDoLoad(lua_State* L)
{
    const String name = ReadEngineControlText(L, 1);
    lua_settop(L, 0);
    ScriptManager::RunScriptFile(name.c_str());
    return 0;
}

int luaLoadScript(lua_State* L)
{
    const String name = ReadEngineControlText(L, 1);
    lua_settop(L, 0);
    ScriptManager::RequestRestart(name, false);
    return 0;
}

int luaGarbageCollect(lua_State* L)
{
    lua_settop(L, 0);
    ScriptManager::GarbageCollect(1);
    return 0;
}

int luaScriptManagerGetCurrentScriptName(lua_State* L)
{
    lua_settop(L, 0);
    const String& name = GetScriptManagerState().currentScriptName;
    lua_pushlstring(L, name.c_str(), name.length());
    return 1;
}

int luaScriptManagerSetCurrentScriptName(lua_State* L)
{
    GetScriptManagerState().currentScriptName = ReadEngineControlText(L, 1);
    lua_settop(L, 0);
    return 0;
}

int luaConsoleSetVerbosity(lua_State* L)
{
    const int32_t level = LuaReadInt(L, 1);
    lua_settop(L, 0);
    if (ConsoleBase* console = GetEngineConsole())
        console->SetVerbosity(level);
    return 0;
}

int luaSetDoPostUpdateScriptCall(lua_State* L)
{
    const bool enable = LuaReadBool(L, 1);
    lua_settop(L, 0);
    if (GetEngineControl().setDoPostUpdateScriptCall != nullptr)
        GetEngineControl().setDoPostUpdateScriptCall(enable);
    return 0;
}

// --- Values -----------------------------------------------------------------------------------------

int luaTypeName(lua_State* L)
{
    String name;
    if (IsScriptObjectTable(L, 1))
    {
        if (Ptr<ScriptObject> object = GetScriptObjectFromLua(L, 1, true))
            name = object->GetTypeName();
    }
    else
    {
        // An absent argument is nil.
        const int type = lua_type(L, 1);
        name = String(lua_typename(L, type == LUA_TNONE ? LUA_TNIL : type));
    }
    lua_settop(L, 0);
    lua_pushlstring(L, name.c_str(), name.length());
    return 1;
}

int luaIsScriptObject(lua_State* L)
{
    const bool result = IsScriptObjectTable(L, 1);
    lua_settop(L, 0);
    lua_pushboolean(L, result);
    return 1;
}

int luaValidateQXObject(lua_State* L)
{
    // Only a proxy table is asked for its object, quietly: anything else simply has none.
    const bool result = IsScriptObjectTable(L, 1) && GetScriptObjectFromLua(L, 1, true) != nullptr;
    lua_settop(L, 0);
    lua_pushboolean(L, result);
    return 1;
}

// --- Callbacks --------------------------------------------------------------------------------------

int luaRegisterShutdownCallback(lua_State* L)
{
    const String name = ReadEngineControlText(L, 1);
    lua_settop(L, 0);
    EngineControlCallbacks& callbacks = GetEngineControlCallbacks();
    if (callbacks.shutdown == nullptr)
        callbacks.shutdown = new LUAFunction();
    if (callbacks.shutdown != nullptr)
        callbacks.shutdown->SetFromGlobalName(name);
    return 0;
}

int luaRegisterSuspendCallback(lua_State* L)
{
    EngineControlCallbacks& callbacks = GetEngineControlCallbacks();
    LuaRef* fresh = new LuaRef(L, 1);
    delete callbacks.suspend;
    callbacks.suspend = fresh;
    lua_settop(L, 0);
    return 0;
}

void RunScriptShutdownCallback()
{
    EngineControlCallbacks& callbacks = GetEngineControlCallbacks();
    if (callbacks.shutdown == nullptr || callbacks.shutdown->GetRef() == LUAFunction::kNoRef)
        return;
    callbacks.shutdown->Call(nullptr, nullptr);
    callbacks.shutdown->ReleaseRef();
}

void CallScriptSuspendCallback(bool suspending)
{
    EngineControlCallbacks& callbacks = GetEngineControlCallbacks();
    if (callbacks.suspended == suspending)
        return;
    callbacks.suspended = suspending;
    lua_State* L = GetLuaState();
    if (callbacks.suspend != nullptr && L != nullptr)
        callbacks.suspend->CallWithValue(L, &suspending, GetMetaClassDescription<bool>());
}

void ReleaseScriptEngineCallbacks()
{
    EngineControlCallbacks& callbacks = GetEngineControlCallbacks();
    delete callbacks.shutdown;
    callbacks.shutdown = nullptr;
    delete callbacks.suspend;
    callbacks.suspend = nullptr;
    callbacks.suspended = false;
}

// --- Restart and quit ----------------------------------------------------------------------------

int luaResetEngine(lua_State* L)
{
    lua_settop(L, 0);
    SetResetKind(kResetKindEngine);
    if (GetEngineControl().requestReset != nullptr)
        GetEngineControl().requestReset();
    return 0;
}

int luaResetSystemHardware(lua_State* L)
{
    lua_settop(L, 0);
    SetResetKind(kResetKindEngine);
    if (GetEngineControl().resetSystemHardware != nullptr)
        GetEngineControl().resetSystemHardware();
    return 0;
}

int luaGetResetCode(lua_State* L)
{
    lua_settop(L, 0);
    const uint32_t flags = GetEngineControl().getResetFlags != nullptr ? GetEngineControl().getResetFlags() : 0;
    int code = 1;
    if ((flags & kResetKindEngine) != 0)
        code = 2;
    else if ((flags & kResetKindHardware) != 0)
        code = 3;
    lua_pushnumber(L, static_cast<lua_Number>(code));
    return 1;
}

int luaSetResetUserBit(lua_State* L)
{
    const int32_t bit = LuaReadInt(L, 1);
    const bool value = LuaReadBool(L, 2);
    lua_settop(L, 0);
    if (InUserBitRange(bit) && GetEngineControl().setResetUserBit != nullptr)
        GetEngineControl().setResetUserBit(bit, value);
    return 0;
}

int luaGetResetUserBit(lua_State* L)
{
    const int32_t bit = LuaReadInt(L, 1);
    lua_settop(L, 0);
    const bool value =
        InUserBitRange(bit) && GetEngineControl().getResetUserBit != nullptr && GetEngineControl().getResetUserBit(bit);
    lua_pushboolean(L, value);
    return 1;
}

int luaEngineQuit(lua_State* L)
{
    lua_settop(L, 0);
    if (GetEngineControl().postQuit != nullptr)
        GetEngineControl().postQuit();
    return 0;
}

// --- Build versions -----------------------------------------------------------------------------

int luaGameEngineAddBuildVersionInfo(lua_State* L)
{
    String text = ReadEngineControlText(L, 1);
    lua_settop(L, 0);
    text.ReplaceAll(String("episode_number not specified"), String("101*"));
    if (GetEngineControl().addBuildVersionInfo != nullptr)
        GetEngineControl().addBuildVersionInfo(text.c_str());
    return 0;
}

int luaGameEngineGetBuildVersionInfo(lua_State* L)
{
    lua_settop(L, 0);
    int32_t count = 0;
    const char* const* texts =
        GetEngineControl().getBuildVersionInfo != nullptr ? GetEngineControl().getBuildVersionInfo(count) : nullptr;
    if (texts == nullptr)
        count = 0;
    lua_createtable(L, count, 0);
    for (int32_t i = 0; i < count; ++i)
    {
        lua_pushstring(L, texts[i] != nullptr ? texts[i] : "");
        lua_rawseti(L, -2, i + 1);
    }
    return 1;
}

// --- Switches without an effect in this engine ---------------------------------------------------

template <EngineSwitch Which>
int luaEngineSwitchWithoutEffect(lua_State* L)
{
    lua_settop(L, 0);
    return 0;
}

template <EngineSwitch Which>
int luaEngineSwitchAnsweringFalse(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushboolean(L, 0);
    return 1;
}

// The developers' take-sheet converter (ZymFunc2) reads fixed paths on their own workstations; no
// such sheets exist here, so it does nothing like the other switches.
template int luaEngineSwitchWithoutEffect<EngineSwitch::Print>(lua_State*);
template int luaEngineSwitchWithoutEffect<EngineSwitch::LuaSTFU>(lua_State*);
template int luaEngineSwitchWithoutEffect<EngineSwitch::LuaSetTrace>(lua_State*);
template int luaEngineSwitchWithoutEffect<EngineSwitch::LuaNotTrace>(lua_State*);
template int luaEngineSwitchWithoutEffect<EngineSwitch::SendQueuedTaskNotifications>(lua_State*);
template int luaEngineSwitchWithoutEffect<EngineSwitch::DbgSetAssertLevel>(lua_State*);
template int luaEngineSwitchWithoutEffect<EngineSwitch::DbgSetFakeSlowIOFactors>(lua_State*);
template int luaEngineSwitchWithoutEffect<EngineSwitch::DbgTracePropChanges>(lua_State*);
template int luaEngineSwitchWithoutEffect<EngineSwitch::ResetSourceSafe>(lua_State*);
template int luaEngineSwitchWithoutEffect<EngineSwitch::SetSourceSafeNoToAll>(lua_State*);
template int luaEngineSwitchWithoutEffect<EngineSwitch::ZymFunc>(lua_State*);
template int luaEngineSwitchWithoutEffect<EngineSwitch::ZymFunc2>(lua_State*);
template int luaEngineSwitchWithoutEffect<EngineSwitch::ZymFunc3>(lua_State*);
template int luaEngineSwitchAnsweringFalse<EngineSwitch::ToolCommConnect>(lua_State*);
template int luaEngineSwitchAnsweringFalse<EngineSwitch::GameCommSend>(lua_State*);
template int luaEngineSwitchAnsweringFalse<EngineSwitch::GetNeedResetEngine>(lua_State*);
template int luaEngineSwitchAnsweringFalse<EngineSwitch::ToolModeGet>(lua_State*);

int luaIsRunningSteam(lua_State* L)
{
    lua_settop(L, 0);
    const ScriptStoreHooks& stores = GetScriptHostHooks().stores;
    lua_pushboolean(L, stores.isSteamActive != nullptr && stores.isSteamActive());
    return 1;
}

int luaIsRunningGog(lua_State* L)
{
    lua_settop(L, 0);
    const ScriptStoreHooks& stores = GetScriptHostHooks().stores;
    lua_pushboolean(L, stores.isGalaxyLoaded != nullptr && stores.isGalaxyLoaded());
    return 1;
}
