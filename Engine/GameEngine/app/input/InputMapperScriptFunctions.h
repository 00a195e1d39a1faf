#pragma once

// The input functions that take a mapper (argument 1: its name, name Symbol or script object; a
// mapper that cannot be had makes setters do nothing and getters answer nil). Entries of the input
// category (app/input/InputScriptFunctions.cpp).

struct lua_State;

int luaInputMapperIsActive(lua_State* L);
int luaInputMapperActivate(lua_State* L);
int luaInputMapperDeactivate(lua_State* L);
int luaInputMapperAddHandler(lua_State* L);
int luaInputMapperRemoveHandler(lua_State* L);
int luaInputMapperClear(lua_State* L);
int luaInputMapperAddEvent(lua_State* L);
int luaInputMapperDeleteEvent(lua_State* L);
int luaInputMapperSetInput(lua_State* L);
int luaInputMapperSetEvent(lua_State* L);
int luaInputMapperSetEventType(lua_State* L);
int luaInputMapperSetCallback(lua_State* L);
int luaInputMapperSetControllerOverride(lua_State* L);
int luaInputMapperGetNumEvents(lua_State* L);
int luaInputMapperGetEventMapping(lua_State* L);
int luaInputMapperGetAllEvents(lua_State* L);
int luaInputMapperGetCallback(lua_State* L);
int luaInputMapperGetControllerOverride(lua_State* L);
int luaInputMapperGetEventType(lua_State* L);
int luaInputMapperGetInput(lua_State* L);
