#pragma once

// How a script function makes the running script thread wait. A yield leaves the function by a
// long jump (only errors unwind as C++ exceptions), so the frame that yields must hold no object
// with a destructor: whatever the wait needs is built, and ends, inside a step function, and the
// script function itself only hands that step over:
//
//   int TakeCacheWait(lua_State* L);   // reads its arguments, makes the thread wait, answers
//                                      // kScriptYield, or the count of values to return
//   int luaWaitForCache(lua_State* L) { return RunScriptWaitStep(L, &TakeCacheWait); }
//
// The step makes the thread wait by the thread's own waits (a time, the next frame, a controller,
// a dialog, or a ScriptSleepHandler for any condition the engine tests each frame); the thread is
// not resumed until the wait is over. RunScriptWaitStep is the engine's only caller of lua_yield
// (the yield_sites test holds every other engine file to that), so no yield can leave a live
// object behind.

struct lua_State;

inline constexpr int kScriptYield = -1;

using ScriptWaitStep = int (*)(lua_State* L);

// Runs the step; yields the running thread when it answers kScriptYield, otherwise returns its
// answer as the script function's result count.
int RunScriptWaitStep(lua_State* L, ScriptWaitStep step);
