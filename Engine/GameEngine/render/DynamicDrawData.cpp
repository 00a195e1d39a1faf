#include "render/DynamicDrawData.h"

#include "render/effects/QXEffectCache.h"

#include "core/thread/ScopedLock.h"
#include "os/CriticalSection.h"
#include "render/GFXVertexFormats.h"
#include "render/PoolSide.h"
#include "render/RenderFrameUpdateList.h"
#include "render/RenderThread.h"
#include "render/d3d11/GFXPlatformBuffer.h"
#include "resources/RenderServices.h"

#include <atomic>
#include <cstring>
#include <new>

namespace
{
struct DynamicDrawSide
{
    CriticalSection mLock{CriticalSection::kDefaultSpinCount};
    DynamicDrawList mEntries;
    // Whether the list held an entry when its lock was last let go (written under the lock): the
    // render thread's end of every pass finds an empty side without taking its lock. An entry
    // returned after the look is aged by the next pass.
    std::atomic<bool> mbAny{false};

    void NoteEntries() { mbAny.store(!mEntries.IsEmpty(), std::memory_order_release); }
};

struct DynamicDrawPool
{
    DynamicDrawSide mSides[ePoolSide_Count];
    Ptr<QXGFXBuffer> mpQuadIndexBuffer;
    Ptr<QXGFXVertexState> mpQuadVertexState;
};

DynamicDrawPool* gDynamicDrawPool = nullptr;

constexpr uint32_t kCPUWrittenUsage = 2;
constexpr uint32_t kGPUWrittenUsage = 4;
constexpr uint32_t kShaderWritableFlags = eGFXBufferUsage_UnorderedAccess | eGFXBufferUsage_Raw;

// Capacity of a new buffer: a third of headroom, whole 16-element units.
uint32_t DynamicDrawCapacity(uint32_t count)
{
    const uint64_t withHeadroom = static_cast<uint64_t>(count) * 4 / 3;
    const uint64_t rounded = (withHeadroom + 15) / 16 * 16;
    return rounded > 0x7FFFFFF0u ? 0x7FFFFFF0u : static_cast<uint32_t>(rounded);
}

constexpr GFXPlatformVertexAttributeDesc Desc(GFXPlatformFormat format, GFXPlatformAttribute kind, uint32_t index)
{
    return {static_cast<uint32_t>(format), static_cast<uint32_t>(kind), index};
}

constexpr GFXPlatformVertexAttributeDesc kPosition3 = Desc(eGFXPlatformFormat_F32x3, eGFXPlatformAttribute_Position, 0);
constexpr GFXPlatformVertexAttributeDesc kPosition2 = Desc(eGFXPlatformFormat_F32x2, eGFXPlatformAttribute_Position, 0);
constexpr GFXPlatformVertexAttributeDesc kColor0 = Desc(eGFXPlatformFormat_UN8x4, eGFXPlatformAttribute_Color, 0);
constexpr GFXPlatformVertexAttributeDesc kColor1 = Desc(eGFXPlatformFormat_UN8x4, eGFXPlatformAttribute_Color, 1);
constexpr GFXPlatformVertexAttributeDesc kTexCoord2 = Desc(eGFXPlatformFormat_F32x2, eGFXPlatformAttribute_TexCoord, 0);
constexpr GFXPlatformVertexAttributeDesc kTexCoord3 = Desc(eGFXPlatformFormat_F32x3, eGFXPlatformAttribute_TexCoord, 0);
constexpr GFXPlatformVertexAttributeDesc kBlendWeight =
    Desc(eGFXPlatformFormat_SN16x4, eGFXPlatformAttribute_BlendWeight, 0);

struct LayoutPreset
{
    GFXPlatformVertexAttributeDesc mDescs[3];
    uint32_t mCount;
};

constexpr LayoutPreset kLayoutPresets[] = {
    {{kPosition3}, 1},
    {{kPosition2}, 1},
    {{kColor0}, 1},
    {{kTexCoord2}, 1},
    {{kColor1}, 1},
    {{kBlendWeight}, 1},
    {{kPosition3, kColor0}, 2},
    {{kPosition2, kColor0}, 2},
    {{kPosition2, kTexCoord2}, 2},
    {{kPosition3, kTexCoord2}, 2},
    {{kPosition3, kTexCoord3}, 2},
    {{kPosition3, kTexCoord2, kColor0}, 3},
    {{kPosition2, kTexCoord2, kColor0}, 3},
};
constexpr int32_t kLayoutPresetCount = static_cast<int32_t>(sizeof(kLayoutPresets) / sizeof(kLayoutPresets[0]));

bool IsCandidate(const DynamicDrawEntry& entry, const DynamicDrawRequest& request)
{
    return static_cast<uint32_t>(entry.mVertexCapacity) >= request.mVertexCount &&
           static_cast<uint32_t>(entry.mIndexCapacity) >= request.mIndexCount &&
           entry.mLayoutKey == request.mLayoutKey && entry.mIndexKind == request.mIndexKind &&
           entry.mInstanced == request.mInstanced && entry.mGPUWritten == request.mGPUWritten &&
           entry.mVertexCapacity <= DynamicDrawData::kLargestReusedCapacity;
}

// The smallest fitting entry of the side's pool (the later one among equals), taken out of it.
DynamicDrawEntry* TakeCandidate(DynamicDrawSide& side, const DynamicDrawRequest& request)
{
    side.mLock.Enter();
    ScopedLock guard(&side.mLock);
    DynamicDrawEntry* best = nullptr;
    for (DynamicDrawEntry* entry = side.mEntries.GetHead(); entry != nullptr; entry = DynamicDrawList::Next(entry))
    {
        if (IsCandidate(*entry, request) && (best == nullptr || entry->mVertexCapacity <= best->mVertexCapacity))
            best = entry;
    }
    if (best != nullptr)
    {
        side.mEntries.Remove(best);
        side.NoteEntries();
    }
    return best;
}

DynamicDrawEntry* NewEntry(DynamicDrawPool& pool, const DynamicDrawRequest& request)
{
    DynamicDrawEntry* entry = new (std::nothrow) DynamicDrawEntry();
    if (entry == nullptr)
        return nullptr;
    entry->mpVertexState = new (std::nothrow) QXGFXVertexState();
    QXGFXVertexState* state = entry->mpVertexState;
    const uint32_t vertexCapacity = DynamicDrawCapacity(request.mVertexCount);
    const uint32_t indexCapacity = DynamicDrawCapacity(request.mIndexCount);
    const uint32_t usage = request.mGPUWritten != 0 ? kGPUWrittenUsage : kCPUWrittenUsage;
    if (state != nullptr)
        entry->mpVertexBuffer =
            state->AddVertexBuffer(vertexCapacity, request.mpDescs, request.mDescCount, usage, request.mInstanced != 0);
    if (entry->mpVertexBuffer == nullptr)
    {
        entry->ReleaseResources();
        delete entry;
        return nullptr;
    }
    entry->mpVertexBuffer->mMemoryCategory = request.mMemoryCategory;
    if (request.mGPUWritten != 0)
        entry->mpVertexBuffer->mBufferUsage |= kShaderWritableFlags;
    if (request.mIndexKind == eDynamicDrawIndex_SharedQuads)
    {
        if (pool.mpQuadIndexBuffer != nullptr)
        {
            state->mIndexBufferCount = 1;
            state->SetIndexBuffer(0, pool.mpQuadIndexBuffer);
        }
    }
    else if (request.mIndexKind == eDynamicDrawIndex_Own16)
    {
        entry->mpIndexBuffer = CreateIndexBuffer(indexCapacity, eGFXPlatformFormat_U16, usage);
        if (entry->mpIndexBuffer == nullptr)
        {
            entry->ReleaseResources();
            delete entry;
            return nullptr;
        }
        entry->mpIndexBuffer->mMemoryCategory = request.mMemoryCategory;
        if (request.mGPUWritten != 0)
            entry->mpIndexBuffer->mBufferUsage |= kShaderWritableFlags;
        state->SetIndexBuffer(0, entry->mpIndexBuffer);
        state->mIndexBufferCount = 1;
    }
    if (request.mInstanced != 0 && pool.mpQuadVertexState != nullptr && state->MergeBuffers(*pool.mpQuadVertexState))
        state->mVertexCountPerInstance = pool.mpQuadVertexState->GetMaxVertexCount();
    entry->mIndexKind = request.mIndexKind;
    entry->mInstanced = request.mInstanced;
    entry->mLayoutKey = request.mLayoutKey;
    entry->mVertexCapacity = static_cast<int32_t>(vertexCapacity);
    entry->mIndexCapacity = static_cast<int32_t>(indexCapacity);
    entry->mGPUWritten = request.mGPUWritten;
    entry->mSide = GetCurrentPoolSide();
    return entry;
}

// The object cache's eviction trims the pool when memory runs short.
void TrimForObjectCache(uint64_t bytes)
{
    DynamicDrawData::PurgeForMemory(bytes);
}

void SetObjectCacheTrim(void (*trim)(uint64_t bytes))
{
    RenderServiceHooks hooks = RenderServices::GetHooks();
    hooks.mTrimDynamicDrawData = trim;
    RenderServices::SetHooks(hooks);
}

// The render thread's end of a pass ages the pool with its completed frame.
void EndRenderFrame(int32_t completedFrame, uint32_t fence)
{
    if (QXEffectCache* effects = QXEffectCache::Get())
        effects->ProcessCreations(completedFrame, fence, QXEffectCache::kEvictionBudget);
    DynamicDrawData::EndFrame(completedFrame);
}

// Zeroes the elements of a block past the `used` first of `capacity` (none when all are used).
void ZeroTail(void* block, uint32_t used, uint32_t capacity, uint32_t stride)
{
    if (block != nullptr && used < capacity)
        std::memset(static_cast<unsigned char*>(block) + static_cast<size_t>(used) * stride, 0,
                    static_cast<size_t>(capacity - used) * stride);
}

void FreeEntries(DynamicDrawList& list)
{
    while (DynamicDrawEntry* entry = list.GetHead())
    {
        list.Remove(entry);
        entry->ReleaseResources();
        delete entry;
    }
}
} // namespace

void DynamicDrawEntry::ReleaseResources()
{
    mpVertexBuffer = nullptr;
    mpIndexBuffer = nullptr;
    mpVertexState = nullptr;
}

bool DynamicDrawData::Create()
{
    if (gDynamicDrawPool == nullptr)
    {
        gDynamicDrawPool = new (std::nothrow) DynamicDrawPool();
        if (gDynamicDrawPool == nullptr)
            return false;
        SetObjectCacheTrim(&TrimForObjectCache);
        RenderThreadHooks& hooks = GetRenderThreadHooks();
        if (hooks.frameEnd == nullptr)
            hooks.frameEnd = &EndRenderFrame;
    }
    return true;
}

void DynamicDrawData::Destroy()
{
    if (gDynamicDrawPool == nullptr)
        return;
    if (RenderServices::GetHooks().mTrimDynamicDrawData == &TrimForObjectCache)
        SetObjectCacheTrim(nullptr);
    if (GetRenderThreadHooks().frameEnd == &EndRenderFrame)
        GetRenderThreadHooks().frameEnd = nullptr;
    for (DynamicDrawSide& side : gDynamicDrawPool->mSides)
        DeleteList(side.mEntries);
    delete gDynamicDrawPool;
    gDynamicDrawPool = nullptr;
}

bool DynamicDrawData::Exists()
{
    return gDynamicDrawPool != nullptr;
}

void DynamicDrawData::ReleaseBuffers()
{
    if (gDynamicDrawPool == nullptr)
        return;
    for (DynamicDrawSide& side : gDynamicDrawPool->mSides)
    {
        DynamicDrawList taken;
        side.mLock.Enter();
        taken.AppendList(side.mEntries);
        side.NoteEntries();
        side.mLock.Leave();
        DeleteList(taken);
    }
}

void DynamicDrawData::SetStaticQuadResources(QXGFXBuffer* quadIndexBuffer, QXGFXVertexState* quadVertexState)
{
    if (gDynamicDrawPool == nullptr)
        return;
    gDynamicDrawPool->mpQuadIndexBuffer = quadIndexBuffer;
    gDynamicDrawPool->mpQuadVertexState = quadVertexState;
}

bool DynamicDrawData::Allocate(DynamicDrawList& frameList, RenderFrameUpdateList& updateList,
                               const DynamicDrawRequest& request, DynamicDrawResult& result)
{
    result = DynamicDrawResult();
    if (gDynamicDrawPool == nullptr)
        return false;
    const int32_t frame = updateList.GetFrameNumber();
    DynamicDrawEntry* entry = TakeCandidate(gDynamicDrawPool->mSides[GetCurrentPoolSide()], request);
    const bool created = entry == nullptr;
    if (created)
        entry = NewEntry(*gDynamicDrawPool, request);
    if (entry == nullptr)
        return false;

    frameList.AddTail(entry);
    entry->mLastUsedFrame = frame;
    QXGFXVertexState* state = entry->mpVertexState;
    state->SetLastUsedFrame(static_cast<uint32_t>(frame));

    result.mpVertexState = state;
    result.mpVertexBuffer = entry->mpVertexBuffer;
    result.mpIndexBuffer = state->mIndexBufferCount != 0 ? state->mpIndexBuffer[0] : nullptr;
    result.mVertexStride = entry->mpVertexBuffer->mStride;
    result.mVertexCapacity = entry->mpVertexBuffer->mCount;
    result.mIndexCapacity = result.mpIndexBuffer != nullptr ? static_cast<uint32_t>(entry->mIndexCapacity) : 0;
    if (entry->mGPUWritten == 0)
    {
        result.mpVertexData = updateList.UpdateBufferContents(state, entry->mpVertexBuffer, 0);
        ZeroTail(result.mpVertexData, request.mVertexCount, result.mVertexCapacity, result.mVertexStride);
        if (entry->mpIndexBuffer != nullptr)
        {
            result.mpIndexData = updateList.UpdateBufferContents(state, entry->mpIndexBuffer, 0);
            ZeroTail(result.mpIndexData, request.mIndexCount, entry->mpIndexBuffer->mCount,
                     entry->mpIndexBuffer->mStride);
        }
    }
    else
    {
        QXGFXBuffer* buffers[2] = {entry->mpVertexBuffer, entry->mpIndexBuffer};
        for (QXGFXBuffer* buffer : buffers)
        {
            if (buffer == nullptr)
                continue;
            if (created)
                updateList.AddBufferDependency(buffer);
            else
                buffer->SetLastUsedFrame(static_cast<uint32_t>(frame));
        }
    }
    return true;
}

bool DynamicDrawData::AllocateWithPreset(DynamicDrawList& frameList, RenderFrameUpdateList& updateList,
                                         DynamicDrawResult& result, int32_t presetKind, uint32_t vertexCount,
                                         int32_t indexKind)
{
    DynamicDrawRequest request;
    request.mpDescs = GetLayoutPreset(presetKind, request.mDescCount);
    if (request.mDescCount == 0)
    {
        result = DynamicDrawResult();
        return false;
    }
    request.mLayoutKey = static_cast<int32_t>(HashVertexAttributes(request.mpDescs, request.mDescCount));
    request.mIndexKind = indexKind;
    request.mVertexCount = vertexCount;
    return Allocate(frameList, updateList, request, result);
}

void DynamicDrawData::ReturnBuffers(DynamicDrawList& frameList)
{
    if (frameList.IsEmpty())
        return;
    if (gDynamicDrawPool == nullptr)
    {
        DeleteList(frameList);
        return;
    }
    // A frame's list holds the entries of one side; a list mixing them is split.
    DynamicDrawList bySide[ePoolSide_Count];
    while (DynamicDrawEntry* entry = frameList.GetHead())
    {
        frameList.Remove(entry);
        bySide[entry->mSide < ePoolSide_Count ? entry->mSide : static_cast<uint8_t>(ePoolSide_Frame)].AddTail(entry);
    }
    for (uint8_t index = 0; index < ePoolSide_Count; ++index)
    {
        if (bySide[index].IsEmpty())
            continue;
        DynamicDrawSide& side = gDynamicDrawPool->mSides[index];
        side.mLock.Enter();
        ScopedLock guard(&side.mLock);
        side.mEntries.AppendList(bySide[index]);
        side.NoteEntries();
    }
}

uint64_t DynamicDrawData::Purge(int32_t frame, int32_t minimumAge, uint64_t byteLimit)
{
    if (gDynamicDrawPool == nullptr)
        return 0;
    DynamicDrawList purged;
    uint64_t total = 0;
    for (DynamicDrawSide& side : gDynamicDrawPool->mSides)
    {
        if (!side.mbAny.load(std::memory_order_acquire))
            continue;
        side.mLock.Enter();
        ScopedLock guard(&side.mLock);
        DynamicDrawList& entries = side.mEntries;
        for (DynamicDrawEntry* entry = entries.GetHead(); entry != nullptr;)
        {
            if (byteLimit != 0 && total >= byteLimit)
                break;
            DynamicDrawEntry* next = DynamicDrawList::Next(entry);
            // Frame numbers are compared as signed 32-bit differences, so a wrapped counter still ages.
            const int32_t age =
                static_cast<int32_t>(static_cast<uint32_t>(frame) - static_cast<uint32_t>(entry->mLastUsedFrame));
            if (age >= minimumAge)
            {
                if (entry->mpVertexBuffer != nullptr)
                    total += entry->mpVertexBuffer->GetGPUSize();
                if (entry->mpIndexBuffer != nullptr)
                    total += entry->mpIndexBuffer->GetGPUSize();
                entries.Remove(entry);
                purged.AddTail(entry);
            }
            entry = next;
        }
        side.NoteEntries();
    }
    FreeEntries(purged);
    return total;
}

void DynamicDrawData::EndFrame(int32_t frame)
{
    Purge(frame, kUnusedFrames, 0);
}

uint64_t DynamicDrawData::PurgeForMemory(uint64_t bytes)
{
    return Purge(RenderThread::GetCurrentFrameNumber(), kUnusedFramesWhenShort, bytes);
}

void DynamicDrawData::DeleteList(DynamicDrawList& list)
{
    FreeEntries(list);
}

const GFXPlatformVertexAttributeDesc* DynamicDrawData::GetLayoutPreset(int32_t kind, uint32_t& count)
{
    if (kind < 0 || kind >= kLayoutPresetCount)
    {
        count = 0;
        return nullptr;
    }
    count = kLayoutPresets[kind].mCount;
    return kLayoutPresets[kind].mDescs;
}

int32_t DynamicDrawData::GetPooledCount()
{
    int32_t count = 0;
    for (uint8_t side = 0; side < ePoolSide_Count; ++side)
        count += GetPooledCount(side);
    return count;
}

int32_t DynamicDrawData::GetPooledCount(uint8_t side)
{
    if (gDynamicDrawPool == nullptr || side >= ePoolSide_Count)
        return 0;
    DynamicDrawSide& pool = gDynamicDrawPool->mSides[side];
    pool.mLock.Enter();
    ScopedLock guard(&pool.mLock);
    return pool.mEntries.GetCount();
}

QXGFXBuffer* AddPresetVertexBuffer(QXGFXVertexState& state, uint32_t vertexCount, int32_t presetKind,
                                   uint32_t resourceUsage)
{
    uint32_t count = 0;
    const GFXPlatformVertexAttributeDesc* descs = DynamicDrawData::GetLayoutPreset(presetKind, count);
    if (count == 0)
        return nullptr;
    return state.AddVertexBuffer(vertexCount, descs, count, resourceUsage, false);
}

void* AllocatePresetVertexData(QXGFXVertexState& state, int32_t presetKind, uint32_t vertexCount)
{
    QXGFXBuffer* buffer = AddPresetVertexBuffer(state, vertexCount, presetKind, 0);
    return buffer != nullptr ? buffer->AllocateCPUData() : nullptr;
}

void* GetDynamicVertexBuffer(QXGFXVertexState& state, RenderFrameUpdateList& updateList, int32_t presetKind,
                             uint32_t vertexCount)
{
    QXGFXBuffer* buffer = state.mVertexBufferCount != 0 ? state.mpVertexBuffer[0] : nullptr;
    if (buffer == nullptr)
        buffer = AddPresetVertexBuffer(state, vertexCount, presetKind, 0);
    if (buffer == nullptr)
        return nullptr;
    return updateList.UpdateBufferContents(&state, buffer, vertexCount);
}

void* EnsureIndexBufferData(QXGFXVertexState& state, uint32_t slot, uint32_t count)
{
    if (slot >= kGFXMaxIndexBuffers)
        return nullptr;
    state.mIndexBufferCount = 1;
    if (state.mpIndexBuffer[slot] == nullptr)
    {
        QXGFXBuffer* buffer = CreateIndexBuffer(count, eGFXPlatformFormat_U16, 0);
        if (buffer == nullptr)
            return nullptr;
        state.SetIndexBuffer(slot, buffer);
    }
    return state.mpIndexBuffer[slot]->AllocateCPUData();
}

void* AllocateIndexData(QXGFXVertexState& state, uint32_t count)
{
    return EnsureIndexBufferData(state, 0, count);
}

bool UploadBufferData(QXGFXVertexState& state, uint32_t slot)
{
    QXGFXBuffer* buffer = slot < kGFXMaxVertexBuffers ? state.mpVertexBuffer[slot] : nullptr;
    return buffer == nullptr || buffer->UploadCPUData();
}

bool UploadVertexData(QXGFXVertexState& state)
{
    return UploadBufferData(state, 0);
}

bool UploadIndexData(QXGFXVertexState& state)
{
    QXGFXBuffer* buffer = state.mpIndexBuffer[0];
    return buffer == nullptr || buffer->UploadCPUData();
}
