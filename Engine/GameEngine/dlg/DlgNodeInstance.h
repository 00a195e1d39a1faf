#pragma once

// DlgNodeInstance: the run-time side of one node of a running dialog, made by the node's
// CreateInstance and played step by step by its dialog instance until it reports itself finished.
// It is a context of the run (a copy of its dialog instance's context). Each node kind derives its
// own; this base holds the node, the state and the stop request, the prologue every kind's step
// starts with, and the node callbacks to scripts. Main thread only.

#include <cstdint>

#include "core/memory/PooledAllocation.h"
#include "core/object/WeakPtr.h"
#include "dlg/DlgContext.h"
#include "dlg/DlgVisibility.h"

class DlgChildInstance;
class DlgInstance;
class DlgNode;

enum DlgNodeInstanceState : int32_t
{
    eDlgNodeState_Entered = 1,
    eDlgNodeState_Running = 2,
    eDlgNodeState_Finished = 3,
    eDlgNodeState_Terminated = 4,
};

// Whether any node callback was registered since the callbacks were last cleared: while none was,
// a node passes without looking for one.
inline bool gDlgAnyNodeCallback = false;

class DlgNodeInstance : public DlgContext, public WeakPointerID, public DlgVisibilityConditionsOwnerInstance
{
public:
    // A run makes and drops one per node it passes.
    POOLED_ALLOCATION("DlgNodeInstance");

    // A context of the parent's run for the node; a non-empty handle replaces the parent's dialog.
    DlgNodeInstance(const Ptr<DlgContext>& parent, const Handle<Dlg>& dialog, DlgNode* pNode);
    ~DlgNodeInstance() override;

    // Makes sure the node's died-off key exists; called once by the node's CreateInstance.
    virtual void Init();
    // One step; the state after it.
    virtual int32_t Update() = 0;
    virtual void GetActiveInstance(Ptr<DlgNodeInstance>& out);
    // From outside, just before the instance is dropped.
    virtual void Stop() { OnStop(); }
    virtual void Pause() {}
    virtual void Resume() {}
    virtual Ptr<DlgInstance> GetSubInstance();
    virtual bool PeekNextChild(DlgObjID&) { return false; }
    // The instance of the node's child with the id, made as the node's own run makes it; null for
    // kinds without children, when the node is gone or holds no such child.
    virtual Ptr<DlgChildInstance> CreateChildInstance(const DlgObjID& childID);
    // Undoes what the node started.
    virtual void OnStop() {}
    // The node's downstream demand, from the child that would run next when there is one and it
    // passes, else from the node's next node; false when the node is gone.
    bool EvaluateDownstream() override;

    // The node's persistent state in the run's state set: kinds that keep one (sequences) read,
    // write and test it and make its keys; this base keeps none.
    virtual void LoadState() {}
    virtual void SaveState() {}
    virtual bool HasSavedState() { return false; }
    virtual void RegisterStateKeys() {}
    // Asks the dialog's preload data to queue what the content after the node needs, over the
    // node's "Preload - Seconds of Content" (0 when absent); nothing without preload data.
    virtual void RequestPreload();

    DlgNode* GetNode() const { return mpNode.Get(); }
    int32_t GetState() const { return mState; }
    void RequestStop() { mbStopRequested = true; }
    void ApplyStopRequest();

    // Steps 1 to 3 of every kind's step: the visibility test (when asked) before the visitors, the
    // stop request, the evaluation modes. True when the kind's own work is to run (execute mode);
    // otherwise the state is final for this step.
    bool RunUpdatePrologue(bool testVisibility);
    // Steps 1 and 2 alone; false when the instance is terminated.
    bool RunStepPrologue(bool testVisibility);

    // In execute mode with the node present: the scripts' node-begin and node-end functions.
    void FireBeginCallback()
    {
        if (gDlgAnyNodeCallback)
            FireNodeCallback(true);
    }
    void FireEndCallback()
    {
        if (gDlgAnyNodeCallback)
            FireNodeCallback(false);
    }

protected:
    void SetState(int32_t state) { mState = state; }
    void FireNodeCallback(bool begin);
    // Counts the node's visit once, when it leaves the entered state.
    void CountNodeVisit();

private:
    WeakPtr<DlgNode> mpNode;
    int32_t mState = eDlgNodeState_Entered;
    bool mbStopRequested = false;
};

// Makes a node instance of kind T for CreateInstance: constructed, Init called; null on failure.
template <class T, class Node>
DlgNodeInstance* MakeDlgNodeInstance(DlgContext* pParent, const Handle<Dlg>& dialog, Node* pNode)
{
    if (pParent == nullptr)
        return nullptr;
    T* instance = new (std::nothrow) T(Ptr<DlgContext>(pParent), dialog, pNode);
    if (instance != nullptr)
        instance->Init();
    return instance;
}

// The scripts' node callbacks: one function name per kind number (22 any node, 23 a choice taken,
// 24 a case taken), for node begin and node end.
void DlgSetCallbackNodeBegin(int32_t kind, const String& functionName);
void DlgSetCallbackNodeEnd(int32_t kind, const String& functionName);
void ClearDlgNodeCallbacks();
// Whether FireDlgNodeCallback would run any function for the kind.
bool HasDlgNodeCallback(bool begin, int32_t kind);
// Runs the kind's function, then the any-node function (not for 23 and 24), each with the dialog's
// name, "dlg_id: <id>", the instance id and the count.
void FireDlgNodeCallback(bool begin, int32_t kind, const String& dialogName, const DlgObjID& id, int32_t instance,
                         int32_t count);
