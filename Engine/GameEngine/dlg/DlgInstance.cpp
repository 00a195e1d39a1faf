#include "dlg/DlgInstance.h"

#include <utility>

#include "dlg/Dlg.h"
#include "dlg/DlgNode.h"
#include "dlg/DlgNodeInstance.h"
#include "meta/MetaClassDescription.h"
#include "properties/PropertySet.h"

namespace
{
const Symbol kDlgJumpToNodeIDKey("jump to node id");
const Symbol kDlgJumpToNodeDlgKey("jump to node dlg");

constexpr int32_t kDlgStopAfterNodeExitPriority = 1000;
constexpr int32_t kDlgMinTransitionLimit = 1000;

DlgNode* FindDlgNodeIn(const Handle<Dlg>& dialog, const DlgObjID& id)
{
    Dlg* loaded = LoadDlg(dialog);
    return loaded != nullptr ? loaded->FindNode(id) : nullptr;
}

// The request kinds each mask bit lets an executor apply.
bool DlgMaskAllows(int32_t kind, int32_t mask)
{
    return (kind == eDlgRequest_GoToNode && (mask & 1) != 0) || (kind == eDlgRequest_Exit && (mask & 2) != 0) ||
           (kind == eDlgRequest_Return && (mask & 4) != 0);
}
} // namespace

int32_t DlgTransitionLimit(const Dlg* pDialog)
{
    const int32_t twice = pDialog != nullptr ? 2 * pDialog->mNodes.GetSize() : 0;
    return twice > kDlgMinTransitionLimit ? twice : kDlgMinTransitionLimit;
}

DlgInstance::DlgInstance(const Ptr<DlgContext>& context, const Handle<Dlg>& dialog, const DlgObjID& startNode)
    : DlgContext(*context, dialog)
{
    if (Dlg* loaded = GetDlg())
        mpStartNode = loaded->FindNode(startNode);
}

DlgInstance::DlgInstance(const Ptr<DlgContext>& context, const Handle<Dlg>& dialog, const Symbol& startNodeName)
    : DlgContext(*context, dialog)
{
    if (Dlg* loaded = GetDlg())
        mpStartNode = loaded->FindNodeByName(startNodeName);
}

DlgInstance::~DlgInstance() = default;

void DlgInstance::Accept(const Ptr<DlgContextVisitor>& visitor)
{
    if (visitor != nullptr)
        visitor->VisitInstance(Ptr<DlgInstance>(this));
}

Ptr<DlgNodeInstance> DlgInstance::CreateNodeInstance(DlgNode* pNode, const Handle<Dlg>& dialog)
{
    if (pNode == nullptr || !NodeCountAllows(ConsumeNodeCount()))
        return nullptr;
    return Ptr<DlgNodeInstance>(pNode->CreateInstance(this, dialog));
}

void DlgInstance::Begin()
{
    if (DlgNode* start = mpStartNode.Get())
        mpCurrent = CreateNodeInstance(start, Handle<Dlg>());
    mpStartNode = nullptr;
    if (mpCurrent == nullptr)
        RunPendingNode();
}

int32_t DlgInstance::Advance()
{
    RunVisitorsOnce();
    mbEndedAsLoop = false;
    int32_t transitions = 0;
    // Read at the first transition: a run whose node keeps waiting (most runs, at most passes)
    // never needs it, and reading it resolves the dialog's handle.
    int32_t limit = -1;
    while (mpCurrent != nullptr)
    {
        // A counted hold: a callback or a request may replace the current instance meanwhile.
        const Ptr<DlgNodeInstance> node = mpCurrent;
        bool skipped = false;
        if (node->GetState() == eDlgNodeState_Entered)
        {
            DlgNode* data = node->GetNode();
            skipped = !node->EvaluateVisibility(data, this);
            if (!skipped)
                node->FireBeginCallback();
        }
        if (!skipped)
        {
            const int32_t state = node->Update();
            if (state == eDlgNodeState_Running)
            {
                mState = eDlgInstance_Running;
                return eDlgInstance_Running;
            }
            if (state == eDlgNodeState_Terminated)
            {
                mpCurrent = nullptr;
                break;
            }
            if (state != eDlgNodeState_Finished)
                continue;
            node->FireEndCallback();
        }
        if (mbStopAfterNode)
        {
            StopAfterNodeDone();
            return eDlgInstance_StoppedAfterNode;
        }
        if (limit < 0)
            limit = DlgTransitionLimit(GetDlg());
        if (++transitions > limit)
        {
            // Nodes that keep finishing at once would never give the frame back.
            mpCurrent = nullptr;
            mbEndedAsLoop = true;
            break;
        }
        MoveToNextNode();
    }
    Finish();
    return eDlgInstance_Finished;
}

void DlgInstance::Finish()
{
    mState = eDlgInstance_Finished;
    const int32_t id = GetID();
    mEndCallbacks.Call(&id, ::GetMetaClassDescription<int32_t>());
}

void DlgInstance::MoveToNextNode()
{
    WeakPtr<DlgNode> walked;
    Handle<Dlg> dialog = GetDlgHandle();
    if (DlgNodeInstance* node = mpCurrent.Get())
    {
        walked = node->GetNode();
        dialog = node->GetDlgHandle();
        // Only a node that dies off is marked: the counted hold is taken for it alone.
        if (GetMode() == eDlgMode_Execute && walked.Get() != nullptr && node->CanDieOff())
        {
            const Ptr<DlgNodeInstance> hold(node);
            node->MarkDiedOff(walked.Get(), node);
        }
        mpCurrent = nullptr;
    }
    if (IsHaltRequested())
        return;
    while (DlgNode* from = walked.Get())
    {
        DlgNode* next = FindDlgNodeIn(dialog, from->mNext.mDlgObjID);
        walked = next;
        if (next == nullptr)
            break;
        if (!NodeCountAllows(ConsumeNodeCount()))
            break;
        Ptr<DlgNodeInstance> candidate(next->CreateInstance(this, dialog));
        if (candidate != nullptr && candidate->EvaluateVisibility(next, candidate.Get()))
        {
            mpCurrent = std::move(candidate);
            return;
        }
    }
    if (mpCurrent == nullptr)
        RunPendingNode();
}

void DlgInstance::RunPendingNode()
{
    mpCurrent = nullptr;
    if (mPendingFront >= mPendingNodes.GetSize())
        return;
    const DlgObjIDAndDlg entry = mPendingNodes[mPendingFront++];
    if (mPendingFront == mPendingNodes.GetSize())
    {
        mPendingNodes.Truncate(0);
        mPendingFront = 0;
    }
    if (DlgNode* node = FindDlgNodeIn(entry.mhDlg, entry.mID))
        mpCurrent = CreateNodeInstance(node, entry.mhDlg);
}

void DlgInstance::JumpToNode(const Handle<Dlg>& dialog, const DlgObjID& id, const DCArray<DlgObjIDAndDlg>* pPending)
{
    StopCurrentNode();
    if (DlgNode* node = FindDlgNodeIn(dialog, id))
        mpCurrent = CreateNodeInstance(node, dialog);
    mPendingNodes.Truncate(0);
    mPendingFront = 0;
    if (pPending != nullptr)
        for (int32_t i = 0; i < pPending->GetSize(); ++i)
            mPendingNodes.Push((*pPending)[i]);
}

bool DlgInstance::CanApplyNextRequest(int32_t mask)
{
    DlgRequestList* requests = GetRequestList();
    const DlgRequestList::Request* head = requests != nullptr ? requests->GetFront() : nullptr;
    return head != nullptr && DlgMaskAllows(head->mKind, mask);
}

bool DlgInstance::ProcessNextRequest(int32_t mask)
{
    if (!CanApplyNextRequest(mask))
        return false;
    DlgRequestList* requests = GetRequestList();
    DlgRequestList::Request* head = requests->GetFront();
    if (head->mKind == eDlgRequest_GoToNode)
    {
        const DlgObjID* id = head->mArguments.GetKeyValue<DlgObjID>(kDlgJumpToNodeIDKey);
        const Handle<Dlg>* dialog = head->mArguments.GetKeyValue<Handle<Dlg>>(kDlgJumpToNodeDlgKey);
        JumpToNode(dialog != nullptr ? *dialog : Handle<Dlg>(), id != nullptr ? *id : DlgObjID(), &head->mPendingNodes);
    }
    else
        DropCurrentNode();
    requests->Clear();
    return true;
}

void DlgInstance::StopCurrentNode()
{
    if (const Ptr<DlgNodeInstance> node = mpCurrent)
    {
        node->Stop();
        mpCurrent = nullptr;
    }
}

void DlgInstance::PauseCurrentNode()
{
    if (mpCurrent != nullptr)
        mpCurrent->Pause();
}

void DlgInstance::ResumeCurrentNode()
{
    if (mpCurrent != nullptr)
        mpCurrent->Resume();
}

void DlgInstance::DropCurrentNode()
{
    mpCurrent = nullptr;
}

void DlgInstance::StopAfterNodeCompletes(bool flag1, bool flag2)
{
    Ptr<DlgInstance> innermost = GetInnermostInstance();
    innermost->mbStopAfterNode = flag1;
    innermost->mbStopAfterNode2 = flag2;
}

Ptr<DlgInstance> DlgInstance::GetInnermostInstance()
{
    if (mpCurrent != nullptr)
        if (Ptr<DlgInstance> sub = mpCurrent->GetSubInstance())
            return sub->GetInnermostInstance();
    return Ptr<DlgInstance>(this);
}

void DlgInstance::QueueExitRequest(int32_t priority)
{
    if (DlgRequestList* requests = GetRequestList())
        requests->QueueRequest(eDlgRequest_Exit, priority);
}

bool DlgInstance::IsHaltRequested()
{
    DlgRequestList* requests = GetRequestList();
    const DlgRequestList::Request* head = requests != nullptr ? requests->GetFront() : nullptr;
    return head != nullptr && head->mKind == eDlgRequest_Halt;
}

void DlgInstance::GetPostExitScriptCalls(DCArray<String>& out)
{
    PropertySet* props = GetRunProps();
    if (const DCArray<String>* calls =
            props != nullptr ? props->GetKeyValue<DCArray<String>>(DlgRunKeys::kPostExitScriptCalls) : nullptr)
        out = *calls;
}

void DlgInstance::StopAfterNodeDone()
{
    QueueExitRequest(kDlgStopAfterNodeExitPriority);
    mbStopAfterNode = false;
    mbStopAfterNode2 = false;
    mState = eDlgInstance_StoppedAfterNode;
    mpCurrent = nullptr;
}
