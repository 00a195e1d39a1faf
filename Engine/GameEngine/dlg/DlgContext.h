#pragma once

// DlgContext: the shared state of one dialog run. The dialog instance, its node and child instances
// and nested instances are all contexts copied from the one the run started with, so they share its
// run id, state property set (execution counts, died-off states), run property set (pause, node
// budget, post-exit scripts), request list, mode, dialog and script user table. Counted: it deletes
// itself when the last Ptr lets go. Main thread only.

#include <atomic>
#include <cstdint>

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "core/object/DlgObjID.h"
#include "core/object/Ptr.h"
#include "dlg/DlgContextVisitor.h"
#include "dlg/DlgRequestList.h"
#include "meta/UID.h"
#include "resources/HandleLock.h"
#include "script/lua/LuaRef.h"

class Dlg;
class PropertySet;

enum DlgContextMode : int32_t
{
    eDlgMode_Execute = 1,
    eDlgMode_Evaluate = 2,
    eDlgMode_EvaluateAndCount = 3,
};

// The node budget value that means no limit.
inline constexpr int32_t kDlgNoNodeLimit = -999;

// The run property set's keys.
namespace DlgRunKeys
{
inline const Symbol kIsPaused{"is_paused"};
inline const Symbol kGamePaused{"game_paused"};
inline const Symbol kNodeCountRemaining{"node_count_remaining"};
inline const Symbol kPostExitScriptCalls{"post_exit_script_calls"};
} // namespace DlgRunKeys

using DlgExecutionCountMap = Map<DlgObjID, int, DlgObjIDLess>;

// The run property set, made on first use and shared by every context of the run.
class DlgRunPropsHolder
{
public:
    DlgRunPropsHolder() = default;
    ~DlgRunPropsHolder();
    DlgRunPropsHolder(const DlgRunPropsHolder&) = delete;
    DlgRunPropsHolder& operator=(const DlgRunPropsHolder&) = delete;

    PropertySet* GetRunProps();

    int32_t mRefCount = 0;
    // Whether the run was ever given a node budget: without one, taking a node looks up nothing.
    bool mbNodeCountSet = false;
    // Whether "is_paused" was ever written: every pass asks each run, and a run never paused
    // answers without a look into its set.
    bool mbPauseKeySet = false;
    // Whether the choice pre-pass found the run's two choice sets there with nothing on offer,
    // and no one has been handed them since (dlg/DlgChoiceOffers.cpp).
    bool mbChoiceSetsSeenEmpty = false;

private:
    PropertySet* mpRunProps = nullptr;
};

class DlgContext : public UID::Owner
{
public:
    // A new run: its id from the generator (null: the manager's), its state set (null, or the
    // manager's runtime state set itself: whatever set the manager holds at each use), fresh
    // holders and a new script user table.
    DlgContext(const Handle<Dlg>& dialog, int32_t mode, UID::Generator* pGenerator = nullptr,
               PropertySet* pStateProps = nullptr);
    // The same with the state set given by handle (empty: the manager's runtime state set) and the
    // visitors it starts with; the caller keeps the state set alive while the run lasts.
    DlgContext(const Handle<Dlg>& dialog, int32_t mode, const Handle<PropertySet>& state,
               const DCArray<Ptr<DlgContextVisitor>>& visitors);
    // A context of the parent's run; a non-empty handle replaces the parent's dialog.
    DlgContext(const DlgContext& parent, const Handle<Dlg>& dialog);
    DlgContext& operator=(const DlgContext&) = delete;
    ~DlgContext() override;

    // The context's kind decides which hook of the visitor runs; a plain context visits nothing.
    virtual void Accept(const Ptr<DlgContextVisitor>& visitor);

    Ptr<DlgContextVisitor> AddVisitor(DlgContextVisitorFactory& factory);
    // Into the set ordered by address; a visitor already there (or none) is not added.
    void InsertVisitor(const Ptr<DlgContextVisitor>& visitor);
    void RunVisitors();
    // Inline: a waiting node asks at every step, and its visitors have long run.
    void RunVisitorsOnce()
    {
        if (!mbVisited)
            RunVisitorsFirstTime();
    }

    void SetDlgHandle(const Handle<Dlg>& dialog);
    const Handle<Dlg>& GetDlgHandle() const { return mhDlg; }
    // The dialog, loaded when needed; null when it does not load.
    Dlg* GetDlg() const;

    // Every pass reads the run's set several times: once made, it is read in place.
    PropertySet* GetRunProps() { return mpRunProps != nullptr ? mpRunProps : FetchRunProps(); }
    DlgRequestList* GetRequestList() { return mpRequestList != nullptr ? mpRequestList : FetchRequestList(); }
    // The set given at construction, else the manager's runtime state set as it is now (a script
    // may release the runtime sets while the run goes on); null when there is none.
    PropertySet* GetStateProps() const;

    // Whether the run property set holds "is_paused" true; SetRunPaused is its one writer.
    bool IsRunPaused() { return mpRunPropsHolder != nullptr && mpRunPropsHolder->mbPauseKeySet && ReadRunPausedKey(); }
    void SetRunPaused(bool paused);

    // The run's note of DlgRunPropsHolder::mbChoiceSetsSeenEmpty (false without a holder).
    bool ChoiceSetsSeenEmpty() const { return mpRunPropsHolder != nullptr && mpRunPropsHolder->mbChoiceSetsSeenEmpty; }
    void SetChoiceSetsSeenEmpty(bool seen)
    {
        if (mpRunPropsHolder != nullptr)
            mpRunPropsHolder->mbChoiceSetsSeenEmpty = seen;
    }

    void SetNodeCountRemaining(int32_t count);
    int32_t GetNodeCountRemaining();
    // The budget after taking one node from it, or kDlgNoNodeLimit (nothing taken) without one.
    int32_t ConsumeNodeCount();
    // Whether a node instance may be made with what ConsumeNodeCount answered.
    static bool NodeCountAllows(int32_t remaining) { return remaining == kDlgNoNodeLimit || remaining >= 0; }

    void AddPostExitScriptCall(const String& text);

    void CountVisit(const DlgObjID& id);
    int32_t GetVisitCount(const DlgObjID& id) const;

    Symbol GetIdleGroupName() const;
    int32_t GetID() const { return miUniqueID; }
    int32_t GetMode() const { return mMode; }
    // An evaluation copy takes its own mode.
    void SetMode(int32_t mode) { mMode = mode; }
    const LuaRef& GetUserTable() const { return mUserTable; }
    bool WasVisited() const { return mbVisited; }

    std::atomic<int32_t> mRefCount{0};

private:
    // The run's set from its holder (made there on first use), kept from then on.
    PropertySet* FetchRunProps();
    DlgRequestList* FetchRequestList();
    void RunVisitorsFirstTime();
    bool ReadRunPausedKey();
    // Null: the manager's runtime state set, looked up at each use, never kept.
    PropertySet* mpStateProps = nullptr;
    DlgRunPropsHolder* mpRunPropsHolder = nullptr;
    DlgRequestListHolder* mpRequestListHolder = nullptr;
    // What the holders gave once made: a run's set and list live as long as its holders, so a
    // context reads them without going through the shared holders again at every pass.
    PropertySet* mpRunProps = nullptr;
    DlgRequestList* mpRequestList = nullptr;
    int32_t mMode = eDlgMode_Execute;
    HandleLock<Dlg> mhDlg;
    bool mbVisited = false;
    // Ordered by the visitor's address.
    DCArray<Ptr<DlgContextVisitor>> mVisitors;
    LuaRef mUserTable;
};

// Inline: a dialog pass takes and drops a hold on every run and node it steps.
inline void PtrModifyRefCount(DlgContext* context, int delta)
{
    if (context->mRefCount.fetch_add(delta) + delta == 0)
        delete context;
}

// The handle's dialog, loaded when needed; null for an empty handle or one that does not load.
Dlg* LoadDlg(const Handle<Dlg>& dialog);

// The execution counts of a state set: found in it or its parents, else made empty in the set (a
// value of another type under the key is replaced by an empty map, with a console line).
DlgExecutionCountMap* DlgGetExecutionCountMap(PropertySet* pStateProps);
// A node's count (null set: the manager's runtime state); 0 when absent. Nothing is inserted.
int32_t DlgGetExecutionCount(PropertySet* pStateProps, const DlgObjID& id);
// The count's entry, or null when the id has none (nothing is inserted).
const int* DlgFindExecutionCount(PropertySet* pStateProps, const DlgObjID& id);
void DlgClearExecutionCount(PropertySet* pStateProps, const DlgObjID& id);
