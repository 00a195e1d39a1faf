#include "dlg/DlgNodeInstanceOrganizer.h"

#include "dlg/DlgInstance.h"
#include "dlg/DlgNode.h"
#include "dlg/DlgNodeInstance.h"

int32_t DlgNodeInstanceOrganizer::UpdateOrganized(DlgNodeInstance& node)
{
    int32_t state = node.GetState();
    bool started = false;
    if (state == eDlgNodeState_Entered)
    {
        const int32_t mode = node.GetMode();
        const bool counting = mode == eDlgMode_Execute || mode == eDlgMode_EvaluateAndCount;
        if (counting)
            if (DlgNode* data = node.GetNode())
                node.CountVisit(data->mDlgObjID);
        Handle<Dlg> dialog = node.GetDlgHandle();
        DlgObjID start;
        DlgObjID childID;
        ChooseNext(start, mode, childID, true, counting, &dialog);
        if (start.IsNull())
            state = eDlgNodeState_Finished;
        else
        {
            // The chain may lie in another dialog: the nested run starts there.
            const Handle<Dlg> own = node.GetDlgHandle();
            node.SetDlgHandle(dialog);
            const int32_t id = mExecutor.StartInstance(Ptr<DlgContext>(&node), start, true);
            node.SetDlgHandle(own);
            // A chain that could not start, or stopped at once, is over: staying entered would
            // choose the same element again at every step, for ever where nothing is consumed.
            Ptr<DlgInstance> nested = id != -1 ? mExecutor.GetInstance(id) : nullptr;
            state = nested != nullptr && nested->GetState() == eDlgInstance_Running ? eDlgNodeState_Running
                                                                                    : eDlgNodeState_Finished;
            started = true;
        }
    }
    if (state == eDlgNodeState_Running)
    {
        if (mExecutor.GetInstanceCount() > 0 && !started)
            mExecutor.UpdateInstances();
        if (mExecutor.GetInstanceCount() == 0)
            state = eDlgNodeState_Finished;
    }
    return state;
}

Ptr<DlgInstance> DlgNodeInstanceOrganizer::GetSoleInstance() const
{
    return mExecutor.GetSoleInstance();
}

Ptr<DlgNodeInstance> DlgNodeInstanceOrganizer::GetNestedActiveInstance() const
{
    Ptr<DlgNodeInstance> out;
    Ptr<DlgInstance> nested = mExecutor.GetSoleInstance();
    if (nested != nullptr && nested->GetCurrentNodeInstance() != nullptr)
        nested->GetCurrentNodeInstance()->GetActiveInstance(out);
    return out;
}

void DlgOrganizedNodeInstance::Accept(const Ptr<DlgContextVisitor>& visitor)
{
    if (visitor != nullptr)
        visitor->VisitNodeInstance(Ptr<DlgNodeInstance>(this));
}

int32_t DlgOrganizedNodeInstance::Update()
{
    if (!RunStepPrologue(true))
        return GetState();
    SetState(UpdateOrganized(*this));
    return GetState();
}

void DlgOrganizedNodeInstance::GetActiveInstance(Ptr<DlgNodeInstance>& out)
{
    out = GetNestedActiveInstance();
}

void DlgOrganizedNodeInstance::Stop()
{
    mExecutor.StopAll();
    OnStop();
}

Ptr<DlgInstance> DlgOrganizedNodeInstance::GetSubInstance()
{
    return GetSoleInstance();
}
