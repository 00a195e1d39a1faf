#pragma once

// Script functions of the engine-and-system category that reach the engine's services: the frame
// clock and a stopwatch, the script random generator and colours (TimeScriptFunctions.cpp), and
// symbols, numbers as text and digests (SymbolScriptFunctions.cpp). Main thread only.

#include <cstddef>

struct lua_State;

// Time and the stopwatch.
int luaGetTimeScale(lua_State* L);
int luaSetTimeScale(lua_State* L);
int luaGetFrameNumber(lua_State* L);
int luaGetFrameTime(lua_State* L);
int luaGetAverageFrameTime(lua_State* L);
int luaGetTotalTime(lua_State* L);
int luaPerfReset(lua_State* L);
int luaPerfElapsed(lua_State* L);
int luaPerfElapsedAndReset(lua_State* L);
int luaDbgSetFixedTimeStep(lua_State* L);
int luaDbgSetMinFrameTime(lua_State* L);
int luaEnableControllerTimeCheats(lua_State* L);

// Random numbers and colours.
int luaRandomSeed(lua_State* L);
int luaRandomInt(lua_State* L);
int luaRandomFloat(lua_State* L);
int luaColor(lua_State* L);

// Symbols, numbers as text, digests.
int luaStringToSymbol(lua_State* L);
int luaSymbolToString(lua_State* L);
int luaSymbolToCRC(lua_State* L);
int luaCRCToSymbol(lua_State* L);
int luaBase64ToSymbol(lua_State* L);
int luaHex64ToDec(lua_State* L);
int luaKorvathHashString(lua_State* L);
int luagic(lua_State* L);

// The key of KorvathHashString: exactly 64 hexadecimal digits, whose 64 bytes are the key as they
// stand. False (the key unchanged) for any other text. The key is never written to the log.
bool SetScriptHashKey(const char* text, size_t length);
