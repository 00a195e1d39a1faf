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

// A miss: a new slot for the values, its block packed through the update list. Kept out of the
// hit path so that a hit sets up no frame for the packing.
template <void (*Pack)(uint32_t*, uint32_t, const float*)>
[[gnu::noinline]] void MakeCachedBlock(EffectParameterBufferCache::SubCache& cache, uint32_t hash,
                                       EffectParameterSlotRef& ref, EffectParameterGroup* group,
                                       RenderFrameUpdateList& list, const float* values)
{
    EffectParameterSlotRef found = cache.Allocate(hash, values);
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

template <void (*Pack)(uint32_t*, uint32_t, const float*)>
void GetCachedBlock(EffectParameterBufferCache::SubCache& cache, uint32_t valueWords, EffectParameterSlotRef& ref,
                    EffectParameterGroup* group, RenderFrameUpdateList& list, const float* values)
{
    const uint32_t hash = HashParameterBlockValues(values, valueWords * 4);
    if (!cache.Reacquire(ref, hash, values, group))
        MakeCachedBlock<Pack>(cache, hash, ref, group, list, values);
}
} // namespace

uint32_t HashParameterBlockValues(const void* values, uint32_t bytes)
{
    // Each step needs the one before, so no loop is faster than a multiply and an XOR in a row per
    // byte; eight steps a round leave the loop's own count out of all but one step in eight.
    const auto* p = static_cast<const unsigned char*>(values);
    uint32_t hash = 0;
    for (; bytes >= 8; bytes -= 8, p += 8)
#pragma GCC unroll 8
        for (uint32_t k = 0; k < 8; ++k)
            hash = (hash * kParameterHashPrime) ^ p[k];
    for (uint32_t k = 0; k < bytes; ++k)
        hash = (hash * kParameterHashPrime) ^ p[k];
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
}

EffectParameterBufferCache::Page* EffectParameterBufferCache::SubCache::FindPage(uint16_t id) const
{
    return id < mPagesById.size() ? mPagesById[id] : nullptr;
}

int32_t EffectParameterBufferCache::SubCache::IndexOf(EffectParameterSlotRef ref) const
{
    // None is page 0xFFFF, never made: no page of that id exists.
    if (ref.mPage >= mPagesById.size() || ref.mSlot >= kParameterBufferPageSlots)
        return -1;
    return int32_t(ref.mPage) * kParameterBufferPageSlots + ref.mSlot;
}

const EffectParameterBufferCache::Slot* EffectParameterBufferCache::SubCache::GetSlot(EffectParameterSlotRef ref) const
{
    const int32_t index = IndexOf(ref);
    return index >= 0 ? &mSlots[size_t(index)] : nullptr;
}

int32_t EffectParameterBufferCache::SubCache::FindValues(uint32_t hash, const void* values) const
{
    if (mIndex.empty())
        return -1;
    const uint32_t mask = uint32_t(mIndex.size()) - 1;
    // Equal hashes do not make equal blocks: the values decide, and a block of the same hash but
    // other values lies further along the probe.
    for (uint32_t at = HomeOf(hash); mIndex[at].mSlot >= 0; at = (at + 1) & mask)
    {
        const IndexEntry& entry = mIndex[at];
        if (entry.mHash == hash &&
            std::memcmp(mSlots[size_t(entry.mSlot)].mValues, values, size_t(mValueWords) * 4) == 0)
            return entry.mSlot;
    }
    return -1;
}

EffectParameterSlotRef EffectParameterBufferCache::SubCache::Find(uint32_t hash, const void* values) const
{
    const int32_t index = FindValues(hash, values);
    return index >= 0 ? RefOf(index) : EffectParameterSlotRef{};
}

EffectParameterSlotRef EffectParameterBufferCache::SubCache::Acquire(uint32_t hash, const void* values,
                                                                     EffectParameterGroup* group)
{
    // A slot the index names is in use: its use is taken here without asking again.
    const int32_t index = FindValues(hash, values);
    if (index < 0)
        return {};
    ++mSlots[size_t(index)].mUseCount;
    Bind(index, group);
    return RefOf(index);
}

bool EffectParameterBufferCache::SubCache::Reacquire(EffectParameterSlotRef& ref, uint32_t hash, const void* values,
                                                     EffectParameterGroup* group)
{
    const int32_t found = FindValues(hash, values);
    const bool holdsFound = found >= 0 && ref == RefOf(found);
    // A batch asking again for the block it holds, while others share it, would give its use back
    // and take it again: the count ends where it was, so neither is done.
    if (holdsFound && mSlots[size_t(found)].mUseCount > 1)
    {
        Bind(found, group);
        return true;
    }
    // The release can only free the slot it names: a slot found for other values stays in use.
    Release(ref);
    if (found < 0 || holdsFound)
        return false; // not held, or its last use just went with the release
    ++mSlots[size_t(found)].mUseCount;
    Bind(found, group);
    ref = RefOf(found);
    return true;
}

int32_t EffectParameterBufferCache::SubCache::FindIndexEntry(uint32_t hash, int32_t slot) const
{
    if (mIndex.empty())
        return -1;
    const uint32_t mask = uint32_t(mIndex.size()) - 1;
    for (uint32_t at = HomeOf(hash); mIndex[at].mSlot >= 0; at = (at + 1) & mask)
        if (mIndex[at].mSlot == slot)
            return int32_t(at);
    return -1;
}

void EffectParameterBufferCache::SubCache::Insert(uint32_t hash, int32_t slot)
{
    const uint32_t mask = uint32_t(mIndex.size()) - 1;
    uint32_t at = HomeOf(hash);
    while (mIndex[at].mSlot >= 0)
        at = (at + 1) & mask;
    mIndex[at] = IndexEntry{hash, slot};
    ++mIndexed;
}

void EffectParameterBufferCache::SubCache::EraseIndexEntry(uint32_t hole)
{
    // Linear probing without tombstones: each later entry of the run that may sit in the hole (its
    // home is not between the hole and itself) moves into it, leaving a new hole further on.
    const uint32_t mask = uint32_t(mIndex.size()) - 1;
    for (uint32_t at = (hole + 1) & mask; mIndex[at].mSlot >= 0; at = (at + 1) & mask)
    {
        const uint32_t home = HomeOf(mIndex[at].mHash);
        const bool staysBehind = hole <= at ? (hole < home && home <= at) : (hole < home || home <= at);
        if (staysBehind)
            continue;
        mIndex[hole] = mIndex[at];
        hole = at;
    }
    mIndex[hole] = IndexEntry{};
    --mIndexed;
}

void EffectParameterBufferCache::SubCache::GrowIndex(size_t slots)
{
    uint32_t bits = 6;
    while ((size_t(1) << bits) < slots * 2)
        ++bits;
    if ((size_t(1) << bits) <= mIndex.size())
        return;
    std::vector<IndexEntry> old(size_t(1) << bits);
    old.swap(mIndex);
    mIndexShift = 32 - bits;
    mIndexed = 0;
    for (const IndexEntry& entry : old)
        if (entry.mSlot >= 0)
            Insert(entry.mHash, entry.mSlot);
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
        const size_t first = mSlots.size();
        mSlots.resize(first + kParameterBufferPageSlots);
        mPagesById.push_back(page);
        GrowIndex(mSlots.size());
        page->mpBuffer->ModifyRefCount(1);
        page->mpBuffer->SetSize(kParameterBufferPageSlots * mSlotWords, eEffectParameterBufferUsage_Flushed);
        for (int32_t i = 0; i < kParameterBufferPageSlots; ++i)
            mSlots[first + size_t(i)].mNextFree = static_cast<int16_t>(i + 1 < kParameterBufferPageSlots ? i + 1 : -1);
        page->mFreeHead = 0;
        page->mId = mNextPageId++;
        mPages.AddTail(page);
    }
    const int16_t index = page->mFreeHead;
    const int32_t flat = int32_t(page->mId) * kParameterBufferPageSlots + index;
    Slot& slot = mSlots[size_t(flat)];
    page->mFreeHead = slot.mNextFree;
    slot.mNextFree = -1;
    slot.mHash = hash;
    slot.mUseCount = 0;
    std::memcpy(slot.mValues, values, size_t(mValueWords) * 4);
    Insert(hash, flat);
    return EffectParameterSlotRef{page->mId, static_cast<uint16_t>(index)};
}

void* EffectParameterBufferCache::SubCache::GetWritePointer(EffectParameterSlotRef ref, RenderFrameUpdateList& list)
{
    if (IndexOf(ref) < 0)
        return nullptr;
    return list.UpdateBuffer(mPagesById[ref.mPage]->mpBuffer, uint32_t(ref.mSlot) * mSlotWords * 4, mBlockWords * 4,
                             mParameterType);
}

void EffectParameterBufferCache::SubCache::Bind(int32_t index, EffectParameterGroup* group) const
{
    if (group != nullptr)
        group->SetBuffer(mParameterType, mPagesById[size_t(index / kParameterBufferPageSlots)]->mpBuffer,
                         uint32_t(index % kParameterBufferPageSlots) * mSlotWords);
}

bool EffectParameterBufferCache::SubCache::InUse(int32_t index) const
{
    // The last slot of a free chain links to -1 as a slot in use does; a slot in use without a use
    // yet (just allocated) is the one the index still names.
    const Slot& slot = mSlots[size_t(index)];
    return slot.mUseCount > 0 || (slot.mNextFree == -1 && FindIndexEntry(slot.mHash, index) >= 0);
}

bool EffectParameterBufferCache::SubCache::AddUse(EffectParameterSlotRef ref, EffectParameterGroup* group)
{
    const int32_t index = IndexOf(ref);
    if (index < 0 || !InUse(index))
        return false;
    ++mSlots[size_t(index)].mUseCount;
    Bind(index, group);
    return true;
}

void EffectParameterBufferCache::SubCache::Release(EffectParameterSlotRef& ref)
{
    const int32_t index = IndexOf(ref);
    const EffectParameterSlotRef released = ref;
    ref = EffectParameterSlotRef{};
    if (index < 0)
        return;
    Slot& slot = mSlots[size_t(index)];
    if (slot.mUseCount > 1)
    {
        --slot.mUseCount;
        return;
    }
    const int32_t entry = slot.mNextFree == -1 ? FindIndexEntry(slot.mHash, index) : -1;
    if (entry < 0)
        return; // a free slot has no use to drop
    EraseIndexEntry(uint32_t(entry));
    Page& page = *mPagesById[released.mPage];
    slot.mUseCount = 0;
    slot.mHash = 0;
    std::memset(slot.mValues, 0, sizeof(slot.mValues));
    slot.mNextFree = page.mFreeHead;
    page.mFreeHead = static_cast<int16_t>(released.mSlot);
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
