#pragma once

// DlgExecutor: a set of running dialog instances. It starts them at a node (or a child) of a
// dialog, advances each once per pass and applies the requests their nodes queue, as far as its
// request mask allows, and stops them. The dialog manager is the global executor; node instances
// that run sub-chains own executors of their own. Instances are kept and visited in start order;
// a run started during a pass is first advanced in the next one. Instances are indexed by run id,
// so a lookup costs the same however many runs there are. Main thread only.

#include <cstdint>
#include <unordered_map>

#include "containers/DCArray.h"
#include "core/object/DlgObjID.h"
#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "dlg/DlgContextVisitor.h"
#include "dlg/DlgRequestList.h"
#include "meta/MetaFwd.h"

class Dlg;
class DlgContext;
class DlgInstance;
class DlgNode;
class DlgNodeCriteria;
class DlgVisibilityConditions;
class DlgVisibilityConditionsOwnerInstance;

// What an evaluation to a node found: the node and its dialog (none and empty when nothing).
struct DlgNodeRef
{
    DlgNode* mpNode = nullptr;
    Handle<Dlg> mhDlg;
};

// Executor flag bits.
enum DlgExecutorFlag : int32_t
{
    eDlgExecutor_TopLevel = 0x1,
    eDlgExecutor_AppliesJumps = 0x2,
};

// Request mask bits: which request kinds an executor applies.
enum DlgRequestMaskBit : int32_t
{
    eDlgMask_GoToNode = 0x1,
    eDlgMask_Exit = 0x2,
    eDlgMask_Return = 0x4,
};

// Applied requests in one pass after which a run counts as looping.
inline constexpr int32_t kDlgMaxAppliedRequestsPerPass = 25;

class DlgExecutor
{
public:
    DlgExecutor() = default;
    DlgExecutor(const DlgExecutor&) = delete;
    DlgExecutor& operator=(const DlgExecutor&) = delete;
    // Stops every instance at once (as a plain executor: the manager's reports are gone by then).
    virtual ~DlgExecutor();

    virtual void StopInstance(int32_t id, bool now, bool notify);
    virtual void OnInstanceStarted(const Ptr<DlgInstance>& instance);
    virtual void OnInstanceStopped(const Ptr<DlgInstance>& instance);
    // Whether a run may start at the object whose instance (its visibility part, the object's
    // visibility data) is given; every executor here lets it.
    virtual bool MayStartAt(DlgVisibilityConditionsOwnerInstance& visibility, DlgVisibilityConditions& conditions,
                            const Ptr<DlgContext>& instance);

    // The run id, or -1 when nothing starts.
    int32_t StartInstance(Ptr<DlgContext> context, const DlgObjID& nodeID, bool runNow);
    int32_t StartInstanceAtChild(Ptr<DlgContext> context, const DlgObjID& nodeID, const DlgObjID& childID, bool runNow);
    int32_t StartInstanceByName(Ptr<DlgContext> context, const Symbol& nodeName, bool runNow);

    void StopInstanceNow(int32_t id);
    void StopAll();
    void StopAllNow();
    Ptr<DlgInstance> GetInstance(int32_t id) const;
    // The same lookup without taking a reference: valid until the instance leaves the executor.
    DlgInstance* FindInstance(int32_t id) const;
    Ptr<DlgInstance> GetSoleInstance() const;
    void Pause(int32_t id);
    void Resume(int32_t id);
    void StopAfterNodeCompletes(int32_t id, bool flag);
    void UpdateInstances();
    int32_t GetRequestMask() const;

    // Evaluations (dlg/DlgRunEvaluation.cpp): the dialog runs inside the call in a copy of the
    // context in an evaluation mode, at most three steps, and leaves the executor and the run's
    // requests as they were.
    void EvaluateFrom(const Ptr<DlgContext>& context, const DlgObjID& nodeID, const DlgObjID& childID);
    // The first node from the start that passes the criteria (countExecutions: mode 3).
    DlgNodeRef EvaluateToNode(const Ptr<DlgContext>& context, const Handle<Dlg>& dialog,
                              const DlgNodeCriteria& criteria, const DlgObjID& nodeID, bool countExecutions);
    // A visitor given is added to the evaluation's own context beside the finder, so that it sees
    // every instance the evaluation reaches without a copy of the context made just to hold it.
    DlgNodeRef EvaluateToNodeImpl(const Ptr<DlgContext>& context, const Handle<Dlg>& dialog,
                                  const DlgNodeCriteria& criteria, const DlgObjID& nodeID, const DlgObjID& childID,
                                  bool countExecutions, const Ptr<DlgContextVisitor>& alongside = nullptr);
    DlgNodeRef EvaluateNodeByName(const Ptr<DlgContext>& context, const Handle<Dlg>& dialog,
                                  const DlgNodeCriteria& criteria, const Symbol& nodeName, bool countExecutions);
    // Every node passing the criteria, in the order reached, appended to out.
    void CollectNodesOfType(DCArray<DlgObjIDAndDlg>& out, const Ptr<DlgContext>& context, const Handle<Dlg>& dialog,
                            const DlgNodeCriteria& criteria, const DlgObjID& nodeID, const DlgObjID& childID,
                            bool countExecutions);
    // Whether a node passing the criteria that never ran is reachable from the object, looking
    // behind the visible choices of Choices nodes up to depth levels.
    bool LeadsToUnplayedNode(const Ptr<DlgContext>& context, const Handle<Dlg>& dialog, const DlgNodeCriteria& criteria,
                             const DlgObjID& objectID, const DlgObjID& childID, int32_t depth, bool skipVisitedChoices);
    bool LeadsToUnplayedNodeFrom(const Ptr<DlgContext>& context, const Handle<Dlg>& dialog,
                                 const DlgNodeCriteria& criteria, const DlgObjID& objectID, int32_t depth,
                                 bool skipVisitedChoices);
    // The manager's name for EvaluateFrom.
    void RunEvaluation(const Ptr<DlgContext>& context, const DlgObjID& nodeID, const DlgObjID& childID)
    {
        EvaluateFrom(context, nodeID, childID);
    }

    int32_t GetInstanceCount() const;
    // The running instances' ids in visiting order.
    void CollectInstanceIDs(DCArray<int32_t>& out) const;

    // The running instances' ids in visiting order, for a walk whose visits may stop or start runs.
    struct InstanceSnapshot
    {
        DCArray<int32_t> mIDs;
        // How many instances had left when the snapshot was taken.
        uint32_t mRemovals = 0;
        // Whether entry i was the instance at place i and the only one of its id.
        bool mbInPlace = false;
    };
    void TakeInstanceSnapshot(InstanceSnapshot& out) const;
    // The instance FindInstance finds now for the entry's id. While no instance has left since the
    // snapshot, that is the one still at the entry's place when the snapshot had no gaps and no
    // shared ids: it is read there, without the index by id.
    DlgInstance* FindSnapshotInstance(const InstanceSnapshot& snapshot, int32_t entry) const
    {
        // Runs started since were appended and a shared id's first instance keeps its place: until
        // an instance leaves, the place still holds what the lookup would find.
        if (snapshot.mbInPlace && snapshot.mRemovals == mRemovals)
            return mInstances[entry].Get();
        return FindInstance(snapshot.mIDs[entry]);
    }

    int32_t mFlags = 0;

private:
    // Where the first instance of an id sits in the instance array (the one every lookup finds)
    // and how many instances share the id.
    struct InstanceSlot
    {
        int32_t mIndex = -1;
        int32_t mCount = 0;
    };

    void AddInstance(const Ptr<DlgInstance>& instance);
    // Empties the slot of the instance at the index and forgets it in the index by id.
    void RemoveInstanceAt(int32_t index);
    void Compact(bool evenFewHoles);
    bool LeadsToUnplayedNodeImpl(const Ptr<DlgContext>& context, const Handle<Dlg>& dialog,
                                 const DlgNodeCriteria& criteria, const DlgObjID& startID, const DlgObjID& childID,
                                 int32_t depth, DCArray<DlgObjID>& visited, bool skip);
    // The finder added to a copy of the context (with the visitor alongside, when given), after
    // the evaluation from the start.
    Ptr<DlgContextVisitor> FindNodes(const Ptr<DlgContext>& context, const Handle<Dlg>& dialog,
                                     const DlgNodeCriteria& criteria, const DlgObjID& nodeID, const DlgObjID& childID,
                                     bool countExecutions, bool stopAtFirst,
                                     const Ptr<DlgContextVisitor>& alongside = nullptr);

    // In start order; a stopped instance's slot is emptied and the array is compacted when no pass
    // walks it and the empty slots outnumber the instances, or at the end of a pass.
    DCArray<Ptr<DlgInstance>> mInstances;
    std::unordered_map<int32_t, InstanceSlot> mSlotsByID;
    int32_t mInstanceCount = 0;
    // Ids that more than one instance has.
    int32_t mSharedIDCount = 0;
    // Instances that have left the array (or moved within it), ever.
    uint32_t mRemovals = 0;
    DCArray<int32_t> mIDsToStop;
    DCArray<int32_t> mIDsToFinish;
    int32_t mPassDepth = 0;
    // The instances that left the array while a pass walked it, released when the pass ends.
    DCArray<Ptr<DlgInstance>> mLeftDuringPass;
};

// An executor is deleted by its one owner: holding one through Ptr counts nothing.
inline void PtrModifyRefCount(DlgExecutor*, int) {}

constexpr const char* MetaTypeNameOf(MetaTypeTag<DlgExecutor>)
{
    return "DlgExecutor";
}
