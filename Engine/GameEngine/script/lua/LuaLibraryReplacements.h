#pragma once

// The engine's versions of standard library functions, installed into every new state: file loading
// through the resource locations, silent printing, errors that are logged and do not raise, an empty
// traceback, and the engine's random generator.

struct lua_State;

int LuaDoFile(lua_State* L);         // dofile
int LuaLoadFile(lua_State* L);       // loadfile
int LuaPrint(lua_State* L);          // print
int LuaError(lua_State* L);          // error
int LuaRandom(lua_State* L);         // math.random
int LuaRandomSeed(lua_State* L);     // math.randomseed
int LuaTraceback(lua_State* L);      // debug.traceback
int LuaExit(lua_State* L);           // os.exit: the engine's own quit with the code asked (the script goes on)
int LuaModuleSearcher(lua_State* L); // the only entry of package.searchers

// Installs the replacements (os.exit quits through the engine, whose run then ends with the code
// asked; load and loadstring take text only), the 5.1 compatibility names, and removes the debug
// functions that reach what the engine keeps from scripts, and the library functions that run
// native code or commands (os.execute, io.popen, package.loadlib and the C-module searchers).
void InstallLibraryReplacements(lua_State* L);
