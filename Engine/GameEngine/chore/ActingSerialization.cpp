// The override block of every acting owner:
//
//   uint32 0xBEEFF00D, then the member block (mSerializationFlags); when its bit 0 is clear, the
//   override set's ".prop" body. Data without the marker is the older layout: the set's body alone.
//
// A palette or accent palette follows its members with an int32 resource count and the resources.

#include "chore/ActingSerialization.h"

#include "chore/ActingAccentPalette.h"
#include "chore/ActingPalette.h"
#include "meta/MetaOperations.h"
#include "properties/PropertySet.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{
int32_t SerializeOverrideSet(MetaStream& stream, PropertySet& set)
{
    MetaClassDescription* type = GetMetaClassDescription<PropertySet>();
    return GetSerializeOperation(type)(&set, type, nullptr, &stream);
}

// Reads the older intensity key into the palette and its resources, then removes it everywhere.
void MoveOldIntensityRanges(MetaStream& stream, ActingPalette& palette)
{
    const Symbol key = ActingKeys::ValidityRange();
    auto readRange = [&key](ActingOverridablePropOwner& owner, TRange<float>& into) {
        owner.EnsureOverridableValues(true);
        PropertySet* set = owner.mpOverridableValues;
        PropertySet::KeyInfo* info = set != nullptr ? set->FindKeyInfo(key, PropertySet::eFind_WithParents) : nullptr;
        if (info == nullptr)
            return false;
        into = info->mValue.GetType() == GetMetaClassDescription<TRange<float>>()
                   ? *static_cast<const TRange<float>*>(info->mValue.GetValuePtr())
                   : TRange<float>{0.0f, 0.0f};
        return true;
    };
    bool found = readRange(palette, palette.mValidIntensityRange);
    for (int32_t i = 0; i < palette.mResourcePtrs.GetSize(); ++i)
    {
        ActingResource& resource = *palette.mResourcePtrs[i];
        if (readRange(resource, resource.mValidIntensityRange))
            found = true;
        else if (found)
            resource.mValidIntensityRange = palette.mValidIntensityRange;
    }
    if (!found)
        return;
    for (int32_t i = 0; i < palette.mResourcePtrs.GetSize(); ++i)
    {
        if (PropertySet* set = palette.mResourcePtrs[i]->mpOverridableValues)
            set->RemoveKey(key);
    }
    RemoveKeyFromSetAndParents(palette.mpOverridableValues, key);
    stream.SetStreamFlag(eMetaStreamFlag_Converted);
}

template <class Palette>
int32_t SerializePaletteBody(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember, void* pUserData)
{
    auto* stream = static_cast<MetaStream*>(pUserData);
    auto* palette = static_cast<Palette*>(pObj);
    if (stream == nullptr || palette == nullptr)
        return eMetaOp_Fail;
    const int32_t members = MetaOperation_SerializeDefault(pObj, pType, pMember, pUserData);
    if (members != eMetaOp_Succeed)
        return members;
    return palette->SerializeResources(*stream);
}
} // namespace

int32_t ActingOwnerSerializeComplete(MetaStream& stream, ActingOverridablePropOwner& owner)
{
    return PerformMetaOperation(owner.GetObjectPointer(), owner.GetMetaClassDescription(), nullptr,
                                eMetaOpId_SerializeComplete, &MetaOperation_SerializeCompleteDefault, &stream);
}

int32_t ActingOwnerSerialize(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember, void* pUserData)
{
    auto* stream = static_cast<MetaStream*>(pUserData);
    auto* owner = static_cast<ActingOverridablePropOwner*>(pObj);
    if (stream == nullptr || owner == nullptr)
        return eMetaOp_Fail;
    const uint64_t start = stream->GetPos();
    owner->mSerializationFlags.mFlags = 0;
    if (owner->mpOverridableValues == nullptr || owner->mpOverridableValues->GetNumKeys(false) == 0)
        owner->mSerializationFlags.Set(ActingOverridablePropOwner::kNoStoredOverrides);
    uint32_t marker = ActingOverridablePropOwner::kOverrideMarker;
    MetaClassDescription* markerType = GetMetaClassDescription<uint32_t>();
    const int32_t markerResult = GetSerializeOperation(markerType)(&marker, markerType, nullptr, stream);
    if (stream->IsRead() && marker != ActingOverridablePropOwner::kOverrideMarker)
        stream->SetPos(start);
    else
    {
        const int32_t members = MetaOperation_SerializeDefault(pObj, pType, pMember, pUserData);
        if (members != eMetaOp_Succeed)
            return members;
        if (owner->mSerializationFlags.Test(ActingOverridablePropOwner::kNoStoredOverrides))
            return markerResult == eMetaOp_Succeed ? eMetaOp_Succeed : eMetaOp_Fail;
    }
    if (stream->IsRead())
        owner->EnsureOverridableValues(false);
    else
        owner->mpOverridableValues->ClearParents(0);
    if (owner->mpOverridableValues == nullptr)
        return eMetaOp_OutOfMemory;
    const int32_t setResult = SerializeOverrideSet(*stream, *owner->mpOverridableValues);
    if (!stream->IsRead())
        owner->SetParentProps(owner->mhParentProps);
    if (setResult != eMetaOp_Succeed)
        return setResult;
    return markerResult == eMetaOp_Succeed ? eMetaOp_Succeed : eMetaOp_Fail;
}

int32_t ActingOwnerSerializeCompleteOp(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* stream = static_cast<MetaStream*>(pUserData);
    auto* owner = static_cast<ActingOverridablePropOwner*>(pObj);
    if (stream == nullptr || owner == nullptr || !stream->IsRead())
        return eMetaOp_Succeed;
    owner->EnsureOverridableValues(true);
    return eMetaOp_Succeed;
}

int32_t ActingPaletteSerialize(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember, void* pUserData)
{
    auto* stream = static_cast<MetaStream*>(pUserData);
    auto* palette = static_cast<ActingPalette*>(pObj);
    if (stream == nullptr || palette == nullptr)
        return eMetaOp_Fail;
    if (!stream->IsRead())
        palette->mFlags.Set(ActingPalette::kSavedFlag);
    const int32_t result = SerializePaletteBody<ActingPalette>(pObj, pType, pMember, pUserData);
    if (result != eMetaOp_Succeed)
        return result;
    palette->mFlags.Set(ActingPalette::kSavedFlag);
    if (stream->IsRead() && palette->mOverrunAllowed.mVal != 0)
        palette->mOverrunAllowed.mVal = 1;
    return eMetaOp_Succeed;
}

int32_t ActingAccentPaletteSerialize(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                     void* pUserData)
{
    return SerializePaletteBody<ActingAccentPalette>(pObj, pType, pMember, pUserData);
}

int32_t ActingPaletteSerializeComplete(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                       void* pUserData)
{
    auto* stream = static_cast<MetaStream*>(pUserData);
    auto* palette = static_cast<ActingPalette*>(pObj);
    if (stream == nullptr || palette == nullptr)
        return eMetaOp_Fail;
    const int32_t result = ActingOwnerSerializeCompleteOp(pObj, pType, pMember, pUserData);
    palette->CompleteResources(*stream);
    MoveOldIntensityRanges(*stream, *palette);
    return result;
}

int32_t ActingAccentPaletteSerializeComplete(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                             void* pUserData)
{
    auto* stream = static_cast<MetaStream*>(pUserData);
    auto* palette = static_cast<ActingAccentPalette*>(pObj);
    if (stream == nullptr || palette == nullptr)
        return eMetaOp_Fail;
    const int32_t result = ActingOwnerSerializeCompleteOp(pObj, pType, pMember, pUserData);
    palette->CompleteResources(*stream);
    return result;
}

int32_t ActingResourceOwnerLoad(void* pObj, MetaClassDescription* pType, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr)
        return eMetaOp_Fail;
    ActingResourceOwner* owner = nullptr;
    if (pType == GetMetaClassDescription<ActingPalette>())
        owner = static_cast<ActingPalette*>(pObj);
    else
        owner = static_cast<ActingAccentPalette*>(pObj);
    return owner->LoadResourceClips(pUserData) ? eMetaOp_Succeed : eMetaOp_Fail;
}
