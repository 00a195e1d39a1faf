#include "dlg/DlgChild.h"
#include "dlg/DlgObjectPropsMap.h"

#include "dlg/DlgClone.h"
#include "dlg/DlgKeys.h"
#include "dlg/DlgNode.h"

DCArray<DlgChildClassInfo*>& DlgChildClassInfo::Registry()
{
    static DCArray<DlgChildClassInfo*> sRegistry;
    return sRegistry;
}

DlgChildClassInfo* DlgChildClassInfo::FindByKind(int32_t kind)
{
    DCArray<DlgChildClassInfo*>& registry = Registry();
    for (int32_t i = 0; i < registry.GetSize(); ++i)
    {
        if (registry[i] != nullptr && registry[i]->mKind == kind)
            return registry[i];
    }
    return nullptr;
}

void DlgChild::Initialize(bool freshID)
{
    if (freshID)
        RenewID();
    RefreshUserGroupParents();
}

DlgChildInstance* DlgChild::CreateInstance(DlgContext*, const Handle<Dlg>&, DlgNode*, const DlgObjID&)
{
    return nullptr;
}

void DlgChild::CollectGroupProps(uint32_t kind, DCArray<Handle<PropertySet>>& out)
{
    if (DlgObjectPropsMap* map = FindDlgGroupPropsMap(kind))
        map->CollectChildGroupProps(this, out);
}

DlgChild* CloneDlgChild(DlgChild* pSource)
{
    return CloneDescribed<DlgChild>(pSource);
}

DlgChildSet::DlgChildSet(const DlgChildSet& other) : mParent(other.mParent)
{
    for (int32_t i = 0; i < other.mChildren.GetSize(); ++i)
    {
        if (DlgChild* copy = CloneDlgChild(other.mChildren[i].Get()))
            mChildren.Push(Ptr<DlgChild>(copy));
    }
}

DlgChildSet& DlgChildSet::operator=(const DlgChildSet& other)
{
    if (this != &other)
    {
        DeleteChildren();
        for (int32_t i = 0; i < other.mChildren.GetSize(); ++i)
        {
            if (DlgChild* copy = CloneDlgChild(other.mChildren[i].Get()))
                mChildren.Push(Ptr<DlgChild>(copy));
        }
        mParent = other.mParent;
    }
    return *this;
}

DlgChildSet::~DlgChildSet()
{
    DeleteChildren();
}

DlgChild* DlgChildSet::FindChild(const DlgObjID& id, int32_t* pIndex) const
{
    for (int32_t i = 0; i < mChildren.GetSize(); ++i)
    {
        if (mChildren[i]->mDlgObjID == id)
        {
            if (pIndex != nullptr)
                *pIndex = i;
            return mChildren[i].Get();
        }
    }
    if (pIndex != nullptr)
        *pIndex = -1;
    return nullptr;
}

DlgChild* DlgChildSet::FindChildByChainStart(const DlgObjID& nodeID) const
{
    for (int32_t i = 0; i < mChildren.GetSize(); ++i)
    {
        if (mChildren[i]->mLink.mDlgObjID == nodeID)
            return mChildren[i].Get();
    }
    return nullptr;
}

DlgChildSet* DlgChildSet::GetChildSetForKind(DlgNode* pNode, int32_t kind)
{
    if (pNode == nullptr || (kind != 1 && kind != 2))
        return nullptr;
    DCArray<DlgChildSet*> sets;
    pNode->GetChildSets(sets);
    return kind <= sets.GetSize() ? sets[kind - 1] : nullptr;
}

void DlgChildSet::DeleteChildren()
{
    for (int32_t i = 0; i < mChildren.GetSize(); ++i)
        delete mChildren[i].Get();
    mChildren.Truncate(0);
}

void DlgChildSet::CollectChildIDs(DCArray<DlgObjID>& out) const
{
    for (int32_t i = 0; i < mChildren.GetSize(); ++i)
        out.Push(mChildren[i]->mDlgObjID);
}

void DlgChildSet::CollectChildIDs(Set<DlgObjID, DlgObjIDLess>& out) const
{
    for (int32_t i = 0; i < mChildren.GetSize(); ++i)
        out.insert(mChildren[i]->mDlgObjID);
}

DlgChildClassInfo* DlgFolderChild::GetClassInfo()
{
    // The folder child is not registered: its record keeps the empty name and numbers.
    static DlgChildClassInfo sInfo;
    return &sInfo;
}

const String& DlgFolderChild::GetLabel()
{
    static const String sLabel(DlgKeys::kLabelChain);
    return sLabel;
}
