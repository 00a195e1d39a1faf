#pragma once

// Category 16, engine control: running further script text, steering the script host, script
// enumerations, value type names, shutdown and suspend callbacks, restart and quit requests, the
// build-version list, and the developer switches that do nothing in a shipped engine. Every
// function reads its arguments by position (absent numbers read 0, texts empty, booleans false),
// clears the stack, does its work and pushes its results; none writes console text.

struct lua_State;

int luaGameEngineGetBuildVersionInfo(lua_State* L);
int luaGameEngineAddBuildVersionInfo(lua_State* L);
int luaGameCommSend(lua_State* L);
int luaToolCommConnect(lua_State* L);
int luaDbgTracePropChanges(lua_State* L);
int luaZymFunc3(lua_State* L);
int luaZymFunc2(lua_State* L);
int luaZymFunc(lua_State* L);
int luaDoLoad(lua_State* L);
int luaRegisterSuspendCallback(lua_State* L);
int luaRegisterShutdownCallback(lua_State* L);
int luaIsScriptObject(lua_State* L);
int luaSendQueuedTaskNotifications(lua_State* L);
int luaTypeName(lua_State* L);
int luaSetDoPostUpdateScriptCall(lua_State* L);
int luaGetResetUserBit(lua_State* L);
int luaSetResetUserBit(lua_State* L);
int luaGetResetCode(lua_State* L);
int luaResetSystemHardware(lua_State* L);
int luaResetEngine(lua_State* L);
int luaGetNeedResetEngine(lua_State* L);
int luaScriptEnumSetValues(lua_State* L);
int luaDoString(lua_State* L);
int luaEngineQuit(lua_State* L);
int luaPrint(lua_State* L);
int luaLuaSTFU(lua_State* L);
int luaLoadScript(lua_State* L);
int luaScriptManagerSetCurrentScriptName(lua_State* L);
int luaScriptManagerGetCurrentScriptName(lua_State* L);
int luaValidateQXObject(lua_State* L);
int luaConsoleSetVerbosity(lua_State* L);
int luaGarbageCollect(lua_State* L);
int luaSetSourceSafeNoToAll(lua_State* L);
int luaResetSourceSafe(lua_State* L);
int luaDbgSetFakeSlowIOFactors(lua_State* L);
int luaDbgSetAssertLevel(lua_State* L);
int luaLuaNotTrace(lua_State* L);
int luaLuaSetTrace(lua_State* L);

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
