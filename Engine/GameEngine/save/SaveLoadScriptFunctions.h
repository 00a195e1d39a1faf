#pragma once

// The save layer's script functions: its part of the save-and-load category (saving, loading, new
// games and resets, the save nesting and the fixed answers of save indicators, images and banners
// this platform does not have) and the bundles category. Contributed while the manager exists.

struct lua_State;

void ContributeSaveLoadManagerScriptFunctions();
void RemoveSaveLoadManagerScriptFunctions();

int luaSaveGame(lua_State* L);
int luaSaveGameToBundle(lua_State* L);
int luaLoadGame(lua_State* L);
int luaNewGame(lua_State* L);
int luaResetGame(lua_State* L);
int luaSaveLoadPreSave(lua_State* L);
int luaSaveLoadPostSave(lua_State* L);
int luaSetSaveFinishedCallback(lua_State* L);
int luaIsSaving(lua_State* L);
int luaSaveLoadCreateBanner(lua_State* L);
int luaSaveLoadHasAvailableSpace(lua_State* L);
int luaSaveLoadRemoveUserFiles(lua_State* L);
int luaSaveLoadGetSystemWriteOpUnderwayMessage(lua_State* L);
int luaSaveLoadSetSaveDisplayName(lua_State* L);
int luaGetSaveGameImage(lua_State* L);
int luaCacheSaveGameImage(lua_State* L);
int luaSaveGameIncremental(lua_State* L);
int luaDbgListSaveData(lua_State* L);
int luaSetupSaveIndicatorDisplay(lua_State* L);
int luaSetSaveIndicatorColors(lua_State* L);
int luaSetupSaveIndicatorSpinner(lua_State* L);
int luaSetupSaveIndicatorFlipBook(lua_State* L);

int luaBundleGetResources(lua_State* L);
int luaBundleGetResource(lua_State* L);
int luaBundleRemoveResource(lua_State* L);
int luaBundleCreateResource(lua_State* L);
