#include "dlg/DlgManager.h"

#include <new>

#include "chore/IdleGroup.h"
#include "chore/IdleManager.h"
#include "dlg/DlgChainContext.h"
#include "dlg/DlgChoiceOffers.h"
#include "dlg/DlgContentNodes.h"
#include "dlg/DlgInstance.h"
#include "dlg/DlgNodeInstance.h"
#include "dlg/DlgSystemSettings.h"
#include "dlg/DlgVisibilityConditions.h"
#include "scene/RuntimePropertySets.h"
#include "scene/SceneOpenHooks.h"
#include "scene/logic/LogicGroup.h"
#include "script/ScriptHostHooks.h"
#include "script/host/ScriptManager.h"

namespace
{
const Symbol kDlgRuntimeStateName("all_dlg_state.prop");

DlgManager* gpDlgManager = nullptr;

int32_t CountDialogNodeExecutions(const Symbol& nodeID)
{
    return DlgGetExecutionCount(nullptr, DlgObjID(nodeID));
}

void StopAllDialogsOfManager()
{
    if (DlgManager* manager = DlgManager::Get())
        manager->StopAllDialogs();
}

bool ReadDlgRunFlag(DlgInstance& instance, const Symbol& key)
{
    PropertySet* props = instance.GetRunProps();
    const bool* value = props != nullptr ? props->GetKeyValue<bool>(key) : nullptr;
    return value != nullptr && *value;
}
} // namespace

namespace
{
// The four rings of the scripts' dialog callbacks.
enum DlgScriptRing
{
    eDlgRing_ChoicesAvailable,
    eDlgRing_ChoicesChanged,
    eDlgRing_DialogBegin,
    eDlgRing_DialogEnd,
    eDlgRing_Count,
};

Callbacks& DlgScriptRingAt(int32_t ring)
{
    static Callbacks sRings[eDlgRing_Count];
    return sRings[ring];
}
} // namespace

Callbacks& GetDlgBeginCallbacks()
{
    return DlgScriptRingAt(eDlgRing_DialogBegin);
}
Callbacks& GetDlgEndCallbacks()
{
    return DlgScriptRingAt(eDlgRing_DialogEnd);
}
Callbacks& GetDlgChoicesAvailableCallbacks()
{
    return DlgScriptRingAt(eDlgRing_ChoicesAvailable);
}
Callbacks& GetDlgChoicesChangedCallbacks()
{
    return DlgScriptRingAt(eDlgRing_ChoicesChanged);
}

Callbacks* FindDlgInstanceEndCallbacks(int32_t instanceID)
{
    DlgManager* manager = DlgManager::Get();
    Ptr<DlgInstance> instance = manager != nullptr ? manager->GetInstance(instanceID) : nullptr;
    return instance != nullptr ? &instance->GetEndCallbacks() : nullptr;
}

DlgManager* DlgManager::Get()
{
    return gpDlgManager;
}

DlgManager::DlgManager() : mRuntimeState(kDlgRuntimeStateName)
{
    mFlags = eDlgExecutor_TopLevel | eDlgExecutor_AppliesJumps;
}

DlgManager::~DlgManager()
{
    mStopCommands.Truncate(0);
}

void DlgManager::Create()
{
    if (!IsDlgSystemEnabled() || gpDlgManager != nullptr)
        return;
    gpDlgManager = new (std::nothrow) DlgManager();
    if (gpDlgManager == nullptr)
        return;
    FillDlgNodeKindMasks();
    RegisterDlgNodeChainContexts();
    GetSceneOpenHooks().dialogs.stopDialogs = &StopAllDialogsOfManager;
    GetScriptHostHooks().dialogs.findDlgEndCallbacks = &FindDlgInstanceEndCallbacks;
    SetDialogNodeExecutionCountHook(&CountDialogNodeExecutions);
    gpDlgManager->mbInitialized = true;
}

void DlgManager::Destroy()
{
    DlgManager* manager = gpDlgManager;
    if (manager == nullptr || !manager->mbInitialized)
        return;
    for (int32_t ring = 0; ring < eDlgRing_Count; ++ring)
        DlgScriptRingAt(ring).Clear();
    ClearDlgNodeCallbacks();
    manager->StopAllNow();
    GetSceneOpenHooks().dialogs.stopDialogs = nullptr;
    GetScriptHostHooks().dialogs.findDlgEndCallbacks = nullptr;
    SetDialogNodeExecutionCountHook(nullptr);
    manager->mbInitialized = false;
    gpDlgManager = nullptr;
    delete manager;
}

void DlgManager::Update()
{
    mbInUpdate = true;
    ProcessChoiceSelections();
    UpdateInstances();
    mbInUpdate = false;
    FlushStopCommands();
}

void DlgManager::ProcessChoiceSelections()
{
    // Each run is found again when its turn comes: a taken choice may run callbacks that stop or
    // start runs. The run holds itself while its choice is taken; the lookup need not. A run whose
    // choice sets were seen empty and handed to no one since has nothing to take.
    InstanceSnapshot snapshot;
    TakeInstanceSnapshot(snapshot);
    for (int32_t i = 0; i < snapshot.mIDs.GetSize(); ++i)
        if (DlgInstance* instance = FindSnapshotInstance(snapshot, i);
            instance != nullptr && !instance->ChoiceSetsSeenEmpty())
            ProcessChoiceSelection(instance);
}

void DlgManager::FlushStopCommands()
{
    // A stop may run scripts that queue further stops: those wait for the next flush.
    const DCArray<StopCommand> commands = mStopCommands;
    mStopCommands.Truncate(0);
    for (int32_t i = 0; i < commands.GetSize(); ++i)
        StopInstance(commands[i].mID, commands[i].mbNow, commands[i].mbNotify);
}

void DlgManager::StopAllDialogs()
{
    StopAll();
    ClearExchangeChoreAgentRemap();
}

void DlgManager::SetGamePaused(bool pause)
{
    DCArray<int32_t> ids;
    CollectInstanceIDs(ids);
    for (int32_t i = 0; i < ids.GetSize(); ++i)
    {
        Ptr<DlgInstance> instance = GetInstance(ids[i]);
        if (instance == nullptr)
            continue;
        if (!ReadDlgRunFlag(*instance, DlgRunKeys::kGamePaused) && ReadDlgRunFlag(*instance, DlgRunKeys::kIsPaused))
            continue;
        if (PropertySet* props = instance->GetRunProps())
            props->SetKeyValue(DlgRunKeys::kGamePaused, pause);
        if (pause)
            Pause(ids[i]);
        else
            Resume(ids[i]);
    }
}

Handle<PropertySet> DlgManager::GetRuntimeStateProps()
{
    return mRuntimeState.GetHandle();
}

PropertySet* DlgManager::GetRuntimeStateSet()
{
    return mRuntimeState.GetObject();
}

void DlgManager::ClearRuntimeState()
{
    if (PropertySet* state = GetRuntimeStateSet())
        state->ClearKeys(false);
}

void DlgManager::StopInstance(int32_t id, bool now, bool notify)
{
    if (mbInUpdate)
    {
        mStopCommands.Push(StopCommand{id, now, notify});
        return;
    }
    DlgExecutor::StopInstance(id, now, notify);
}

void DlgManager::OnInstanceStarted(const Ptr<DlgInstance>& instance)
{
    if (instance == nullptr || instance->GetMode() != eDlgMode_Execute)
        return;
    const int32_t id = instance->GetID();
    GetDlgBeginCallbacks().Call(&id, ::GetMetaClassDescription<int32_t>());
}

void DlgManager::OnInstanceStopped(const Ptr<DlgInstance>& instance)
{
    if (instance == nullptr || instance->GetMode() != eDlgMode_Execute)
        return;
    const int32_t id = instance->GetID();
    if (IdleGroup* group = IdleManager::Get().FindIdleGroup(instance->GetIdleGroupName()))
        group->StopAllInstances(1, -1.0f);
    ClearDlgChoices(instance.Get());
    GetDlgEndCallbacks().Call(&id, ::GetMetaClassDescription<int32_t>());
    DCArray<String> calls;
    instance->GetPostExitScriptCalls(calls);
    for (int32_t i = 0; i < calls.GetSize(); ++i)
        if (!calls[i].empty())
            ScriptManager::ExecuteForResults(calls[i].c_str());
}
