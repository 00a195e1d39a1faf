// The stored form of a palette class, after its members:
//
//   int32 palette count, palettes            always
//   int32 accent palette count, accents      when mFlags bit 1 is set
//   int32 group count, groups                always
//
// Objects read take their stored ids (the class's generator is put back after each list). Load
// repairs (no group, ids below 1, a default group or a palette's group naming nothing) mark the
// stream converted.

#include "chore/ActingPaletteClass.h"
#include "chore/ActingSerialization.h"
#include "core/diag/ConsoleBase.h"
#include "core/diag/Diagnostics.h"
#include "meta/MetaOperations.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{
// The fewest stored bytes of one palette, accent palette or group (a marker or an id, and a name).
constexpr uint32_t kActingListMinimumBytes = 8;

template <class T, class Make>
int32_t SerializeOwnedList(MetaStream& stream, ActingPaletteClass& owner, DCArray<Ptr<T>>& list, Make make)
{
    MetaClassDescription* type = GetMetaClassDescription<T>();
    MetaOperation serialize = GetSerializeOperation(type);
    int32_t count = list.GetSize();
    stream.SerializeInt32(&count);
    if (!stream.IsRead())
    {
        for (int32_t i = 0; i < list.GetSize(); ++i)
        {
            const int32_t result = serialize(list[i].Get(), type, nullptr, &stream);
            if (result != eMetaOp_Succeed)
                return result;
        }
        return eMetaOp_Succeed;
    }
    if (count < 0 || !stream.CountFits(count, kActingListMinimumBytes))
        return RefuseDataWith(eMetaOp_Fail, "Acting", "%s count %d does not fit in the bytes left",
                              type->GetName().c_str(), count);
    const int32_t savedNext = owner.miNextUniqueID;
    for (int32_t i = 0; i < count; ++i)
    {
        T* object = make();
        if (object == nullptr)
            return eMetaOp_OutOfMemory;
        const int32_t result = serialize(object, type, nullptr, &stream);
        if (result != eMetaOp_Succeed)
            return result;
    }
    owner.miNextUniqueID = savedNext;
    return eMetaOp_Succeed;
}

// Ids below 1, and ids an earlier object of the list holds, become the class's next free id.
template <class T>
bool RepairIds(ActingPaletteClass& owner, DCArray<Ptr<T>>& list)
{
    bool repaired = false;
    for (int32_t i = 0; i < list.GetSize(); ++i)
    {
        if (list[i]->miUniqueID > 0 && !IsUniqueIDTakenBefore(list, i, list[i]->miUniqueID))
            continue;
        const int32_t id = NextFreeUniqueID(owner, list);
        list[i]->miUniqueID = id;
        if (ConsoleBase* console = GetEngineConsole())
            console->Printf("Acting: \"%s\" had no id of its own and got %d\n", list[i]->mName.c_str(), id);
        repaired = true;
    }
    return repaired;
}

template <class T>
bool RepairGroupMembership(ActingPaletteClass& owner, DCArray<Ptr<T>>& list)
{
    bool repaired = false;
    for (int32_t i = 0; i < list.GetSize(); ++i)
    {
        if (owner.FindGroupByID(list[i]->mGroupMembershipUID) != nullptr)
            continue;
        ActingPaletteGroup* fallback = owner.GetDefaultGroup();
        list[i]->mGroupMembershipUID = fallback != nullptr ? fallback->miUniqueID : -1;
        repaired = true;
    }
    return repaired;
}

bool RepairPaletteClass(ActingPaletteClass& owner)
{
    bool repaired = false;
    if (owner.mPaletteGroupPtrs.GetSize() == 0)
    {
        owner.AddDefaultGroup();
        repaired = true;
    }
    repaired = RepairIds(owner, owner.mPalettePtrs) || repaired;
    repaired = RepairIds(owner, owner.mAccentPalettePtrs) || repaired;
    repaired = RepairIds(owner, owner.mPaletteGroupPtrs) || repaired;
    if (owner.FindGroupByID(owner.mDefaultPaletteGroupID) == nullptr && owner.mPaletteGroupPtrs.GetSize() > 0)
    {
        owner.mDefaultPaletteGroupID = owner.mPaletteGroupPtrs[0]->miUniqueID;
        repaired = true;
    }
    repaired = RepairGroupMembership(owner, owner.mPalettePtrs) || repaired;
    repaired = RepairGroupMembership(owner, owner.mAccentPalettePtrs) || repaired;
    return repaired;
}

// Loads one dependent object through its type's operation, reporting a failure by the object's name.
int32_t LoadActingDependent(void* pObj, MetaClassDescription* pType, void* pUserData)
{
    const int32_t result = PerformMetaOperation(pObj, pType, nullptr, eMetaOpId_Load, nullptr, pUserData);
    if (result != eMetaOp_Fail)
        return result;
    String name;
    if (PerformMetaOperation(pObj, pType, nullptr, eMetaOpId_GetName, nullptr, &name) == eMetaOp_Succeed)
    {
        if (ConsoleBase* console = GetEngineConsole())
            console->Printf("\"%s\": Failed to load all dependant resources.\n", name.c_str());
    }
    return result;
}
} // namespace

int32_t ActingPaletteClassSerialize(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                    void* pUserData)
{
    auto* stream = static_cast<MetaStream*>(pUserData);
    auto* owner = static_cast<ActingPaletteClass*>(pObj);
    if (stream == nullptr || owner == nullptr)
        return eMetaOp_Fail;
    if (stream->IsRead())
    {
        while (owner->mPaletteGroupPtrs.GetSize() > 0)
        {
            delete owner->mPaletteGroupPtrs[0].Detach();
            owner->mPaletteGroupPtrs.RemoveElement(0);
        }
        owner->mDefaultPaletteGroupID = -1;
    }
    else
        owner->mFlags.Set(ActingPaletteClass::kStoredFlag | ActingPaletteClass::kHasAccentPalettes);
    int32_t result = MetaOperation_SerializeDefault(pObj, pType, pMember, pUserData);
    if (result != eMetaOp_Succeed)
        return result;
    owner->mFlags.Set(ActingPaletteClass::kStoredFlag);
    result = SerializeOwnedList(*stream, *owner, owner->mPalettePtrs, [owner] { return owner->AddPalette(); });
    if (result != eMetaOp_Succeed)
        return result;
    if (owner->mFlags.Test(ActingPaletteClass::kHasAccentPalettes))
    {
        result = SerializeOwnedList(*stream, *owner, owner->mAccentPalettePtrs,
                                    [owner] { return owner->AddAccentPalette(); });
        if (result != eMetaOp_Succeed)
            return result;
    }
    result =
        SerializeOwnedList(*stream, *owner, owner->mPaletteGroupPtrs, [owner] { return owner->AddGroup(String()); });
    if (result != eMetaOp_Succeed)
        return result;
    if (RepairPaletteClass(*owner))
    {
        if (ConsoleBase* console = GetEngineConsole())
            console->Printf("Acting: palette class \"%s\" was repaired\n", owner->mName.c_str());
        stream->SetStreamFlag(eMetaStreamFlag_Converted);
    }
    return eMetaOp_Succeed;
}

int32_t ActingPaletteClassSerializeComplete(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* stream = static_cast<MetaStream*>(pUserData);
    auto* owner = static_cast<ActingPaletteClass*>(pObj);
    if (stream == nullptr || owner == nullptr)
        return eMetaOp_Fail;
    ActingOverridablePropOwner& props = *owner;
    const int32_t result =
        ActingOwnerSerializeCompleteOp(&props, GetMetaClassDescription<ActingOverridablePropOwner>(), nullptr, stream);
    const Handle<PropertySet> hOwnSet = owner->GetOverridableValuesHandle();
    for (int32_t i = 0; i < owner->mPalettePtrs.GetSize(); ++i)
    {
        ActingOwnerSerializeComplete(*stream, *owner->mPalettePtrs[i]);
        owner->mPalettePtrs[i]->SetParentProps(hOwnSet);
    }
    for (int32_t i = 0; i < owner->mAccentPalettePtrs.GetSize(); ++i)
    {
        ActingOwnerSerializeComplete(*stream, *owner->mAccentPalettePtrs[i]);
        owner->mAccentPalettePtrs[i]->SetParentProps(hOwnSet);
    }
    return result;
}

int32_t ActingPaletteClassLoadDependents(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* owner = static_cast<ActingPaletteClass*>(pObj);
    if (owner == nullptr)
        return eMetaOp_Fail;
    MetaClassDescription* clipType = GetMetaClassDescription<AnimOrChore>();
    for (int32_t i = 0; i < owner->mPaletteGroupPtrs.GetSize(); ++i)
    {
        ActingPaletteGroup& group = *owner->mPaletteGroupPtrs[i];
        for (AnimOrChore* clip : {&group.mIdle, &group.mTransitionIn, &group.mTransitionOut})
            LoadActingDependent(clip, clipType, pUserData);
        for (ActingPaletteGroup::ActingPaletteTransition& transition : group.mTransitions)
            LoadActingDependent(&transition.mTransitionIn, clipType, pUserData);
    }
    bool ok = true;
    for (int32_t i = 0; i < owner->mPalettePtrs.GetSize(); ++i)
        ok = LoadActingDependent(owner->mPalettePtrs[i].Get(), GetMetaClassDescription<ActingPalette>(), pUserData) ==
                 eMetaOp_Succeed &&
             ok;
    for (int32_t i = 0; i < owner->mAccentPalettePtrs.GetSize(); ++i)
        ok = LoadActingDependent(owner->mAccentPalettePtrs[i].Get(), GetMetaClassDescription<ActingAccentPalette>(),
                                 pUserData) == eMetaOp_Succeed &&
             ok;
    return ok ? eMetaOp_Succeed : eMetaOp_Fail;
}
