#pragma once

// DialogManager: the one entry point of the legacy dialogs' run time. Scripts start dialogs and
// solo items by name from a dialog resource and hold only the id of the instance made for them.
// A request is only queued; the instance starts at the end of the next Update. At most one main
// dialog is active (running a new one stops it); solo items run side by side with each other and
// with it. Stopped instances are deleted by the next Update, which then tells the dialog UI (when
// the instance's item was spoken) and the timed texts.
//
// The whole manager is idle while the newer dialog-graph system is enabled.
//
// One object for the process (Get); tests may make their own. Main thread only.

#include <cstdint>

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "core/text/String.h"
#include "resources/Handle.h"

class DialogInstance;
class DialogItem;
class DialogResource;
class PropertySet;

class DialogManager
{
public:
    // Behaviour switches scripts set; they stay set for the rest of the process.
    enum BehaviorFlag : uint32_t
    {
        eDialogBehavior_BCEnterItem = 1,
        eDialogBehavior_BCItemExecute = 2,
        eDialogBehavior_BGChoreVersion2 = 4,
        eDialogBehavior_AllowDispTextForEmptyExchanges = 8,
    };

    // A run request waiting for the next update.
    struct Pending
    {
        DialogInstance* mpInstance = nullptr;
        // The dialog's name for a main dialog, the item's for a solo item.
        String mElementName;
        // The branch to start in; empty for solo items and for the dialog's default.
        String mBranchName;
    };

    static DialogManager& Get();

    DialogManager();
    // Clear.
    ~DialogManager();
    DialogManager(const DialogManager&) = delete;
    DialogManager& operator=(const DialogManager&) = delete;

    // Queues the dialog or solo item of the name (a name that is both, or neither, is reported
    // under "Dialog System"); the new id, or -1. A main dialog stops the active one and replaces
    // one still pending.
    int32_t RunDialog(const Handle<DialogResource>& resource, const String& name, const String& branchName);
    int32_t RunDialog(const String& resourceName, const String& name, const String& branchName);
    // Queues the running instance to continue in the dialog; false when the id is not running.
    bool ContinueDialog(int32_t id, const String& dialogName, const String& branchName);
    // Stops a running instance (deleted at the next update) or discards a pending one; false when
    // the id is unknown.
    bool StopDialog(int32_t id);
    void StopAll();
    // Deletes every instance without stopping it; the behaviour switches, the id counter, the
    // names to check and the exchange-repeated callback stay.
    void Clear();

    DialogInstance* GetDialogInstance(int32_t id) const;
    int32_t GetInstanceID(const DialogInstance* instance) const;
    bool IsRunning() const;
    DialogInstance* GetActiveMainInstance() const;
    // The active main dialog's id; else the id of the one running solo item; else -1.
    int32_t GetActiveMainID() const;
    // The active main dialog's id alone, -1 when none runs (what scripts call the current id).
    int32_t GetMainDialogID() const { return mActiveMainID; }
    // Ids of the running instances playing a solo item, ascending.
    void CollectSoloItemIDs(DArray<int>& ids) const;
    int32_t CountRunningSoloItems() const;
    bool IsSoloItemPending(int32_t id) const;
    // The visible solo item a pending id names; null for any other id.
    DialogItem* GetSoloItem(int32_t id) const;
    // Asks the item playing in the running instance (or in every running one, in id order) to
    // advance its line.
    void AdvanceCurrentLine(int32_t id);
    void AdvanceAllCurrentLines();
    // A timed text's last line ended: the current item of the running instance of the id is done
    // (nothing for an id that no longer runs). Installed as the timed texts' handler at start-up.
    static void SetCurrentItemDone(int32_t id);
    static bool InstallTimedTextHandler();
    static void RemoveTimedTextHandler();

    void SetBehaviorFlag(BehaviorFlag flag) { mBehaviorFlags |= flag; }
    bool HasBehaviorFlag(BehaviorFlag flag) const { return (mBehaviorFlags & flag) != 0; }
    // Scripts never switch them off; a host that starts its game over in the same process does.
    void ClearBehaviorFlags() { mBehaviorFlags = 0; }

    // The agent names that chores made for dialog items, and timed text, use in place of the
    // speakers' (agent name to agent name).
    void SetChoreAgentRemap(const Map<String, String>& remap) { mChoreAgentRemap = remap; }
    const Map<String, String>& GetChoreAgentRemap() const { return mChoreAgentRemap; }

    // The id of the instance on whose behalf a chore is being started, -1 at every other time: the
    // line players tag the lines of that chore with it.
    void SetChoreCreatorID(int32_t id) { mChoreCreatorID = id; }
    int32_t GetChoreCreatorID() const { return mChoreCreatorID; }

    // Script function called with an exchange's id when an exchange plays again.
    void SetExchangeRepeatedCallback(const String& functionName) { mExchangeRepeatedCallback = functionName; }
    const String& GetExchangeRepeatedCallback() const { return mExchangeRepeatedCallback; }
    void CallExchangeRepeatedCallback(int32_t exchangeID) const;

    // Names of per-element runtime state sets the next update removes when they hold no keys.
    void QueuePropsToCheck(const String& name) { mPropsToCheck.Push(name); }
    static Handle<PropertySet> GetRuntimeProps();
    static void ClearRuntimeState();
    static void PinRuntimeProps();
    // Engine shutdown: pins the runtime state set, clears the manager, then the runtime state.
    void Shutdown();

    // Once a frame: drops empty runtime sets, updates the running instances, deletes the stopped
    // ones, then starts what is pending (the main dialog first).
    void Update();

private:
    int32_t NextInstanceID();
    // Deletes a pending instance that never ran, first calling its end callbacks so that a script
    // waiting on it resumes.
    static void DiscardPending(DialogInstance* instance);
    void DropPendingMain();
    void StartPending();

    Map<int, DialogInstance*> mRunningInstances;
    Map<int, Pending> mPendingSoloItems;
    DCArray<String> mPropsToCheck;
    int32_t mPendingMainID = -1;
    Pending mPendingMain;
    bool mbPendingIsContinue = false;
    uint32_t mBehaviorFlags = 0;
    int32_t mActiveMainID = -1;
    int32_t miNextInstanceID = 1;
    int32_t mChoreCreatorID = -1;
    Map<String, String> mChoreAgentRemap;
    String mExchangeRepeatedCallback;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<DialogManager::Pending>)
{
    return "DialogManager::Pending";
}
