#include "render/FrameTargetTable.h"

#include "core/math/Color.h"
#include "core/memory/LinearHeap.h"
#include "render/QXTexture.h"
#include "render/RenderClearParams.h"
#include "render/RenderFrameTargets.h"
#include "render/RenderTargetIDSet.h"
#include "render/RenderTargetPool.h"
#include "render/RenderTargetReadBack.h"
#include "render/RenderTargetSet.h"
#include "render/RenderViewport.h"
#include "render/config/RenderDevice.h"
#include "render/config/RenderFeatures.h"
#include "render/config/RenderTargetTable.h"
#include "render/d3d11/SurfaceFormat.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

namespace
{
// Ids 0 to 2 are the back buffers, cleared to the background colour.
constexpr int32_t kBackBufferCount = 3;

void ReturnToPool(QXTexture*& texture)
{
    if (texture != nullptr)
        RenderTargetPool::ReleaseTexture(texture);
    texture = nullptr;
}
} // namespace

static_assert(FrameTargetBuiltIns::kCount == RenderFrameTargets::kBuiltInCount &&
                  FrameTargetBuiltIns::kCount == eRenderTargetID_BuiltInCount,
              "one built-in entry per built-in id");

void FrameTargetBuiltIns::Refresh()
{
    int32_t viewWidth = 0;
    int32_t viewHeight = 0;
    RenderDevice::GetRenderViewSize(viewWidth, viewHeight);
    const float scale = RenderFeatures::GetResolutionScale();
    const Color background = RenderDevice::GetBackgroundColor();
    const uint32_t generation = GetRenderTargetTableGeneration();
    if (mBuildCount != 0 && viewWidth == mViewWidth && viewHeight == mViewHeight && scale == mScale &&
        background == mBackground && generation == mTableGeneration)
        return;
    mViewWidth = viewWidth;
    mViewHeight = viewHeight;
    mScale = scale;
    mBackground = background;
    mTableGeneration = generation;
    ++mBuildCount;
    for (int32_t id = 0; id < kCount; ++id)
    {
        const RenderTargetConstantDesc& builtIn = GetRenderTargetConstantDesc(id);
        FrameTargetTable::Entry& entry = mEntries[id];
        entry = FrameTargetTable::Entry();
        entry.mpName = builtIn.mpName;
        entry.mDesc.mUsage = builtIn.mUsage;
        entry.mDesc.mMultisample = builtIn.mMultisample;
        for (int32_t i = 0; i < 4; ++i)
            entry.mDesc.mClearColor[i] = builtIn.mClearColor[i];
        if (id < kBackBufferCount)
        {
            entry.mDesc.mClearColor[0] = background.r;
            entry.mDesc.mClearColor[1] = background.g;
            entry.mDesc.mClearColor[2] = background.b;
            entry.mDesc.mClearColor[3] = background.a;
        }
        entry.mDesc.mClearDepth = builtIn.mClearDepth;
        entry.mDesc.mClearStencil = builtIn.mClearStencil;
        builtIn.GetSize(viewWidth, viewHeight, scale, 0, entry.mDesc.mWidth, entry.mDesc.mHeight);
    }
}

bool UpdateFrameTargets(FrameTargetTable& table, LinearHeap& heap, const RenderFrameTargets& targets, uint32_t frame,
                        FrameTargetBuiltIns& builtIns)
{
    static_assert(std::is_trivially_copyable_v<FrameTargetTable::Entry>, "built-in entries are copied as bytes");
    table.mpEntries = nullptr;
    table.mCount = 0;
    table.mbPoolTextureTaken = false;
    const int32_t count = targets.GetNextID();
    auto* entries = static_cast<FrameTargetTable::Entry*>(
        heap.Alloc(static_cast<int32_t>(sizeof(FrameTargetTable::Entry)) * count, alignof(FrameTargetTable::Entry)));
    if (entries == nullptr)
        return false;

    builtIns.Refresh();
    const int32_t builtInCount = count < FrameTargetBuiltIns::kCount ? count : FrameTargetBuiltIns::kCount;
    std::memcpy(static_cast<void*>(entries), &builtIns.GetEntry(0),
                sizeof(FrameTargetTable::Entry) * static_cast<size_t>(builtInCount));
    for (int32_t id = 0; id < builtInCount; ++id)
        entries[id].mPlannedUses = targets.GetBuiltInUseCount(id);
    for (int32_t id = builtInCount; id < count; ++id)
        new (&entries[id]) FrameTargetTable::Entry();

    for (const RenderFrameTargets::Node* node = targets.GetFirstTarget(); node != nullptr; node = node->mpNext)
    {
        if (node->mID < 0 || node->mID >= count)
            continue;
        FrameTargetTable::Entry& entry = entries[node->mID];
        entry.mpName = node->mpName;
        entry.mDesc = node->mDesc;
        entry.mPlannedUses = node->mUseCount;
        entry.mpReadBack = node->mpReadBack;
        if (node->mpTexture != nullptr)
        {
            entry.mpCurrent = node->mpTexture;
            entry.mbPersistent = true;
            RenderTargetPool::MarkUsed(node->mpTexture, frame);
        }
    }
    table.mpEntries = entries;
    table.mCount = count;
    return true;
}

bool UpdateFrameTargets(FrameTargetTable& table, LinearHeap& heap, const RenderFrameTargets& targets, uint32_t frame)
{
    FrameTargetBuiltIns builtIns;
    return UpdateFrameTargets(table, heap, targets, frame, builtIns);
}

FrameTargetTable::Entry* FrameTargetTable::Find(int32_t id) const
{
    return id >= 0 && id < mCount ? &mpEntries[id] : nullptr;
}

const FrameTargetTable::Entry* FrameTargetTable::GetEntry(int32_t id) const
{
    return Find(id);
}

namespace
{
// A texture-backed target's views, made before any pass may bind it.
void MakeTargetTextureViews(ID3D11Device1* device, QXTexture* texture)
{
    if (texture == nullptr || !texture->HasD3DTexture())
        return;
    texture->GetShaderResourceView(device, QXTextureViewParams{}, true);
    if (IsDepthSurfaceFormat(texture->mSurfaceFormat))
        texture->GetDepthStencilView(device, 0, 0);
    else
        texture->GetRenderTargetView(device, 0, 0, false);
}
} // namespace

void FrameTargetTable::RegisterTextureViews()
{
    ID3D11Device1* device = RenderDevice::GetDevice();
    if (device == nullptr)
        return;
    for (int32_t id = 0; id < mCount; ++id)
    {
        Entry& entry = mpEntries[id];
        if (entry.mbPersistent)
            MakeTargetTextureViews(device, entry.mpCurrent);
    }
}

bool PrepareUndrawnFrameTargets(const RenderFrameTargets& targets, uint32_t frame)
{
    const int32_t count = targets.GetNextID();
    for (const RenderFrameTargets::Node* node = targets.GetFirstTarget(); node != nullptr; node = node->mpNext)
        if (node->mpReadBack != nullptr && node->mID >= 0 && node->mID < count)
            return false;
    // In id order (the targets' list is), as the table's own steps would stamp them and make views.
    for (const RenderFrameTargets::Node* node = targets.GetFirstTarget(); node != nullptr; node = node->mpNext)
        if (node->mpTexture != nullptr && node->mID >= 0 && node->mID < count)
            RenderTargetPool::MarkUsed(node->mpTexture, frame);
    ID3D11Device1* device = RenderDevice::GetDevice();
    if (device == nullptr)
        return true;
    for (const RenderFrameTargets::Node* node = targets.GetFirstTarget(); node != nullptr; node = node->mpNext)
        if (node->mID >= 0 && node->mID < count)
            MakeTargetTextureViews(device, node->mpTexture);
    return true;
}

void FrameTargetTable::ResetUses()
{
    for (int32_t id = 0; id < mCount; ++id)
        mpEntries[id].mRemainingUses = mpEntries[id].mPlannedUses;
}

FrameTargetTable::Entry* FrameTargetTable::Acquire(int32_t id, uint32_t frame)
{
    Entry* entry = Find(id);
    if (entry == nullptr)
        return nullptr;
    if (!entry->mbPersistent && entry->mpCurrent == nullptr)
    {
        entry->mpCurrent = RenderTargetPool::Acquire(entry->mDesc, entry->mpName != nullptr ? entry->mpName : "");
        mbPoolTextureTaken = mbPoolTextureTaken || entry->mpCurrent != nullptr;
    }
    if (entry->mpCurrent == nullptr)
        return nullptr;
    RenderTargetPool::MarkUsed(entry->mpCurrent, frame);
    return entry;
}

QXTexture* FrameTargetTable::GetTexture(int32_t id) const
{
    const Entry* entry = Find(id);
    if (entry == nullptr)
        return nullptr;
    return entry->mpPrevious != nullptr ? entry->mpPrevious : entry->mpCurrent;
}

ID3D11Resource* FrameTargetTable::GetResource(int32_t id, uint32_t frame)
{
    Entry* entry = Acquire(id, frame);
    return entry != nullptr ? entry->mpCurrent->GetD3DTexture() : nullptr;
}

void FrameTargetTable::BindTargetSet(RenderViewport& viewport, RenderClearParams& clear,
                                     const RenderTargetIDSet& targets, uint32_t frame)
{
    RenderTargetSet set;
    for (int32_t i = 0; i < RenderTargetIDSet::kColorTargetCount; ++i)
    {
        const RenderTargetIDSet::Entry& target = targets.mColor[i];
        const Entry* entry = Acquire(target.mID, frame);
        if (entry == nullptr)
            continue;
        set.SetColorTarget(i, entry->mpCurrent, target.mMip, target.mSlice);
        clear.mColor = Color(entry->mDesc.mClearColor[0], entry->mDesc.mClearColor[1], entry->mDesc.mClearColor[2],
                             entry->mDesc.mClearColor[3]);
    }
    if (const Entry* entry = Acquire(targets.mDepth.mID, frame))
    {
        set.SetDepthTarget(entry->mpCurrent, targets.mDepth.mMip, targets.mDepth.mSlice);
        clear.mDepth = entry->mDesc.mClearDepth;
        clear.mStencil = static_cast<uint8_t>(entry->mDesc.mClearStencil);
    }
    RenderDevice::SetRenderTargets(set, RenderClearParams{}, true, true, false);
    viewport = RenderViewport(set.mWidth, set.mHeight, 0, 0, 0.0f, 1.0f);
}

void FrameTargetTable::ReleaseUse(int32_t id)
{
    Entry* entry = Find(id);
    if (entry == nullptr)
        return;
    if (--entry->mRemainingUses != 0 || entry->mbPersistent)
        return;
    ReturnToPool(entry->mpCurrent);
    ReturnToPool(entry->mpPrevious);
}

void FrameTargetTable::ReleaseUses(const RenderTargetIDSet& targets)
{
    for (const RenderTargetIDSet::Entry& target : targets.mColor)
        ReleaseUse(target.mID);
    ReleaseUse(targets.mDepth.mID);
}

void FrameTargetTable::ReleaseTexture(int32_t id)
{
    Entry* entry = Find(id);
    if (entry == nullptr || entry->mbPersistent)
        return;
    ReturnToPool(entry->mpPrevious);
    entry->mpPrevious = entry->mpCurrent;
    entry->mpCurrent = nullptr;
}

void FrameTargetTable::ReleaseAll()
{
    const int32_t first = mbPoolTextureTaken ? 0 : std::min(mCount, FrameTargetBuiltIns::kCount);
    for (int32_t id = first; id < mCount; ++id)
    {
        Entry& entry = mpEntries[id];
        if (entry.mbPersistent)
        {
            --entry.mRemainingUses;
            continue;
        }
        // Most entries of a frame were never drawn: nothing of theirs goes anywhere.
        if (entry.mpReadBack == nullptr && entry.mpCurrent == nullptr && entry.mpPrevious == nullptr)
            continue;
        if (RenderTargetReadBack* readBack = entry.mpReadBack)
        {
            --entry.mRemainingUses;
            QXTexture*& taken = entry.mpPrevious != nullptr ? entry.mpPrevious : entry.mpCurrent;
            if (RenderTargetPoolEntry* poolEntry = RenderTargetPool::DetachTexture(taken))
                readBack->mEntries.AddTail(poolEntry);
            taken = nullptr;
            readBack->mCounter.fetch_sub(1, std::memory_order_acq_rel);
        }
        ReturnToPool(entry.mpCurrent);
        ReturnToPool(entry.mpPrevious);
    }
}
