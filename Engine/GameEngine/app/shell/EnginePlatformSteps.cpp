#include "app/shell/EnginePlatformSteps.h"

#include "address/ResourceConcreteLocation.h"
#include "app/GameEngine.h"
#include "app/Platform_PC.h"
#include "app/input/InputSteps.h"
#include "app/platform/ConsoleServiceScriptFunctions.h"
#include "app/platform/PendingSystemMessages.h"
#include "app/platform/Platform.h"
#include "app/platform/PlatformScriptFunctions.h"
#include "app/platform/SocialScriptFunctions.h"
#include "app/platform/StoreClients.h"
#include "app/platform/SystemErrorText.h"
#include "app/prefs/EnginePrefsHooks.h"
#include "app/shell/EngineCloudSyncSteps.h"
#include "app/shell/EngineSteps.h"
#include "app/shell/ShellRenderFrames.h"
#include "app/shell/ShellScriptSlots.h"
#include "app/window/ViewportScriptFigures.h"
#include "core/thread/FrameTimer.h"
#include "core/thread/VHPlatform.h"
#include "render/RenderDeviceCreation.h"
#include "scene/render/RenderView.h"
#include "script/ScriptHostHooks.h"

namespace
{

// A row that asks the installed platform, when there is one.
template <void (VHPlatform::*Call)()>
bool PlatformStep()
{
    if (VHPlatform* platform = VHPlatform::Get())
        (platform->*Call)();
    return true;
}

// A render device that cannot be created is fatal at start-up: the system's text of the result code
// in a "DirectX Error" box, then the process ends with 1 (nothing is torn down).
void ShowDirectXError(int32_t result)
{
    Platform_PC::ShowFatalErrorBox(String("DirectX Error"), ErrorTextFromHResult(static_cast<uint32_t>(result)));
}

bool UpdateSystemMessages()
{
    PendingSystemMessages::Get().Update();
    return true;
}

bool IsPlatformSuspended()
{
    VHPlatform* platform = VHPlatform::Get();
    return platform != nullptr && platform->IsSuspended();
}

// The preferences' folders, registered under the names the resource system knows them by.
using PlatformFolderCall = void (Platform_PC::*)(Ptr<ResourceConcreteLocation>&, Symbol, const String&);
template <PlatformFolderCall Call, const char* Name>
Ptr<ResourceConcreteLocation> PlatformFolder(const String& projectName)
{
    Ptr<ResourceConcreteLocation> location;
    if (Platform_PC* platform = Platform::Get())
        (platform->*Call)(location, Symbol(Name), projectName);
    return location;
}
constexpr char kUserFolderLocationName[] = "<User>/";
constexpr char kTempFolderLocationName[] = "<Temp>/";
constexpr char kDiskCacheFolderLocationName[] = "<DiskCache>/";

// The cursors and the game pad go first, then the platform's resources, then the PC input mapping.
bool ReleaseCursorsPlatformAndInputMapping()
{
    ShutdownCursorsAndDevices();
    Platform::ReleaseResources();
    DestroyPlatformInputMapping();
    return true;
}

// The platform's script functions come and go with the platform object they call, and so do the
// social-login functions (the service they call is made later, by step 68, and asked at each call).
// So do the script host's store queries.
bool CreatePlatformWithScriptFunctions()
{
    Platform::Create();
    AddPlatformScriptFunctions();
    AddConsoleServiceScriptFunctions();
    AddSocialScriptFunctions();
    GetScriptHostHooks().stores = ScriptStoreHooks{&IsSteamActive, &IsGalaxyLoaded};
    return true;
}

bool DestroyPlatformWithScriptFunctions()
{
    GetScriptHostHooks().stores = ScriptStoreHooks();
    RemoveSocialScriptFunctions();
    RemoveConsoleServiceScriptFunctions();
    RemovePlatformScriptFunctions();
    Platform::Destroy();
    return true;
}

const EngineStepFill kEnginePlatformSteps[] = {
    {EngineStepTable::Initialize, "16", &CreatePlatformWithScriptFunctions},
    {EngineStepTable::Initialize, "33", &PlatformStep<&VHPlatform::MountWorkingDirectory>},
    {EngineStepTable::Initialize, "35", &EngineStepCall<&Platform::LoadPlatformData>},
    {EngineStepTable::Shutdown, "3", &PlatformStep<&VHPlatform::OnEngineShutdown>},
    {EngineStepTable::Shutdown, "27", &ReleaseCursorsPlatformAndInputMapping},
    {EngineStepTable::Shutdown, "45", &DestroyPlatformWithScriptFunctions},
    {EngineStepTable::Frame, "8", &UpdateSystemMessages},
};

} // namespace

bool InstallEnginePlatform()
{
    const bool all = FillEngineSteps(kEnginePlatformSteps);
    FrameTimer::SetSuspendedQuery(&IsPlatformSuspended);
    SetRenderViewQuery(&QueryShellRenderView);
    InstallShellWindowModeHooks();
    SetRenderDeviceFailureHook(&ShowDirectXError);
    InstallViewportScriptFigures();
    InstallShellScriptSlots();
    Platform::SetEngineResetHooks(&GameEngine::RequestReset, &GameEngine::IsResetRequested);
    EnginePrefsHooks& hooks = GetEnginePrefsHooks();
    hooks.platform.createUserLocation = &PlatformFolder<&Platform_PC::CreateUserLocation, kUserFolderLocationName>;
    hooks.platform.getTempFolder = &PlatformFolder<&Platform_PC::GetTempFolder, kTempFolderLocationName>;
    hooks.platform.getDiskCacheLocation =
        &PlatformFolder<&Platform_PC::GetDiskCacheLocation, kDiskCacheFolderLocationName>;
    hooks.platform.startCloudSync = &StartEngineCloudSync;
    return all;
}
