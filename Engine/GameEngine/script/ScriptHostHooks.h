#pragma once

// The calls the script host makes into subsystems that sit in higher layers or are not built yet
// (subtitles, dialogs, input, cursor texts, session uploads, agents, scenes, preferences), grouped by
// the subsystem that fills them: each owner fills its own group when it starts and clears it when it
// stops (a new subsystem adds a group of its own). An empty slot does nothing and answers the empty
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

// Filled by the scene layer (scene/SceneScriptHooks.h).
struct ScriptSceneHooks
{
    // An agent's script object for input events and agent arguments (ScriptInputEvents); empty:
    // false, nothing pushed.
    bool (*pushAgentScriptObject)(lua_State* L, Agent* agent) = nullptr;
    // An agent's name for input events (ScriptInputEvents); empty: the empty name.
    String (*getAgentName)(Agent* agent) = nullptr;
    // The type description of agents: a script object bound under it is an agent
    // (ScriptObject::GetAgent); empty: no object is an agent.
    MetaClassDescription* (*getAgentDescription)() = nullptr;
    // A scene's name, and whether it is stalled (not active, or stopped in time): what a script
    // waiting on a controller of the scene is warned about (ScriptThread::WaitOnController); empty:
    // the empty name, and never stalled.
    String (*getSceneName)(const Scene* scene) = nullptr;
    bool (*isSceneStalled)(const Scene* scene) = nullptr;
};

// Filled by the dialogs (the dialog managers and the legacy dialogs).
struct ScriptDialogHooks
{
    // At shutdown, after the subtitles are refreshed (ShutdownScripting); empty: nothing.
    void (*clearDialogTestCallback)() = nullptr;
    // The end callbacks of a running dialog instance (delegates taking the instance id), or null
    // when no instance has the id, for scripts that wait on a dialog (ScriptThread::WaitOnDlg,
    // WaitOnLegacyDialog): the dialog managers' instances and the legacy dialog instances. Empty: null.
    Callbacks* (*findDlgEndCallbacks)(int32_t instanceID) = nullptr;
    Callbacks* (*findLegacyDialogEndCallbacks)(int32_t instanceID) = nullptr;
};

// Filled by the subtitles.
struct ScriptSubtitleHooks
{
    // At shutdown, first of all, and again after the script functions are released
    // (ShutdownScripting); empty: nothing.
    void (*refreshSubtitles)() = nullptr;
    void (*clearSubtitleCallbacks)() = nullptr;
};

// Filled by input and the cursor.
struct ScriptInputHooks
{
    // At shutdown, after the input mappers let go of their scripts, and after the subtitle
    // callbacks (ShutdownScripting); empty: nothing.
    void (*releaseInputHandlers)() = nullptr;
    void (*clearCursorTexts)() = nullptr;
};

// Filled by the online session.
struct ScriptSessionHooks
{
    // A restart runs pending session uploads before the old state goes (ScriptManager::Update);
    // empty: nothing.
    void (*processSessionUploads)() = nullptr;
};

// Filled by the platform object (app/platform/) while it exists.
struct ScriptStoreHooks
{
    // Whether the Steam client is active, and whether the GOG Galaxy library was loaded (for
    // IsRunningSteam, IsRunningGog); empty: false.
    bool (*isSteamActive)() = nullptr;
    bool (*isGalaxyLoaded)() = nullptr;
};

// Filled by the application's preferences (app/prefs/).
struct ScriptPrefsHooks
{
    // Writes the user preference file for the script function that saves preferences; its result
    // (empty: false).
    bool (*savePrefs)() = nullptr;
};

struct ScriptHostHooks
{
    ScriptSceneHooks scene;
    ScriptDialogHooks dialogs;
    ScriptSubtitleHooks subtitles;
    ScriptInputHooks input;
    ScriptSessionHooks session;
    ScriptPrefsHooks prefs;
    ScriptStoreHooks stores;
};

// The one set of slots. Main thread only.
ScriptHostHooks& GetScriptHostHooks();
