#include "render/GFXTransientPools.h"

#include <cstring>

#include "core/object/Ptr.h"
#include "core/thread/ScopedLock.h"
#include "os/CriticalSection.h"
#include "render/GFXVertexFormats.h"
#include "render/PoolSide.h"
#include "render/QXEffectParameterBuffer.h"
#include "render/QXGFXBuffer.h"
#include "render/QXTexture.h"
#include "render/RenderFrameUpdateList.h"

#include <new>

namespace
{
GFXTransientPools* gTransientPools = nullptr;

// The largest parameter buffer whose bytes fit 32 bits.
constexpr uint32_t kLargestParameterWords = 0x3FFFFFFFu;

struct TransientBufferNode : GFXTransientNode
{
    TransientBufferNode() : GFXTransientNode(eGFXTransient_Buffer) {}
    Ptr<QXGFXBuffer> mpBuffer;
    Ptr<QXGFXBuffer> mpStaging;      // when the CPU fills a buffer that the GPU also writes
    TransientBufferRequest mRequest; // as asked, with the stride filled in
};

struct TransientParameterNode : GFXTransientNode
{
    TransientParameterNode() : GFXTransientNode(eGFXTransient_ParameterBuffer) {}
    Ptr<QXEffectParameterBuffer> mpBuffer;
    uint32_t mSize = 0;
};

// Owns its texture: the pools' destruction releases it through the render resource release, so the
// GPU is done with it before it goes.
struct TransientTextureNode : GFXTransientNode
{
    TransientTextureNode() : GFXTransientNode(eGFXTransient_Texture) {}
    ~TransientTextureNode() override { QXRenderResource::Release(mpTexture); }
    TransientTextureNode(const TransientTextureNode&) = delete;
    TransientTextureNode& operator=(const TransientTextureNode&) = delete;
    QXTexture* mpTexture = nullptr;
    TransientTextureRequest mRequest;
};

void DeleteNodes(GFXTransientList& list)
{
    while (GFXTransientNode* node = list.GetHead())
    {
        list.Remove(node);
        delete node;
    }
}

bool BufferNodeMatches(const GFXTransientNode& node, const void* key)
{
    const TransientBufferRequest& a = static_cast<const TransientBufferNode&>(node).mRequest;
    const TransientBufferRequest& b = *static_cast<const TransientBufferRequest*>(key);
    return a.mBufferFormat == b.mBufferFormat && a.mMode == b.mMode && a.mBufferUsage == b.mBufferUsage &&
           a.mCount == b.mCount && a.mStride == b.mStride;
}

bool ParameterNodeMatches(const GFXTransientNode& node, const void* key)
{
    return static_cast<const TransientParameterNode&>(node).mSize == *static_cast<const uint32_t*>(key);
}

bool TextureNodeMatches(const GFXTransientNode& node, const void* key)
{
    const TransientTextureRequest& a = static_cast<const TransientTextureNode&>(node).mRequest;
    const TransientTextureRequest& b = *static_cast<const TransientTextureRequest*>(key);
    return a.mKind == b.mKind && a.mSurfaceFormat == b.mSurfaceFormat && a.mWidth == b.mWidth &&
           a.mHeight == b.mHeight && a.mSlices == b.mSlices;
}

TransientBufferNode* NewBufferNode(const TransientBufferRequest& request)
{
    // Only a buffer that the CPU alone fills is written with discard; the others live on the GPU,
    // and the CPU's part reaches them through a staging twin whose size is whole 16-byte units.
    uint32_t count = request.mCount;
    Ptr<QXGFXBuffer> staging;
    uint32_t resourceUsage = 2;
    if (request.mMode != eTransientBuffer_CPUFills)
    {
        resourceUsage = 4;
        if ((request.mMode & eTransientBuffer_CPUFills) != 0 && request.mStride != 0)
        {
            const uint64_t bytes = (static_cast<uint64_t>(count) * request.mStride + 15) / 16 * 16;
            count = static_cast<uint32_t>(bytes / request.mStride);
            staging = CreateGFXBufferWithStride(0, count, request.mStride, 6);
            if (staging == nullptr)
                return nullptr;
            staging->mBufferFormat = request.mBufferFormat;
        }
    }
    Ptr<QXGFXBuffer> buffer = CreateGFXBufferWithStride(request.mBufferUsage, count, request.mStride, resourceUsage);
    if (buffer == nullptr)
        return nullptr;
    buffer->mBufferFormat = request.mBufferFormat;
    TransientBufferNode* node = new (std::nothrow) TransientBufferNode();
    if (node == nullptr)
        return nullptr;
    node->mpBuffer = buffer;
    node->mpStaging = staging;
    node->mRequest = request;
    return node;
}
} // namespace

struct GFXTransientPools::Impl
{
    CriticalSection mLocks[ePoolSide_Count][eGFXTransient_KindCount];
    GFXTransientList mPools[ePoolSide_Count][eGFXTransient_KindCount];
};

GFXTransientNode::GFXTransientNode(GFXTransientKind kind) : mKind(kind), mSide(GetCurrentPoolSide()) {}

GFXTransientFrameLists::~GFXTransientFrameLists()
{
    GFXTransientPools::ReturnFrameLists(*this);
}

bool GFXTransientFrameLists::AcquireChunk(RenderFrameUpdateList& list, uint32_t words, UniformUploadChunk& chunk)
{
    TransientParameterBufferResult result;
    if (!AcquireTransientParameterBuffer(*this, list, words, result) || result.mpData == nullptr)
        return false;
    // The whole chunk reaches the GPU, the parts no draw wrote as well: they are zeros, not what the
    // frame heap held before, so that a frame's uploaded bytes depend only on what it wrote.
    std::memset(result.mpData, 0, static_cast<size_t>(result.mSize) * 4);
    chunk.mpBuffer = result.mpBuffer;
    chunk.mpBase = result.mpData;
    chunk.mCapacity = result.mSize;
    chunk.mUsed = 0;
    return true;
}

GFXTransientPools::GFXTransientPools() : mpImpl(new (std::nothrow) Impl()) {}

GFXTransientPools::~GFXTransientPools()
{
    if (mpImpl == nullptr)
        return;
    // Buffers first, then textures, then parameter buffers; each node drops its references.
    for (GFXTransientList(&pools)[eGFXTransient_KindCount] : mpImpl->mPools)
    {
        DeleteNodes(pools[eGFXTransient_Buffer]);
        DeleteNodes(pools[eGFXTransient_Texture]);
        DeleteNodes(pools[eGFXTransient_ParameterBuffer]);
    }
    delete mpImpl;
}

GFXTransientPools* GFXTransientPools::Get()
{
    return gTransientPools;
}

void GFXTransientPools::Append(GFXTransientKind kind, GFXTransientList& list)
{
    // A frame's list holds the nodes of one side; a list mixing them is split.
    GFXTransientList bySide[ePoolSide_Count];
    while (GFXTransientNode* node = list.GetHead())
    {
        list.Remove(node);
        bySide[node->mSide < ePoolSide_Count ? node->mSide : static_cast<uint8_t>(ePoolSide_Frame)].AddTail(node);
    }
    for (uint8_t side = 0; side < ePoolSide_Count; ++side)
    {
        if (bySide[side].IsEmpty())
            continue;
        CriticalSection& lock = mpImpl->mLocks[side][kind];
        lock.Enter();
        ScopedLock guard(&lock);
        mpImpl->mPools[side][kind].AppendList(bySide[side]);
    }
}

void GFXTransientPools::ReturnFrameListsAfter(GFXTransientFrameLists& lists, int32_t frame)
{
    for (GFXTransientList& list : lists.mLists)
    {
        for (GFXTransientNode* node = list.GetHead(); node != nullptr; node = GFXTransientList::Next(node))
        {
            if (node->mReuseFrame < frame)
                node->mReuseFrame = frame;
        }
    }
    ReturnFrameLists(lists);
}

void GFXTransientPools::ReturnFrameLists(GFXTransientFrameLists& lists)
{
    GFXTransientPools* pools = gTransientPools;
    for (int32_t kind = 0; kind < eGFXTransient_KindCount; ++kind)
    {
        GFXTransientList& list = lists.mLists[kind];
        if (list.IsEmpty())
            continue;
        if (pools != nullptr)
            pools->Append(static_cast<GFXTransientKind>(kind), list);
        else
            DeleteNodes(list);
    }
}

int32_t GFXTransientPools::GetPooledCount(GFXTransientKind kind)
{
    int32_t count = 0;
    for (uint8_t side = 0; side < ePoolSide_Count; ++side)
        count += GetPooledCount(kind, side);
    return count;
}

int32_t GFXTransientPools::GetPooledCount(GFXTransientKind kind, uint8_t side)
{
    if (side >= ePoolSide_Count)
        return 0;
    CriticalSection& lock = mpImpl->mLocks[side][kind];
    lock.Enter();
    ScopedLock guard(&lock);
    return mpImpl->mPools[side][kind].GetCount();
}

GFXTransientNode* GFXTransientPools::Take(GFXTransientKind kind, int32_t frame,
                                          bool (*matches)(const GFXTransientNode& node, const void* key),
                                          const void* key)
{
    const uint8_t side = GetCurrentPoolSide();
    CriticalSection& lock = mpImpl->mLocks[side][kind];
    lock.Enter();
    ScopedLock guard(&lock);
    GFXTransientList& pool = mpImpl->mPools[side][kind];
    for (GFXTransientNode* node = pool.GetHead(); node != nullptr; node = GFXTransientList::Next(node))
    {
        if (node->mReuseFrame <= frame && matches(*node, key))
        {
            pool.Remove(node);
            return node;
        }
    }
    return nullptr;
}

bool CreateGFXTransientPools()
{
    if (gTransientPools != nullptr)
        return true;
    GFXTransientPools* pools = new (std::nothrow) GFXTransientPools();
    if (pools == nullptr)
        return false;
    if (pools->mpImpl == nullptr)
    {
        delete pools;
        return false;
    }
    gTransientPools = pools;
    return true;
}

void DestroyGFXTransientPools()
{
    GFXTransientPools* pools = gTransientPools;
    gTransientPools = nullptr;
    delete pools;
}

GFXTransientFrameLists* GetTransientFrameLists(RenderFrameUpdateList& updateList)
{
    return dynamic_cast<GFXTransientFrameLists*>(updateList.GetUniformBufferPools());
}

bool AcquireTransientBuffer(GFXTransientFrameLists& lists, RenderFrameUpdateList& updateList,
                            const TransientBufferRequest& request, TransientBufferResult& result)
{
    TransientBufferRequest key = request;
    if (key.mStride == 0 && key.mBufferFormat != 0)
    {
        const VertexFormatInfo* info = VertexFormatInfo::Get(static_cast<int32_t>(key.mBufferFormat));
        key.mStride = info != nullptr ? info->mSize : 0;
    }
    const int32_t frame = updateList.GetFrameNumber();
    GFXTransientPools* pools = GFXTransientPools::Get();
    auto* node = static_cast<TransientBufferNode*>(
        pools != nullptr ? pools->Take(eGFXTransient_Buffer, frame, &BufferNodeMatches, &key) : nullptr);
    const bool created = node == nullptr;
    if (created)
        node = NewBufferNode(key);
    if (node == nullptr)
        return false;
    lists.mLists[eGFXTransient_Buffer].AddTail(node);
    QXGFXBuffer* buffer = node->mpBuffer;
    result.mpBuffer = buffer;
    result.mpData = nullptr;
    if ((key.mMode & eTransientBuffer_GPUFills) != 0)
    {
        if (created)
            updateList.AddBufferDependency(buffer);
        else
            buffer->SetLastUsedFrame(static_cast<uint32_t>(frame));
    }
    if ((key.mMode & eTransientBuffer_CPUFills) != 0)
    {
        if (QXGFXBuffer* staging = node->mpStaging)
        {
            result.mpData = updateList.GrowBuffer(staging, staging->mCount);
            updateList.AddResourceCopy(buffer, staging);
        }
        else
        {
            result.mpData = updateList.GrowBuffer(buffer, buffer->mCount);
        }
    }
    return true;
}

bool AcquireTransientParameterBuffer(GFXTransientFrameLists& lists, RenderFrameUpdateList& updateList, uint32_t words,
                                     TransientParameterBufferResult& result)
{
    if (words > kLargestParameterWords)
        return false;
    GFXTransientPools* pools = GFXTransientPools::Get();
    auto* node = static_cast<TransientParameterNode*>(
        pools != nullptr
            ? pools->Take(eGFXTransient_ParameterBuffer, updateList.GetFrameNumber(), &ParameterNodeMatches, &words)
            : nullptr);
    if (node == nullptr)
    {
        Ptr<QXEffectParameterBuffer> buffer = new (std::nothrow) QXEffectParameterBuffer();
        if (buffer == nullptr)
            return false;
        // Written straight to the GPU each frame, and counted as streaming uniform memory.
        buffer->SetSize(words, eEffectParameterBufferUsage_Direct);
        buffer->mMemoryCategory = kStreamingUniformMemoryCategory;
        node = new (std::nothrow) TransientParameterNode();
        if (node == nullptr)
            return false;
        node->mpBuffer = buffer;
        node->mSize = words;
    }
    lists.mLists[eGFXTransient_ParameterBuffer].AddTail(node);
    result.mpBuffer = node->mpBuffer;
    result.mSize = words;
    result.mpData = updateList.UpdateBuffer(node->mpBuffer, 0, words * 4, -1);
    return true;
}

bool AcquireTransientTexture(GFXTransientFrameLists& lists, RenderFrameUpdateList& updateList,
                             const TransientTextureRequest& request, TransientTextureResult& result)
{
    result = TransientTextureResult{};
    GFXTransientPools* pools = GFXTransientPools::Get();
    auto* node = static_cast<TransientTextureNode*>(
        pools != nullptr
            ? pools->Take(eGFXTransient_Texture, updateList.GetFrameNumber(), &TextureNodeMatches, &request)
            : nullptr);
    if (node == nullptr)
    {
        node = new (std::nothrow) TransientTextureNode();
        if (node == nullptr)
            return false;
        node->mpTexture = new (std::nothrow) QXTexture();
        if (node->mpTexture == nullptr)
        {
            delete node;
            return false;
        }
        node->mRequest = request;
    }
    lists.mLists[eGFXTransient_Texture].AddTail(node);
    result.mpTexture = node->mpTexture;
    // The whole texture, its one mip, is uploaded when the list is applied.
    if (updateList.UploadTexture(result.mLayout, node->mpTexture, request.mWidth, request.mHeight, request.mSlices,
                                 request.mSurfaceFormat, 1.0f) == nullptr)
        return false;
    return true;
}
