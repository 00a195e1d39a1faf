#pragma once

// DlgManager: the one global dialog executor. It exists while the dialog graphs are switched on
// (made at engine start, destroyed at shutdown), is updated once a frame as a Periodic, gives every
// dialog run its id, defers stops that arrive while it updates, and tells the scripts when played
// dialogs begin and end. Everything reaches it through DlgManager::Get. Main thread only.

#include <cstdint>

#include "containers/DCArray.h"
#include "core/object/Callbacks.h"
#include "core/object/Periodic.h"
#include "dlg/DlgRunExecutor.h"
#include "meta/UID.h"
#include "properties/PropertySet.h"
#include "resources/Handle.h"
#include "scene/KnownRuntimeSet.h"

class DlgManager final : public DlgExecutor, public UID::Generator, public Periodic
{
public:
    struct StopCommand
    {
        int32_t mID;
        bool mbNow;
        bool mbNotify;
    };

    static DlgManager* Get();
    // Makes the manager when the dialog graphs are on and none exists.
    static void Create();
    // Empties the script callbacks, stops every run at once and deletes the manager.
    static void Destroy();

    void Update() override;
    void ProcessChoiceSelections();
    void FlushStopCommands();
    // Every run stops (queued while the manager updates); the exchange agent remap is emptied.
    void StopAllDialogs();
    void SetGamePaused(bool pause);
    // The in-memory "all_dlg_state.prop" every run keeps its state in unless given another.
    Handle<PropertySet> GetRuntimeStateProps();
    // That set itself, found again whenever the object cache changed (a release of the runtime
    // sets frees it, and the next use makes a new one); null when it cannot be had.
    PropertySet* GetRuntimeStateSet();
    void ClearRuntimeState();

    void StopInstance(int32_t id, bool now, bool notify) override;
    void OnInstanceStarted(const Ptr<DlgInstance>& instance) override;
    void OnInstanceStopped(const Ptr<DlgInstance>& instance) override;

    // The evaluation entry of the executor's calls.
    bool IsInitialized() const { return mbInitialized; }
    bool IsUpdating() const { return mbInUpdate; }

    int32_t mCurrentInstanceID = -1;
    // Bit 0: language alias chains may be endless.
    int32_t mBehaviorFlags = 0;

private:
    DlgManager();
    ~DlgManager() override;

    bool mbInitialized = false;
    bool mbInUpdate = false;
    DCArray<StopCommand> mStopCommands;
    KnownRuntimeSet mRuntimeState;
};

// The scripts' dialog-begin and dialog-end functions, called with the run id of every played run.
Callbacks& GetDlgBeginCallbacks();
Callbacks& GetDlgEndCallbacks();
// The scripts' functions told when a run's choices are on offer, and when they change.
Callbacks& GetDlgChoicesAvailableCallbacks();
Callbacks& GetDlgChoicesChangedCallbacks();
// The end callbacks of a running instance of the manager, for scripts that wait on it; null when
// none has the id.
Callbacks* FindDlgInstanceEndCallbacks(int32_t instanceID);
