#include "app/GameEngine.h"

#include "app/Platform_PC.h"
#include "app/commandline/CommandLine.h"
#include "app/headless/GameWindow_WTL.h"
#include "app/input/InputMapper.h"
#include "app/input/InputSteps.h"
#include "app/platform/Platform.h"
#include "app/platform/SocialService.h"
#include "app/prefs/EnginePrefs.h"
#include "app/prefs/EnginePrefsHooks.h"
#include "app/shell/ConsoleEcho.h"
#include "app/shell/EngineStepTables.h"
#include "app/shell/GameEngineState.h"
#include "app/shell/LifeStartUpRows.h"
#include "app/shell/ShellRenderFrames.h"
#include "chore/ChoreSharedStatics.h"
#include "chore/StyleSwitches.h"
#include "core/diag/ConsoleBase.h"
#include "core/thread/FrameTimer.h"
#include "core/thread/ThreadContext.h"
#include "dialog/DialogBase.h"
#include "dialog/LegacyDialogTeardown.h"
#include "dlg/Dlg.h"
#include "dlg/DlgManager.h"
#include "dlg/DlgSystem.h"
#include "language/LanguageDatabase.h"
#include "language/LanguageStartUp.h"
#include "language/LipSync2.h"
#include "language/Localization.h"
#include "network/CredentialStore.h"
#include "network/Http.h"
#include "network/NetworkResources.h"
#include "network/eventlog/EventLogFileBudget.h"
#include "network/eventlog/EventLogStores.h"
#include "network/eventlog/SessionEventLog.h"
#include "network/syncfs/SyncFsService.h"
#include "network/voting/VarnNet.h"
#include "properties/GlobalPrefs.h"
#include "properties/GlobalPrefsObject.h"
#include "render/EffectParameterBufferCache.h"
#include "render/GFXPlatform.h"
#include "render/RenderSetUpSteps.h"
#include "render/StaticRenderResources.h"
#include "render/config/RenderDevice.h"
#include "render/config/RenderFeatures.h"
#include "render/effects/EffectStartUp.h"
#include "render/materials/MaterialTables.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "resources/framer/ResourceFramer.h"
#include "save/SaveLoadManager.h"
#include "scene/SceneUniqueIds.h"
#include "scene/agent/AgentModules.h"
#include "scene/logic/GameLogic.h"
#include "script/host/ScriptManager.h"
#include "sound/SoundSystem.h"
#include "streams/Blowfish.h"
#include "streams/DataStreamContainerCache.h"
#include "streams/DiskCache.h"

#include "text/OverlayManager.h"
#include <cstdio>
#include <new>

namespace
{

// The fatal error kind of a render device that cannot start.
constexpr int32_t kRenderDeviceError = 1;

bool StoreCommandLine()
{
    SetCommandLineText(GetGameEngineState().givenCommandLine);
    return true;
}

bool TakeLifeBlock()
{
    GameEngineState& state = GetGameEngineState();
    if (state.lifeBlock == nullptr)
        state.lifeBlock = ::operator new(4, std::nothrow);
    return true;
}

// Once per process: a restart keeps the start time.
bool TakeStartTime()
{
    GameEngineState& state = GetGameEngineState();
    if (state.startTime == 0)
        state.startTime = GetCurrentTime64();
    return true;
}

// Every layer's registration calls, in the start-up table's order, then the application's; the
// reflection layer's rows start with them.
bool RegisterEveryType()
{
    RegisterLifeTypes();
    RegisterInputMapperTypes();
    StartLifeRowsAt(10);
    return true;
}

// The console row, and the executable's echo of what it is told.
bool StartConsole()
{
    StartLifeRowsAt(12);
    ConsoleEcho::Attach(GetEngineConsole());
    return true;
}

// The cache of decompressed container windows that every container read of the life goes through.
bool CreateContainerWindowCache()
{
    return DataStreamContainerCache::Create();
}

Handle<PropertySet> CurrentGlobalPrefs()
{
    return GetGameEngineState().globalPrefs;
}

bool CreateGlobalPrefs()
{
    GameEngineState& state = GetGameEngineState();
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    MetaClassDescription* type = GetMetaClassDescription<PropertySet>();
    void* prefs = type != nullptr ? type->New() : nullptr;
    if (cache == nullptr || prefs == nullptr)
        return true;
    HandleBase handle = cache->AddObject(ResourceAddress("vhcache:prefs.prop"), prefs, type);
    if (HandleObjectInfo* record = handle.GetHandleObjectInfo())
    {
        record->SetNonPurgable(true);
        state.globalPrefs = Handle<PropertySet>(record);
    }
    SetGlobalPrefsGetter(&CurrentGlobalPrefs);
    return true;
}

bool InitializeRender()
{
    RunEngineSteps(EngineStepTable::InitializeRender);
    MaterialInitHook();
    return true;
}

bool MountGameData()
{
    ResourceFramer* framer = GetResourceDirectories();
    if (framer == nullptr)
        return true;
    framer->MountGameData();
    return true;
}

// Content downloaded in earlier runs waits in the framer once the cloud sync and SyncFs have
// restored it: a second mount maps it in before any script runs. Nothing waits on most starts.
bool MountRestoredGameData()
{
    ResourceFramer* framer = GetResourceDirectories();
    if (framer != nullptr && framer->GetWaitingDirectoryCount() != 0)
        framer->MountGameData();
    return true;
}

// Then the property layer's rows: the key lookup of core's callback rings and the resource sets'
// preference keys.
bool RegisterGlobalPrefsCallbacks()
{
    PropertySet::RegisterGlobalPrefsCallbacks();
    StartLifeRowsAt(41);
    return true;
}

// The scene layer's first step: scene ids count from 1 again, and the rows of the layers from the
// scene layer up start here, before scripting boots (step 64), so that "_boot.lua" finds their
// script functions, agent modules and slots.
bool StartSceneLayer()
{
    ResetSceneUniqueIds();
    StartLifeRowsAt(14);
    return true;
}

// The engine-made property sets of the object cache that a life needs before the game's scripts:
// the agent modules' sets, and the legacy dialog element kinds' default sets, the parents of every
// element instance's run-time state.
bool LoadAgentModulePropertySets()
{
    LoadModulePropertySets();
    ReadUseNewStyleIdles();
    CreateDefaultDialogElementProps();
    return true;
}

// The save layer's rows (the save/load manager and its script functions); the manager saves the
// preferences after every save to an address.
// The network layer cannot see the application: the shell tells it whether a command line started
// the engine (no session log is kept then).
bool InitializeSessionEventLog()
{
    if (SessionEventLog* session = GetSessionEventLog())
        session->Initialize(HasCommandLine());
    return true;
}

bool StartSaveLayer()
{
    SaveLoadManager::SetPrefsWriter(&SavePrefs);
    StartLifeRowsAt(61);
    return true;
}

// The sound system, then the sound layer's rows (its slots in the resource sets and the sound event
// resources).
bool StartSoundLayer()
{
    SoundSystem::Initialize();
    StartLifeRowsAt(52);
    return true;
}

bool InitializeGameLogic()
{
    GameLogic::Initialize();
    return true;
}

bool BootScriptingForLife()
{
    BootScripting(false, true);
    return true;
}

bool RunProjectScript()
{
    ScriptManager::RunProjectScript();
    return true;
}

// The project's languages; the preferences' language slots are filled before the preference step
// (62) binds them, and the language script functions before scripting boots (64). Loaded dialogs
// whose lines live in a side file follow "Game Language" (a fallback to English writes the key
// again, so they follow that too).
bool StartLocalizationForLife()
{
    EnginePrefsHooks& hooks = GetEnginePrefsHooks();
    hooks.language.setLanguageDatabase = &SetLanguageDatabase;
    hooks.language.setCurLanguage = static_cast<void (*)(const String&)>(&SetCurLanguage);
    hooks.language.repointLanguageDatabases = &Dlg::OnLanguageChanged;
    hooks.language.applyPlatformLanguage = &LoadProjectLanguageSettings;
    LipSync2::InstallProjectCallbacks();
    StartLocalization();
    InitLocalization();
    return true;
}

// The window mode and size the preferences ask for (the project's "Window Size" among them) reach
// the back buffer now, before any script runs: scripts place and measure in the size every frame
// will have. The third frame applies the window mode again, which then changes nothing.
bool ApplyPreferredDeviceSettings()
{
    ApplyShellWindowedPreference();
    ReapplyShellDeviceSettings();
    return true;
}

// Made by the first initialisation and kept across restarts.
bool MakeSocialService()
{
    CreateSocialService();
    return true;
}

const EngineStep kInitializeSteps[] = {
    {"1", "store the command-line text", "shell", &StoreCommandLine, nullptr},
    {"2", "take a four-byte block", "shell", &TakeLifeBlock, nullptr},
    {"3", "GetCurrentTime64", "shell", &TakeStartTime, nullptr},
    {"4", "ThreadContexts::Shutdown", "core", &EngineStepCall<&ThreadContexts::Shutdown>, nullptr},
    {"5", "InitializeAllocators", "core", &StartLifeRowsOfStep<5>, nullptr},
    {"6", "EventPool::Create", "core", &StartLifeRowsOfStep<6>, nullptr},
    {"7", "RegisterMainThread", "core", &StartLifeRowsOfStep<7>, nullptr},
    {"8", "resource-address registry lock", "address", &EngineStepStandIn, nullptr},
    {"9", "EventLogger::Initialize", "core", &StartLifeRowsOfStep<9>, nullptr},
    {"10", "RegisterMetaTypes", "meta", &RegisterEveryType, nullptr},
    {"11", "FrameTimer previous stamp", "shell", &EngineStepCall<&FrameTimer::ResetPreviousStamp>, nullptr},
    {"12", "ConsoleBase", "core", &StartConsole, nullptr},
    {"13", "HandleObjectInfoTable::Initialize", "resources", &StartLifeRowsOfStep<13>, nullptr},
    {"14", "unique-id counter", "scene", &StartSceneLayer, nullptr},
    {"15", "ObjCacheMgr", "resources", &StartLifeRowsOfStep<15>, nullptr},
    {"16", "Platform::Create", "platform", nullptr, nullptr},
    {"17", "CreateHttpThreadPool", "core", &StartLifeRowsOfStep<17>, nullptr},
    {"18", "JobScheduler::Create", "core", &StartLifeRowsOfStep<18>, nullptr},
    {"19", "CallbackQueues::Create", "core", &StartLifeRowsOfStep<19>, nullptr},
    {"20", "AsyncHeap::Create", "core", &StartLifeRowsOfStep<20>, nullptr},
    {"21", "MTQueuedActionQueue::Initialize", "core", &StartLifeRowsOfStep<21>, nullptr},
    {"22", "MessageRegistry::Create", "core", &StartLifeRowsOfStep<22>, nullptr},
    {"23", "CachePageAllocator::Create", "streams", &StartLifeRowsOfStep<23>, nullptr},
    {"24", "DataStreamContainerCache::Create", "streams", &CreateContainerWindowCache, nullptr},
    {"25", "DiskCache::Create", "streams", &EngineStepCall<&DiskCache::Create>, nullptr},
    {"26", "ResourceFramer::Initialize", "resources", &StartLifeRowsOfStep<26>, nullptr},
    {"27", "Http::Initialize", "network", &EngineStepCall<&Http::Initialize>, nullptr},
    {"28", "GetLegacyCipher", "streams", &EngineStepCall<&GetLegacyCipher>, nullptr},
    {"29", "global preferences", "shell", &CreateGlobalPrefs, nullptr},
    {"30", "VarnNetCreate", "network", &CreateEngineVarnNet, nullptr},
    {"31", "GameEngine::InitializeRender", "shell", &InitializeRender, nullptr},
    {"32", "CreateRootLocation", "address", &StartLifeRowsOfStep<32>, nullptr},
    {"33", "VHPlatform::MountWorkingDirectory", "platform", nullptr, nullptr},
    {"34", "MountGameData", "resources", &MountGameData, nullptr},
    {"35", "Platform::LoadPlatformData", "platform", nullptr, nullptr},
    {"36", "GameEngine::CreateUserLocation", "prefs", nullptr, nullptr},
    {"36.1", "SyncFs::Initialize", "network", &EngineStepCall<&InitializeSyncFs>, nullptr},
    {"36.2", "MountGameData (restored content)", "resources", &MountRestoredGameData, nullptr},
    {"37", "GameEngine::CreateTempLocations", "prefs", nullptr, nullptr},
    {"38", "GameEngine::LoadUserPrefs", "prefs", nullptr, nullptr},
    {"39", "GameEngine::LoadProjectProps", "prefs", nullptr, nullptr},
    {"40", "InitLocalization", "language", &StartLocalizationForLife, nullptr},
    {"41", "RegisterGlobalPrefsCallbacks", "properties", &RegisterGlobalPrefsCallbacks, nullptr},
    {"42", "GlobalPrefsObject::ReadAll", "properties", &EngineStepCall<&GlobalPrefsObjectBase::ReadAll>, nullptr},
    {"43", "CredentialStore::Create", "network", &EngineStepCall<&CredentialStore::Create>, nullptr},
    {"44", "NetworkResources::Initialize", "network", &EngineStepCall<&NetworkResources::Initialize>, nullptr},
    {"45", "AsyncLoadQueue", "resources", &StartLifeRowsOfStep<45>, nullptr},
    {"46", "EventLogFileBudget::Create", "network", &EngineStepCall<&EventLogFileBudget::Create>, nullptr},
    {"47", "EventLogUploadRegistry::Create", "network", &EngineStepCall<&SessionEventLog::CreateManager>, nullptr},
    {"48", "EventLogStores::Initialize", "network", &EngineStepCall<&EventLogStores::Initialize>, nullptr},
    {"49", "SessionEventLog::Initialize", "network", &InitializeSessionEventLog, nullptr},
    {"50", "LoadDefaultFont", "text", &EngineStepCall<&LoadDefaultFont>, nullptr},
    {"51", "InitEffects", "render", &EngineStepCall<&InitEffects>, nullptr},
    {"52", "SoundSystem::Initialize", "sound", &StartSoundLayer, nullptr},
    {"53", "RegisterRawInput", "input", &RegisterRawInputStep, nullptr},
    {"54", "DirectInput game pads", "input", &InitGamepadsStep, nullptr},
    {"55", "PlatformInputMapper::BuildPCMappings", "input", &BuildPlatformInputMappingStep, nullptr},
    {"56", "LoadModulePropertySets", "scene", &LoadAgentModulePropertySets, nullptr},
    {"57", "InitUnitWeightTable", "animation", &EngineStepStandIn, nullptr},
    {"58", "cursor start-up", "input", &StartCursorsStep, nullptr},
    {"59", "RegisterEngineCommands", "prefs", nullptr, nullptr},
    {"60", "runtime game logic", "scene", &InitializeGameLogic, nullptr},
    {"61", "SaveLoadManager::Initialize", "save", &StartSaveLayer, nullptr},
    {"62", "GameEngine::ApplyPrefs", "prefs", nullptr, nullptr},
    {"62.1", "RenderDevice::ReapplySettings", "render", &ApplyPreferredDeviceSettings, nullptr},
    {"63", "OverlayManager::Create", "text", &EngineStepCall<&OverlayManager::Create>, nullptr},
    {"64", "BootScripting", "script", &BootScriptingForLife, nullptr},
    {"65", "ScriptManager::RunProjectScript", "script", &RunProjectScript, nullptr},
    {"66", "DlgManager::Create", "dialog", &EngineStepCall<&DlgManager::Create>, &IsDlgSystemEnabled},
    {"67", "GetThreadContext", "core", &EngineStepCall<&GetThreadContext>, nullptr},
    {"68", "CreateSocialService", "network", &MakeSocialService, nullptr},
};

// The render thread starts once the render feature table exists (which builds the built-in render
// target and post-effect tables for its level).
void StartRenderFeaturesAndThread()
{
    RenderFeatures::Create();
    CreateEffectParameterBufferCache();
    ConnectFrameUpdates();
    StartShellRenderThread();
}

bool WindowMissingOrNew()
{
    GameWindow_WTL* window = GameWindow_WTL::Get();
    if (window != nullptr && window->GetHandle() != 0)
    {
        // The kept device's creation jobs run on this life's workers, as they did on the last one's.
        ApplyGFXPlatformJobLimit();
        StartRenderFeaturesAndThread();
        return false; // a restart keeps its window and device
    }
    GameWindow_WTL::Destroy();
    return true;
}

bool CreateGameWindow()
{
    // What the window's own messages ask of the shell: closing quits, power suspends.
    GameWindowHooks& hooks = GetGameWindowHooks();
    hooks.quit = &GameEngine::RequestQuit;
    hooks.setSuspended = &GameEngine::SetSuspended;
    hooks.isWindowed = &RenderDevice::IsWindowed;
    GameWindow_WTL::Create(GetGameEngineState().globalPrefs.GetObject());
    return true;
}

// A device that cannot start is fatal: the platform reports it and the process ends with 1 at once
// (threads of the engine are still running; nothing is torn down).
bool ApplyDeviceSettings()
{
    if (ApplyShellDeviceSettings(GameWindow_WTL::Get()))
        return true;
    Platform::Create(); // nothing when the start-up made it already
    Platform::Get()->ShowMessageBox(kRenderDeviceError);
    return false; // not reached: the report ends the process
}

// The material tables are written before the render thread exists, so every thread that draws reads
// them finished and without locks; the static render resources likewise, made on the game thread.
bool StartRenderThread()
{
    BuildMaterialTables();
    // Without a device (no window could be made) there is nothing to make textures on.
    if (RenderDevice::GetDevice() != nullptr && !CreateStaticTextures())
        return false;
    StartRenderFeaturesAndThread();
    return true;
}

const EngineStep kInitializeRenderSteps[] = {
    {"31.1", "render heaps, layouts and resource managers", "render", &CreateRenderHeapsAndLayouts, nullptr},
    {"31.2", "RenderThread::Start on a kept window", "render", &WindowMissingOrNew, nullptr},
    {"31.3", "GameWindow_WTL", "shell", &CreateGameWindow, nullptr},
    {"31.4", "RenderThread::Shutdown", "render", &EngineStepCall<&StopShellRenderThread>, nullptr},
    {"31.5", "ApplyDeviceSettings", "render", &ApplyDeviceSettings, nullptr},
    {"31.6", "RenderThread::Start, BuildMaterialTables", "render", &StartRenderThread, nullptr},
};

} // namespace

EngineStepList GetInitializeSteps()
{
    return {kInitializeSteps, sizeof(kInitializeSteps) / sizeof(kInitializeSteps[0]), nullptr};
}

EngineStepList GetInitializeRenderSteps()
{
    return {kInitializeRenderSteps, sizeof(kInitializeRenderSteps) / sizeof(kInitializeRenderSteps[0]), nullptr};
}
