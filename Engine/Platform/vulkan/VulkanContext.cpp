#include "vulkan/VulkanContext.h"

#include "d3d11/recording/FormatTable.h"
#include "d3d11/recording/MapRules.h"
#include "vulkan/VulkanDeviceObject.h"
#include "vulkan/VulkanObjects.h"

#include <algorithm>
#include <cstring>

namespace vkdev
{
namespace
{
using Lock = std::lock_guard<CoreLock>;

// The resource a view looks at, or null (no reference kept: the view holds one).
template <class View>
Resource* ViewedResource(View* view)
{
    if (!view)
        return nullptr;
    ID3D11Resource* resource = nullptr;
    view->GetResource(&resource);
    Resource* viewed = AsResource(resource);
    if (resource)
        resource->Release();
    ZeroIfPending(viewed);
    return viewed;
}

// The resource of a view bound to a slot (one of this device's views, or null).
template <class View>
Resource* ViewedBy(IUnknown* object)
{
    void* implementation = nullptr;
    if (FAILED(object->QueryInterface(kVulkanObjectId, &implementation)) || !implementation)
        return nullptr;
    return static_cast<View*>(implementation)->viewed;
}

// Whether the GPU is done with what a map must wait for; waits unless told not to.
HRESULT WaitForMap(Core& core, uint64_t serial, UINT mapFlags)
{
    if (core.IsComplete(serial))
        return S_OK;
    if (mapFlags & D3D11_MAP_FLAG_DO_NOT_WAIT)
    {
        // The work must still reach the GPU, or a polling caller waits for ever.
        if (serial > core.SubmittedSerial())
            core.Submit();
        return DXGI_ERROR_WAS_STILL_DRAWING;
    }
    return core.WaitFor(serial) ? S_OK : DXGI_ERROR_DEVICE_REMOVED;
}

VkImageSubresourceLayers Layers(const Resource& resource, uint32_t mip, uint32_t slice)
{
    // Copies between an image and memory move one aspect: depth, for depth-stencil formats.
    VkImageAspectFlags aspects = resource.Aspects();
    if (aspects & VK_IMAGE_ASPECT_DEPTH_BIT)
        aspects = VK_IMAGE_ASPECT_DEPTH_BIT;
    return VkImageSubresourceLayers{aspects, mip, slice, 1};
}
} // namespace

Context::~Context()
{
    ClearState();
}

HRESULT Context::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_ID3D11DeviceChild || riid == IID_ID3D11DeviceContext ||
        riid == IID_ID3D11DeviceContext1)
    {
        AddRef();
        *object = static_cast<ID3D11DeviceContext1*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG Context::AddRef()
{
    return mDevice.AddRef();
}

ULONG Context::Release()
{
    return mDevice.Release();
}

void Context::Bind(UINT slot, IUnknown* object)
{
    IUnknown*& held = mSlots[slot];
    if (held == object)
        return;
    if (object)
    {
        object->AddRef();
        // A view's image gets its zero fill before any draw or dispatch can use it.
        if (slot >= kResourceBase && slot < kSamplerBase)
            ZeroIfPending(ViewedBy<ShaderResourceView>(object));
        else if (slot >= kComputeUavBase && slot < kTargetBase)
            ZeroIfPending(ViewedBy<UnorderedAccessView>(object));
        else if (slot >= kTargetBase && slot < kDepthSlot)
            ZeroIfPending(ViewedBy<RenderTargetView>(object));
        else if (slot == kDepthSlot)
            ZeroIfPending(ViewedBy<DepthStencilView>(object));
    }
    IUnknown* old = held;
    held = object;
    if (old)
        old->Release();
    MarkDirty(slot);
}

void Context::MarkDirty(UINT slot)
{
    mDrawsReady = 0;
    if (slot < kConstantBase)
    {
        mPipelineDirty = mProgramsDirty = true;
        mStageDirty[slot - kShaderBase] = true;
    }
    else if (slot < kResourceBase)
        mStageDirty[(slot - kConstantBase) / D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT] = true;
    else if (slot < kSamplerBase)
        mStageDirty[(slot - kResourceBase) / D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT] = true;
    else if (slot < kComputeUavBase)
        mStageDirty[(slot - kSamplerBase) / D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT] = true;
    else if (slot < kPixelUavBase)
        mStageDirty[5] = true;
    else if (slot < kTargetBase)
        mStageDirty[4] = true;
    else if (slot <= kDepthSlot)
        mPassDirty = mPipelineDirty = true;
    else if (slot <= kIndexSlot)
        mVertexDirty = true;
    else
    {
        mPipelineDirty = true;
        mProgramsDirty |= slot == kLayoutSlot;
    }
}

template <class T>
void Context::BindRange(UINT base, UINT limit, UINT start, UINT count, T* const* objects)
{
    if (start > limit || count > limit - start)
        return;
    for (UINT i = 0; i < count; ++i)
        Bind(base + start + i, objects ? objects[i] : nullptr);
}

void Context::BindConstants(UINT stage, UINT start, UINT count, ID3D11Buffer* const* buffers, const UINT* firsts,
                            const UINT* counts)
{
    constexpr UINT kSlots = D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT;
    if (start > kSlots || count > kSlots - start)
        return;
    BindRange(kConstantBase + stage * kSlots, kSlots, start, count, buffers);
    for (UINT i = 0; i < count; ++i)
        mConstantRanges[stage][start + i] = {firsts ? firsts[i] : 0, counts ? counts[i] : 4096};
    mStageDirty[stage] = true;
    mDrawsReady = 0;
}

#define VKDEV_STAGE_BODIES(Stage, ShaderInterface, index)                                                              \
    void Context::Stage##SetShader(ShaderInterface* shader, ID3D11ClassInstance* const*, UINT)                         \
    {                                                                                                                  \
        Bind(kShaderBase + index, shader);                                                                             \
    }                                                                                                                  \
    void Context::Stage##SetConstantBuffers(UINT start, UINT count, ID3D11Buffer* const* buffers)                      \
    {                                                                                                                  \
        BindConstants(index, start, count, buffers, nullptr, nullptr);                                                 \
    }                                                                                                                  \
    void Context::Stage##SetConstantBuffers1(UINT start, UINT count, ID3D11Buffer* const* buffers, const UINT* firsts, \
                                             const UINT* counts)                                                       \
    {                                                                                                                  \
        BindConstants(index, start, count, buffers, firsts, counts);                                                   \
    }                                                                                                                  \
    void Context::Stage##SetShaderResources(UINT start, UINT count, ID3D11ShaderResourceView* const* views)            \
    {                                                                                                                  \
        BindRange(kResourceBase + index * D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT,                                \
                  D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT, start, count, views);                                  \
    }                                                                                                                  \
    void Context::Stage##SetSamplers(UINT start, UINT count, ID3D11SamplerState* const* samplers)                      \
    {                                                                                                                  \
        BindRange(kSamplerBase + index * D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT, D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT, \
                  start, count, samplers);                                                                             \
    }
VKDEV_STAGE_BODIES(VS, ID3D11VertexShader, 0)
VKDEV_STAGE_BODIES(HS, ID3D11HullShader, 1)
VKDEV_STAGE_BODIES(DS, ID3D11DomainShader, 2)
VKDEV_STAGE_BODIES(GS, ID3D11GeometryShader, 3)
VKDEV_STAGE_BODIES(PS, ID3D11PixelShader, 4)
VKDEV_STAGE_BODIES(CS, ID3D11ComputeShader, 5)
#undef VKDEV_STAGE_BODIES

void Context::CSSetUnorderedAccessViews(UINT start, UINT count, ID3D11UnorderedAccessView* const* views, const UINT*)
{
    BindRange(kComputeUavBase, D3D11_PS_CS_UAV_REGISTER_COUNT, start, count, views);
}

void Context::IASetInputLayout(ID3D11InputLayout* layout)
{
    Bind(kLayoutSlot, layout);
}

void Context::IASetVertexBuffers(UINT start, UINT count, ID3D11Buffer* const* buffers, const UINT* strides,
                                 const UINT* offsets)
{
    constexpr UINT kSlots = D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT;
    if (start > kSlots || count > kSlots - start)
        return;
    BindRange(kVertexBufferBase, kSlots, start, count, buffers);
    for (UINT i = 0; i < count; ++i)
    {
        const UINT stride = strides ? strides[i] : 0;
        mPipelineDirty |= mStrides[start + i] != stride;
        mStrides[start + i] = stride;
        mOffsets[start + i] = offsets ? offsets[i] : 0;
    }
    mVertexDirty = true;
    mDrawsReady = 0;
}

void Context::IASetIndexBuffer(ID3D11Buffer* buffer, DXGI_FORMAT format, UINT offset)
{
    Bind(kIndexSlot, buffer);
    mIndexFormat = format;
    mIndexOffset = offset;
    mVertexDirty = true;
    mDrawsReady = 0;
}

namespace
{
// The descriptions a null state stands for.
D3D11_RASTERIZER_DESC DefaultRasterizer()
{
    D3D11_RASTERIZER_DESC desc{};
    desc.FillMode = D3D11_FILL_SOLID;
    desc.CullMode = D3D11_CULL_BACK;
    desc.DepthClipEnable = TRUE;
    return desc;
}

D3D11_DEPTH_STENCIL_DESC DefaultDepthStencil()
{
    D3D11_DEPTH_STENCIL_DESC desc{};
    desc.DepthEnable = TRUE;
    desc.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
    desc.DepthFunc = D3D11_COMPARISON_LESS;
    desc.StencilReadMask = 0xff;
    desc.StencilWriteMask = 0xff;
    const D3D11_DEPTH_STENCILOP_DESC face{D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP,
                                          D3D11_COMPARISON_ALWAYS};
    desc.FrontFace = face;
    desc.BackFace = face;
    return desc;
}

D3D11_BLEND_DESC DefaultBlend()
{
    D3D11_BLEND_DESC desc{};
    for (D3D11_RENDER_TARGET_BLEND_DESC& target : desc.RenderTarget)
        target = {FALSE,           D3D11_BLEND_ONE,  D3D11_BLEND_ZERO,   D3D11_BLEND_OP_ADD,
                  D3D11_BLEND_ONE, D3D11_BLEND_ZERO, D3D11_BLEND_OP_ADD, D3D11_COLOR_WRITE_ENABLE_ALL};
    return desc;
}
} // namespace

void Context::RSSetState(ID3D11RasterizerState* state)
{
    Bind(kRasterSlot, state);
    D3D11_RASTERIZER_DESC desc = DefaultRasterizer();
    if (state)
        state->GetDesc(&desc);
    if (std::memcmp(&desc, &mRasterDesc, sizeof(desc)) == 0)
        return;
    mDynamicDirty |= desc.ScissorEnable != mRasterDesc.ScissorEnable;
    mPipelineDirty = true;
    mDrawsReady = 0;
    mRasterDesc = desc;
}

void Context::RSSetViewports(UINT count, const D3D11_VIEWPORT* viewports)
{
    if (count > D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE || (count && !viewports))
        return;
    mViewports.assign(viewports, viewports + count);
    mDynamicDirty = true;
    mDrawsReady = 0;
}

void Context::RSSetScissorRects(UINT count, const D3D11_RECT* rects)
{
    if (count > D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE || (count && !rects))
        return;
    mScissors.assign(rects, rects + count);
    mDynamicDirty = true;
    mDrawsReady = 0;
}

void Context::OMSetBlendState(ID3D11BlendState* state, const FLOAT blendFactor[4], UINT sampleMask)
{
    Bind(kBlendSlot, state);
    const std::array<FLOAT, 4> factor =
        blendFactor ? std::array<FLOAT, 4>{blendFactor[0], blendFactor[1], blendFactor[2], blendFactor[3]}
                    : std::array<FLOAT, 4>{1.0f, 1.0f, 1.0f, 1.0f};
    // Only a new blend factor is set again in the command buffer.
    const bool newFactor = factor != mBlendFactor;
    mDynamicDirty |= newFactor;
    mBlendFactor = factor;
    // Zeroed first: descriptions are compared and keyed as bytes, padding included.
    D3D11_BLEND_DESC desc{};
    if (state)
        state->GetDesc(&desc);
    else
        desc = DefaultBlend();
    if (mSampleMask != sampleMask || std::memcmp(&desc, &mBlendDesc, sizeof(desc)) != 0)
    {
        mPipelineDirty = true;
        mSampleMask = sampleMask;
        mBlendDesc = desc;
    }
    else if (!newFactor)
        return;
    mDrawsReady = 0;
}

void Context::OMSetDepthStencilState(ID3D11DepthStencilState* state, UINT stencilRef)
{
    Bind(kDepthStateSlot, state);
    const bool newReference = mStencilRef != stencilRef;
    mDynamicDirty |= newReference;
    mStencilRef = stencilRef;
    D3D11_DEPTH_STENCIL_DESC desc{};
    if (state)
        state->GetDesc(&desc);
    else
        desc = DefaultDepthStencil();
    if (std::memcmp(&desc, &mDepthDesc, sizeof(desc)) != 0)
    {
        mPipelineDirty = true;
        mDepthDesc = desc;
    }
    else if (!newReference)
        return;
    mDrawsReady = 0;
}

void Context::OMSetRenderTargets(UINT count, ID3D11RenderTargetView* const* views, ID3D11DepthStencilView* depthStencil)
{
    if (count > D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT)
        return;
    for (UINT i = 0; i < D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT; ++i)
        Bind(kTargetBase + i, i < count && views ? views[i] : nullptr);
    Bind(kDepthSlot, depthStencil);
}

void Context::OMSetRenderTargetsAndUnorderedAccessViews(UINT targetCount, ID3D11RenderTargetView* const* targets,
                                                        ID3D11DepthStencilView* depthStencil, UINT uavStart,
                                                        UINT uavCount, ID3D11UnorderedAccessView* const* uavs,
                                                        const UINT*)
{
    if (targetCount != D3D11_KEEP_RENDER_TARGETS_AND_DEPTH_STENCIL)
        OMSetRenderTargets(targetCount, targets, depthStencil);
    if (uavCount != D3D11_KEEP_UNORDERED_ACCESS_VIEWS)
        BindRange(kPixelUavBase, D3D11_PS_CS_UAV_REGISTER_COUNT, uavStart, uavCount, uavs);
}

HRESULT Context::Map(ID3D11Resource* resource, UINT subresource, D3D11_MAP mapType, UINT mapFlags,
                     D3D11_MAPPED_SUBRESOURCE* mapped)
{
    Resource* owner = AsResource(resource);
    ZeroIfPending(owner);
    if (!owner || !mapped || d3d11rec::MapRefusal(owner->usage, owner->cpuAccess, mapType) ||
        (mapFlags & ~D3D11_MAP_FLAG_DO_NOT_WAIT) != 0)
        return E_INVALIDARG;
    Core& core = *mCore;
    Lock guard(core.lock);
    if (core.lost)
        return DXGI_ERROR_DEVICE_REMOVED;
    if (core.lockstep)
    {
        // The answer is the recording device's; once it says ready, the map waits for the GPU
        // whatever the flags (the work is at most one flush point old).
        if (owner->usage == D3D11_USAGE_STAGING)
        {
            const HRESULT answer = LockstepStagingAnswer(*owner, subresource, mapFlags);
            if (answer != S_OK)
                return answer;
        }
        mapFlags &= ~static_cast<UINT>(D3D11_MAP_FLAG_DO_NOT_WAIT);
    }
    // Reads wait for the last write; writes wait for every use (a staging resource has no ring).
    const uint64_t waitFor =
        d3d11rec::MapReads(mapType) && !d3d11rec::MapWrites(mapType) ? owner->lastWrite : owner->lastUse;
    if (owner->IsBuffer())
    {
        if (subresource != 0)
            return E_INVALIDARG;
        if (mapType == D3D11_MAP_WRITE_DISCARD)
        {
            // The slice given up may be read by everything recorded so far.
            bool mustWait = false;
            const uint32_t next = owner->ring.Discard(
                std::max(owner->lastUse, core.LastWorkSerial()),
                [&core](uint64_t serial) { return core.IsComplete(serial); }, mustWait);
            if (mustWait)
            {
                const HRESULT ready = WaitForMap(core, owner->ring.BusyUntil(next), mapFlags);
                if (FAILED(ready) || ready == DXGI_ERROR_WAS_STILL_DRAWING)
                    return ready;
            }
            owner->ring.Take(next);
            // The buffer may be bound: draws find it at its new offset.
            mDrawsReady = 0;
        }
        else if (mapType != D3D11_MAP_WRITE_NO_OVERWRITE)
        {
            const HRESULT ready = WaitForMap(core, waitFor, mapFlags);
            if (FAILED(ready) || ready == DXGI_ERROR_WAS_STILL_DRAWING)
                return ready;
        }
        mapped->pData = owner->mapped + owner->CurrentOffset();
        mapped->RowPitch = owner->width;
        mapped->DepthPitch = owner->width;
        return S_OK;
    }
    if (subresource >= owner->mipLevels * owner->arraySize)
        return E_INVALIDARG;
    if (owner->InHostMemory())
    {
        const HRESULT ready = WaitForMap(core, waitFor, mapFlags);
        if (FAILED(ready) || ready == DXGI_ERROR_WAS_STILL_DRAWING)
            return ready;
        const HostSubresource& sub = owner->hostSubresources[subresource];
        mapped->pData = owner->mapped + sub.offset;
        mapped->RowPitch = sub.rowPitch;
        mapped->DepthPitch = sub.slicePitch;
        return S_OK;
    }
    // A DYNAMIC texture: a fresh area, uploaded at Unmap.
    if (owner->mappedSubresource >= 0)
        return E_INVALIDARG;
    uint32_t mip = 0;
    uint32_t slice = 0;
    SplitSubresource(*owner, subresource, mip, slice);
    const uint32_t block = owner->blockSize;
    owner->mapRowPitch = (owner->MipWidth(mip) + block - 1) / block * owner->bytesPerBlock;
    owner->mapDepthPitch = owner->mapRowPitch * ((owner->MipHeight(mip) + block - 1) / block);
    owner->mapArea.assign(static_cast<size_t>(owner->mapDepthPitch) * owner->MipDepth(mip), 0);
    owner->mappedSubresource = static_cast<int32_t>(subresource);
    mapped->pData = owner->mapArea.data();
    mapped->RowPitch = owner->mapRowPitch;
    mapped->DepthPitch = owner->mapDepthPitch;
    return S_OK;
}

void Context::Unmap(ID3D11Resource* resource, UINT subresource)
{
    Resource* owner = AsResource(resource);
    ZeroIfPending(owner);
    if (!owner || owner->InHostMemory() || owner->mappedSubresource != static_cast<int32_t>(subresource))
        return;
    Lock guard(mCore->lock);
    RecordUpload(*owner, subresource, nullptr, owner->mapArea.data(), owner->mapRowPitch, owner->mapDepthPitch);
    std::vector<uint8_t>().swap(owner->mapArea);
    owner->mappedSubresource = -1;
}

void Context::UpdateSubresource(ID3D11Resource* resource, UINT subresource, const D3D11_BOX* box, const void* data,
                                UINT rowPitch, UINT depthPitch)
{
    Resource* owner = AsResource(resource);
    ZeroIfPending(owner);
    if (!owner || !data || (!owner->IsBuffer() && subresource >= owner->mipLevels * owner->arraySize))
        return;
    Lock guard(mCore->lock);
    RecordUpload(*owner, subresource, box, data, rowPitch, depthPitch);
}

void Context::CopyResource(ID3D11Resource* destination, ID3D11Resource* source)
{
    Resource* to = AsResource(destination);
    Resource* from = AsResource(source);
    ZeroIfPending(to);
    ZeroIfPending(from);
    if (!to || !from || to == from)
        return;
    if (to->IsBuffer())
    {
        CopySubresourceRegion(destination, 0, 0, 0, 0, source, 0, nullptr);
        return;
    }
    const UINT count = std::min(to->mipLevels * to->arraySize, from->mipLevels * from->arraySize);
    for (UINT i = 0; i < count; ++i)
        CopySubresourceRegion(destination, i, 0, 0, 0, source, i, nullptr);
    // One copy for the timeline: waiting for any of its subresources completes them all.
    if (to->usage == D3D11_USAGE_STAGING && count != 0)
    {
        Lock guard(mCore->lock);
        const uint64_t event = ++mLockstepEvents;
        for (UINT i = 0; i < count; ++i)
            NoteStagingWrite(*to, i, event);
    }
}

void Context::CopySubresourceRegion(ID3D11Resource* destination, UINT destinationSubresource, UINT x, UINT y, UINT z,
                                    ID3D11Resource* source, UINT sourceSubresource, const D3D11_BOX* sourceBox)
{
    Resource* to = AsResource(destination);
    Resource* from = AsResource(source);
    ZeroIfPending(to);
    ZeroIfPending(from);
    if (!to || !from || to->IsBuffer() != from->IsBuffer())
        return;
    Core& core = *mCore;
    Lock guard(core.lock);
    if (to->IsBuffer())
    {
        const uint32_t left = sourceBox ? std::min(sourceBox->left, from->width) : 0;
        const uint32_t right = sourceBox ? std::min(sourceBox->right, from->width) : from->width;
        if (right <= left || x >= to->width)
            return;
        const uint32_t size = std::min(right - left, to->width - x);
        VkCommandBuffer commands = core.Commands();
        if (commands == VK_NULL_HANDLE)
            return;
        VkBufferCopy region{from->CurrentOffset() + left, to->CurrentOffset() + x, size};
        vk.CmdCopyBuffer(commands, from->buffer, to->buffer, 1, &region);
    }
    else
    {
        uint32_t fromMip = 0, fromSlice = 0, toMip = 0, toSlice = 0;
        SplitSubresource(*from, sourceSubresource, fromMip, fromSlice);
        SplitSubresource(*to, destinationSubresource, toMip, toSlice);
        if (fromSlice >= from->arraySize || toSlice >= to->arraySize)
            return;
        D3D11_BOX box =
            sourceBox ? *sourceBox
                      : D3D11_BOX{0, 0, 0, from->MipWidth(fromMip), from->MipHeight(fromMip), from->MipDepth(fromMip)};
        box.right = std::min(
            {box.right, from->MipWidth(fromMip), box.left + to->MipWidth(toMip) - std::min(x, to->MipWidth(toMip))});
        box.bottom = std::min(
            {box.bottom, from->MipHeight(fromMip), box.top + to->MipHeight(toMip) - std::min(y, to->MipHeight(toMip))});
        box.back = std::min(
            {box.back, from->MipDepth(fromMip), box.front + to->MipDepth(toMip) - std::min(z, to->MipDepth(toMip))});
        if (box.right <= box.left || box.bottom <= box.top || box.back <= box.front)
            return;
        const VkExtent3D extent{box.right - box.left, box.bottom - box.top, box.back - box.front};
        const VkOffset3D fromOffset{static_cast<int32_t>(box.left), static_cast<int32_t>(box.top),
                                    static_cast<int32_t>(box.front)};
        const VkOffset3D toOffset{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(z)};
        const uint32_t block = from->blockSize;
        // Where a texel position lies in a staging subresource, and its row length in texels.
        auto hostOffset = [](const Resource& resource, UINT index, const VkOffset3D& at) {
            const HostSubresource& sub = resource.hostSubresources[index];
            return sub.offset + static_cast<VkDeviceSize>(at.z) * sub.slicePitch +
                   static_cast<VkDeviceSize>(at.y / resource.blockSize) * sub.rowPitch +
                   static_cast<VkDeviceSize>(at.x / resource.blockSize) * resource.bytesPerBlock;
        };
        auto hostCopy = [&](const Resource& resource, UINT index, const VkOffset3D& at,
                            const VkImageSubresourceLayers& layers, const VkOffset3D& imageOffset) {
            const HostSubresource& sub = resource.hostSubresources[index];
            VkBufferImageCopy region{};
            region.bufferOffset = hostOffset(resource, index, at);
            region.bufferRowLength = sub.rowPitch / resource.bytesPerBlock * resource.blockSize;
            region.bufferImageHeight = (sub.rowPitch ? sub.slicePitch / sub.rowPitch : 0) * resource.blockSize;
            region.imageSubresource = layers;
            region.imageOffset = imageOffset;
            region.imageExtent = extent;
            return region;
        };
        VkCommandBuffer commands = core.Commands();
        if (commands == VK_NULL_HANDLE)
            return;
        if (!from->InHostMemory() && !to->InHostMemory())
        {
            VkImageCopy region{};
            region.srcSubresource = {from->Aspects(), fromMip, fromSlice, 1};
            region.srcOffset = fromOffset;
            region.dstSubresource = {to->Aspects(), toMip, toSlice, 1};
            region.dstOffset = toOffset;
            region.extent = extent;
            vk.CmdCopyImage(commands, from->image, VK_IMAGE_LAYOUT_GENERAL, to->image, VK_IMAGE_LAYOUT_GENERAL, 1,
                            &region);
        }
        else if (!from->InHostMemory())
        {
            const VkBufferImageCopy region =
                hostCopy(*to, destinationSubresource, toOffset, Layers(*from, fromMip, fromSlice), fromOffset);
            vk.CmdCopyImageToBuffer(commands, from->image, VK_IMAGE_LAYOUT_GENERAL, to->buffer, 1, &region);
        }
        else if (!to->InHostMemory())
        {
            const VkBufferImageCopy region =
                hostCopy(*from, sourceSubresource, fromOffset, Layers(*to, toMip, toSlice), toOffset);
            vk.CmdCopyBufferToImage(commands, from->buffer, to->image, VK_IMAGE_LAYOUT_GENERAL, 1, &region);
        }
        else
        {
            // Staging to staging: row by row of blocks.
            const uint32_t rowBytes = (extent.width + block - 1) / block * from->bytesPerBlock;
            const uint32_t rows = (extent.height + block - 1) / block;
            std::vector<VkBufferCopy> regions;
            for (uint32_t slice = 0; slice < extent.depth; ++slice)
                for (uint32_t row = 0; row < rows; ++row)
                {
                    const VkOffset3D fromRow{fromOffset.x, fromOffset.y + static_cast<int32_t>(row * block),
                                             fromOffset.z + static_cast<int32_t>(slice)};
                    const VkOffset3D toRow{toOffset.x, toOffset.y + static_cast<int32_t>(row * block),
                                           toOffset.z + static_cast<int32_t>(slice)};
                    regions.push_back(VkBufferCopy{hostOffset(*from, sourceSubresource, fromRow),
                                                   hostOffset(*to, destinationSubresource, toRow), rowBytes});
                }
            vk.CmdCopyBuffer(commands, from->buffer, to->buffer, static_cast<uint32_t>(regions.size()), regions.data());
        }
    }
    const uint64_t serial = core.RecordingSerial();
    to->lastWrite = to->lastUse = serial;
    from->lastUse = serial;
    if (to->usage == D3D11_USAGE_STAGING)
    {
        CatchUpFlushPoints();
        NoteStagingWrite(*to, to->IsBuffer() ? 0 : destinationSubresource, ++mLockstepEvents);
    }
}

void Context::CatchUpFlushPoints()
{
    if (mCore->FlushPoints() == mLockstepFlushPoints)
        return;
    mLockstepFlushPoints = mCore->FlushPoints();
    mLockstepCompleted = mLockstepEvents;
}

void Context::NoteStagingWrite(Resource& resource, UINT subresource, uint64_t event)
{
    if (resource.lockstepWrites.size() <= subresource)
        resource.lockstepWrites.resize(static_cast<size_t>(subresource) + 1, 0);
    resource.lockstepWrites[subresource] = event;
}

HRESULT Context::LockstepStagingAnswer(const Resource& resource, UINT subresource, UINT mapFlags)
{
    CatchUpFlushPoints();
    const uint64_t written = subresource < resource.lockstepWrites.size() ? resource.lockstepWrites[subresource] : 0;
    if (written <= mLockstepCompleted)
        return S_OK;
    if (mapFlags & D3D11_MAP_FLAG_DO_NOT_WAIT)
    {
        // The copy must still reach the GPU, or a polling caller waits for ever.
        if (resource.lastWrite > mCore->SubmittedSerial())
            mCore->Submit();
        return DXGI_ERROR_WAS_STILL_DRAWING;
    }
    // Waiting finishes the work up to the copy, and with it the queries ended before it.
    mLockstepCompleted = written;
    return S_OK;
}

void Context::ClearRenderTargetView(ID3D11RenderTargetView* view, const FLOAT color[4])
{
    Resource* target = ViewedResource(view);
    if (!target || !color || target->image == VK_NULL_HANDLE)
        return;
    // The subresources the view was made over.
    void* implementation = nullptr;
    if (FAILED(view->QueryInterface(kVulkanObjectId, &implementation)))
        return;
    const VkImageSubresourceRange range =
        static_cast<View<ID3D11RenderTargetView, D3D11_RENDER_TARGET_VIEW_DESC>*>(implementation)->range;
    D3D11_RENDER_TARGET_VIEW_DESC desc{};
    view->GetDesc(&desc);
    VkClearColorValue value{};
    bool isSigned = false;
    if (IsIntegerFormat(desc.Format != DXGI_FORMAT_UNKNOWN ? desc.Format : target->format, isSigned))
        for (int i = 0; i < 4; ++i)
        {
            if (color[i] != color[i])
                continue;
            if (isSigned)
                value.int32[i] = static_cast<int32_t>(std::clamp(color[i], -2147483648.0f, 2147483520.0f));
            else
                value.uint32[i] = static_cast<uint32_t>(std::clamp(color[i], 0.0f, 4294967040.0f));
        }
    else
    {
        // An sRGB view of an image made UNORM: the clear writes the encoded colour, as drawing through
        // the view would (an sRGB image encodes clear values itself).
        const bool encode = d3d11formats::IsSrgb(desc.Format) && !d3d11formats::IsSrgb(target->format);
        for (int i = 0; i < 4; ++i)
            value.float32[i] = encode && i < 3 ? d3d11formats::LinearToSrgb(color[i]) : color[i];
    }
    Core& core = *mCore;
    Lock guard(core.lock);
    VkCommandBuffer commands = core.Commands();
    if (commands == VK_NULL_HANDLE)
        return;
    vk.CmdClearColorImage(commands, target->image, VK_IMAGE_LAYOUT_GENERAL, &value, 1, &range);
    target->lastWrite = target->lastUse = core.RecordingSerial();
}

void Context::ClearDepthStencilView(ID3D11DepthStencilView* view, UINT clearFlags, FLOAT depth, UINT8 stencil)
{
    Resource* target = ViewedResource(view);
    if (!target || target->image == VK_NULL_HANDLE || !IsDepthFormat(target->vkFormat))
        return;
    void* implementation = nullptr;
    if (FAILED(view->QueryInterface(kVulkanObjectId, &implementation)))
        return;
    VkImageSubresourceRange range =
        static_cast<View<ID3D11DepthStencilView, D3D11_DEPTH_STENCIL_VIEW_DESC>*>(implementation)->range;
    VkImageAspectFlags aspects = 0;
    if (clearFlags & D3D11_CLEAR_DEPTH)
        aspects |= VK_IMAGE_ASPECT_DEPTH_BIT;
    if ((clearFlags & D3D11_CLEAR_STENCIL) && HasStencil(target->vkFormat))
        aspects |= VK_IMAGE_ASPECT_STENCIL_BIT;
    if (aspects == 0)
        return;
    range.aspectMask = aspects;
    const VkClearDepthStencilValue value{depth == depth ? std::clamp(depth, 0.0f, 1.0f) : 0.0f, stencil};
    Core& core = *mCore;
    Lock guard(core.lock);
    // A clear that repeats the last one (or clears a part of what it cleared, to the same values)
    // before anything else was recorded would write what the image already holds. Frames clear
    // the same depth several times over between views, and on a software device each clear of
    // depth alone in a depth-stencil image is a pass over every pixel.
    const DepthClear& last = mLastDepthClear;
    const bool same = last.work == core.WorkRecorded() && last.work != 0 && last.image == target->image &&
                      last.range.baseMipLevel == range.baseMipLevel && last.range.levelCount == range.levelCount &&
                      last.range.baseArrayLayer == range.baseArrayLayer && last.range.layerCount == range.layerCount &&
                      (aspects & ~last.range.aspectMask) == 0 &&
                      (!(aspects & VK_IMAGE_ASPECT_DEPTH_BIT) || last.value.depth == value.depth) &&
                      (!(aspects & VK_IMAGE_ASPECT_STENCIL_BIT) || last.value.stencil == value.stencil);
    if (same)
        return;
    VkCommandBuffer commands = core.Commands();
    if (commands == VK_NULL_HANDLE)
        return;
    vk.CmdClearDepthStencilImage(commands, target->image, VK_IMAGE_LAYOUT_GENERAL, &value, 1, &range);
    target->lastWrite = target->lastUse = core.RecordingSerial();
    mLastDepthClear = DepthClear{target->image, range, value, core.WorkRecorded()};
}

void Context::End(ID3D11Asynchronous* async)
{
    void* implementation = nullptr;
    if (!async || FAILED(async->QueryInterface(kVulkanObjectId, &implementation)))
        return;
    Query* query = static_cast<Query*>(implementation);
    Lock guard(mCore->lock);
    query->endedSerial = mCore->LastWorkSerial();
    CatchUpFlushPoints();
    query->lockstepEvent = ++mLockstepEvents;
    query->ended = true;
}

HRESULT Context::GetData(ID3D11Asynchronous* async, void* data, UINT dataSize, UINT getDataFlags)
{
    void* implementation = nullptr;
    if (!async || FAILED(async->QueryInterface(kVulkanObjectId, &implementation)))
        return E_INVALIDARG;
    Query* query = static_cast<Query*>(implementation);
    if (!query->ended || (dataSize != 0 && dataSize != query->GetDataSize()) || (dataSize != 0 && !data))
        return E_INVALIDARG;
    Core& core = *mCore;
    Lock guard(core.lock);
    if (core.lost)
        return DXGI_ERROR_DEVICE_REMOVED;
    const bool mayFlush = (getDataFlags & D3D11_ASYNC_GETDATA_DONOTFLUSH) == 0;
    if (core.lockstep)
    {
        // A poll that may flush is a flush point; one that may not finds what the last one completed.
        if (mayFlush && FAILED(core.FlushPoint()))
            return DXGI_ERROR_DEVICE_REMOVED;
        CatchUpFlushPoints();
        if (query->lockstepEvent > mLockstepCompleted)
            return S_FALSE;
    }
    else
    {
        if (mayFlush && query->endedSerial > core.SubmittedSerial())
            core.Submit();
        if (!core.IsComplete(query->endedSerial))
            return S_FALSE;
    }
    if (dataSize == sizeof(BOOL))
        *static_cast<BOOL*>(data) = TRUE;
    else if (dataSize != 0)
        std::memcpy(data, &query->endedSerial, sizeof(UINT64));
    return S_OK;
}

void Context::Flush()
{
    Lock guard(mCore->lock);
    mCore->FlushPoint();
}

void Context::ClearState()
{
    for (UINT slot = 0; slot < kSlotCount; ++slot)
        Bind(slot, nullptr);
    for (auto& ranges : mConstantRanges)
        ranges.fill({0, 4096});
    mStrides.fill(0);
    mOffsets.fill(0);
    mIndexFormat = DXGI_FORMAT_UNKNOWN;
    mIndexOffset = 0;
    mTopology = D3D_PRIMITIVE_TOPOLOGY_UNDEFINED;
    mViewports.clear();
    mScissors.clear();
    mBlendFactor = {1.0f, 1.0f, 1.0f, 1.0f};
    mSampleMask = 0xffffffffu;
    mStencilRef = 0;
    mBlendDesc = DefaultBlend();
    mDepthDesc = DefaultDepthStencil();
    mRasterDesc = DefaultRasterizer();
    mPipelineDirty = mProgramsDirty = mPassDirty = mVertexDirty = mDynamicDirty = true;
    mStageDirty.fill(true);
    mDrawsReady = 0;
}
} // namespace vkdev
