#include "render/EffectParameterBufferCache.h"

#include "render/QXEffectParameterBuffer.h"
#include "render/RenderFrameUpdateList.h"
#include "render/config/RenderDevice.h"
#include "render/effects/DefaultTextureBinding.h"
#include "render/effects/EffectParameterGroup.h"

#include <cstring>
#include <new>

namespace
{
EffectParameterBufferCache* gEffectParameterBufferCache = nullptr;

constexpr uint32_t kParameterSlotStepWords = 64; // 256 bytes, the offset step of uniform-buffer ranges
constexpr uint32_t kParameterHashPrime = 16777619u;

uint32_t ParameterBlockWordsOf(int32_t type, uint32_t valueWords)
{
    const EffectParameterDesc* desc = GetEffectParameterDesc(type);
    return desc != nullptr && desc->mSize != 0 ? desc->mSize : valueWords;
}

// The batch block: each vector with its halves swapped, the lightmap intensity, the lightmap gamma
// of the device level, the alpha reference.
void PackBatchBlock(uint32_t* out, uint32_t blockWords, const float* values)
{
    std::memset(out, 0, size_t(blockWords) * 4);
    float block[28] = {};
    for (int v = 0; v < 6; ++v)
    {
        const float* in = values + v * 4;
        block[v * 4 + 0] = in[2];
        block[v * 4 + 1] = in[3];
        block[v * 4 + 2] = in[0];
        block[v * 4 + 3] = in[1];
    }
    block[24] = values[24];
    block[25] = RenderDevice::IsAboveLevel6() ? 2.2f : 1.0f;
    block[26] = values[25];
    std::memcpy(out, block, size_t(blockWords < 27 ? blockWords : 27) * 4);
}

void PackToolMaterialBlock(uint32_t* out, uint32_t blockWords, const float* values)
{
    std::memset(out, 0, size_t(blockWords) * 4);
    std::memcpy(out, values, size_t(blockWords < kToolMaterialValueWords ? blockWords : kToolMaterialValueWords) * 4);
}

template <void (*Pack)(uint32_t*, uint32_t, const float*)>
void GetCachedBlock(EffectParameterBufferCache::SubCache& cache, uint32_t valueWords, EffectParameterSlotRef& ref,
                    EffectParameterGroup* group, RenderFrameUpdateList& list, const float* values)
{
    cache.Release(ref);
    const uint32_t hash = HashParameterBlockValues(values, valueWords * 4);
    EffectParameterBufferCache::Page* page = nullptr;
    EffectParameterSlotRef found = cache.Find(hash, values, &page);
    if (page != nullptr)
    {
        cache.AddUse(found, *page, group);
        ref = found;
        return;
    }
    found = cache.Allocate(hash, values);
    if (found.IsNone())
        return;
    void* write = cache.GetWritePointer(found, list);
    if (write == nullptr)
    {
        // Without its block the slot would be found later with nothing written: it goes back.
        EffectParameterSlotRef undo = found;
        cache.Release(undo);
        return;
    }
    Pack(static_cast<uint32_t*>(write), cache.GetBlockWords(), values);
    if (cache.AddUse(found, group))
        ref = found;
}
} // namespace

uint32_t HashParameterBlockValues(const void* values, uint32_t bytes)
{
    const auto* p = static_cast<const unsigned char*>(values);
    uint32_t hash = 0;
    for (uint32_t i = 0; i < bytes; ++i)
        hash = (hash * kParameterHashPrime) ^ p[i];
    return hash;
}

void AddDefaultTextureTypes(const DefaultTextureBinding* table, EffectParameterMask& mask)
{
    if (table == nullptr)
        return;
    for (int32_t type = kEffectFirstTextureType; type < kEffectParameterTypeCount; ++type)
        if (table[type - kEffectFirstTextureType].mBinding != 0)
            mask.Set(static_cast<uint32_t>(type));
}

// ---- sub-cache ------------------------------------------------------------------------------------

EffectParameterBufferCache::SubCache::SubCache(int32_t parameterType, uint32_t valueWords)
    : mParameterType(parameterType), mValueWords(valueWords),
      mBlockWords(ParameterBlockWordsOf(parameterType, valueWords)),
      mSlotWords((mBlockWords + kParameterSlotStepWords - 1) / kParameterSlotStepWords * kParameterSlotStepWords)
{
}

EffectParameterBufferCache::SubCache::~SubCache()
{
    while (Page* page = mPages.GetHead())
    {
        mPages.Remove(page);
        if (page->mpBuffer != nullptr)
            page->mpBuffer->ModifyRefCount(-1);
        delete page;
    }
    mPagesById.clear();
    mSlotByHash.clear();
}

EffectParameterBufferCache::Page* EffectParameterBufferCache::SubCache::FindPage(uint16_t id) const
{
    return id < mPagesById.size() ? mPagesById[id] : nullptr;
}

EffectParameterBufferCache::Slot* EffectParameterBufferCache::SubCache::SlotOf(EffectParameterSlotRef ref) const
{
    if (ref.IsNone() || ref.mSlot >= kParameterBufferPageSlots)
        return nullptr;
    Page* page = FindPage(ref.mPage);
    return page != nullptr ? &page->mSlots[ref.mSlot] : nullptr;
}

const EffectParameterBufferCache::Slot* EffectParameterBufferCache::SubCache::GetSlot(EffectParameterSlotRef ref) const
{
    return SlotOf(ref);
}

EffectParameterSlotRef EffectParameterBufferCache::SubCache::Find(uint32_t hash, const void* values, Page** found) const
{
    auto it = mSlotByHash.find(hash);
    if (it == mSlotByHash.end())
        return {};
    // Equal hashes do not make equal blocks: the values decide.
    for (EffectParameterSlotRef ref = it->second; !ref.IsNone() && ref.mSlot < kParameterBufferPageSlots;)
    {
        Page* page = FindPage(ref.mPage);
        if (page == nullptr)
            break;
        const Slot& slot = page->mSlots[ref.mSlot];
        if (std::memcmp(slot.mValues, values, size_t(mValueWords) * 4) == 0)
        {
            if (found != nullptr)
                *found = page;
            return ref;
        }
        ref = slot.mNextSameHash;
    }
    return {};
}

EffectParameterSlotRef EffectParameterBufferCache::SubCache::Allocate(uint32_t hash, const void* values)
{
    Page* page = mPages.GetHead();
    while (page != nullptr && page->mFreeHead < 0)
        page = LinkedList<Page, 0>::Next(page);
    if (page == nullptr)
    {
        if (mNextPageId == 0xFFFF)
            return {}; // the id that would be made is "none"
        page = new (std::nothrow) Page;
        if (page == nullptr)
            return {};
        page->mpBuffer = new (std::nothrow) QXEffectParameterBuffer;
        if (page->mpBuffer == nullptr)
        {
            delete page;
            return {};
        }
        page->mpBuffer->ModifyRefCount(1);
        page->mpBuffer->SetSize(kParameterBufferPageSlots * mSlotWords, eEffectParameterBufferUsage_Flushed);
        for (int32_t i = 0; i < kParameterBufferPageSlots; ++i)
            page->mSlots[i].mNextFree = static_cast<int16_t>(i + 1 < kParameterBufferPageSlots ? i + 1 : -1);
        page->mFreeHead = 0;
        page->mId = mNextPageId++;
        mPages.AddTail(page);
        mPagesById.push_back(page);
    }
    const int16_t index = page->mFreeHead;
    Slot& slot = page->mSlots[index];
    page->mFreeHead = slot.mNextFree;
    slot.mNextFree = -1;
    slot.mHash = hash;
    slot.mUseCount = 0;
    std::memcpy(slot.mValues, values, size_t(mValueWords) * 4);
    const EffectParameterSlotRef ref{page->mId, static_cast<uint16_t>(index)};
    auto [it, inserted] = mSlotByHash.emplace(hash, ref);
    // A second block of the same hash is chained in front of the first.
    slot.mNextSameHash = inserted ? EffectParameterSlotRef{} : it->second;
    it->second = ref;
    return ref;
}

void* EffectParameterBufferCache::SubCache::GetWritePointer(EffectParameterSlotRef ref, RenderFrameUpdateList& list)
{
    Page* page = ref.IsNone() ? nullptr : FindPage(ref.mPage);
    if (page == nullptr || ref.mSlot >= kParameterBufferPageSlots)
        return nullptr;
    return list.UpdateBuffer(page->mpBuffer, uint32_t(ref.mSlot) * mSlotWords * 4, mBlockWords * 4, mParameterType);
}

void EffectParameterBufferCache::SubCache::Bind(EffectParameterSlotRef ref, const Page& page,
                                                EffectParameterGroup* group) const
{
    if (group != nullptr)
        group->SetBuffer(mParameterType, page.mpBuffer, uint32_t(ref.mSlot) * mSlotWords);
}

bool EffectParameterBufferCache::SubCache::AddUse(EffectParameterSlotRef ref, EffectParameterGroup* group)
{
    Page* page = ref.IsNone() ? nullptr : FindPage(ref.mPage);
    if (page == nullptr || ref.mSlot >= kParameterBufferPageSlots)
        return false;
    AddUse(ref, *page, group);
    return true;
}

void EffectParameterBufferCache::SubCache::AddUse(EffectParameterSlotRef ref, Page& page, EffectParameterGroup* group)
{
    ++page.mSlots[ref.mSlot].mUseCount;
    Bind(ref, page, group);
}

void EffectParameterBufferCache::SubCache::Release(EffectParameterSlotRef& ref)
{
    Page* page = ref.IsNone() || ref.mSlot >= kParameterBufferPageSlots ? nullptr : FindPage(ref.mPage);
    const EffectParameterSlotRef released = ref;
    ref = EffectParameterSlotRef{};
    if (page == nullptr)
        return;
    Slot& slot = page->mSlots[released.mSlot];
    if (slot.mNextFree != -1)
        return; // a free slot has no use to drop
    if (slot.mUseCount > 0)
        --slot.mUseCount;
    if (slot.mUseCount > 0)
        return;
    // Unlink from its hash's chain.
    auto it = mSlotByHash.find(slot.mHash);
    if (it != mSlotByHash.end())
    {
        if (it->second == released)
        {
            if (slot.mNextSameHash.IsNone())
                mSlotByHash.erase(it);
            else
                it->second = slot.mNextSameHash;
        }
        else
        {
            for (EffectParameterSlotRef at = it->second; !at.IsNone();)
            {
                Slot* previous = SlotOf(at);
                if (previous == nullptr)
                    break;
                if (previous->mNextSameHash == released)
                {
                    previous->mNextSameHash = slot.mNextSameHash;
                    break;
                }
                at = previous->mNextSameHash;
            }
        }
    }
    slot.mHash = 0;
    slot.mNextSameHash = EffectParameterSlotRef{};
    std::memset(slot.mValues, 0, sizeof(slot.mValues));
    slot.mNextFree = page->mFreeHead;
    page->mFreeHead = static_cast<int16_t>(released.mSlot);
}

// ---- the cache --------------------------------------------------------------------------------------

EffectParameterBufferCache::EffectParameterBufferCache()
    : mBatch(kEffectBufferBatchType, kBatchValueWords),
      mToolMaterial(kEffectBufferMaterialToolType, kToolMaterialValueWords)
{
}

void EffectParameterBufferCache::Get(EffectParameterSlotRef& ref, EffectParameterGroup* group,
                                     RenderFrameUpdateList& list, const float* values)
{
    GetCachedBlock<&PackBatchBlock>(mBatch, kBatchValueWords, ref, group, list, values);
}

void EffectParameterBufferCache::GetToolMaterial(EffectParameterSlotRef& ref, EffectParameterGroup* group,
                                                 RenderFrameUpdateList& list, const float* values)
{
    GetCachedBlock<&PackToolMaterialBlock>(mToolMaterial, kToolMaterialValueWords, ref, group, list, values);
}

bool CreateEffectParameterBufferCache()
{
    if (gEffectParameterBufferCache == nullptr)
        gEffectParameterBufferCache = new (std::nothrow) EffectParameterBufferCache;
    return gEffectParameterBufferCache != nullptr;
}

void DestroyEffectParameterBufferCache()
{
    delete gEffectParameterBufferCache;
    gEffectParameterBufferCache = nullptr;
}

EffectParameterBufferCache* GetEffectParameterBufferCache()
{
    return gEffectParameterBufferCache;
}
