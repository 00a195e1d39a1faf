#include "dlg/DlgObjectPropsMap.h"

#include <new>

#include "dlg/DlgChild.h"
#include "dlg/DlgFolder.h"
#include "dlg/DlgNode.h"

namespace
{
DlgGroupPropsMapSource gDlgGroupPropsMapSource = nullptr;
} // namespace

bool DlgObjectPropsMap::GroupDefinition::AppliesToNode(DlgNode* pNode) const
{
    if (mGroupCat == eAllObjects || mGroupCat == eAllNodes)
        return true;
    DlgNodeClassInfo* info = pNode != nullptr ? pNode->GetClassInfo() : nullptr;
    return info != nullptr && info->mKind == mGroupCat;
}

bool DlgObjectPropsMap::GroupDefinition::AppliesToChild(DlgChild* pChild) const
{
    if (mGroupCat == eAllObjects || mGroupCat == eAllChildren)
        return true;
    DlgChildClassInfo* info = pChild != nullptr ? pChild->GetClassInfo() : nullptr;
    return info != nullptr && info->mKind == mGroupCat;
}

bool DlgObjectPropsMap::GroupDefinition::operator<(const GroupDefinition& other) const
{
    return mhProps.GetObjectName().GetCRC() < other.mhProps.GetObjectName().GetCRC();
}

DlgObjectPropsMap::DlgObjectPropsMap(const DlgObjectPropsMap& other) : UID::Generator(other)
{
    CopyDefinitions(other);
}

DlgObjectPropsMap& DlgObjectPropsMap::operator=(const DlgObjectPropsMap& other)
{
    if (this != &other)
    {
        ClearGroupDefinitions();
        miNextUniqueID = other.miNextUniqueID;
        CopyDefinitions(other);
    }
    return *this;
}

DlgObjectPropsMap::~DlgObjectPropsMap()
{
    ClearGroupDefinitions();
}

void DlgObjectPropsMap::CopyDefinitions(const DlgObjectPropsMap& other)
{
    for (int32_t i = 0; i < other.mGroupDefs.GetSize(); ++i)
    {
        if (auto* copy = new (std::nothrow) GroupDefinition(*other.mGroupDefs[i]))
            mGroupDefs.Push(Ptr<GroupDefinition>(copy));
    }
}

DlgObjectPropsMap::GroupDefinition* DlgObjectPropsMap::AddGroupDefinition()
{
    auto* definition = new (std::nothrow) GroupDefinition();
    if (definition == nullptr)
        return nullptr;
    definition->miUniqueID = GetNextUniqueID(true);
    mGroupDefs.Push(Ptr<GroupDefinition>(definition));
    return definition;
}

void DlgObjectPropsMap::RemoveGroupDefinition(int32_t id)
{
    for (int32_t i = 0; i < mGroupDefs.GetSize(); ++i)
    {
        if (mGroupDefs[i]->miUniqueID == id)
        {
            delete mGroupDefs[i].Get();
            mGroupDefs.RemoveElement(i);
            return;
        }
    }
}

DlgObjectPropsMap::GroupDefinition* DlgObjectPropsMap::FindGroupDefinition(int32_t id) const
{
    for (int32_t i = 0; i < mGroupDefs.GetSize(); ++i)
    {
        if (mGroupDefs[i]->miUniqueID == id)
            return mGroupDefs[i].Get();
    }
    return nullptr;
}

void DlgObjectPropsMap::ClearGroupDefinitions()
{
    for (int32_t i = 0; i < mGroupDefs.GetSize(); ++i)
        delete mGroupDefs[i].Get();
    mGroupDefs.Truncate(0);
    ResetNextUniqueID();
}

bool DlgObjectPropsMap::CollectNodeGroupProps(DlgNode* pNode, DCArray<Handle<PropertySet>>& out) const
{
    const int32_t before = out.GetSize();
    for (int32_t i = 0; i < mGroupDefs.GetSize(); ++i)
    {
        if (mGroupDefs[i]->AppliesToNode(pNode))
            out.Push(mGroupDefs[i]->mhProps);
    }
    return out.GetSize() > before;
}

bool DlgObjectPropsMap::CollectChildGroupProps(DlgChild* pChild, DCArray<Handle<PropertySet>>& out) const
{
    const int32_t before = out.GetSize();
    for (int32_t i = 0; i < mGroupDefs.GetSize(); ++i)
    {
        if (mGroupDefs[i]->AppliesToChild(pChild))
            out.Push(mGroupDefs[i]->mhProps);
    }
    return out.GetSize() > before;
}

bool DlgObjectPropsMap::CollectFolderGroupProps(DlgFolder*, DCArray<Handle<PropertySet>>& out) const
{
    const int32_t before = out.GetSize();
    for (int32_t i = 0; i < mGroupDefs.GetSize(); ++i)
    {
        if (mGroupDefs[i]->AppliesToFolder())
            out.Push(mGroupDefs[i]->mhProps);
    }
    return out.GetSize() > before;
}

void DlgObjectPropsMap::SortForWriting()
{
    // A stable insertion sort keeps the first of equal names ahead, and equal names are dropped.
    DCArray<Ptr<GroupDefinition>> sorted;
    for (int32_t i = 0; i < mGroupDefs.GetSize(); ++i)
    {
        GroupDefinition* definition = mGroupDefs[i].Get();
        int32_t at = sorted.GetSize();
        while (at > 0 && *definition < *sorted[at - 1])
            --at;
        if (at > 0 && !(*sorted[at - 1] < *definition))
        {
            delete definition;
            continue;
        }
        sorted.Push(Ptr<GroupDefinition>());
        for (int32_t j = sorted.GetSize() - 1; j > at; --j)
            sorted[j] = sorted[j - 1];
        sorted[at] = Ptr<GroupDefinition>(definition);
    }
    mGroupDefs.Truncate(0);
    for (int32_t i = 0; i < sorted.GetSize(); ++i)
        mGroupDefs.Push(sorted[i]);
}

void SetDlgGroupPropsMapSource(DlgGroupPropsMapSource source)
{
    gDlgGroupPropsMapSource = source;
}

DlgObjectPropsMap* FindDlgGroupPropsMap(uint32_t kind)
{
    return gDlgGroupPropsMapSource != nullptr ? gDlgGroupPropsMapSource(kind) : nullptr;
}
