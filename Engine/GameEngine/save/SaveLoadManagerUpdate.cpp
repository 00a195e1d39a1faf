// Serving the scripts' requests: the engine torn down, the patch sets switched, and a new game or a
// loaded one restarted by the script host.

#include "save/SaveLoadManager.h"

#include "core/diag/Diagnostics.h"
#include "core/diag/EventLogger.h"
#include "dialog/LegacyDialogTeardown.h"
#include "dlg/Dlg.h"
#include "dlg/DlgManager.h"
#include "dlg/DlgSystem.h"
#include "meta/MetaOperations.h"
#include "playback/PlaybackController.h"
#include "properties/PropertySet.h"
#include "render/OverlayRequestHooks.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "resources/bundle/ResourceBundle.h"
#include "save/SaveLoadManagerState.h"
#include "scene/RuntimePropertySets.h"
#include "scene/Scene.h"
#include "scene/SceneAudioBuses.h"
#include "script/host/ScriptManager.h"
#include "sound/SoundSystem.h"
#include "streams/DataStream.h"
#include "streams/MetaStream.h"

#include <vector>

namespace
{
// The loading screen is the overlay of the preference "Loading Screen Overlay", as the script
// function OverlayShowLoadingScreen shows it: with fade, and hidden four rendered frames after the
// switch.
constexpr int32_t kShowWithFade = 0;

void ShowLoadingScreen()
{
    if (auto show = GetOverlayRequestHooks().show)
        show(Symbol(kLoadingScreenOverlayPrefKey), kShowWithFade);
}

void MarkLoadingScreen()
{
    if (auto mark = GetOverlayRequestHooks().markLoadingScreen)
        mark(Symbol(kLoadingScreenOverlayPrefKey));
}

// Dialogs, scenes, scripting, runtime sets and controllers go, in that order.
void TearDownRunningGame()
{
    if (IsDlgSystemEnabled())
    {
        // Stopping keeps the manager the restarted game needs.
        if (DlgManager* dialogs = DlgManager::Get())
            dialogs->StopAllDialogs();
    }
    else
    {
        StopLegacyDialogs();
    }
    ApplySceneAudioBuses(SoundSystem::Get());
    if (IsScriptingActive())
        ScriptManager::GarbageCollect(1);
    Scene::RemoveAllScenes();
    ShutdownScripting();
    SaveLoadManager::ClearRuntimeProperties(false);
    PlaybackController::KillAll();
    PlaybackController::FlushDeleted();
}

// Both selections start with every enabled dynamic set.
void SelectEnabledDynamicSets(PatchSetSelection& disable, PatchSetSelection& wasEnabled)
{
    std::vector<Ptr<ResourcePatchSet>> sets;
    ResourcePatchSet::GetAll(sets);
    for (const Ptr<ResourcePatchSet>& set : sets)
    {
        if (IsEnabledDynamicPatchSet(*set))
        {
            disable.insert(set);
            wasEnabled.insert(set);
        }
    }
}

// The set stays or becomes enabled.
void KeepPatchSet(const Ptr<ResourcePatchSet>& set, PatchSetSelection& disable, PatchSetSelection& enable,
                  const PatchSetSelection& wasEnabled)
{
    disable.erase(set);
    if (wasEnabled.count(set) == 0)
        enable.insert(set);
}

// Reads the save's runtime sets back from the bundle's entries, each emptied first.
void ReadRuntimeSets(ResourceBundle& bundle, const SaveGame& save)
{
    for (const Symbol& name : save.mRuntimePropNames)
    {
        Ptr<DataStream> stream = bundle.OpenResourceStream(name);
        if (!stream)
        {
            EngineLog(LogLevel::Ordinary, "SaveLoadManager", "%s holds no entry for the runtime set %s",
                      bundle.mName.c_str(), name.AsString());
            continue;
        }
        Handle<PropertySet> hSet = GetOrCreateCachePropertySet(name);
        PropertySet* set = hSet.GetObject();
        MetaStream reader;
        if (set == nullptr || !reader.Attach(stream, eMetaStreamMode_Read, MetaStreamParams()))
            continue;
        set->ClearKeys(true);
        set->mPropVersion = 0;
        if (MetaSerializeObject(&reader, set, GetMetaClassDescription<PropertySet>()) != eMetaOp_Succeed)
            EngineLog(LogLevel::Ordinary, "SaveLoadManager", "the runtime set %s of %s did not read back",
                      name.AsString(), bundle.mName.c_str());
        reader.Close();
        set->mModifiedFlags &= ~static_cast<uint32_t>(PropertySet::eMod_Dirty);
    }
}

bool StartNewGame(SaveLoadManagerState& state, const PatchSetSelection& disable, const PatchSetSelection& enable)
{
    ApplyPatchSetChanges(disable, enable, true);
    ScriptManager::RequestRestart(state.mNewGameLuaFile, false);
    // A new game keeps no placements of an earlier load.
    state.mPendingAgentInfo.Truncate(0);
    state.mhLoadBundle.Clear();
    state.mNewGameLuaFile = String();
    return true;
}

bool LoadSavedGame(SaveLoadManagerState& state, PatchSetSelection& disable, PatchSetSelection& enable,
                   const PatchSetSelection& wasEnabled)
{
    HandleBase hBundle = state.mhLoadBundle;
    HandleObjectInfo* bundleRecord = hBundle.GetHandleObjectInfo();
    if (bundleRecord != nullptr)
        bundleRecord->ModifyLockCount(1);
    // Typed handles: the bundle came from a script, the save record from the bundle's entries.
    ResourceBundle* bundle = Handle<ResourceBundle>(bundleRecord).GetObject();
    Handle<SaveGame> hSave(bundle != nullptr ? bundle->FindResource(Symbol(kDefaultSaveName)).GetHandleObjectInfo()
                                             : nullptr);
    HandleObjectInfo* saveRecord = hSave.GetHandleObjectInfo();
    if (saveRecord != nullptr)
        saveRecord->ModifyLockCount(1);
    SaveGame* save = hSave.GetObject();
    bool bLoaded = false;
    if (save == nullptr)
    {
        ApplyPatchSetChanges(disable, enable, false);
        state.mNewGameLuaFile = String();
        state.mhLoadBundle.Clear();
    }
    else
    {
        EventLogger::BeginEvent(kSaveLoadTelemetryFile, 0);
        for (const Symbol& name : save->mEnabledDynamicSets)
        {
            Ptr<ResourcePatchSet> set = ResourcePatchSet::Find(name);
            if (!set)
            {
                EngineLog(LogLevel::Ordinary, "SaveLoadManager", "%s names the patch set %s, which does not exist",
                          bundle->mName.c_str(), name.AsString());
                continue;
            }
            EventLogger::AddValue(Symbol("Load Game PatchSet"), name, kSaveLoadValueLevel, kTelemetryAppend);
            KeepPatchSet(set, disable, enable, wasEnabled);
        }
        EventLogger::EndEvent();
        ApplyPatchSetChanges(disable, enable, false);
        state.mhLoadedSaveGame = hSave;
        state.mNewGameLuaFile = String();
        state.mhLoadBundle.Clear();
        state.mPendingAgentInfo = save->mAgentInfo;
        ReadRuntimeSets(*bundle, *save);
        ScriptManager::RequestRestart(save->mLuaDoFile, true);
        bLoaded = true;
    }
    if (saveRecord != nullptr)
        saveRecord->ModifyLockCount(-1);
    if (bundleRecord != nullptr)
        bundleRecord->ModifyLockCount(-1);
    return bLoaded;
}
} // namespace

HandleBase SaveLoadManager::FindLoadableSaveGame(const HandleBase& hBundle, const char* label)
{
    // A record reached through a script object may hold another resource: that is no bundle.
    ResourceBundle* bundle = Handle<ResourceBundle>(hBundle.GetHandleObjectInfo()).GetObject();
    String name = label != nullptr ? String(label) : bundle != nullptr ? bundle->mName : String();
    if (name.empty())
        name = String(hBundle.GetObjectName().AsString());
    if (bundle == nullptr)
    {
        EngineLog(LogLevel::Ordinary, "SaveLoadManager", "the save bundle %s cannot be loaded; the game goes on\n",
                  name.c_str());
        return HandleBase();
    }
    HandleBase hSave = bundle->FindResource(Symbol(kDefaultSaveName));
    if (hSave.IsEmpty() || hSave.GetObject() == nullptr)
    {
        EngineLog(LogLevel::Ordinary, "SaveLoadManager",
                  "the save bundle %s holds no readable %s record; the game goes on\n", name.c_str(), kDefaultSaveName);
        return HandleBase();
    }
    return hSave;
}

bool SaveLoadManager::Update()
{
    SaveLoadManagerState* state = GetSaveLoadManagerState();
    if (state == nullptr)
        return false;
    if (state->mNewGameLuaFile.empty() && (state->mhLoadBundle.IsEmpty() || state->mhLoadBundle.GetObject() == nullptr))
    {
        state->mNewGameLuaFile = String();
        state->mhLoadBundle.Clear();
        return false;
    }
    // A bundle whose record cannot be read is no game to load: the running one goes on.
    if (state->mNewGameLuaFile.empty() && FindLoadableSaveGame(state->mhLoadBundle).IsEmpty())
    {
        state->mhLoadBundle.Clear();
        return false;
    }
    TearDownRunningGame();

    PatchSetSelection disable;
    PatchSetSelection wasEnabled;
    PatchSetSelection enable;
    SelectEnabledDynamicSets(disable, wasEnabled);
    EventLogger::BeginEvent(kSaveLoadTelemetryFile, 0);
    for (const Symbol& name : state->mNewGamePatchSets)
    {
        EventLogger::AddValue(Symbol("New Game PatchSet"), name, kSaveLoadValueLevel, kTelemetryAppend);
        if (Ptr<ResourcePatchSet> set = ResourcePatchSet::Find(name))
            KeepPatchSet(set, disable, enable, wasEnabled);
    }
    EventLogger::EndEvent();

    // Compared case-sensitively: "LUA" takes the load path.
    if (state->mNewGameLuaFile.Extension() == String("lua"))
        return StartNewGame(*state, disable, enable);
    return LoadSavedGame(*state, disable, enable, wasEnabled);
}

void ApplyPatchSetChanges(const PatchSetSelection& disable, const PatchSetSelection& enable, bool bShowLoadingScreen)
{
    if (bShowLoadingScreen)
        ShowLoadingScreen();
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    if (cache != nullptr && (!disable.empty() || !enable.empty()))
    {
        cache->UnloadAllOfType(GetMetaClassDescription<Scene>());
        cache->UnloadAllOfType(GetMetaClassDescription<Dlg>());
    }
    for (const Ptr<ResourcePatchSet>& set : disable)
        set->Disable(true);
    for (const Ptr<ResourcePatchSet>& set : enable)
        set->Enable(true, true);
    if (bShowLoadingScreen)
        MarkLoadingScreen();
}
