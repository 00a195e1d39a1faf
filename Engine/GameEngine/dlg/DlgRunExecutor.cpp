#include "dlg/DlgRunExecutor.h"

#include "core/diag/Diagnostics.h"
#include "dlg/Dlg.h"
#include "dlg/DlgChild.h"
#include "dlg/DlgChildInstance.h"
#include "dlg/DlgChoiceOffers.h"
#include "dlg/DlgContext.h"
#include "dlg/DlgInstance.h"
#include "dlg/DlgNode.h"
#include "dlg/DlgNodeInstance.h"

DlgExecutor::~DlgExecutor()
{
    StopAllNow();
}

int32_t DlgExecutor::GetRequestMask() const
{
    int32_t mask = 0;
    if ((mFlags & (eDlgExecutor_TopLevel | eDlgExecutor_AppliesJumps)) != 0)
        mask |= eDlgMask_GoToNode;
    // Bit 2 of the flags is never set by any executor; it would let exits through too.
    if ((mFlags & (eDlgExecutor_TopLevel | 0x4)) != 0)
        mask |= eDlgMask_Exit;
    if ((mFlags & eDlgExecutor_AppliesJumps) != 0 && (mFlags & eDlgExecutor_TopLevel) == 0)
        mask |= eDlgMask_Return;
    return mask;
}

int32_t DlgExecutor::StartInstance(Ptr<DlgContext> context, const DlgObjID& nodeID, bool runNow)
{
    if (context == nullptr)
        return -1;
    Dlg* dialog = context->GetDlg();
    DlgNode* node = dialog != nullptr ? dialog->FindNode(nodeID) : nullptr;
    if (node == nullptr)
        return -1;
    Ptr<DlgInstance> instance(new (std::nothrow) DlgInstance(context, Handle<Dlg>(), nodeID));
    if (instance == nullptr)
        return -1;
    instance->Begin();
    const int32_t id = context->GetID();
    // The executor may refuse the start node as a run would meet it: through an instance of its own,
    // made and dropped here, so a refused run is never reported as started.
    const Ptr<DlgNodeInstance> startInstance(node->CreateInstance(context.Get(), Handle<Dlg>()));
    if (startInstance == nullptr || !MayStartAt(*startInstance, node->mVisCond, Ptr<DlgContext>(startInstance.Get())))
        return -1;
    AddInstance(instance);
    OnInstanceStarted(instance);
    if (runNow)
    {
        const int32_t mask = GetRequestMask();
        instance->Advance();
        instance->ProcessNextRequest(mask);
    }
    return id;
}

int32_t DlgExecutor::StartInstanceAtChild(Ptr<DlgContext> context, const DlgObjID& nodeID, const DlgObjID& childID,
                                          bool runNow)
{
    if (context == nullptr)
        return -1;
    Dlg* dialog = context->GetDlg();
    DlgNode* node = dialog != nullptr ? dialog->FindNode(nodeID) : nullptr;
    int32_t index = -1;
    DlgChildSet* set = node != nullptr ? node->FindChildSetOfChild(childID, nullptr, &index) : nullptr;
    DlgChild* child = set != nullptr && index >= 0 ? set->GetChild(index) : nullptr;
    if (child == nullptr)
        return -1;
    // The child is entered the way its node would enter it: through the node's own instance and
    // the child instance it makes, so the visitors see the child itself (its display properties,
    // for one) and what making it takes (a choice's input id) is taken.
    const Ptr<DlgNodeInstance> nodeInstance(node->CreateInstance(context.Get(), Handle<Dlg>()));
    const Ptr<DlgChildInstance> childInstance =
        nodeInstance != nullptr ? nodeInstance->CreateChildInstance(childID) : nullptr;
    if (childInstance == nullptr)
        return -1;
    if (!MayStartAt(*childInstance, child->mVisCond, Ptr<DlgContext>(childInstance.Get())))
        return -1;
    childInstance->RunVisitors();
    // A played child is used: with dies-off conditions it is hidden from now on.
    if (context->GetMode() == eDlgMode_Execute)
        childInstance->MarkDiedOff(child, context.Get());
    return StartInstance(std::move(context), child->mLink.mDlgObjID, runNow);
}

int32_t DlgExecutor::StartInstanceByName(Ptr<DlgContext> context, const Symbol& nodeName, bool runNow)
{
    Dlg* dialog = context != nullptr ? context->GetDlg() : nullptr;
    DlgNode* node = dialog != nullptr ? dialog->FindNodeByName(nodeName) : nullptr;
    if (node == nullptr)
        return -1;
    return StartInstance(std::move(context), node->mDlgObjID, runNow);
}

void DlgExecutor::StopInstance(int32_t id, bool now, bool notify)
{
    if (Ptr<DlgInstance> instance = GetInstance(id))
    {
        instance->StopCurrentNode();
        if (notify)
            instance->GetEndCallbacks().Call(&id, ::GetMetaClassDescription<int32_t>());
    }
    if (now)
        StopInstanceNow(id);
    else
        mIDsToStop.Push(id);
}

void DlgExecutor::StopInstanceNow(int32_t id)
{
    const auto found = mSlotsByID.find(id);
    if (found == mSlotsByID.end())
        return;
    const int32_t index = found->second.mIndex;
    const Ptr<DlgInstance> instance = mInstances[index];
    RemoveInstanceAt(index);
    Compact(false);
    OnInstanceStopped(instance);
}

void DlgExecutor::AddInstance(const Ptr<DlgInstance>& instance)
{
    InstanceSlot& slot = mSlotsByID[instance->GetID()];
    if (slot.mCount++ == 0)
        slot.mIndex = mInstances.GetSize();
    else if (slot.mCount == 2)
        ++mSharedIDCount;
    mInstances.Push(instance);
    ++mInstanceCount;
}

void DlgExecutor::RemoveInstanceAt(int32_t index)
{
    const int32_t id = mInstances[index]->GetID();
    // A pass steps its runs without holding them: one that leaves meanwhile lives to its end.
    if (mPassDepth > 0)
        mLeftDuringPass.Push(mInstances[index]);
    mInstances[index] = nullptr;
    --mInstanceCount;
    ++mRemovals;
    const auto found = mSlotsByID.find(id);
    if (--found->second.mCount == 0)
    {
        mSlotsByID.erase(found);
        return;
    }
    if (found->second.mCount == 1)
        --mSharedIDCount;
    // Another instance has the id: lookups now find the next one in visiting order.
    for (int32_t next = index + 1; next < mInstances.GetSize(); ++next)
        if (mInstances[next] != nullptr && mInstances[next]->GetID() == id)
        {
            found->second.mIndex = next;
            return;
        }
}

void DlgExecutor::StopAll()
{
    DCArray<int32_t> ids;
    CollectInstanceIDs(ids);
    for (int32_t i = 0; i < ids.GetSize(); ++i)
        StopInstance(ids[i], true, false);
}

void DlgExecutor::StopAllNow()
{
    DCArray<int32_t> ids;
    CollectInstanceIDs(ids);
    for (int32_t i = 0; i < ids.GetSize(); ++i)
        StopInstanceNow(ids[i]);
}

Ptr<DlgInstance> DlgExecutor::GetInstance(int32_t id) const
{
    return Ptr<DlgInstance>(FindInstance(id));
}

DlgInstance* DlgExecutor::FindInstance(int32_t id) const
{
    const auto found = mSlotsByID.find(id);
    return found != mSlotsByID.end() ? mInstances[found->second.mIndex].Get() : nullptr;
}

Ptr<DlgInstance> DlgExecutor::GetSoleInstance() const
{
    return mInstanceCount == 1 ? mInstances[mSlotsByID.begin()->second.mIndex] : nullptr;
}

int32_t DlgExecutor::GetInstanceCount() const
{
    return mInstanceCount;
}

void DlgExecutor::CollectInstanceIDs(DCArray<int32_t>& out) const
{
    out.Truncate(0);
    for (int32_t i = 0; i < mInstances.GetSize(); ++i)
        if (mInstances[i] != nullptr)
            out.Push(mInstances[i]->GetID());
}

void DlgExecutor::TakeInstanceSnapshot(InstanceSnapshot& out) const
{
    CollectInstanceIDs(out.mIDs);
    out.mRemovals = mRemovals;
    out.mbInPlace = mInstanceCount == mInstances.GetSize() && mSharedIDCount == 0;
}

void DlgExecutor::Pause(int32_t id)
{
    Ptr<DlgInstance> instance = GetInstance(id);
    if (instance == nullptr)
        return;
    instance->SetRunPaused(true);
    instance->GetInnermostInstance()->PauseCurrentNode();
    PauseDlgChoices(instance.Get(), true);
}

void DlgExecutor::Resume(int32_t id)
{
    Ptr<DlgInstance> instance = GetInstance(id);
    if (instance == nullptr)
        return;
    instance->GetInnermostInstance()->ResumeCurrentNode();
    PauseDlgChoices(instance.Get(), false);
    instance->SetRunPaused(false);
}

void DlgExecutor::StopAfterNodeCompletes(int32_t id, bool flag)
{
    if (Ptr<DlgInstance> instance = GetInstance(id))
        instance->StopAfterNodeCompletes(true, flag);
}

void DlgExecutor::OnInstanceStarted(const Ptr<DlgInstance>&) {}

bool DlgExecutor::MayStartAt(DlgVisibilityConditionsOwnerInstance&, DlgVisibilityConditions&, const Ptr<DlgContext>&)
{
    return true;
}

void DlgExecutor::OnInstanceStopped(const Ptr<DlgInstance>&) {}

void DlgExecutor::UpdateInstances()
{
    const int32_t mask = GetRequestMask();
    mIDsToFinish.Truncate(0);
    ++mPassDepth;
    // Only the runs there when the pass began: a run started during it (by a node callback, a
    // script node) is appended and waits for the next pass, so a run that starts another at each
    // node cannot keep the pass, and the frame, from ending.
    const int32_t running = mInstances.GetSize();
    for (int32_t i = 0; i < running; ++i)
    {
        // Not held: a run that leaves the array during the pass is kept alive until it ends.
        DlgInstance* const instance = mInstances[i].Get();
        if (instance == nullptr || instance->IsRunPaused())
            continue;
        int32_t applied = 0;
        bool finished = false;
        while (true)
        {
            if (instance->Advance() == eDlgInstance_Finished)
            {
                finished = true;
                break;
            }
            if (!instance->HasRequest() || !instance->ProcessNextRequest(mask) ||
                ++applied == kDlgMaxAppliedRequestsPerPass)
                break;
        }
        const bool looping = applied == kDlgMaxAppliedRequestsPerPass || instance->EndedAsLoop();
        if (finished && !looping)
            mIDsToFinish.Push(instance->GetID());
        if (looping)
        {
            mIDsToFinish.Push(instance->GetID());
            EngineLog(LogLevel::Ordinary, nullptr,
                      "Warning, dialog instance %d appears to be in an infinite loop w/o a node that relinquishes "
                      "control.  Terminating.\n",
                      instance->GetID());
        }
    }
    if (--mPassDepth == 0)
        mLeftDuringPass.Truncate(0);
    for (int32_t i = 0; i < mIDsToFinish.GetSize(); ++i)
        StopInstanceNow(mIDsToFinish[i]);
    const DCArray<int32_t> toStop = mIDsToStop;
    mIDsToStop.Truncate(0);
    for (int32_t i = 0; i < toStop.GetSize(); ++i)
        StopInstanceNow(toStop[i]);
    Compact(true);
}

void DlgExecutor::Compact(bool evenFewHoles)
{
    // Outside a pass the array is compacted once the empty slots outnumber the instances, so that
    // stopping every run one by one stays linear; a pass compacts at its end.
    const int32_t holes = mInstances.GetSize() - mInstanceCount;
    if (holes == 0 || mPassDepth > 0 || (!evenFewHoles && holes <= mInstanceCount))
        return;
    int32_t kept = 0;
    for (int32_t i = 0; i < mInstances.GetSize(); ++i)
    {
        if (mInstances[i] == nullptr)
            continue;
        InstanceSlot& slot = mSlotsByID.find(mInstances[i]->GetID())->second;
        if (slot.mIndex == i)
            slot.mIndex = kept;
        if (kept != i)
            mInstances[kept] = std::move(mInstances[i]);
        ++kept;
    }
    mInstances.Truncate(kept);
    ++mRemovals;
}
