#include "render/RenderTargetPool.h"

#include "core/diag/Diagnostics.h"
#include "render/GFXPlatform.h"
#include "render/QXTexture.h"
#include "render/config/RenderDevice.h"
#include "render/d3d11/RenderTargetUsage.h"
#include "render/states/SamplerStateBlock.h"

#include <algorithm>
#include <new>

namespace
{
using EntryList = LinkedList<RenderTargetPoolEntry, 0>;

struct PoolLists
{
    EntryList mFree;
    EntryList mUsed;
};

PoolLists& Pool()
{
    static PoolLists sPool;
    return sPool;
}

RenderTargetPoolEntry* FindHolder(const EntryList& list, const QXTexture* texture)
{
    if (texture == nullptr)
        return nullptr;
    for (RenderTargetPoolEntry* entry = list.GetHead(); entry != nullptr; entry = EntryList::Next(entry))
        if (entry->mpTexture == texture)
            return entry;
    return nullptr;
}

bool Matches(const RenderTargetPoolEntry& entry, const RenderTargetDesc& desc)
{
    const QXTexture* texture = entry.mpTexture;
    return entry.mUsage == desc.mUsage && entry.mTextureLayout == desc.mTextureLayout &&
           entry.mMultisample == desc.mMultisample && texture != nullptr &&
           texture->mWidth == static_cast<uint32_t>(desc.mWidth) &&
           texture->mHeight == static_cast<uint32_t>(desc.mHeight) &&
           texture->mDepth == static_cast<uint32_t>(desc.mDepth) &&
           texture->mArraySize == static_cast<uint32_t>(desc.mArraySize) &&
           texture->mNumMipLevels == static_cast<uint32_t>(desc.mMipCount) &&
           texture->mResourceUsage == desc.mResourceUsage;
}

void DeleteList(EntryList& list)
{
    while (RenderTargetPoolEntry* entry = list.GetHead())
    {
        list.Remove(entry);
        delete entry;
    }
}

constexpr int32_t kPoint = 0;
constexpr int32_t kLinear = 1;

RenderTargetUsageFormat Format(int32_t surfaceFormat, int32_t filter = -1, int32_t gamma = 0, int32_t access = 1)
{
    return RenderTargetUsageFormat{surfaceFormat, gamma, access, filter};
}
} // namespace

RenderTargetPoolEntry::~RenderTargetPoolEntry()
{
    delete mpTexture;
}

RenderTargetUsageFormat RenderTargetPool::GetUsageFormat(int32_t usage)
{
    // Shadow maps compare in the sampler where the platform can (feature bit 0), else they are
    // plain depth read with point sampling.
    const bool comparison = RenderDevice::HasPlatformFeature(0);
    switch (usage)
    {
    case 2: return Format(10, -1, 1);
    case 3: return Format(2);
    case 4: return Format(2, -1, 1);
    case 5: return Format(34);
    case 6: return Format(37);
    case 7: return Format(38);
    case 8: return Format(39);
    case 9: return Format(40);
    case 10: return Format(33);
    case 11: return Format(32, kPoint);
    case 12: return Format(35, kPoint);
    case 13: return Format(36);
    case 14: return Format(8);
    case 15: return Format(7);
    case 16: return Format(6);
    case 17: return Format(13, kPoint);
    case eRenderTargetUsage_ShadowMap16: return comparison ? Format(48, kLinear) : Format(50, kPoint);
    case eRenderTargetUsage_ShadowMap24: return comparison ? Format(49, kLinear) : Format(51, kPoint);
    case eRenderTargetUsage_Depth16: return Format(50, kPoint);
    case eRenderTargetUsage_Depth: return Format(51, kPoint);
    case eRenderTargetUsage_DepthStencil: return Format(52, kPoint);
    case eRenderTargetUsage_Depth32F: return Format(53, kPoint);
    case eRenderTargetUsage_WriteOnlyDepthStencil: return Format(52, kPoint, 0, 2);
    case eRenderTargetUsage_LinearDepth: return Format(35, kPoint);
    default: return Format(10);
    }
}

bool RenderTargetPool::CreateTexture(QXTexture& texture, const RenderTargetDesc& desc)
{
    if (texture.HasD3DTexture())
        return true;
    const RenderTargetUsageFormat format = GetUsageFormat(desc.mUsage);
    uint32_t sampler = kDefaultSamplerState;
    sampler = QXSamplerStateBlock::SetField(sampler, eSSField_AddressU, 0);
    sampler = QXSamplerStateBlock::SetField(sampler, eSSField_AddressV, 0);
    if (format.mFilter >= 0)
        sampler = QXSamplerStateBlock::SetField(sampler, eSSField_Filtered, static_cast<uint32_t>(format.mFilter));
    texture.mSamplerState.mData = sampler;

    QXTextureCreateParams params;
    params.mMemoryCategory = desc.mKind;
    params.mTextureLayout = desc.mTextureLayout;
    params.mSurfaceFormat = format.mSurfaceFormat;
    params.mSurfaceGamma = format.mGamma;
    params.mAccessMode = format.mAccessMode;
    params.mSurfaceMultisample = desc.mMultisample;
    params.mResourceUsage = desc.mResourceUsage;
    params.mWidth = static_cast<uint16_t>(desc.mWidth);
    params.mHeight = static_cast<uint16_t>(desc.mHeight);
    params.mDepth = static_cast<uint16_t>(desc.mDepth);
    params.mArraySize = static_cast<uint16_t>(desc.mArraySize);
    params.mNumMipLevels = static_cast<uint16_t>(desc.mMipCount);
    params.mTyped = false;
    return texture.Create(params);
}

RenderTargetPoolEntry* RenderTargetPool::CreateEntry(const RenderTargetDesc& desc, const char* name)
{
    auto* entry = new (std::nothrow) RenderTargetPoolEntry();
    if (entry == nullptr)
        return nullptr;
    entry->mpTexture = new (std::nothrow) QXTexture();
    if (entry->mpTexture == nullptr || !CreateTexture(*entry->mpTexture, desc))
    {
        delete entry;
        return nullptr;
    }
    entry->mpTexture->SetName(String(name));
    entry->mUsage = desc.mUsage;
    entry->mTextureLayout = desc.mTextureLayout;
    entry->mMultisample = desc.mMultisample;
    return entry;
}

QXTexture* RenderTargetPool::Acquire(const RenderTargetDesc& desc, const char* name)
{
    PoolLists& pool = Pool();
    RenderTargetPoolEntry* found = nullptr;
    for (RenderTargetPoolEntry* entry = pool.mFree.GetHead(); entry != nullptr; entry = EntryList::Next(entry))
    {
        if (Matches(*entry, desc))
        {
            found = entry;
            break;
        }
    }
    if (found != nullptr)
    {
        found->mpTexture->SetName(String(name));
        pool.mFree.Remove(found);
    }
    else
    {
        found = CreateEntry(desc, name);
        if (found == nullptr)
            return nullptr;
    }
    pool.mUsed.AddTail(found);
    return found->mpTexture;
}

bool RenderTargetPool::ReleaseTexture(const QXTexture* texture)
{
    PoolLists& pool = Pool();
    RenderTargetPoolEntry* entry = FindHolder(pool.mUsed, texture);
    if (entry == nullptr)
        return false;
    pool.mUsed.Remove(entry);
    pool.mFree.AddTail(entry);
    return true;
}

RenderTargetPoolEntry* RenderTargetPool::DetachTexture(const QXTexture* texture)
{
    PoolLists& pool = Pool();
    RenderTargetPoolEntry* entry = FindHolder(pool.mUsed, texture);
    if (entry != nullptr)
        pool.mUsed.Remove(entry);
    return entry;
}

void RenderTargetPool::ReleaseUnused(uint32_t frame)
{
    EntryList& free = Pool().mFree;
    RenderTargetPoolEntry* entry = free.GetHead();
    while (entry != nullptr)
    {
        RenderTargetPoolEntry* next = EntryList::Next(entry);
        const QXTexture* texture = entry->mpTexture;
        // A draw's bindings stamp their textures with the game side's frame counter, which runs a
        // frame or two ahead of the executed frame that ages the pool: a stamp past the frame is a
        // use just made, not one four billion frames old.
        const auto age = static_cast<int32_t>(frame - texture->GetLastUsedFrame());
        if (age >= static_cast<int32_t>(kKeepFrames) && !texture->IsGPUBusy())
        {
            free.Remove(entry);
            delete entry;
        }
        entry = next;
    }
}

void RenderTargetPool::Shutdown()
{
    PoolLists& pool = Pool();
    DeleteList(pool.mUsed);
    DeleteList(pool.mFree);
}

void RenderTargetPool::Dump()
{
    const EntryList& free = Pool().mFree;
    for (RenderTargetPoolEntry* entry = free.GetHead(); entry != nullptr; entry = EntryList::Next(entry))
        EngineLog(LogLevel::Ordinary, "Render", "Render Target %s (%dx%d)\n", GetRenderTargetUsageName(entry->mUsage),
                  static_cast<int32_t>(entry->mpTexture->mWidth), static_cast<int32_t>(entry->mpTexture->mHeight));
}

void RenderTargetPool::MarkUsed(QXTexture* texture, uint32_t frame)
{
    if (texture == nullptr)
        return;
    QXRenderResource::SetLastUsedFrame(texture, frame);
    QXRenderResource::SetGPUFence(texture, GetGPUFrameFence());
}

int32_t RenderTargetPool::GetFreeCount()
{
    return Pool().mFree.GetCount();
}

int32_t RenderTargetPool::GetUsedCount()
{
    return Pool().mUsed.GetCount();
}
