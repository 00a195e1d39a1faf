#pragma once

// The save/load manager: saves the running game into a save bundle ("default.save" and one entry per
// runtime property set) and turns the scripts' new-game, load and reset requests into one orderly
// reset of the engine, served by Update once per frame. The bundles' side of its state (the current
// and pending save bundles, the nesting of saves) lives in resources (SaveBundleState), which the
// bundle's own write reaches; the manager installs what the outermost begin and end of a save do.
// Main thread only.

#include "address/ResourceAddressString.h"
#include "containers/DCArray.h"
#include "containers/List.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "resources/HandleBase.h"
#include "resources/patchset/ResourcePatchSet.h"
#include "save/SaveGame.h"

#include <set>

class SaveLoadManager
{
public:
    // Makes the one manager (every request empty), zeroes the save nesting and installs the
    // manager's hooks: the begin and end of a save, and the placements applied as agents are set up.
    static void Initialize();
    // The runtime property sets cleared with release-all, the current save bundle released, the
    // hooks removed, the manager destroyed.
    static void Shutdown();
    static bool IsInitialized();

    // The whole save of the running game into the bundle file at the address: found in the object
    // cache or made there, filled (Save), written, and the preferences saved. True when the bundle's
    // save operation succeeded.
    static bool SaveToAddress(const ResourceAddressString& address);
    // SaveToAddress, then waits until the bundle's bytes are on disk and the save's last level has
    // closed: a script's save answers only then, so nothing is still being saved when it returns.
    // True when the bundle was written (it became the current save bundle).
    static bool FinishSave(const ResourceAddressString& address);
    // Fills the bundle's "default.save" and adds the runtime property sets to it; writes nothing.
    // False only when the bundle has no object or cannot hold "default.save".
    static bool Save(const HandleBase& bundle);

    // The bundle's "default.save" record when the bundle and its record can be had (each loaded on
    // demand). Otherwise the empty handle, and an error line on the console names the bundle (by
    // `label` when given) and what it lacks: such a load fails before anything is torn down.
    static HandleBase FindLoadableSaveGame(const HandleBase& bundle, const char* label = nullptr);

    // Requests served by the next Update; a later request replaces one not served yet.
    static void Load(const HandleBase& bundle);
    static void NewGame(const String& luaFile, const List<Symbol>& patchSets);
    // Serves a pending request; true when a new game started or a save was loaded.
    static bool Update();

    static void BeginSave();
    static void EndSave();
    static int32_t GetSaveNesting();
    static void SetSaveFinishedCallback(const String& text);

    // Every runtime property set emptied or released (with release-all, no longer protected).
    static void ClearRuntimeProperties(bool bReleaseAll);
    // Applies the loaded game's placements to the agents that exist now.
    static void UpdateAgentsFromSaveGame();

    // What a test or a tool reads back of the requests and the loaded game.
    static const String& GetNewGameLuaFile();
    static const HandleBase& GetLoadBundle();
    static const HandleBase& GetLoadedSaveGame();
    static const List<Symbol>& GetNewGamePatchSets();
    static DCArray<SaveGame::AgentInfo>* GetPendingAgentInfo();

    // The application's preferences writer, run after every successful save to an address (the
    // shell fills it at its step; empty: the preferences are not written).
    static void SetPrefsWriter(bool (*writer)());
};

// The manager made and its script functions contributed (the start-up row, and the shell's
// initialisation step); the mirror at the stop.
bool StartSaveLoadManager();
void StopSaveLoadManager();

// Whether the set is enabled and dynamic: the sets a save remembers and a reset switches.
bool IsEnabledDynamicPatchSet(ResourcePatchSet& set);

// Patch sets chosen for a switch, each held by a reference; ordered by address (arbitrary).
using PatchSetSelection = std::set<Ptr<ResourcePatchSet>>;

// Switches resource patch sets: the loading screen shown (when asked), scenes and dialogs that
// nobody locks unloaded when anything changes, every set of `disable` disabled, then every set of
// `enable` enabled.
void ApplyPatchSetChanges(const PatchSetSelection& disable, const PatchSetSelection& enable, bool bShowLoadingScreen);
