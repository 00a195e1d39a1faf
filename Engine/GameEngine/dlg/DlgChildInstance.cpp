#include "dlg/DlgChildInstance.h"

#include "dlg/DlgChild.h"
#include "dlg/DlgNode.h"

DlgChild* FindDlgChildOfNode(DlgNode* pNode, const DlgObjID& childID)
{
    if (pNode == nullptr)
        return nullptr;
    int32_t index = -1;
    DlgChildSet* set = pNode->FindChildSetOfChild(childID, nullptr, &index);
    return set != nullptr && index >= 0 ? set->GetChild(index) : nullptr;
}

namespace
{
DlgVisibilityConditions* ChildConditionsOf(DlgNode* pNode, const DlgObjID& childID)
{
    DlgChild* child = FindDlgChildOfNode(pNode, childID);
    return child != nullptr ? &child->mVisCond : nullptr;
}
} // namespace

DlgChildInstance::DlgChildInstance(const Ptr<DlgContext>& parent, const Handle<Dlg>& dialog, DlgNode* pParentNode,
                                   const DlgObjID& childID)
    : DlgContext(*parent, dialog), DlgVisibilityConditionsOwnerInstance(ChildConditionsOf(pParentNode, childID)),
      mpParentNode(pParentNode), mChildID(childID)
{
}

DlgChildInstance::~DlgChildInstance() = default;

void DlgChildInstance::Accept(const Ptr<DlgContextVisitor>& visitor)
{
    if (visitor != nullptr)
        visitor->VisitChildInstance(Ptr<DlgChildInstance>(this));
}

bool DlgChildInstance::EvaluateDownstream()
{
    DlgChild* child = GetChild();
    if (child == nullptr)
        return false;
    int32_t budget = child->mVisCond.mDownstreamVisCond.mMaxNumNodeEvals;
    return child->mVisCond.mDownstreamVisCond.Evaluate(Ptr<DlgContext>(this), budget, GetParentNode(), child);
}

void DlgChildInstance::Init()
{
    if (DlgChild* child = GetChild())
        EnsureDiedOffKey(*child, child->mDlgObjID);
}

DlgChild* DlgChildInstance::GetChild() const
{
    return FindDlgChildOfNode(mpParentNode.Get(), mChildID);
}
