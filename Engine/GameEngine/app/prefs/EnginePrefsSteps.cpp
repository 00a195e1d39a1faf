#include "app/prefs/EnginePrefsSteps.h"

#include "address/ResourceLogicalLocation.h"
#include "app/GameEngine.h"
#include "app/commandline/EngineCommands.h"
#include "app/prefs/AsyncSavePrefs.h"
#include "app/prefs/EnginePrefs.h"
#include "app/prefs/UsageStatistics.h"
#include "app/shell/EngineSteps.h"
#include "core/thread/FrameTimer.h"
#include "core/thread/VHPlatform.h"
#include "properties/GlobalPrefs.h"
#include "properties/PropertySet.h"
#include "script/EngineControl.h"

namespace
{
// A row's function that ends its table only when it answers false: these steps never do, whatever
// they found (a missing user folder leaves the preferences as the earlier layers gave them).
bool StepCreateUserLocation()
{
    return CreateUserLocation() || true;
}
bool StepCreateTempLocations()
{
    return CreateTempLocations() || true;
}
bool StepLoadUserPrefs()
{
    StartEnginePrefs();
    LoadUserPrefs();
    return true;
}
bool StepLoadProjectProps()
{
    LoadProjectProps();
    return true;
}
bool StepRegisterEngineCommands()
{
    RegisterEngineCommands();
    return true;
}
bool StepApplyPrefs()
{
    ApplyPrefs(false);
    return true;
}
bool StepRecordUsageShutdown()
{
    if (PropertySet* prefs = GetGlobalPrefs().GetObject())
        RecordUsageShutdown(*prefs, FrameTimer::GetGameClock());
    return true;
}
bool StepSavePrefs()
{
    SavePrefs();
    return true;
}
bool StepDestroyEngineCommands()
{
    DestroyEngineCommands();
    return true;
}
bool StepStopPrefsLeavingSavesInFlight()
{
    StopEnginePrefsLeavingSavesInFlight();
    return true;
}
bool StepWaitForPrefsSaves()
{
    WaitForAsyncSavePrefs();
    return true;
}

void ResetSystemHardwareOfPlatform()
{
    if (VHPlatform* platform = VHPlatform::Get())
        platform->ResetSystemHardware();
}

const EngineStepFill kEnginePrefsSteps[] = {
    {EngineStepTable::Initialize, "36", &StepCreateUserLocation},
    {EngineStepTable::Initialize, "37", &StepCreateTempLocations},
    {EngineStepTable::Initialize, "38", &StepLoadUserPrefs},
    {EngineStepTable::Initialize, "39", &StepLoadProjectProps},
    {EngineStepTable::Initialize, "59", &StepRegisterEngineCommands},
    {EngineStepTable::Initialize, "62", &StepApplyPrefs},
    {EngineStepTable::Shutdown, "4", &StepRecordUsageShutdown},
    {EngineStepTable::Shutdown, "8", &StepSavePrefs},
    {EngineStepTable::Shutdown, "14", &StepDestroyEngineCommands},
    {EngineStepTable::Shutdown, "31", &StepStopPrefsLeavingSavesInFlight},
    {EngineStepTable::Shutdown, "38.1", &StepWaitForPrefsSaves},
};
} // namespace

bool InstallEnginePrefs()
{
    const bool all = FillEngineSteps(kEnginePrefsSteps);
    EngineControl& control = GetEngineControl();
    control.postQuit = &GameEngine::RequestQuit;
    control.postExit = &GameEngine::RequestExit;
    control.setResetFlags = &GameEngine::SetResetFlags;
    control.getResetFlags = &GameEngine::GetResetCode;
    control.requestReset = &GameEngine::RequestReset;
    control.resetSystemHardware = &ResetSystemHardwareOfPlatform;
    control.setResetUserBit = &GameEngine::SetResetUserBit;
    control.getResetUserBit = &GameEngine::GetResetUserBit;
    control.setDoPostUpdateScriptCall = &GameLoop::SetDoPostUpdateScriptCall;
    control.addBuildVersionInfo = &GameEngine::AddBuildVersionInfo;
    control.getBuildVersionInfo = &GameEngine::GetBuildVersionInfo;
    return all;
}
