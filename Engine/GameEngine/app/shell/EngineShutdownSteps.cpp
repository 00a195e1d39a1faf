#include "app/GameEngine.h"

#include "app/headless/GameWindow_WTL.h"
#include "app/input/InputSteps.h"
#include "app/platform/MailService.h"
#include "app/shell/EngineCloudSyncSteps.h"
#include "app/shell/EngineStepTables.h"
#include "app/shell/GameEngineState.h"
#include "app/shell/LifeStartUpRows.h"
#include "app/shell/MessageLoop.h"
#include "app/shell/ShellRenderFrames.h"
#include "chore/ChoreSharedStatics.h"
#include "chore/IdleManager.h"
#include "chore/PaletteClassStatus.h"
#include "chore/StyleGuide.h"
#include "core/text/String.h"
#include "dialog/DialogGlobalProps.h"
#include "dialog/LegacyDialogTeardown.h"
#include "dlg/DlgManager.h"
#include "language/LanguageDatabase.h"
#include "language/Note.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaTypeRegistration.h"
#include "network/CredentialStore.h"
#include "network/Http.h"
#include "network/NetworkResources.h"
#include "network/eventlog/EventLogFileBudget.h"
#include "network/eventlog/EventLogStores.h"
#include "network/eventlog/SessionEventLog.h"
#include "network/syncfs/SyncFsService.h"
#include "network/voting/VarnNet.h"
#include "playback/PlaybackController.h"
#include "properties/GlobalPrefs.h"
#include "properties/GlobalPrefsObject.h"
#include "properties/PropertySet.h"
#include "render/GFXResourceManager.h"
#include "render/RenderDeviceCreation.h"
#include "render/RenderResourceManager.h"
#include "render/RenderSetUpSteps.h"
#include "render/RenderTargetPool.h"
#include "render/RenderThread.h"
#include "render/StaticRenderResources.h"
#include "render/config/RenderDevice.h"
#include "render/effects/EffectStartUp.h"
#include "render/materials/MaterialTables.h"
#include "resources/ObjCacheMgr.h"
#include "save/SaveLoadManager.h"
#include "scene/Scene.h"
#include "scene/agent/AgentModules.h"
#include "scene/light/EnvLightShadowCache.h"
#include "scene/logic/GameLogic.h"
#include "script/functions/EngineControlScriptFunctions.h"
#include "script/host/ScriptManager.h"
#include "script/lua/LuaFunction.h"
#include "script/lua/LuaRef.h"
#include "sound/SoundSystem.h"
#include "streams/Blowfish.h"
#include "streams/DataStreamContainerCache.h"
#include "streams/DiskCache.h"
#include "text/OverlayManager.h"

namespace
{

// The sound layer's rows stop (nothing calls into the sound system through them any more), the
// sound system goes (its audio thread joined), then the controllers it released.
bool ShutdownSoundSystem()
{
    StopLifeRowsAt(32);
    SoundSystem::Shutdown();
    PlaybackController::FlushDeleted();
    return true;
}

// Transfers that wait for a silent server may hold both workers of the HTTP pool, and the SyncFs
// job the service waits for may be queued behind them: the client ends them (and refuses any new
// one) first, so the job gets a worker, fails at the client's gate and the wait ends.
bool ShutdownSyncFsAfterTransfers()
{
    Http::BeginShutdown();
    ShutdownSyncFs();
    return true;
}

// The HTTP client goes once its queued requests and transfers have ended (at most its wait
// limit; a credential upload's answer is handled by then), then the credential store with the
// web-service headers, so that the next life loads and computes them anew, then the network
// resources with the files of their unsent uploads and unconsumed downloads (no completion can
// reach them any more), and cloud sync with its transfer queue, whose transfers the client has
// ended (a session answer still queued for the main thread finds no manager and is dropped). The
// network document manager joins this step once it is built.
bool ShutdownNetworkServices()
{
    Http::Shutdown();
    ShutdownCloudSyncTransfers();
    CredentialStore::Destroy();
    NetworkResources::Shutdown();
    return true;
}

// The stores go first: their shutdown saves may still ask the file budget for room. The budget
// writes the names still queued for deletion as it goes, some of them queued by upload completions
// of the session log, which goes last (no completion can come any more: the HTTP client is down).
bool ShutdownEventLogs()
{
    EventLogStores::Shutdown();
    EventLogFileBudget::Destroy();
    SessionEventLog::DestroyManager();
    return true;
}

bool ContinueWhenInitialized()
{
    return GetGameEngineState().initialized;
}

bool ReleaseGlobalPrefsObjects()
{
    GlobalPrefsObjectBase::ReleaseAll(GetGameEngineState().restartRequested);
    return true;
}

bool UnregisterPrefsCallbacks()
{
    StyleGuide::UnregisterPreviewCallbacks();
    PropertySet::UnregisterGlobalPrefsCallbacks();
    return true;
}

// Timed text starts from its defaults in the next life, whatever a game changed.
bool ResetTimedTextPrefs()
{
    if (PropertySet* prefs = GetGameEngineState().globalPrefs.GetObject())
    {
        prefs->SetKeyValue(Symbol("Timed Text Seconds Per Letter"), 0.075f);
        prefs->SetKeyValue(Symbol("Timed Text Min Seconds"), 1.0f);
    }
    return true;
}

// The legacy dialogs' timed texts and instances go while the dialog graphs are off.
bool ClearLegacyDialogs()
{
    StopLegacyDialogs();
    return true;
}

// One last update of the legacy dialog UI (while the dialog graphs are off); the runtime state set
// stays cached for the next life.
bool UpdateLegacyDialogUIAndPinRuntimeProps()
{
    UpdateLegacyDialogUIAtShutdown();
    PinDialogRuntimeProps();
    return true;
}

// Both dialog systems' last state: the legacy dialogs' global set and the dialog manager.
bool DestroyDialogGlobalPropsAndDlgManager()
{
    DestroyDialogGlobalProps();
    DlgManager::Destroy();
    return true;
}

bool CallShutdownCallback()
{
    RunScriptShutdownCallback();
    LUAFunction::ReleaseAll();
    return true;
}

bool ShutdownScriptHost()
{
    ReleaseScriptEngineCallbacks();
    StopLifeRowsAt(18);
    return true;
}

// The scene layer's last step: the module property sets, then the rows of the layers from the scene
// layer up stopped, last first (scripting is gone by now).
bool StopSceneLayer()
{
    ReleaseModulePropertySets();
    StopLifeRowsAt(25);
    return true;
}

bool StopSaveLayer()
{
    StopLifeRowsAt(26);
    SaveLoadManager::SetPrefsWriter(nullptr);
    return true;
}

bool ShutdownRender()
{
    RunEngineSteps(EngineStepTable::ShutdownRender);
    MaterialShutdownHook();
    return true;
}

bool DestroyGameWindow()
{
    GameWindow_WTL::Destroy();
    return true;
}

bool ClearGlobalPrefs()
{
    GetGameEngineState().globalPrefs = Handle<PropertySet>();
    return true;
}

// The handle table, the framer and its sets, the disk cache's location, the locations and folders;
// with them what the property layer hung on them (the rows of shutdown step 42).
bool ShutdownResourceTables()
{
    StopLifeRowsAt(42, "resource framer");
    DiskCache::Shutdown();
    StopLifeRowsAt(42);
    return true;
}

bool DestroyStreamCaches()
{
    DiskCache::Destroy();
    DataStreamContainerCache::Destroy();
    StopLifeRowsAt(43);
    return true;
}

bool DestroyAsyncHeapAndDescriptions()
{
    StopLifeRowsAt(46);
    MetaClassDescription::ShutdownAll();
    ForgetMetaRegistrationRows();
    return true;
}

bool FreeLifeBlockAndAllocators()
{
    GameEngineState& state = GetGameEngineState();
    ::operator delete(state.lifeBlock);
    state.lifeBlock = nullptr;
    StopLifeRowsAt(50);
    return true;
}

bool ClearInitialized()
{
    GetGameEngineState().initialized = false;
    return true;
}

bool FlushControllersAndLanguageDatabase()
{
    PlaybackController::FlushDeleted();
    ClearLanguageDatabase();
    return true;
}

bool ShutdownMail()
{
    if (VHGMail* mail = VHGMail::Get())
        mail->Shutdown();
    return true;
}

const EngineStep kShutdownSteps[] = {
    {"1", "return unless initialised", "shell", &ContinueWhenInitialized, nullptr},
    {"2", "MTQueuedActionQueue::Shutdown, MessageRegistry::Destroy", "core", &StopLifeRowsOfStep<2>, nullptr},
    {"3", "VHPlatform::OnEngineShutdown", "platform", nullptr, nullptr},
    {"4", "usage statistics", "prefs", nullptr, &IsShellNotRestarting},
    {"5", "GlobalPrefsObject::ReadAllOfKind", "properties", &ReleaseGlobalPrefsObjects, nullptr},
    {"6", "StyleGuide::UnregisterPreviewCallbacks, UnregisterGlobalPrefsCallbacks", "properties",
     &UnregisterPrefsCallbacks, nullptr},
    {"7", "timed-text preferences", "shell", &ResetTimedTextPrefs, nullptr},
    {"8", "GameEngine::SavePrefs", "prefs", nullptr, nullptr},
    {"9", "shutdown script function, LUAFunction::ReleaseAll", "shell", &CallShutdownCallback, nullptr},
    {"9.1", "IdleManager::RemoveAllIdleGroups", "chore", &EngineStepCall<&StopIdles>, nullptr},
    {"10", "Scene::RemoveAllScenes", "scene", &EngineStepCall<&Scene::RemoveAllScenes>, nullptr},
    {"11", "language database purgable", "language", &EngineStepCall<&ReleaseLanguageDatabaseHold>, nullptr},
    {"12", "InputMapper::ShutdownAll", "input", &ShutdownInputMappersStep, nullptr},
    {"13", "PlaybackController::KillAll", "animation", &EngineStepStandIn, nullptr},
    {"14", "DestroyEngineCommands", "prefs", nullptr, nullptr},
    {"15", "PropertySet::ProcessModifiedSets", "properties", &EngineStepCall<&PropertySet::ProcessModifiedSets>,
     nullptr},
    {"16", "DialogManager::Clear", "dialog", &ClearLegacyDialogs, nullptr},
    {"17", "PropertySet::ProcessModifiedSets", "properties", &EngineStepCall<&PropertySet::ProcessModifiedSets>,
     nullptr},
    {"18", "ShutdownScripting, LuaRef::ClearAll", "script", &ShutdownScriptHost, nullptr},
    {"19", "VarnNetDestroy", "network", &EngineStepCall<&DestroyEngineVarnNet>, nullptr},
    {"20", "ActingPaletteClass::DeleteAllStatus", "chore", &EngineStepCall<&ActingPaletteClass::DeleteAllStatus>,
     nullptr},
    {"21", "legacy dialog update, DialogManager::TouchGlobalProps", "dialog", &UpdateLegacyDialogUIAndPinRuntimeProps,
     nullptr},
    {"22", "DestroyDialogGlobalProps, DlgManager::Destroy", "dialog", &DestroyDialogGlobalPropsAndDlgManager, nullptr},
    {"23", "runtime game logic released", "scene", &EngineStepCall<&GameLogic::Shutdown>, nullptr},
    {"24", "PlaybackController::FlushDeleted, ClearLanguageDatabase", "script", &FlushControllersAndLanguageDatabase,
     nullptr},
    {"25", "agent-module property sets released", "scene", &StopSceneLayer, nullptr},
    {"26", "SaveLoadManager::Shutdown", "save", &StopSaveLayer, nullptr},
    {"27", "cursors, Platform::ReleaseResources, PC input mapping", "platform", nullptr, nullptr},
    {"28", "AsyncLoadQueue::Shutdown", "resources", &StopLifeRowsOfStep<28>, nullptr},
    {"29", "GameEngine::ShutdownRender", "shell", &ShutdownRender, nullptr},
    {"30", "PlaybackController::FlushDeleted", "script", &EngineStepCall<&PlaybackController::FlushDeleted>, nullptr},
    {"31", "preference hooks released, saves in flight go on", "prefs", nullptr, nullptr},
    {"32", "SoundSystem::Shutdown, PlaybackController::FlushDeleted", "sound", &ShutdownSoundSystem, nullptr},
    {"33", "note categories emptied", "language", &EngineStepCall<&NoteCategories::Clear>, nullptr},
    {"34", "VHGMail::Shutdown", "network", &ShutdownMail, nullptr},
    {"35", "ApplicationEnd", "shell", &EngineStepCall<&ApplicationEnd>, nullptr},
    {"36", "destroy the game window", "shell", &DestroyGameWindow, &IsShellNotRestarting},
    {"36.1", "Http transfers ended, SyncFs::Shutdown", "network", &ShutdownSyncFsAfterTransfers, nullptr},
    {"37", "Http, credentials, network resources, documents, cloud sync", "network", &ShutdownNetworkServices, nullptr},
    {"38", "EventLogStores, EventLogFileBudget, EventLogUploadRegistry", "network", &ShutdownEventLogs, nullptr},
    // The preferences' save went on meanwhile: its flush to disk overlapped the stores' own. Still
    // before the job scheduler stops, which would cancel a save not yet run.
    {"38.1", "wait for asynchronous preference saves", "prefs", nullptr, nullptr},
    {"39", "Blowfish::ReleaseGlobal", "streams", &EngineStepCall<&Blowfish::ReleaseGlobal>, nullptr},
    {"40", "clear the global preferences", "shell", &ClearGlobalPrefs, nullptr},
    {"41", "ObjCacheMgr::Shutdown", "resources", &StopLifeRowsOfStep<41>, nullptr},
    {"42", "HandleObjectInfoTable, framer, disk cache, patch sets, locations", "resources", &ShutdownResourceTables,
     nullptr},
    {"43", "DataStreamContainerCache, DiskCache, CachePageAllocator destroyed", "streams", &DestroyStreamCaches,
     nullptr},
    {"44", "CallbackQueues, JobScheduler, HTTP pool destroyed", "core", &StopLifeRowsOfStep<44>, nullptr},
    {"45", "Platform::Destroy", "platform", nullptr, nullptr},
    {"46", "AsyncHeap::Destroy, MetaClassDescription::ShutdownAll", "core", &DestroyAsyncHeapAndDescriptions, nullptr},
    {"47", "delete the console", "core", &StopLifeRowsOfStep<47>, nullptr},
    {"48", "EventLogger::Shutdown", "core", &StopLifeRowsOfStep<48>, nullptr},
    {"49", "ThreadContexts::Shutdown, EventPool::Destroy", "core", &StopLifeRowsOfStep<49>, nullptr},
    {"50", "free the four-byte block, ShutdownAllocators", "core", &FreeLifeBlockAndAllocators, nullptr},
    {"51", "clear the initialised flag", "shell", &ClearInitialized, nullptr},
};

bool FlushObjectCache()
{
    if (ObjCacheMgr* cache = ObjCacheMgr::Get())
        cache->FlushCache();
    return true;
}

bool StopRenderThread()
{
    RenderThread::LockDevice();
    StopShellRenderThread();
    // The render thread's passes run whoever holds the device: the overlays go once it has stopped.
    OverlayManager::Destroy();
    ReleaseStaticResourceHandles();
    DisconnectFrameUpdates();
    return true;
}

// A restart keeps the device, swap chain, effects, render targets and resource managers, and the
// static geometry; only the static handles let go.
bool ContinueUnlessRestarting()
{
    if (!GetGameEngineState().restartRequested)
        return true;
    ReleaseStaticResourceHandles();
    return false;
}

// The shadow cache's texture, the pooled render targets and the effect system go before the device
// they draw with; the GFX resources waiting for deletion go with it, the render resource manager after the swap chain,
// and the device last.
bool ReleaseDevice()
{
    ReleaseEnvLightShadowCache();
    RenderTargetPool::Shutdown();
    ReleaseStaticTextures();
    ShutdownEffects();
    DestroyGFXResourceManager();
    RenderDevice::ReleaseSwapChain();
    DestroyRenderResourceManager();
    ReleaseRenderDevice();
    return true;
}

const EngineStep kShutdownRenderSteps[] = {
    {"29.1", "ObjCacheMgr eviction pass and flush", "resources", &FlushObjectCache, nullptr},
    {"29.2", "RenderThread::LockDevice, OverlayManager::Destroy, RenderThread::Shutdown", "render", &StopRenderThread,
     nullptr},
    {"29.3", "ObjCacheMgr eviction pass and flush", "resources", &FlushObjectCache, nullptr},
    {"29.4", "effect buffers, render features, frame heap", "render", &DestroyRenderHeapsAndFeatures, nullptr},
    {"29.5", "ReleaseStaticRenderHandles on a restart", "render", &ContinueUnlessRestarting, nullptr},
    {"29.6", "device teardown, RenderDevice::ReleaseSwapChain", "render", &ReleaseDevice, nullptr},
};

} // namespace

EngineStepList GetShutdownSteps()
{
    return {kShutdownSteps, sizeof(kShutdownSteps) / sizeof(kShutdownSteps[0]), nullptr};
}

EngineStepList GetShutdownRenderSteps()
{
    return {kShutdownRenderSteps, sizeof(kShutdownRenderSteps) / sizeof(kShutdownRenderSteps[0]), nullptr};
}
