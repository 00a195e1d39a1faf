#pragma once

// DlgInstance: one running dialog. It holds the node instance that runs now and the chains that are
// to run after the current one; its executor advances it once per pass (Advance runs node instances
// until one waits for a later frame or the chain ends) and applies the run's requests between the
// steps (ProcessNextRequest). Nested instances (inside node instances' executors) are the same
// class. Main thread only.

#include <cstdint>

#include "containers/DCArray.h"
#include "core/object/Callbacks.h"
#include "core/object/WeakPtr.h"
#include "dlg/DlgContext.h"

class DlgNode;
class DlgNodeInstance;

enum DlgInstanceState : int32_t
{
    eDlgInstance_Finished = 1,
    eDlgInstance_Running = 2,
    eDlgInstance_Constructed = 3,
    eDlgInstance_StoppedAfterNode = 4,
};

class DlgInstance : public DlgContext
{
public:
    // A context of ctx's run (a non-empty handle replaces its dialog) that starts at the node.
    DlgInstance(const Ptr<DlgContext>& context, const Handle<Dlg>& dialog, const DlgObjID& startNode);
    DlgInstance(const Ptr<DlgContext>& context, const Handle<Dlg>& dialog, const Symbol& startNodeName);
    ~DlgInstance() override;

    void Accept(const Ptr<DlgContextVisitor>& visitor) override;

    // Makes the first node instance.
    void Begin();
    // 1 finished, 2 running, 4 stopped after a node.
    int32_t Advance();
    bool ProcessNextRequest(int32_t mask);
    // Whether a request waits in the run's list: without one, ProcessNextRequest applies nothing.
    bool HasRequest()
    {
        const DlgRequestList* requests = GetRequestList();
        return requests != nullptr && requests->GetCount() > 0;
    }
    bool CanApplyNextRequest(int32_t mask);

    void StopCurrentNode();
    void PauseCurrentNode();
    void ResumeCurrentNode();
    void DropCurrentNode();
    void StopAfterNodeCompletes(bool flag1, bool flag2);
    Ptr<DlgInstance> GetInnermostInstance();
    void QueueExitRequest(int32_t priority);
    bool IsHaltRequested();
    void GetPostExitScriptCalls(DCArray<String>& out);
    void JumpToNode(const Handle<Dlg>& dialog, const DlgObjID& id, const DCArray<DlgObjIDAndDlg>* pPending);

    int32_t GetState() const { return mState; }
    const Ptr<DlgNodeInstance>& GetCurrentNodeInstance() const { return mpCurrent; }
    Callbacks& GetEndCallbacks() { return mEndCallbacks; }
    void AddPendingNode(const DlgObjIDAndDlg& entry) { mPendingNodes.Push(entry); }
    // Whether the last Advance ended the run because its nodes kept finishing at once.
    bool EndedAsLoop() const { return mbEndedAsLoop; }

private:
    void MoveToNextNode();
    void RunPendingNode();
    void StopAfterNodeDone();
    void Finish();
    // Makes the node's instance for this run when the node budget allows; null otherwise.
    Ptr<DlgNodeInstance> CreateNodeInstance(DlgNode* pNode, const Handle<Dlg>& dialog);

    Ptr<DlgNodeInstance> mpCurrent;
    WeakPtr<DlgNode> mpStartNode;
    // First in, first out; mPendingFront is the next entry.
    DCArray<DlgObjIDAndDlg> mPendingNodes;
    int32_t mPendingFront = 0;
    bool mbStopAfterNode = false;
    bool mbStopAfterNode2 = false;
    bool mbEndedAsLoop = false;
    int32_t mState = eDlgInstance_Constructed;
    Callbacks mEndCallbacks;
};

// The most node transitions one Advance makes: max(1000, twice the dialog's node count).
int32_t DlgTransitionLimit(const Dlg* pDialog);
