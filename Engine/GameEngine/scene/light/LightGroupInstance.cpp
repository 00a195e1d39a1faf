// A light group instance: its place in its group, its copy and move rules, the notices of changed
// lights, and the lighting update that picks its key lights and spherical-harmonic lists.

#include "scene/light/LightGroupInstance.h"

#include <cstddef>

#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "core/memory/TempBuffer.h"
#include "render/config/RenderPrefs.h"
#include "scene/light/LightCandidateSet.h"
#include "scene/light/LightGroup.h"
#include "scene/light/LightInstance.h"

namespace
{
constexpr float kFourthSlotHeadroom = 0.1f;
constexpr float kNoPreviousWeight = 100000.0f;
constexpr float kMinimumStrength = 0.000001f;
// Room for the candidates and lists of a group of up to 32 lights.
constexpr size_t kLocalScratchBytes =
    32 * 3 * sizeof(LightCandidate) + 33 * 2 * sizeof(LightGroupInstance::SHLightEntry);

template <class Entry>
void MarkLightChanged(Entry& entry, bool& bChanged)
{
    if (entry.mRefresh < LightGroupInstance::kChangedRefresh)
        entry.mRefresh = LightGroupInstance::kChangedRefresh;
    if (entry.mbCached)
    {
        entry.mbCached = false;
        bChanged = true;
    }
}

bool TakeEntry(DCArray<LightGroupInstance::SHLightEntry>& list, const LightInstance* pLight,
               LightGroupInstance::SHLightEntry& entryOut)
{
    for (int32_t i = 0; i < list.GetSize(); ++i)
    {
        if (list[i].mpLight != pLight)
            continue;
        entryOut = list[i];
        list.RemoveElement(i);
        return true;
    }
    return false;
}

// The old entry of the light when the list has one, else a new one.
LightGroupInstance::SHLightEntry EntryFor(DCArray<LightGroupInstance::SHLightEntry>& list, LightInstance* pLight)
{
    LightGroupInstance::SHLightEntry entry;
    if (!TakeEntry(list, pLight, entry))
        entry = {pLight, LightGroupInstance::kNewRefresh, false};
    return entry;
}

// Key slots ordered by their lights' agent names (the names' 64-bit values); by pointer when a
// slot has no light.
bool SlotBefore(const LightGroupInstance::KeyLightSlot& a, const LightGroupInstance::KeyLightSlot& b)
{
    if (!a.mpLight || !b.mpLight)
        return a.mpLight < b.mpLight;
    return a.mpLight->GetAgentName().GetCRC() < b.mpLight->GetAgentName().GetCRC();
}

void SortSlots(LightGroupInstance::KeyLightSlot* pSlots, int32_t count)
{
    for (int32_t i = 1; i < count; ++i)
    {
        const LightGroupInstance::KeyLightSlot slot = pSlots[i];
        int32_t at = i;
        while (at > 0 && SlotBefore(slot, pSlots[at - 1]))
        {
            pSlots[at] = pSlots[at - 1];
            --at;
        }
        pSlots[at] = slot;
    }
}

void StoreList(DCArray<LightGroupInstance::SHLightEntry>& list, const LightGroupInstance::SHLightEntry* pEntries,
               int32_t count)
{
    list.Truncate(0);
    for (int32_t i = 0; i < count; ++i)
        list.Push(pEntries[i]);
}

bool AnyCached(const DCArray<LightGroupInstance::SHLightEntry>& list)
{
    for (int32_t i = 0; i < list.GetSize(); ++i)
        if (list[i].mbCached)
            return true;
    return false;
}
} // namespace

LightGroupInstance::LightGroupInstance() : mGroupName("default")
{
    mBoundingBox.SetEmpty();
}

LightGroupInstance::LightGroupInstance(const LightGroupInstance& other)
    : ListNode<LightGroupInstance, 0>(), mpRenderResource{other.mpRenderResource[0], other.mpRenderResource[1]}
{
    CopyLighting(other);
    // No change reaches a copy until its owner attaches it.
    mbDirty = true;
}

LightGroupInstance::LightGroupInstance(LightGroupInstance&& other) noexcept
    : ListNode<LightGroupInstance, 0>(), mpRenderResource{std::move(other.mpRenderResource[0]),
                                                          std::move(other.mpRenderResource[1])}
{
    CopyLighting(other);
    TakeGroupPlace(other);
}

LightGroupInstance& LightGroupInstance::operator=(const LightGroupInstance& other)
{
    if (this == &other)
        return *this;
    Detach();
    mpRenderResource[0] = other.mpRenderResource[0];
    mpRenderResource[1] = other.mpRenderResource[1];
    CopyLighting(other);
    mbDirty = true;
    return *this;
}

LightGroupInstance& LightGroupInstance::operator=(LightGroupInstance&& other) noexcept
{
    if (this == &other)
        return *this;
    Detach();
    mpRenderResource[0] = std::move(other.mpRenderResource[0]);
    mpRenderResource[1] = std::move(other.mpRenderResource[1]);
    CopyLighting(other);
    TakeGroupPlace(other);
    return *this;
}

LightGroupInstance::~LightGroupInstance()
{
    Detach();
}

void LightGroupInstance::CopyLighting(const LightGroupInstance& other)
{
    for (int32_t i = 0; i < kKeyLightCount; ++i)
        mKeyLights[i] = other.mKeyLights[i];
    mSHLights = other.mSHLights;
    mSHDirectionalLights = other.mSHDirectionalLights;
    mpLocalAmbientLight = other.mpLocalAmbientLight;
    mpShadowLight = other.mpShadowLight;
    mpLightmapSpecularLight = other.mpLightmapSpecularLight;
    mGroupName = other.mGroupName;
    mBoundingSphereCentre = other.mBoundingSphereCentre;
    mBoundingSphereRadius = other.mBoundingSphereRadius;
    mBoundingBox = other.mBoundingBox;
    mRenderFlags = other.mRenderFlags;
    mbChanged = other.mbChanged;
    mbDirty = other.mbDirty;
    mbSortAllKeyLights = other.mbSortAllKeyLights;
}

void LightGroupInstance::TakeGroupPlace(LightGroupInstance& other)
{
    LightGroup* group = other.mpLightGroup;
    if (!group)
        return;
    group->ReplaceInstance(&other, this);
    mpLightGroup = group;
    other.mpLightGroup = nullptr;
}

void LightGroupInstance::SetLightGroup(LightGroup* pGroup)
{
    Detach();
    if (!pGroup)
        return;
    pGroup->AddInstance(this);
    mpLightGroup = pGroup;
}

void LightGroupInstance::Detach()
{
    LightGroup* group = mpLightGroup;
    if (!group)
        return;
    group->RemoveInstance(this);
    mpLightGroup = nullptr;
    Reset();
}

void LightGroupInstance::OnGroupDestroyed()
{
    mpLightGroup = nullptr;
    Reset();
}

void LightGroupInstance::Reset()
{
    for (KeyLightSlot& slot : mKeyLights)
        slot = KeyLightSlot();
    mSHLights.Truncate(0);
    mSHDirectionalLights.Truncate(0);
    mpLocalAmbientLight = nullptr;
    mpShadowLight = nullptr;
    mpLightmapSpecularLight = nullptr;
    mbDirty = true;
}

void LightGroupInstance::OnLightChanged(int32_t, LightInstance* pLight)
{
    mbDirty = true;
    if (!pLight)
    {
        for (KeyLightSlot& slot : mKeyLights)
            MarkLightChanged(slot, mbChanged);
        for (int32_t i = 0; i < mSHLights.GetSize(); ++i)
            MarkLightChanged(mSHLights[i], mbChanged);
        for (int32_t i = 0; i < mSHDirectionalLights.GetSize(); ++i)
            MarkLightChanged(mSHDirectionalLights[i], mbChanged);
        return;
    }
    for (KeyLightSlot& slot : mKeyLights)
    {
        if (slot.mpLight == pLight)
        {
            MarkLightChanged(slot, mbChanged);
            return;
        }
    }
    for (DCArray<SHLightEntry>* list : {&mSHLights, &mSHDirectionalLights})
    {
        for (int32_t i = 0; i < list->GetSize(); ++i)
        {
            if ((*list)[i].mpLight == pLight)
            {
                MarkLightChanged((*list)[i], mbChanged);
                return;
            }
        }
    }
}

bool LightGroupInstance::TakeSHLight(const LightInstance* pLight, SHLightEntry& entryOut)
{
    return TakeEntry(mSHLights, pLight, entryOut);
}

int32_t LightGroupInstance::GetKeyLightCount() const
{
    int32_t count = 0;
    for (const KeyLightSlot& slot : mKeyLights)
        count += slot.mpLight ? 1 : 0;
    return count;
}

void LightGroupInstance::UpdateLighting(LightGroup* pGroup, const Transform& world, float radiusScale)
{
    UpdateLighting(pGroup, world, radiusScale, RenderPrefs::GetLegacyLightLimits());
}

void LightGroupInstance::UpdateLighting(LightGroup* pGroup, const Transform& world, float radiusScale,
                                        bool bLegacyLimits)
{
    const Vector3 centre = world.mTrans + RotateVector(mBoundingSphereCentre, world.mRot);
    const float radius = mBoundingSphereRadius * radiusScale;

    // Scratch: three candidate sets with room for every light, then the two new lists.
    const int32_t lights = pGroup ? pGroup->GetLightCount() : 0;
    const size_t candidateBytes = sizeof(LightCandidate) * static_cast<size_t>(lights) * 3;
    const size_t entryCount = static_cast<size_t>(lights) + 1;
    const size_t bytes = candidateBytes + sizeof(SHLightEntry) * entryCount * 2;
    // Groups of a few dozen lights fit on the stack; larger ones take thread scratch memory.
    alignas(LightCandidate) unsigned char local[kLocalScratchBytes];
    TempBuffer scratch;
    void* block = bytes <= sizeof(local) ? local
                  : bytes <= 0x7FFFFFFF  ? scratch.Allocate(static_cast<int32_t>(bytes), alignof(SHLightEntry))
                                         : nullptr;
    if (!block)
        return; // stays dirty: the next update tries again
    LightCandidate* candidates = static_cast<LightCandidate*>(block);
    SHLightEntry* newSH = reinterpret_cast<SHLightEntry*>(static_cast<char*>(block) + candidateBytes);
    SHLightEntry* newDirectional = newSH + entryCount;
    LightCandidateSet points(candidates, lights);
    LightCandidateSet directional(candidates + lights, lights);
    LightCandidateSet extra(candidates + 2 * lights, lights);

    LightGroup::SpecialLights specials;
    if (pGroup)
        specials =
            pGroup->GatherLights(centre, radius, mKeyLights[0].mpLight, bLegacyLimits, points, directional, extra);

    KeyLightSlot newSlots[kKeyLightCount];
    int32_t keyCount = 0;
    int32_t shCount = 0;
    float previousWeight = kNoPreviousWeight;
    bool previousKey = true;
    while (!points.IsEmpty() && keyCount < kKeyLightCount)
    {
        const LightCandidate e = points.Front();
        points.PopFront();
        float strength = 1.0f;
        // The fourth key light fades in and out with its lead over the fifth candidate.
        if (keyCount == kKeyLightCount - 1 && !points.IsEmpty() && points.Front().mbKey == e.mbKey)
        {
            const float next = points.Front().mWeight;
            const float top = previousKey == e.mbKey ? previousWeight : e.mWeight + kFourthSlotHeadroom;
            const float span = top - next;
            if (span > 0.0f)
            {
                const float lead = (e.mWeight - next) / span;
                if (lead < strength)
                    strength = lead;
            }
        }
        if (strength > kMinimumStrength)
        {
            KeyLightSlot& slot = newSlots[keyCount++];
            slot = {e.mpLight, 0.0f, kNewRefresh, false};
            for (KeyLightSlot& old : mKeyLights)
            {
                if (old.mpLight == e.mpLight)
                {
                    slot = old;
                    old = KeyLightSlot();
                    break;
                }
            }
            slot.mStrength = strength < 1.0f ? strength : 1.0f;
        }
        else
        {
            newSH[shCount++] = EntryFor(mSHLights, e.mpLight);
        }
        previousWeight = e.mWeight;
        previousKey = e.mbKey;
    }
    for (; !points.IsEmpty(); points.PopFront())
        newSH[shCount++] = EntryFor(mSHLights, points.Front().mpLight);
    for (; !extra.IsEmpty(); extra.PopFront())
        newSH[shCount++] = EntryFor(mSHLights, extra.Front().mpLight);
    int32_t directionalCount = 0;
    for (; !directional.IsEmpty(); directional.PopFront())
        newDirectional[directionalCount++] = EntryFor(mSHDirectionalLights, directional.Front().mpLight);

    if (mbSortAllKeyLights && keyCount > 1)
        SortSlots(newSlots, keyCount);
    else if (keyCount > 2)
        SortSlots(newSlots + 1, keyCount - 1);

    bool leftCached = AnyCached(mSHLights) || AnyCached(mSHDirectionalLights);
    for (const KeyLightSlot& old : mKeyLights)
        leftCached = leftCached || old.mbCached;
    if (leftCached)
        mbChanged = true;

    for (int32_t i = 0; i < kKeyLightCount; ++i)
        mKeyLights[i] = newSlots[i];
    StoreList(mSHLights, newSH, shCount);
    StoreList(mSHDirectionalLights, newDirectional, directionalCount);
    mpLocalAmbientLight = specials.mpLocalAmbientLight;
    mpShadowLight = specials.mpShadowLight;
    mpLightmapSpecularLight = specials.mpLightmapSpecularLight;
}
