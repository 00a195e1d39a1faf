#include "app/shell/EnginePlatformSteps.h"

#include "app/GameEngine.h"
#include "app/Platform_PC.h"
#include "app/platform/PendingSystemMessages.h"
#include "app/platform/Platform.h"
#include "app/prefs/EnginePrefsHooks.h"
#include "app/shell/EngineSteps.h"
#include "address/ResourceConcreteLocation.h"
#include "core/thread/FrameTimer.h"
#include "core/thread/VHPlatform.h"

namespace
{

bool StepCreatePlatform()
{
    Platform::Create();
    return true;
}

bool StepMountWorkingDirectory()
{
    if (VHPlatform* platform = VHPlatform::Get())
        platform->MountWorkingDirectory();
    return true;
}

bool StepLoadPlatformData()
{
    Platform::LoadPlatformData();
    return true;
}

bool StepNotifyEngineShutdown()
{
    if (VHPlatform* platform = VHPlatform::Get())
        platform->OnEngineShutdown();
    return true;
}

// Cursors and the PC input mapping are not built: only the platform's resources are released.
bool StepReleasePlatformResources()
{
    Platform::ReleaseResources();
    return true;
}

bool StepDestroyPlatform()
{
    Platform::Destroy();
    return true;
}

bool StepUpdateSystemMessages()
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
constexpr char kUserLocationName[] = "<User>/";
constexpr char kTempLocationName[] = "<Temp>/";
constexpr char kDiskCacheLocationName[] = "<DiskCache>/";

struct EnginePlatformStepRow
{
    EngineStepTable table;
    const char* id;
    bool (*function)();
};

const EnginePlatformStepRow kEnginePlatformSteps[] = {
    {EngineStepTable::Initialize, "16", &StepCreatePlatform},
    {EngineStepTable::Initialize, "33", &StepMountWorkingDirectory},
    {EngineStepTable::Initialize, "35", &StepLoadPlatformData},
    {EngineStepTable::Shutdown, "3", &StepNotifyEngineShutdown},
    {EngineStepTable::Shutdown, "27", &StepReleasePlatformResources},
    {EngineStepTable::Shutdown, "45", &StepDestroyPlatform},
    {EngineStepTable::Frame, "8", &StepUpdateSystemMessages},
};

} // namespace

bool InstallEnginePlatform()
{
    bool all = true;
    for (const EnginePlatformStepRow& row : kEnginePlatformSteps)
        all = FillEngineStep(row.table, row.id, row.function) && all;
    FrameTimer::SetSuspendedQuery(&IsPlatformSuspended);
    Platform::SetEngineResetHooks(&GameEngine::RequestReset, &GameEngine::IsResetRequested);
    EnginePrefsHooks& hooks = GetEnginePrefsHooks();
    hooks.createUserLocation = &PlatformFolder<&Platform_PC::CreateUserLocation, kUserLocationName>;
    hooks.getTempFolder = &PlatformFolder<&Platform_PC::GetTempFolder, kTempLocationName>;
    hooks.getDiskCacheLocation = &PlatformFolder<&Platform_PC::GetDiskCacheLocation, kDiskCacheLocationName>;
    return all;
}
