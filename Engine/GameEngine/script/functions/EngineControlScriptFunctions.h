#pragma once

// Category 16, engine control: running further script text, steering the script host, script
// enumerations, value type names, shutdown and suspend callbacks, restart and quit requests, the
// build-version list, and the developer switches that do nothing in a shipped engine. Every
// function reads its arguments by position (absent numbers read 0, texts empty, booleans false),
// clears the stack, does its work and pushes its results; none writes console text.

struct lua_State;

int luaGameEngineGetBuildVersionInfo(lua_State* L);
int luaGameEngineAddBuildVersionInfo(lua_State* L);
int luaDoLoad(lua_State* L);
int luaRegisterSuspendCallback(lua_State* L);
int luaRegisterShutdownCallback(lua_State* L);
int luaIsScriptObject(lua_State* L);
int luaTypeName(lua_State* L);
int luaSetDoPostUpdateScriptCall(lua_State* L);
int luaGetResetUserBit(lua_State* L);
int luaSetResetUserBit(lua_State* L);
int luaGetResetCode(lua_State* L);
int luaResetSystemHardware(lua_State* L);
int luaResetEngine(lua_State* L);
int luaScriptEnumSetValues(lua_State* L);
int luaDoString(lua_State* L);
int luaEngineQuit(lua_State* L);
int luaLoadScript(lua_State* L);
int luaScriptManagerSetCurrentScriptName(lua_State* L);
int luaScriptManagerGetCurrentScriptName(lua_State* L);
int luaValidateQXObject(lua_State* L);
int luaConsoleSetVerbosity(lua_State* L);
int luaGarbageCollect(lua_State* L);
// Whether the Steam client is active / the GOG Galaxy library was loaded (the platform's answers).
int luaIsRunningSteam(lua_State* L);
int luaIsRunningGog(lua_State* L);

// The functions that do nothing in this engine but clear the stack (and answer false where their
// scripts expect an answer). Each name has an instantiation of its own: the registration keeps one C
// function per name.
enum class EngineSwitch
{
    Print,
    LuaSTFU,
    LuaSetTrace,
    LuaNotTrace,
    SendQueuedTaskNotifications,
    DbgSetAssertLevel,
    DbgSetFakeSlowIOFactors,
    DbgTracePropChanges,
    ResetSourceSafe,
    SetSourceSafeNoToAll,
    ZymFunc,
    ZymFunc2,
    ZymFunc3,
    ToolCommConnect,
    GameCommSend,
    GetNeedResetEngine,
    ToolModeGet,
};
template <EngineSwitch Which>
int luaEngineSwitchWithoutEffect(lua_State* L);
template <EngineSwitch Which>
int luaEngineSwitchAnsweringFalse(lua_State* L);

// The callbacks scripts register, for the engine shell.
// Shutdown: calls the registered shutdown function once (as a script thread) and forgets it;
// nothing when none was registered or its global did not exist when it was registered.
void RunScriptShutdownCallback();
// The system suspends (true) or resumes (false): calls the registered suspend function with the
// flag, unless the same state was announced last.
void CallScriptSuspendCallback(bool suspending);
// Shutdown: drops both callbacks without calling them.
void ReleaseScriptEngineCallbacks();

// The script enumerations made at run time ("ScriptEnum:<name>" descriptions) and their limit.
inline constexpr int kMaxScriptEnumTypes = 4096;
int CountScriptEnumTypes();
