#include "dlg/DlgChildInstance.h"

#include <algorithm>
#include <new>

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

DlgNodeChildIndex::DlgNodeChildIndex(DlgNode* pNode) : mpNode(pNode)
{
    if (pNode == nullptr)
        return;
    int32_t total = 0;
    for (const auto& [name, set] : pNode->mChildSetMap)
        total += set->GetNumChildren();
    mpEntries.reset(new (std::nothrow) Entry[total > 0 ? total : 1]);
    if (mpEntries == nullptr)
        return;
    for (const auto& [name, set] : pNode->mChildSetMap)
        for (int32_t i = 0; i < set->GetNumChildren(); ++i)
            if (DlgChild* child = set->GetChild(i))
                mpEntries[mCount++] = Entry{child->mDlgObjID.mID.GetCRC(), child};
    // Stable: of children sharing an id, the one a walk meets first stays first.
    std::stable_sort(mpEntries.get(), mpEntries.get() + mCount,
                     [](const Entry& a, const Entry& b) { return a.mID < b.mID; });
}

DlgChild* DlgNodeChildIndex::Find(const DlgObjID& childID) const
{
    if (mpEntries == nullptr)
        return FindDlgChildOfNode(mpNode, childID);
    const uint64_t id = childID.mID.GetCRC();
    const Entry* end = mpEntries.get() + mCount;
    const Entry* found = std::lower_bound(static_cast<const Entry*>(mpEntries.get()), end, id,
                                          [](const Entry& entry, uint64_t key) { return entry.mID < key; });
    return found != end && found->mID == id ? found->mpChild : nullptr;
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

void DlgChildInstance::InitWithChild(DlgChild* pChild)
{
    if (pChild != nullptr)
        EnsureDiedOffKey(*pChild, pChild->mDlgObjID);
}

DlgChild* DlgChildInstance::GetChild() const
{
    return FindDlgChildOfNode(mpParentNode.Get(), mChildID);
}
