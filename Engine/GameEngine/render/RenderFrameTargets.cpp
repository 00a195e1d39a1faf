#include "render/RenderFrameTargets.h"

#include "core/math/GetMipSize.h"
#include "core/memory/LinearHeap.h"
#include "render/FrameTargetTable.h"
#include "render/QXTexture.h"
#include "render/RenderFrameUpdateList.h"
#include "render/RenderTargetIDSet.h"
#include "render/RenderTargetReadBack.h"
#include "render/config/RenderDevice.h"
#include "render/config/RenderFeatures.h"
#include "render/config/RenderTargetTable.h"
#include "render/d3d11/SurfaceFormat.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <type_traits>

namespace
{
// A full chain stops where a halving would fall below the block size of the render target format.
int32_t FullMipCount(int32_t width, int32_t height)
{
    const SurfaceFormatInfo block = GetSurfaceFormatInfo(eSurface_RGBA8);
    int32_t levels = 1;
    while (width / 2 >= block.mBlockWidth && height / 2 >= block.mBlockHeight)
    {
        width /= 2;
        height /= 2;
        ++levels;
    }
    return levels;
}

void BuiltInSize(int32_t id, int32_t mip, int32_t& width, int32_t& height)
{
    int32_t viewWidth = 0;
    int32_t viewHeight = 0;
    RenderDevice::GetRenderViewSize(viewWidth, viewHeight);
    GetRenderTargetConstantDesc(id).GetSize(viewWidth, viewHeight, RenderFeatures::GetResolutionScale(), mip, width,
                                            height);
}

bool IsBuiltIn(int32_t id)
{
    return id >= 0 && id < RenderFrameTargets::kBuiltInCount;
}
} // namespace

void RenderTargetRefList::ReleaseUses(FrameTargetTable& table) const
{
    for (const Node* node = mpOldest; node != nullptr; node = node->mpNewer)
        table.ReleaseUse(node->mID);
}

RenderFrameTargets::RenderFrameTargets(LinearHeap& heap) : mHeap(heap) {}

RenderFrameTargets::Node* RenderFrameTargets::Find(int32_t id) const
{
    if (id < kBuiltInCount)
        return nullptr;
    for (Node* node = mpFirst; node != nullptr; node = node->mpNext)
        if (node->mID == id)
            return node;
    return nullptr;
}

const RenderFrameTargets::Node* RenderFrameTargets::FindTarget(int32_t id) const
{
    return Find(id);
}

int32_t RenderFrameTargets::Append(const RenderTargetDesc& desc)
{
    // A node holds plain values: placed without a destructor record, the heap's reset passes it by
    // (a frame adds targets every frame, and each record would cost its reset a call).
    static_assert(std::is_trivially_destructible_v<Node>, "the frame heap's reset does not destroy nodes");
    void* memory = mHeap.Alloc(static_cast<int32_t>(sizeof(Node)), alignof(Node));
    if (memory == nullptr)
        return -1;
    Node* node = ::new (memory) Node{.mpPrev = mpLast, .mID = mNextID++, .mDesc = desc};
    if (node->mDesc.mMipCount == 0)
        node->mDesc.mMipCount = FullMipCount(desc.mWidth, desc.mHeight);
    if (mpLast != nullptr)
        mpLast->mpNext = node;
    else
        mpFirst = node;
    mpLast = node;
    ++mCount;
    return node->mID;
}

int32_t RenderFrameTargets::AddTarget(const RenderTargetDesc& desc)
{
    return Append(desc);
}

int32_t RenderFrameTargets::AddSimpleTarget(int32_t width, int32_t height, int32_t usage, int32_t textureSetting)
{
    RenderTargetDesc desc;
    desc.mWidth = width;
    desc.mHeight = height;
    desc.mUsage = usage;
    desc.mTextureSetting = textureSetting;
    return AddTarget(desc);
}

int32_t RenderFrameTargets::AddCountedTarget(RenderTargetReadBack* readBack, const RenderTargetDesc& desc)
{
    const int32_t id = Append(desc);
    if (id < 0)
        return id;
    Node* node = mpLast;
    node->mpReadBack = readBack;
    if (readBack != nullptr)
        readBack->mCounter.fetch_add(1, std::memory_order_acq_rel);
    node->mUseCount = 1;
    return id;
}

int32_t RenderFrameTargets::AddTextureTarget(RenderFrameUpdateList* updates, QXTexture* texture,
                                             const RenderTargetDesc& desc)
{
    const int32_t id = Append(desc);
    if (id < 0)
        return id;
    Node* node = mpLast;
    node->mpTexture = texture;
    node->mUseCount = 1;
    if (texture != nullptr)
    {
        if (updates != nullptr)
            updates->UpdateTexture(texture, 2, static_cast<float>(texture->mNumMipLevels));
        else
            texture->RequestResident();
    }
    return id;
}

void RenderFrameTargets::SetTargetName(int32_t id, const char* format, ...)
{
    Node* node = Find(id);
    if (node == nullptr || format == nullptr)
        return;
    char text[kMaxNameBytes];
    const char* source = text;
    size_t length = 0;
    // A name without a conversion is its own text (cut where formatting would cut it): a target
    // named every frame does not pay for formatting it.
    if (std::strchr(format, '%') == nullptr)
    {
        source = format;
        length = strnlen(format, static_cast<size_t>(kMaxNameBytes) - 1);
    }
    else
    {
        va_list args;
        va_start(args, format);
        const int written = std::vsnprintf(text, sizeof(text), format, args);
        va_end(args);
        if (written < 0)
            return;
        length = std::strlen(text);
    }
    auto* name = static_cast<char*>(mHeap.Alloc(static_cast<int32_t>(length + 1), 1));
    if (name == nullptr)
        return;
    std::memcpy(name, source, length);
    name[length] = '\0';
    node->mpName = name;
}

void RenderFrameTargets::SetLiteralTargetName(int32_t id, const char* text)
{
    Node* node = Find(id);
    if (node != nullptr && text != nullptr)
        node->mpName = text;
}

void RenderFrameTargets::AddUse(int32_t id)
{
    if (id < 0)
        return;
    if (IsBuiltIn(id))
        ++mBuiltInUses[id];
    else if (Node* node = Find(id))
        ++node->mUseCount;
}

void RenderFrameTargets::MarkUsed(const RenderTargetIDSet& targets)
{
    for (const RenderTargetIDSet::Entry& entry : targets.mColor)
        AddUse(entry.mID);
    AddUse(targets.mDepth.mID);
}

bool RenderFrameTargets::IsUsed(int32_t id) const
{
    if (id < 0)
        return false;
    if (IsBuiltIn(id))
        return mBuiltInUses[id] > 0;
    const Node* node = Find(id);
    return node != nullptr && node->mUseCount > 0;
}

bool RenderFrameTargets::GetTargetDesc(int32_t id, RenderTargetDesc& desc) const
{
    if (id < 0)
        return false;
    if (IsBuiltIn(id))
    {
        const RenderTargetConstantDesc& entry = GetRenderTargetConstantDesc(id);
        desc.mUsage = entry.mUsage;
        for (int32_t i = 0; i < 4; ++i)
            desc.mClearColor[i] = entry.mClearColor[i];
        desc.mClearDepth = entry.mClearDepth;
        desc.mClearStencil = entry.mClearStencil;
        desc.mTextureLayout = 0;
        desc.mArraySize = 1;
        desc.mMipCount = 1;
        BuiltInSize(id, 0, desc.mWidth, desc.mHeight);
        return true;
    }
    const Node* node = Find(id);
    if (node == nullptr)
        return false;
    desc = node->mDesc;
    return true;
}

void RenderFrameTargets::GetMipSize(int32_t id, int32_t mip, int32_t& width, int32_t& height) const
{
    width = 0;
    height = 0;
    if (id < 0)
        return;
    if (IsBuiltIn(id))
    {
        BuiltInSize(id, mip, width, height);
        return;
    }
    if (const Node* node = Find(id))
        ::GetMipSize(node->mDesc.mWidth, node->mDesc.mHeight, mip, width, height);
}

void RenderFrameTargets::ComputePassSize(const RenderTargetIDSet& targets, int32_t& width, int32_t& height) const
{
    width = 0;
    height = 0;
    auto grow = [&](const RenderTargetIDSet::Entry& entry) {
        if (entry.mID < 0 || (!IsBuiltIn(entry.mID) && Find(entry.mID) == nullptr))
            return;
        int32_t w = 0;
        int32_t h = 0;
        GetMipSize(entry.mID, entry.mMip, w, h);
        width = w > width ? w : width;
        height = h > height ? h : height;
    };
    for (const RenderTargetIDSet::Entry& entry : targets.mColor)
        grow(entry);
    grow(targets.mDepth);
}

void RenderFrameTargets::GetPassClearValues(const RenderTargetIDSet& targets, float color[4], float& depth,
                                            uint32_t& stencil) const
{
    RenderTargetDesc desc;
    for (const RenderTargetIDSet::Entry& entry : targets.mColor)
    {
        if (GetTargetDesc(entry.mID, desc))
            for (int32_t i = 0; i < 4; ++i)
                color[i] = desc.mClearColor[i];
    }
    if (GetTargetDesc(targets.mDepth.mID, desc))
    {
        depth = desc.mClearDepth;
        stencil = desc.mClearStencil;
    }
}

bool RenderFrameTargets::AddTargetToList(LinearHeap& heap, RenderTargetRefList& list, RenderFrameTargets& targets,
                                         int32_t id)
{
    auto* node = static_cast<RenderTargetRefList::Node*>(
        heap.Alloc(static_cast<int32_t>(sizeof(RenderTargetRefList::Node)), alignof(RenderTargetRefList::Node)));
    if (node == nullptr)
        return false;
    node->mpOlder = list.mpNewest;
    node->mpNewer = nullptr;
    node->mID = id;
    if (list.mpNewest != nullptr)
        list.mpNewest->mpNewer = node;
    else
        list.mpOldest = node;
    list.mpNewest = node;
    ++list.mCount;
    targets.AddUse(id);
    return true;
}
