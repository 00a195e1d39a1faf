#pragma once

// Script functions of the engine-and-system category that say which build and platform the game
// runs on, name the game and its project, switch full screen, and reach the operating system (the
// registry, the system language and region, the executable, text files of the resource system).
// What only the application shell knows comes through ScriptShellSlots (EngineServiceSlots.h).
// Main thread only; no function raises a script error.

struct lua_State;

// IdentityScriptFunctions.cpp: names, modes and switches.
int luaGameSetName(lua_State* L);
int luaGameGetName(lua_State* L);
int luaGameSetPermitsManualSaves(lua_State* L);
int luaProjectSetID(lua_State* L);
int luaGetProjectName(lua_State* L);
int luaGetPreferences(lua_State* L);
int luaGetSubProjectExists(lua_State* L);
int luaSystemInterruptionEnable(lua_State* L);
int luaIsRunningFromCommandLine(lua_State* L);
int luaIsFullScreen(lua_State* L);
int luaFullScreen(lua_State* L);
int luaDeveloperKeyPressed(lua_State* L);
int luaUpdateUsagePrefs(lua_State* L);
int luaNoteAddCategory(lua_State* L);

// What scripts may read of the switches only scripts write.
bool GetScriptPermitsManualSaves();
bool GetScriptSystemInterruptionEnabled();

// OperatingSystemScriptFunctions.cpp: the registry, the user's system, files, programs.
int luaGetUserSystemLanguage(lua_State* L);
int luaRegionGetGeo(lua_State* L);
int luaRegionGetLocale(lua_State* L);
int luaGetSynchFSLocation(lua_State* L);
int luaGetExecutable(lua_State* L);
int luaGetInstallPath(lua_State* L);
int luaRegistryGetValue(lua_State* L);
int luaRegistrySetValue(lua_State* L);
int luaGetTextFileContents(lua_State* L);
int luaExecute(lua_State* L);
int luaMouseClick(lua_State* L);
int luaKZTSendTracking(lua_State* L);
