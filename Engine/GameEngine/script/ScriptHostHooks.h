#pragma once

// The calls the script host makes into subsystems that are built elsewhere (script objects, engine
// references, queued calls, subtitles, input, the property system, preferences). Each owner fills
// its slots when it starts and clears them when it stops; an empty slot does nothing and answers the
// empty result, so the host runs before those subsystems exist.

#include "core/text/String.h"

#include <cstdint>

struct lua_State;
class Agent;

struct ScriptHostHooks
{
    // Boot: the engine reference table is made after the registry references; shutdown releases it
    // just before the state closes.
    void (*createRefTable)(lua_State* L) = nullptr;
    void (*releaseRefTable)(lua_State* L) = nullptr;
    // Shutdown, in the order they are called.
    void (*discardQueuedCalls)() = nullptr;        // cross-thread calls still queued, under their lock
    void (*refreshSubtitles)() = nullptr;
    void (*clearDialogTestCallback)() = nullptr;
    void (*releaseInputHandlers)() = nullptr;
    void (*releaseScriptFunctions)() = nullptr;    // engine-held script callbacks
    void (*clearSubtitleCallbacks)() = nullptr;
    void (*clearCursorTexts)() = nullptr;
    void (*deleteStrongScriptObjects)() = nullptr;
    void (*deleteCollectableScriptObjects)() = nullptr;
    void (*flushDeletedControllers)() = nullptr;
    // Restart: pending session uploads go before the old state does.
    void (*processSessionUploads)() = nullptr;
    // Per frame, before a requested restart: the script calls queued by other threads.
    void (*runQueuedCalls)() = nullptr;
    // The text of a script value; false when the slot is empty (the host then uses Lua's own text).
    bool (*valueToString)(lua_State* L, int index, String& out) = nullptr;
    // An agent's script object (false, nothing pushed, when it has none) and its name.
    bool (*pushAgentScriptObject)(lua_State* L, Agent* agent) = nullptr;
    String (*getAgentName)(Agent* agent) = nullptr;
    // A text value of the global preferences; empty when there is none.
    String (*getGlobalPrefText)(const char* key) = nullptr;
    // The pass number of property-change propagation. Empty: the frame number stands in, so a wait
    // for callbacks ends on the next frame.
    int32_t (*getPropertyCallbackPass)() = nullptr;
};

// The one set of slots. Main thread only.
ScriptHostHooks& GetScriptHostHooks();
