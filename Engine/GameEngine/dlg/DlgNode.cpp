#include "dlg/DlgNode.h"
#include "dlg/DlgObjectPropsMap.h"

#include "dlg/DlgClone.h"

DCArray<DlgNodeClassInfo*>& DlgNodeClassInfo::Registry()
{
    static DCArray<DlgNodeClassInfo*> sRegistry;
    return sRegistry;
}

DlgNodeClassInfo* DlgNodeClassInfo::FindByKind(int32_t kind)
{
    static Map<int, DlgNodeClassInfo*> sCache;
    auto cached = sCache.find(kind);
    if (cached != sCache.end())
        return cached->second;
    DCArray<DlgNodeClassInfo*>& registry = Registry();
    for (int32_t i = 0; i < registry.GetSize(); ++i)
    {
        if (registry[i] != nullptr && registry[i]->mKind == kind)
        {
            sCache[kind] = registry[i];
            return registry[i];
        }
    }
    return nullptr;
}

DlgNodeClassInfo* DlgNodeClassInfo::FindByName(const Symbol& name)
{
    DCArray<DlgNodeClassInfo*>& registry = Registry();
    for (int32_t i = 0; i < registry.GetSize(); ++i)
    {
        if (registry[i] != nullptr && registry[i]->mName == name)
            return registry[i];
    }
    return nullptr;
}

void DlgNodeClassInfo::ClearRegistry()
{
    Registry().Truncate(0);
}

DlgNode::DlgNode(int32_t chainContextType)
    : mPrev(DlgObjID(), chainContextType), mNext(DlgObjID(), chainContextType), mChainContextTypeID(chainContextType)
{
}

DlgNode::DlgNode(const DlgNode& other)
    : WeakPointerID(other), DlgObjIDOwner(other), DlgObjectPropsOwner(other), DlgVisibilityConditionsOwner(other),
      DlgStatePropKeyOwner(other), TaskOwner(other), mPrev(other.mPrev), mNext(other.mNext), mName(other.mName),
      mFlags(other.mFlags), mChainContextTypeID(other.mChainContextTypeID)
{
}

DlgNode::~DlgNode()
{
    mChildSetMap.clear();
}

void DlgNode::Initialize()
{
    if (mChainContextTypeID == eDlgChainContext_Unspecified)
    {
        const Flags& flags = GetTypeFlags();
        if (flags.Test(eDlgNodeFlag_ActionCategory))
            SetChainContextType(eDlgChainContext_Action);
        else if (flags.Test(eDlgNodeFlag_DataCategory))
            SetChainContextType(eDlgChainContext_Data);
    }
    RefreshUserGroupParents();
}

DlgNodeInstance* DlgNode::CreateInstance(DlgContext*, const Handle<Dlg>&)
{
    return nullptr;
}

int32_t DlgNode::GetChildSets(DCArray<DlgChildSet*>& out)
{
    return out.GetSize();
}

void DlgNode::CollectGroupProps(uint32_t kind, DCArray<Handle<PropertySet>>& out)
{
    if (DlgObjectPropsMap* map = FindDlgGroupPropsMap(kind))
        map->CollectNodeGroupProps(this, out);
}

DlgChildSet* DlgNode::FindChildSetByChildType(const MetaClassDescription* pChildType) const
{
    for (const auto& [name, set] : mChildSetMap)
    {
        if (set->GetChildMetaClassDescription() == pChildType)
            return set;
    }
    return nullptr;
}

DlgChildSet* DlgNode::FindChildSetOfChild(const DlgObjID& childID, Symbol* pName, int32_t* pIndex) const
{
    if (pName != nullptr)
        *pName = Symbol();
    if (pIndex != nullptr)
        *pIndex = -1;
    for (const auto& [name, set] : mChildSetMap)
    {
        int32_t index = -1;
        if (set->FindChild(childID, &index) != nullptr)
        {
            if (pName != nullptr)
                *pName = name;
            if (pIndex != nullptr)
                *pIndex = index;
            return set;
        }
    }
    return nullptr;
}

int32_t DlgNode::CollectChildSets(Set<DlgChildSet*>& out) const
{
    for (const auto& [name, set] : mChildSetMap)
        out.insert(set);
    return static_cast<int32_t>(mChildSetMap.size());
}

bool DlgNode::HasChildren() const
{
    for (const auto& [name, set] : mChildSetMap)
    {
        if (set->GetNumChildren() > 0)
            return true;
    }
    return false;
}

bool DlgNode::CollectChildren(Set<DlgChild*>& out) const
{
    bool any = false;
    for (const auto& [name, set] : mChildSetMap)
    {
        for (int32_t i = 0; i < set->GetNumChildren(); ++i)
        {
            out.insert(set->GetChild(i));
            any = true;
        }
    }
    return any;
}

DlgChild* DlgNode::FindChildByName(const Symbol& childName) const
{
    for (const auto& [name, set] : mChildSetMap)
    {
        for (int32_t i = 0; i < set->GetNumChildren(); ++i)
        {
            if (set->GetChild(i)->mName == childName)
                return set->GetChild(i);
        }
    }
    return nullptr;
}

int32_t DlgNode::CollectObjectIDs(DCArray<DlgObjID>& out, bool includeSelf) const
{
    const int32_t before = out.GetSize();
    if (includeSelf)
        out.Push(mDlgObjID);
    // Most nodes have no child sets: the count alone tells, without reaching into the tree.
    if (mChildSetMap.empty())
        return out.GetSize() - before;
    for (const auto& [name, set] : mChildSetMap)
        set->CollectChildIDs(out);
    return out.GetSize() - before;
}

int32_t DlgNode::CollectLinkedIDs(DCArray<DlgObjID>& out)
{
    DCArray<DlgChildSet*> sets;
    return CollectLinkedIDs(out, sets);
}

int32_t DlgNode::CollectLinkedIDs(DCArray<DlgObjID>& out, DCArray<DlgChildSet*>& sets)
{
    const int32_t before = out.GetSize();
    sets.Truncate(0);
    if (GetTypeFlags().Test(eDlgNodeFlag_HasChildSets))
        GetChildSets(sets);
    for (int32_t s = 0; s < sets.GetSize(); ++s)
    {
        for (int32_t i = 0; i < sets[s]->GetNumChildren(); ++i)
        {
            const DlgNodeLink& link = sets[s]->GetChild(i)->mLink;
            if (!link.IsNull())
                out.Push(link.mDlgObjID);
        }
    }
    if (!mNext.IsNull())
        out.Push(mNext.mDlgObjID);
    return out.GetSize() - before;
}

void DlgNode::UpdateChildSetParents()
{
    for (const auto& [name, set] : mChildSetMap)
        set->mParent = DlgNodeLink(mDlgObjID, eDlgChainContext_Unspecified);
}

void DlgNode::SetChainContextType(int32_t type)
{
    mChainContextTypeID = type;
    mPrev.mRequiredCCType = type;
    mNext.mRequiredCCType = type;
}

bool DlgNode::AdoptChainContextType(int32_t type)
{
    if (mChainContextTypeID == eDlgChainContext_Unspecified)
    {
        SetChainContextType(type);
        return true;
    }
    return type == mChainContextTypeID;
}

const DlgObjID& DlgNode::GetChainHeadID() const
{
    return IsChainStart() ? mPrev.mDlgObjID : DlgObjID::GetNullID();
}

DlgNode* CloneDlgNode(DlgNode* pSource)
{
    return CloneDescribed<DlgNode>(pSource);
}
