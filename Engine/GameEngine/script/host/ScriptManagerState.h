#pragma once

// The script host's process-wide state, shared by the files that make up the host. Main thread only.

#include "containers/DCArray.h"
#include "core/math/RandomGenerator.h"
#include "core/text/String.h"
#include "script/host/ScriptManager.h"

#include <cstdint>

struct ScriptManagerState
{
    lua_State* mainState = nullptr;
    // The coroutine being resumed, null otherwise.
    lua_State* currentThreadState = nullptr;

    int keyRefs[static_cast<int>(LuaKey::Count)] = {};
    int scriptObjectKeyRef = -1;
    int weakTableRef = -1;
    uint32_t weakTableNextIndex = 0;

    // One registry reference per script file run: its "OnSetupAgent" (-1 when it had none).
    DCArray<int32_t> agentSetupCallbacks;
    String currentScriptName;

    bool loaded = false;
    bool sceneOpenedFromTool = false;
    bool shuttingDown = false;

    // Restart requested for the next frame (empty: none).
    String requestedScript;

    // Collector pacing.
    bool collectorLocked = false;
    double lastCollectionTime = 0.0;
    int64_t heapByteCount = 0;

    RandomGenerator random;
};

ScriptManagerState& GetScriptManagerState();

// The main thread of the state a coroutine belongs to (the state itself for a main thread).
lua_State* MainThreadOf(lua_State* L);
// True when L is the state the host booted, or one of its coroutines.
bool IsBootedScriptState(lua_State* L);

// Appends a registry reference (negative: no function) to the agent set-up callbacks. The list only
// grows while the state lives, so a list past 64 entries is reported as a likely leak (each time it
// doubles from there) and kept.
void AddAgentSetupCallback(int32_t ref);

// The shared random generator of math.random and the random script functions.
RandomGenerator& GetScriptRandomGenerator();

// The collector's clock in seconds.
double ScriptCollectorNow();

// Logs a script error: the text of the value at the index (a rich error as "file:line: message"),
// after the given context. The ordinary level, category "ScriptError".
void LogScriptError(lua_State* L, int index, const char* context);
// The text of an error value.
String ScriptErrorText(lua_State* L, int index);
