#include "dlg/DlgObjectProps.h"

#include <new>

#include "meta/MetaOperations.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{
constexpr uint32_t kDlgPropsKinds[] = {DlgObjectProps::eUserProps, DlgObjectProps::eProductionProps,
                                       DlgObjectProps::eToolProps};
} // namespace

DlgObjectProps::DlgObjectProps(const DlgObjectProps& other)
{
    CopyProps(other, false);
}

DlgObjectProps& DlgObjectProps::operator=(const DlgObjectProps& other)
{
    if (this != &other)
        CopyProps(other, true);
    return *this;
}

DlgObjectProps::~DlgObjectProps()
{
    DeleteAllProps();
}

PropertySet** DlgObjectProps::Slot(uint32_t kind)
{
    switch (kind)
    {
    case eUserProps: return &mpUserProps;
    case eProductionProps: return &mpProductionProps;
    case eToolProps: return &mpToolProps;
    default: return nullptr;
    }
}

bool DlgObjectProps::HasGroup(uint32_t kind) const
{
    return const_cast<DlgObjectProps*>(this)->Slot(kind) != nullptr && mFlags.Test(kind);
}

PropertySet* DlgObjectProps::GetProps(uint32_t kind) const
{
    PropertySet** slot = const_cast<DlgObjectProps*>(this)->Slot(kind);
    return slot != nullptr ? *slot : nullptr;
}

PropertySet* DlgObjectProps::GetOrCreateProps(uint32_t kind)
{
    PropertySet** slot = Slot(kind);
    if (slot == nullptr)
        return nullptr;
    if (*slot == nullptr)
    {
        *slot = new (std::nothrow) PropertySet();
        if (*slot == nullptr)
            return nullptr;
        mFlags.Set(kind);
    }
    return *slot;
}

void DlgObjectProps::DeleteProps(uint32_t kind)
{
    PropertySet** slot = Slot(kind);
    if (slot == nullptr)
        return;
    delete *slot;
    *slot = nullptr;
    mFlags.Clear(kind);
}

void DlgObjectProps::DeleteAllProps()
{
    for (uint32_t kind : kDlgPropsKinds)
        DeleteProps(kind);
}

void DlgObjectProps::CopyProps(const DlgObjectProps& source, bool clearFirst)
{
    if (clearFirst)
        DeleteAllProps();
    for (uint32_t kind : kDlgPropsKinds)
    {
        PropertySet* from = source.GetProps(kind);
        if (from == nullptr)
            continue;
        if (PropertySet* to = GetOrCreateProps(kind))
            to->ImportKeyValues(*from, false, true, Handle<PropertySet>(), true);
    }
}

void DlgObjectProps::RemovePropsIfEmpty(uint32_t kind)
{
    PropertySet* set = GetProps(kind);
    if (set != nullptr && set->GetNumKeys(false) == 0)
        DeleteProps(kind);
}

bool DlgObjectProps::SerializeGroup(uint32_t kind, MetaStream& stream)
{
    PropertySet* set = GetProps(kind);
    MetaClassDescription* type = GetMetaClassDescription<PropertySet>();
    return set == nullptr || GetSerializeOperation(type)(set, type, nullptr, &stream) == eMetaOp_Succeed;
}

bool DlgObjectProps::SerializeGroupComplete(uint32_t kind, MetaStream& stream)
{
    PropertySet* set = GetProps(kind);
    MetaClassDescription* type = GetMetaClassDescription<PropertySet>();
    return set == nullptr || GetSerializeCompleteOperation(type)(set, type, nullptr, &stream) == eMetaOp_Succeed;
}

bool DlgObjectProps::GroupStateCrc(uint32_t kind, void* pCrcContext)
{
    PropertySet* set = GetProps(kind);
    return set == nullptr ||
           PerformMetaOperation(set, GetMetaClassDescription<PropertySet>(), nullptr, eMetaOpId_StateCrc,
                                &MetaOperation_StateCrc_Default, pCrcContext) == eMetaOp_Succeed;
}

void DlgObjectPropsOwner::CollectGroupProps(uint32_t, DCArray<Handle<PropertySet>>&) {}

void DlgObjectPropsOwner::RefreshGroupParents(uint32_t kind)
{
    DCArray<Handle<PropertySet>> collected;
    CollectGroupProps(kind, collected);
    if (PropertySet* group = mDlgObjectProps.GetProps(kind))
    {
        DCArray<Handle<PropertySet>> stale;
        for (const PropertySet::ParentInfo& parent : group->GetParentList())
        {
            bool wanted = false;
            for (int32_t i = 0; i < collected.GetSize() && !wanted; ++i)
                wanted = collected[i] == parent.mhParent;
            if (!wanted)
                stale.Push(parent.mhParent);
        }
        for (int32_t i = 0; i < stale.GetSize(); ++i)
            group->RemoveParent(stale[i], 0, false);
    }
    if (collected.GetSize() == 0)
        return;
    PropertySet* group = mDlgObjectProps.GetOrCreateProps(kind);
    if (group == nullptr)
        return;
    for (int32_t i = 0; i < collected.GetSize(); ++i)
    {
        if (!group->IsMyParent(collected[i], true))
            group->AddParent(collected[i], false, false, false, false);
    }
}
