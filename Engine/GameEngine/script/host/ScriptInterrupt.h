#pragma once

// Stopping a script that never returns. Every state the host boots carries a count hook that,
// every few thousand instructions, asks the application whether scripts must stop now (a stop
// signal, a run limit, the watchdog). When they must, the running script ends with a script error;
// until the application stops asking, the hook then runs at every instruction, so a script that
// catches the error with pcall ends at its next instruction outside the protected call.

struct lua_State;

// Why the running script must stop, or null to let it run. Called on the thread that runs the script.
using ScriptInterruptCheck = const char* (*)();

// The application's check; null (the default) lets every script run.
void SetScriptInterruptCheck(ScriptInterruptCheck check);
ScriptInterruptCheck GetScriptInterruptCheck();

// Installs the count hook on a state; threads made from it afterwards inherit it.
void InstallScriptInterruptHook(lua_State* L);

// Instructions between two checks while nothing asks scripts to stop.
constexpr int kScriptInterruptInstructions = 10000;
