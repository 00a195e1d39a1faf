#include "save/SaveLoadManager.h"

#include "core/diag/EventLogger.h"
#include "core/thread/FrameTimer.h"
#include "core/thread/VHPlatform.h"
#include "render/OverlayRequestHooks.h"
#include "resources/bundle/SaveBundleState.h"
#include "save/SaveGamePlacements.h"
#include "save/SaveLoadManagerState.h"
#include "save/SaveLoadScriptFunctions.h"
#include "scene/RuntimePropertySets.h"
#include "scene/agent/Agent.h"
#include "script/host/ScriptManager.h"

namespace
{
SaveLoadManagerState* gSaveLoadManager = nullptr;
String gSaveFinishedCallback;
// The save indicator is the overlay of the preference "Save Overlay": shown without fade while
// saves are written, hidden when the last one has ended.
constexpr int32_t kShowWithoutFade = 1;
constexpr int32_t kHide = 2;

void ShowSaveIndicator(int32_t mode)
{
    if (auto show = GetOverlayRequestHooks().show)
        show(Symbol(kSaveOverlayPrefKey), mode);
}

void OnFirstSaveBegin()
{
    ShowSaveIndicator(kShowWithoutFade);
    if (VHPlatform* platform = VHPlatform::Get())
        platform->OnSaveBegin();
}

// Runs once the last save has ended, after its bytes are on disk.
void OnLastSaveEnd()
{
    if (VHPlatform* platform = VHPlatform::Get())
        platform->OnSaveEnd();
    if (!gSaveFinishedCallback.empty())
        ScriptManager::ExecuteForResults(gSaveFinishedCallback.c_str());
    ShowSaveIndicator(kHide);
}
} // namespace

bool StartSaveLoadManager()
{
    SaveLoadManager::Initialize();
    ContributeSaveLoadManagerScriptFunctions();
    return true;
}

void StopSaveLoadManager()
{
    RemoveSaveLoadManagerScriptFunctions();
    SaveLoadManager::Shutdown();
}

SaveLoadManagerState* GetSaveLoadManagerState()
{
    return gSaveLoadManager;
}

void SendSaveLoadRequestEvent(const char* key, Symbol value)
{
    EventLogger::BeginEvent(kSaveLoadTelemetryFile, 0);
    EventLogger::AddValue(Symbol("Time"), static_cast<int64_t>(FrameTimer::GetGameClock()), kSaveLoadValueLevel,
                          kTelemetryReplace);
    EventLogger::AddValue(Symbol(key), value, kSaveLoadValueLevel, kTelemetryAppend);
    EventLogger::EndEvent();
}

bool IsEnabledDynamicPatchSet(ResourcePatchSet& set)
{
    constexpr uint32_t kEnabledDynamic = ResourcePatchSet::eFlag_Enabled | ResourcePatchSet::eFlag_Dynamic;
    return (set.GetFlags() & kEnabledDynamic) == kEnabledDynamic;
}

void SaveLoadManager::Initialize()
{
    delete gSaveLoadManager;
    gSaveLoadManager = new SaveLoadManagerState();
    SaveBundleState& bundles = SaveBundleState::Get();
    bundles.SetSaveNesting(0);
    SaveNestingHooks hooks;
    hooks.firstBegin = &OnFirstSaveBegin;
    hooks.lastEnd = &OnLastSaveEnd;
    bundles.SetHooks(hooks);
    SetAgentsSetUpHook(&SaveLoadManager::UpdateAgentsFromSaveGame);
}

void SaveLoadManager::Shutdown()
{
    if (gSaveLoadManager == nullptr)
        return;
    SetAgentsSetUpHook(nullptr);
    delete gSaveLoadManager;
    gSaveLoadManager = nullptr;
    ClearRuntimeProperties(true);
    SaveBundleState& bundles = SaveBundleState::Get();
    bundles.SetCurrentBundle(HandleBase());
    bundles.SetHooks(SaveNestingHooks());
}

bool SaveLoadManager::IsInitialized()
{
    return gSaveLoadManager != nullptr;
}

void SaveLoadManager::Load(const HandleBase& bundle)
{
    if (gSaveLoadManager == nullptr)
        return;
    SendSaveLoadRequestEvent("Loading", bundle.GetObjectName());
    gSaveLoadManager->mhLoadBundle = bundle;
    gSaveLoadManager->mNewGameLuaFile = String();
    gSaveLoadManager->mNewGamePatchSets.clear();
    SaveBundleState::Get().SetCurrentBundle(bundle);
}

void SaveLoadManager::NewGame(const String& luaFile, const List<Symbol>& patchSets)
{
    if (gSaveLoadManager == nullptr)
        return;
    SendSaveLoadRequestEvent("New Game", Symbol(luaFile));
    gSaveLoadManager->mNewGameLuaFile = luaFile;
    gSaveLoadManager->mhLoadBundle.Clear();
    gSaveLoadManager->mNewGamePatchSets.clear();
    for (const Symbol& name : patchSets)
        gSaveLoadManager->mNewGamePatchSets.push_back(name);
    SaveBundleState& bundles = SaveBundleState::Get();
    bundles.SetCurrentBundle(HandleBase());
    bundles.SetPendingBundle(HandleBase());
}

void SaveLoadManager::BeginSave()
{
    SaveBundleState::Get().BeginSave();
}

void SaveLoadManager::EndSave()
{
    SaveBundleState::Get().EndSave();
}

int32_t SaveLoadManager::GetSaveNesting()
{
    return SaveBundleState::Get().GetSaveNesting();
}

void SaveLoadManager::SetSaveFinishedCallback(const String& text)
{
    gSaveFinishedCallback = text;
}

void SaveLoadManager::ClearRuntimeProperties(bool bReleaseAll)
{
    ClearRuntimePropertySets(bReleaseAll);
}

void SaveLoadManager::UpdateAgentsFromSaveGame()
{
    if (gSaveLoadManager != nullptr && gSaveLoadManager->mPendingAgentInfo.mSize > 0)
        ApplySavedPlacements(gSaveLoadManager->mPendingAgentInfo);
}

const String& SaveLoadManager::GetNewGameLuaFile()
{
    static const String sNone;
    return gSaveLoadManager != nullptr ? gSaveLoadManager->mNewGameLuaFile : sNone;
}

const HandleBase& SaveLoadManager::GetLoadBundle()
{
    static const HandleBase sNone;
    return gSaveLoadManager != nullptr ? gSaveLoadManager->mhLoadBundle : sNone;
}

const HandleBase& SaveLoadManager::GetLoadedSaveGame()
{
    static const HandleBase sNone;
    return gSaveLoadManager != nullptr ? gSaveLoadManager->mhLoadedSaveGame : sNone;
}

const List<Symbol>& SaveLoadManager::GetNewGamePatchSets()
{
    static const List<Symbol> sNone;
    return gSaveLoadManager != nullptr ? gSaveLoadManager->mNewGamePatchSets : sNone;
}

DCArray<SaveGame::AgentInfo>* SaveLoadManager::GetPendingAgentInfo()
{
    return gSaveLoadManager != nullptr ? &gSaveLoadManager->mPendingAgentInfo : nullptr;
}
