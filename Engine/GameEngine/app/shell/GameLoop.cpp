#include "app/GameEngine.h"

#include "animation/AnimationManager.h"
#include "app/headless/GameWindow_WTL.h"
#include "app/input/InputSteps.h"
#include "app/platform/StoreClients.h"
#include "app/platform/TextEntryDialogs.h"
#include "app/shell/EngineCloudSyncSteps.h"
#include "app/shell/EngineStepTables.h"
#include "app/shell/GameEngineState.h"
#include "app/shell/GameLoopState.h"
#include "app/shell/ShellRenderFrames.h"
#include "chore/ChoreInst.h"
#include "core/diag/EventLogger.h"
#include "core/jobs/CallbackQueues.h"
#include "core/jobs/MTQueuedActionQueue.h"
#include "core/object/Periodic.h"
#include "core/thread/FrameTimer.h"
#include "dialog/DialogManager.h"
#include "movement/Mover.h"
#include "movement/NavCam.h"
#include "movement/PathMover.h"
#include "movement/WalkAnimator.h"
#include "network/eventlog/EventLogFileBudget.h"
#include "network/syncfs/SyncFsService.h"
#include "network/voting/VarnNet.h"
#include "playback/PlaybackController.h"
#include "properties/GlobalPrefs.h"
#include "properties/PropertySet.h"
#include "render/config/RenderDevice.h"
#include "render/effects/QXEffectPreload.h"
#include "resources/AsyncLoadQueue.h"
#include "resources/MemoryReclaim.h"
#include "resources/ObjCacheMgr.h"
#include "save/SaveLoadManager.h"
#include "scene/Scene.h"
#include "scene/camera/CameraLayer.h"
#include "scene/logic/Trigger.h"
#include "scene/render/RenderControl.h"
#include "script/host/ScriptManager.h"
#include "sound/SoundSystem.h"
#include "streams/DiskCache.h"
#include "text/OverlayManager.h"

namespace
{

constexpr float kSlowFrameSeconds = 0.5f;
// The property-change pass that runs between the frame's updates.
constexpr auto kPropagateChanges = &EngineStepCall<&PropertySet::ProcessModifiedSets>;

// The frame delta is stored only by FrameTimer::Wait (row 3, before every row that asks this) and by
// the frame timer's test helpers, which no row calls: its answer is the same for every row of a frame,
// so the table asks it once.
bool PositiveDelta()
{
    return FrameTimer::GetFrameDelta() > 0.0f;
}

// Scenes open, add and remove over the frame's (scaled) delta.
bool UpdateScenes()
{
    Scene::UpdateAll(FrameTimer::GetFrameDelta());
    return true;
}

bool UpdateTriggers()
{
    Trigger::UpdateAll();
    return true;
}

// Every frame, also without time: controllers still end and unreferenced ones are deleted, and
// those that follow the real clock still advance.
bool UpdatePlaybackControllers()
{
    PlaybackController::UpdateAll(FrameTimer::GetFrameDelta(), FrameTimer::GetRawFrameTime());
    return true;
}

// The resource controllers of every playing chore follow their chore's time.
// The legacy dialogs start what scripts queued this frame; idle while the dialog graphs run.
bool UpdateLegacyDialogs()
{
    DialogManager::Get().Update();
    return true;
}

bool UpdateChoreInstances()
{
    ChoreInst::UpdateAll();
    return true;
}

// Every animated value but the skeletons', which their own frame update evaluates.
bool RefreshAnimationManagers()
{
    AnimationManager::RefreshAll(AnimationManager::eApply_All & ~AnimationManager::eApply_Skeleton);
    return true;
}

bool UpdatePeriodics()
{
    Periodic::UpdateAll();
    return true;
}

bool ThirdTimedFrame()
{
    return FrameTimer::GetFrameNumber() == 3 && GetGlobalPrefs().GetObject() != nullptr;
}

bool ApplyWindowedPreference()
{
    ApplyShellWindowedPreference();
    return true;
}

bool WaitForFrame()
{
    FrameTimer::Wait();
    GameLoopState& loop = GetGameLoopState();
    ++loop.engineFrame;
    loop.rendered = false;
    return true;
}

bool RunQueuedActions()
{
    MTQueuedActionQueue::RunSecondary(6);
    MTQueuedActionQueue::RunPrimary(6);
    return true;
}

bool RunPrimaryActions()
{
    MTQueuedActionQueue::RunPrimary(6);
    return true;
}

// Walking agents advance along their paths before the scripts that wait on them run.
bool UpdatePathMovers()
{
    PathMover::UpdateAll(FrameTimer::GetFrameDelta());
    return true;
}

// Navigation cameras place themselves after the animation managers have refreshed, and the
// movers then carry their placements (and any other absolute placement) to the agents' nodes.
bool UpdateEventLogFileBudget()
{
    if (EventLogFileBudget* budget = GetEventLogFileBudget())
        budget->Update();
    return true;
}

bool UpdateNavCams()
{
    NavCam::UpdateAll();
    return true;
}

bool UpdateMovers()
{
    Mover::UpdateAll(FrameTimer::GetFrameDelta());
    return true;
}

// Walk animators measure the frame's motion once everything that moves agents has moved them.
bool UpdateWalkAnimators()
{
    WalkAnimator::UpdateAll(FrameTimer::GetFrameDelta());
    return true;
}

// The save/load manager serves a request after the agents and before the scripts run.
bool ServeSaveLoadRequests()
{
    SaveLoadManager::Update();
    return true;
}

bool UpdateScripts()
{
    ScriptManager::Update();
    return true;
}

bool DrainMainQueue()
{
    if (CallbackQueues* queues = GetCallbackQueues())
        queues->Drain(0);
    return true;
}

bool UpdateDiskCache()
{
    if (DiskCache* cache = DiskCache::Get())
        cache->Update();
    return true;
}

bool RenderStep()
{
    GetGameLoopState().rendered = GameEngine::Render();
    return true;
}

// Every frame, whatever it did: the overlays the render thread has finished with come back, and a
// frame that was submitted counts down the loading screens' delayed hides.
bool UpdateOverlays()
{
    OverlayManager::Update(GetGameLoopState().rendered);
    return true;
}

bool UpdateAsyncLoadQueue()
{
    if (AsyncLoadQueue* queue = AsyncLoadQueue::Get())
        queue->UpdateAsyncLoads();
    return true;
}

bool UpdateObjectCache()
{
    HandleLowMemory(0);
    if (ObjCacheMgr* cache = ObjCacheMgr::Get())
        cache->Update();
    return true;
}

bool RecordFrameTelemetry()
{
    if (FrameTimer::GetRawFrameTime() > kSlowFrameSeconds)
        EventLogger::AddValue(Symbol("Frame Time"), static_cast<double>(FrameTimer::GetRawFrameTime()), 10, 1);
    // Recorded every frame: the name is hashed once.
    static const Symbol kFrameName("Frame");
    EventLogger::AddValue(kFrameName, FrameTimer::GetFrameNumber(), 0, 1);
    EventLogger::EndEvent();
    return true;
}

bool UpdateSound()
{
    SoundSystem::Update(SoundSystem::Get(), FrameTimer::GetFrameDelta());
    return true;
}

bool UpdateStores()
{
    UpdateStoreClients();
    return true;
}

bool PostUpdateScript()
{
    GameLoop::RunPostUpdateScript();
    return true;
}

const EngineStep kFrameSteps[] = {
    {"3", "FrameTimer::Wait", "shell", &WaitForFrame, nullptr},
    {"5", "RenderDevice::ApplyWindowed", "render", &ApplyWindowedPreference, &ThirdTimedFrame},
    {"6", "PlaybackController::UpdateAll", "animation", &UpdatePlaybackControllers, nullptr},
    {"7.1", "SoundSystem::Update", "sound", &UpdateSound, &PositiveDelta},
    {"7.2", "StoreClients::Update", "store", &UpdateStores, &PositiveDelta},
    {"7.3", "MTQueuedActionQueue::RunSecondary+RunPrimary", "core", &RunQueuedActions, &PositiveDelta},
    {"7.4", "PropertySet::ProcessModifiedSets", "properties", kPropagateChanges, &PositiveDelta},
    {"7.5", "InputMapper::ProcessEvents", "input", &ProcessInputEventsStep, &PositiveDelta},
    {"7.6", "PropertySet::ProcessModifiedSets", "properties", kPropagateChanges, &PositiveDelta},
    {"7.7", "Scene::UpdateAll", "scene", &UpdateScenes, &PositiveDelta},
    {"7.8", "UpdateAgents", "scene", &EngineStepStandIn, &PositiveDelta},
    {"7.9", "MTQueuedActionQueue::RunPrimary", "core", &RunPrimaryActions, &PositiveDelta},
    {"7.10", "SaveLoadManager::Update", "save", &ServeSaveLoadRequests, &PositiveDelta},
    {"7.11", "PathMover::UpdateAll", "movement", &UpdatePathMovers, &PositiveDelta},
    {"7.12", "ScriptManager::Update", "script", &UpdateScripts, &PositiveDelta},
    {"7.13", "PropertySet::ProcessModifiedSets", "properties", kPropagateChanges, &PositiveDelta},
    {"7.14", "DialogManager::Update", "dialog", &UpdateLegacyDialogs, &PositiveDelta},
    {"7.15", "PropertySet::ProcessModifiedSets", "properties", kPropagateChanges, &PositiveDelta},
    {"7.16", "ChoreInst::UpdateAll", "chore", &UpdateChoreInstances, &PositiveDelta},
    {"7.17", "AnimationManager::RefreshAll", "animation", &RefreshAnimationManagers, &PositiveDelta},
    {"7.18", "PropertySet::ProcessModifiedSets", "properties", kPropagateChanges, &PositiveDelta},
    {"7.19", "MTQueuedActionQueue::RunPrimary", "core", &RunPrimaryActions, &PositiveDelta},
    {"7.20", "NavCam::UpdateAll", "scene", &UpdateNavCams, &PositiveDelta},
    {"7.21", "Mover::UpdateAll", "movement", &UpdateMovers, &PositiveDelta},
    {"7.22", "Trigger::UpdateAll", "scene", &UpdateTriggers, &PositiveDelta},
    {"7.23", "Periodic::UpdateAll", "scene", &UpdatePeriodics, &PositiveDelta},
    {"7.24", "WalkAnimator::UpdateAll", "movement", &UpdateWalkAnimators, &PositiveDelta},
    {"7.25", "MTQueuedActionQueue::RunPrimary", "core", &RunPrimaryActions, &PositiveDelta},
    {"7.26", "EventLogFileBudget::Update", "network", &UpdateEventLogFileBudget, &PositiveDelta},
    {"7.27", "QXEffectPreload::Update", "render", &EngineStepCall<&QXEffectPreload::Update>, &PositiveDelta},
    {"7.28", "GameLoop::RunPostUpdateScript", "shell", &PostUpdateScript, &PositiveDelta},
    {"7.29", "PropertySet::ProcessModifiedSets", "properties", kPropagateChanges, &PositiveDelta},
    {"7.30", "CallbackQueues::Drain", "core", &DrainMainQueue, &PositiveDelta},
    {"7.31", "DiskCache::Update", "streams", &UpdateDiskCache, &PositiveDelta},
    {"7.32", "MTQueuedActionQueue::RunPrimary", "core", &RunPrimaryActions, &PositiveDelta},
    {"7.33", "ProcessDocumentDownloadResults", "network", &EngineStepStandIn, &PositiveDelta},
    {"7.33", "NetworkCloudSync::Update", "network", &UpdateCloudSync, &PositiveDelta},
    {"7.33", "NetworkCloudSyncFileManager::Update", "network", &UpdateCloudSyncTransfers, &PositiveDelta},
    {"7.33", "SyncFs::Update", "network", &EngineStepCall<&UpdateSyncFs>, &PositiveDelta},
    {"7.34", "VarnNet::Update", "network", &EngineStepCall<&UpdateEngineVarnNet>, &PositiveDelta},
    {"7.35", "GameEngine::Render", "shell", &RenderStep, &PositiveDelta},
    {"7.36", "AsyncLoadQueue::UpdateAsyncLoads", "resources", &UpdateAsyncLoadQueue, &PositiveDelta},
    {"8", "OverlayManager::Update", "text", &UpdateOverlays, nullptr},
    {"8", "SystemMessages::Update", "platform", nullptr, nullptr},
    {"8", "DiskCache::Update", "streams", &UpdateDiskCache, nullptr},
    {"8", "HandleLowMemory+ObjCacheMgr::Update", "resources", &UpdateObjectCache, nullptr},
    {"9", "EventLogger::EndEvent", "core", &RecordFrameTelemetry, nullptr},
};

} // namespace

EngineStepList GetFrameSteps()
{
    return {kFrameSteps, sizeof(kFrameSteps) / sizeof(kFrameSteps[0]), &PositiveDelta};
}

GameLoopState& GetGameLoopState()
{
    static GameLoopState sState;
    return sState;
}

bool GameEngine::Loop()
{
    EventLogger::BeginEvent("Engine/GameEngine/GameLoop", 127);
    SoundSystem::HoldFrameWake(SoundSystem::Get(), true);
    RunEngineSteps(EngineStepTable::Frame);
    SoundSystem::HoldFrameWake(SoundSystem::Get(), false);
    EventLogger::UpdateLogs();
    const GameWindow_WTL* window = GameWindow_WTL::Get();
    return window != nullptr && window->GetHandle() != 0 && window->IsVisible();
}

bool GameEngine::Render()
{
    const bool rendered = RenderFrame();
    // The text-entry dialogs: the provider answers an open one when its frames are up (a player
    // would be typing meanwhile), and a requested one opens now.
    UpdateTextEntryDialogs();
    OpenRequestedTextEntryDialog();
    return rendered;
}

bool GameEngine::RenderFrame()
{
    GameLoopState& loop = GetGameLoopState();
    if (loop.deviceSettingsPending)
    {
        loop.deviceSettingsPending = false;
        ++loop.renderFrame;
        ReapplyShellDeviceSettings();
        return true;
    }
    if (!IsRenderEnabled() || loop.renderBlocked)
        return false;
    if (TakeRenderDelayFrame())
        return false;
    if (loop.renderNesting != 0)
        return false;
    ++loop.renderNesting;
    bool submitted = false;
    if (GameWindow_WTL::Get() != nullptr)
    {
        // The window mode's overlay (the cursors, with their roll-over) is drawn by the frame build
        // through the application render listener.
        submitted = SubmitShellRenderFrame();
        ++loop.renderFrame;
        UpdateDiskCache();
    }
    ResetRenderDelayFrames();
    --loop.renderNesting;
    return submitted;
}

void GameLoop::SetDoPostUpdateScriptCall(bool on)
{
    GetGameLoopState().postUpdateCall = on;
}

bool GameLoop::GetDoPostUpdateScriptCall()
{
    return GetGameLoopState().postUpdateCall;
}

void GameLoop::RunPostUpdateScript()
{
    if (GetGameLoopState().postUpdateCall && ScriptManager::IsGlobalFunction("EnginePostUpdate"))
        ScriptManager::CallGlobalFunctionMultRet("EnginePostUpdate");
}
