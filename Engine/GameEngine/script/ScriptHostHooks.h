#pragma once

// The calls the script host makes into subsystems that sit in higher layers or are not built yet
// (subtitles, dialogs, input, cursor texts, session uploads, agents, scenes). Each owner fills its slots
// when it starts and clears them when it stops; an empty slot does nothing and answers the empty
// result, so the host runs before those subsystems exist. What the script layer itself provides
// (engine references, queued calls, script delegates, value texts, the script-object lists) and what
// the layers below provide (preferences, the property-change pass, the playback controllers) are
// called directly.

#include "core/text/String.h"

#include <cstdint>

struct lua_State;
class Agent;
class Scene;
class Callbacks;
class MetaClassDescription;

struct ScriptHostHooks
{
    // Shutdown, in the order they are called.
    void (*refreshSubtitles)() = nullptr;
    void (*clearDialogTestCallback)() = nullptr;
    void (*releaseInputHandlers)() = nullptr;
    void (*clearSubtitleCallbacks)() = nullptr;
    void (*clearCursorTexts)() = nullptr;
    // Restart: pending session uploads go before the old state does.
    void (*processSessionUploads)() = nullptr;
    // An agent's script object (false, nothing pushed, when it has none) and its name.
    bool (*pushAgentScriptObject)(lua_State* L, Agent* agent) = nullptr;
    String (*getAgentName)(Agent* agent) = nullptr;
    // The type description of agents: a script object bound under it is an agent.
    MetaClassDescription* (*getAgentDescription)() = nullptr;
    // A scene's name, and whether it is stalled (not active, or stopped in time): what a script
    // waiting on a controller of the scene is warned about.
    String (*getSceneName)(const Scene* scene) = nullptr;
    bool (*isSceneStalled)(const Scene* scene) = nullptr;
    // The end callbacks of a running dialog instance (delegates taking the instance id), or null
    // when no instance has the id: the dialog managers' instances and the legacy dialog instances.
    Callbacks* (*findDlgEndCallbacks)(int32_t instanceID) = nullptr;
    Callbacks* (*findLegacyDialogEndCallbacks)(int32_t instanceID) = nullptr;
    // Writes the user preference file; its result (false while no shell fills the slot).
    bool (*savePrefs)() = nullptr;
};

// The one set of slots. Main thread only.
ScriptHostHooks& GetScriptHostHooks();
