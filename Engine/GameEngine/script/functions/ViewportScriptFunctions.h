#pragma once

// Script functions that convert positions between the window's client area (device), the back
// buffer (screen) and the render view (viewport), and report the view's size. The render view is
// centred in the back buffer. Conversions give nil without a game window, or when a size they divide
// by is 0; the dimension functions answer the view's size alone.

struct lua_State;

int luaGetDevicePhysicalSize(lua_State* L);
int luaGetDeviceDimensions(lua_State* L);
int luaGetViewportDimensions(lua_State* L);
int luaViewportToScreen(lua_State* L);
int luaScreenToViewport(lua_State* L);
int luaViewportToDevice(lua_State* L);
int luaDeviceToViewport(lua_State* L);
