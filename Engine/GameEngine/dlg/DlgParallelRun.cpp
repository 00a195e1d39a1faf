#include "dlg/DlgContextHold.h"
#include "dlg/DlgFlowNodes.h"
#include "dlg/DlgInstance.h"
#include "dlg/DlgNodeInstanceParallel.h"

DlgNodeInstance* DlgNodeParallel::CreateInstance(DlgContext* pParent, const Handle<Dlg>& dialog)
{
    return MakeDlgNodeInstance<DlgNodeInstanceParallel>(pParent, dialog, this);
}

DlgNodeInstanceParallel::ElemInstance::ElemInstance(const Ptr<DlgContext>& parent, DlgNode* pNode,
                                                    const DlgObjID& elemID)
    : DlgChildInstance(parent, Handle<Dlg>(), pNode, elemID)
{
    mData.mElemID = elemID;
}

DlgNodeParallel* DlgNodeInstanceParallel::GetParallel() const
{
    return static_cast<DlgNodeParallel*>(GetNode());
}

DlgNodeInstanceParallel::~DlgNodeInstanceParallel()
{
    ReleaseElements();
}

void DlgNodeInstanceParallel::ReleaseElements()
{
    for (int32_t i = 0; i < mElemExecutors.GetSize(); ++i)
        delete mElemExecutors[i].Get();
    mElemExecutors.ClearElements();
    mElemInstances.ClearElements();
}

void DlgNodeInstanceParallel::Accept(const Ptr<DlgContextVisitor>& visitor)
{
    if (visitor != nullptr)
        visitor->VisitNodeInstance(Ptr<DlgNodeInstance>(this));
}

Ptr<DlgNodeInstanceParallel::ElemInstance> DlgNodeInstanceParallel::CreateElemInstance(const DlgObjID& elemID)
{
    DlgNodeParallel* node = GetParallel();
    if (node == nullptr)
        return nullptr;
    Ptr<ElemInstance> instance(new (std::nothrow) ElemInstance(Ptr<DlgContext>(this), node, elemID));
    if (instance != nullptr)
        instance->Init();
    return instance;
}

void DlgNodeInstanceParallel::Init()
{
    const DlgContextHold hold(*this);
    DlgNodeInstance::Init();
    SetState(eDlgNodeState_Entered);
    ReleaseElements();
    DlgNodeParallel* node = GetParallel();
    if (node == nullptr)
        return;
    for (int32_t i = 0; i < node->mPElements.GetNumChildren(); ++i)
    {
        DlgChild* elem = node->mPElements.GetChild(i);
        Ptr<ElemInstance> instance = elem != nullptr ? CreateElemInstance(elem->mDlgObjID) : nullptr;
        if (instance == nullptr || !instance->EvaluateVisibility(elem, instance.Get()))
            continue;
        DlgExecutor* executor = new (std::nothrow) DlgExecutor();
        if (executor == nullptr)
            continue;
        // Both arrays grow together or not at all, so their indexes stay paired.
        if (mElemExecutors.Push(Ptr<DlgExecutor>(executor)) == nullptr)
        {
            delete executor;
            continue;
        }
        if (mElemInstances.Push(instance) == nullptr)
        {
            delete executor;
            mElemExecutors.Truncate(mElemExecutors.GetSize() - 1);
        }
    }
}

int32_t DlgNodeInstanceParallel::Update()
{
    if (!RunStepPrologue(true))
        return GetState();
    if (GetState() == eDlgNodeState_Entered)
    {
        if (GetMode() != eDlgMode_Evaluate)
            CountNodeVisit();
        for (int32_t i = 0; i < mElemInstances.GetSize(); ++i)
            if (DlgChild* elem = mElemInstances[i]->GetChild())
                mElemExecutors[i]->StartInstance(Ptr<DlgContext>(mElemInstances[i].Get()), elem->mLink.mDlgObjID, true);
        // Whether a chain ended in its first step is seen in the next pass.
        SetState(eDlgNodeState_Running);
        return GetState();
    }
    int32_t running = 0;
    for (int32_t i = 0; i < mElemExecutors.GetSize(); ++i)
    {
        mElemExecutors[i]->UpdateInstances();
        running += mElemExecutors[i]->GetInstanceCount();
    }
    if (running == 0)
        SetState(eDlgNodeState_Finished);
    return GetState();
}

void DlgNodeInstanceParallel::Stop()
{
    for (int32_t i = 0; i < mElemExecutors.GetSize(); ++i)
        mElemExecutors[i]->StopAll();
    OnStop();
}

Ptr<DlgInstance> DlgNodeInstanceParallel::GetSubInstance()
{
    return mElemExecutors.GetSize() > 0 ? mElemExecutors[0]->GetSoleInstance() : nullptr;
}

bool DlgNodeInstanceParallel::EvaluateDownstream()
{
    DlgNodeParallel* node = GetParallel();
    if (node == nullptr)
        return false;
    const DlgDownstreamVisibilityConditions& downstream = node->mVisCond.mDownstreamVisCond;
    // One budget for every test.
    int32_t budget = downstream.mMaxNumNodeEvals;
    for (int32_t i = 0; i < mElemInstances.GetSize(); ++i)
        if (DlgChild* elem = mElemInstances[i]->GetChild())
            if (downstream.Evaluate(Ptr<DlgContext>(this), budget, node, elem))
                return true;
    return downstream.Evaluate(Ptr<DlgContext>(this), budget, node, nullptr);
}
