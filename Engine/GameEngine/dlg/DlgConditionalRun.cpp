#include "dlg/Dlg.h"
#include "dlg/DlgChoiceOffers.h"
#include "dlg/DlgContextHold.h"
#include "dlg/DlgFlowNodes.h"
#include "dlg/DlgInstance.h"
#include "dlg/DlgNodeInstanceConditional.h"

namespace
{
constexpr int32_t kDlgCaseTakenCallback = 24;

// Made, its died-off key ensured; the caller counts it. Null without a parent or node.
DlgConditionalCaseInstance* MakeDlgCaseInstance(DlgContext* pParent, DlgNode* pNode, const DlgObjID& caseID)
{
    if (pParent == nullptr || pNode == nullptr)
        return nullptr;
    auto* instance =
        new (std::nothrow) DlgConditionalCaseInstance(Ptr<DlgContext>(pParent), Handle<Dlg>(), pNode, caseID);
    if (instance != nullptr)
        instance->Init();
    return instance;
}
} // namespace

DlgNodeInstance* DlgNodeConditional::CreateInstance(DlgContext* pParent, const Handle<Dlg>& dialog)
{
    return MakeDlgNodeInstance<DlgNodeInstanceConditional>(pParent, dialog, this);
}

DlgNodeInstance* DlgNodeCancelChoices::CreateInstance(DlgContext* pParent, const Handle<Dlg>& dialog)
{
    return MakeDlgNodeInstance<DlgNodeInstanceCancelChoices>(pParent, dialog, this);
}

DlgChildInstance* DlgConditionalCase::CreateInstance(DlgContext* pParent, const Handle<Dlg>&, DlgNode* pParentNode,
                                                     const DlgObjID& childID)
{
    return MakeDlgCaseInstance(pParent, pParentNode, childID);
}

DlgNodeConditional* DlgNodeInstanceConditional::GetConditional() const
{
    return static_cast<DlgNodeConditional*>(GetNode());
}

void DlgNodeInstanceConditional::Init()
{
    const DlgContextHold hold(*this);
    DlgNodeInstance::Init();
    ResetCaseElements();
}

bool DlgNodeInstanceConditional::PeekNextChild(DlgObjID& childID)
{
    DlgObjID start;
    ChooseNext(start, eDlgMode_Evaluate, childID, false, false, nullptr);
    return !childID.IsNull();
}

Ptr<DlgConditionalCaseInstance> DlgNodeInstanceConditional::CreateCaseInstance(const DlgObjID& caseID)
{
    return Ptr<DlgConditionalCaseInstance>(MakeDlgCaseInstance(this, GetConditional(), caseID));
}

void DlgNodeInstanceConditional::ResetCaseElements()
{
    mCaseInstances.clear();
    DlgNodeConditional* node = GetConditional();
    if (node == nullptr)
        return;
    for (int32_t i = 0; i < node->mCases.GetNumChildren(); ++i)
        if (DlgChild* child = node->mCases.GetChild(i))
            mCaseInstances[child->mDlgObjID] = CreateCaseInstance(child->mDlgObjID);
}

DlgObjID DlgNodeInstanceConditional::ChooseNext(DlgObjID& start, int32_t, DlgObjID& childID, bool runVisitors,
                                                bool consume, Handle<Dlg>* pDialog)
{
    start = DlgObjID();
    childID = DlgObjID();
    DlgNodeConditional* node = GetConditional();
    if (node == nullptr)
        return start;
    if (pDialog != nullptr)
        *pDialog = GetDlgHandle();
    for (int32_t i = 0; i < node->mCases.GetNumChildren(); ++i)
    {
        DlgChild* child = node->mCases.GetChild(i);
        if (child == nullptr)
            continue;
        const auto found = mCaseInstances.find(child->mDlgObjID);
        if (found == mCaseInstances.end() || found->second == nullptr)
            continue;
        Ptr<DlgConditionalCaseInstance> instance = found->second;
        if (!instance->EvaluateVisibility(child, instance.Get()))
            continue;
        // The case is tested a second time, found again by id (as the data may have changed in the
        // first test's scripts); a case or instance no longer found passes.
        DlgChild* again = FindDlgChildOfNode(node, child->mDlgObjID);
        const auto foundAgain = mCaseInstances.find(child->mDlgObjID);
        if (again != nullptr && foundAgain != mCaseInstances.end() && foundAgain->second != nullptr &&
            !foundAgain->second->EvaluateVisibility(again, foundAgain->second.Get()))
            continue;
        if (runVisitors)
            instance->RunVisitors();
        if (consume)
        {
            if (HasDlgNodeCallback(true, kDlgCaseTakenCallback))
            {
                static const String sNoName;
                Dlg* dialog = GetDlg();
                FireDlgNodeCallback(true, kDlgCaseTakenCallback, dialog != nullptr ? dialog->mName : sNoName,
                                    child->mDlgObjID, GetID(), GetVisitCount(child->mDlgObjID));
            }
            instance->MarkDiedOff(child, instance.Get());
        }
        start = child->mLink.mDlgObjID;
        childID = child->mDlgObjID;
        return start;
    }
    return start;
}

void DlgNodeInstanceCancelChoices::Accept(const Ptr<DlgContextVisitor>& visitor)
{
    if (visitor != nullptr)
        visitor->VisitNodeInstance(Ptr<DlgNodeInstance>(this));
}

int32_t DlgNodeInstanceCancelChoices::Update()
{
    if (!RunStepPrologue(true))
        return GetState();
    const int32_t mode = GetMode();
    if (mode == eDlgMode_EvaluateAndCount || (mode == eDlgMode_Execute && GetState() == eDlgNodeState_Entered))
        CountNodeVisit();
    if (mode == eDlgMode_Execute && GetState() == eDlgNodeState_Entered && GetNode() != nullptr)
        CancelDlgChoices(this);
    if (mode != eDlgMode_Execute || GetState() == eDlgNodeState_Entered)
        SetState(eDlgNodeState_Finished);
    return GetState();
}
