#include "render/d3d11/GFXPlatformBuffers.h"

#include "core/memory/MainHeap.h"
#include "core/thread/ThreadContext.h"
#include "d3d11/D3D11.h"
#include "render/GFXPlatform.h"
#include "render/GFXVertexFormats.h"
#include "render/GPUMemoryStats.h"
#include "render/config/RenderDevice.h"
#include "render/d3d11/GFXPlatformBuffer.h"
#include "render/d3d11/GFXPlatformContext_DX11.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace
{
template <class T>
void ReleaseBufferObject(T*& object)
{
    if (object != nullptr)
        object->Release();
    object = nullptr;
}

// Adds to the calling thread's total of device memory it failed to get.
void CountFailedBytes(uint32_t bytes)
{
    AddDeviceAllocFailure(static_cast<int32_t>(bytes > INT32_MAX ? INT32_MAX : bytes));
}

constexpr uint32_t kViewUsage = eGFXBufferUsage_ShaderResource | eGFXBufferUsage_UnorderedAccess;

UINT BindFlagsOf(uint32_t bufferUsage)
{
    UINT bind = 0;
    if ((bufferUsage & eGFXBufferUsage_Vertex) != 0)
        bind |= D3D11_BIND_VERTEX_BUFFER;
    if ((bufferUsage & eGFXBufferUsage_Index) != 0)
        bind |= D3D11_BIND_INDEX_BUFFER;
    if ((bufferUsage & eGFXBufferUsage_Uniform) != 0)
        bind |= D3D11_BIND_CONSTANT_BUFFER;
    if ((bufferUsage & eGFXBufferUsage_ShaderResource) != 0)
        bind |= D3D11_BIND_SHADER_RESOURCE;
    if ((bufferUsage & eGFXBufferUsage_UnorderedAccess) != 0)
        bind |= D3D11_BIND_UNORDERED_ACCESS;
    return bind;
}

UINT MiscFlagsOf(const GFXPlatformBufferDesc& desc)
{
    UINT misc = 0;
    if ((desc.mBufferUsage & kViewUsage) != 0)
    {
        if ((desc.mBufferUsage & eGFXBufferUsage_Raw) != 0)
            misc |= D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS;
        else if (desc.mBufferFormat == 0)
            misc |= D3D11_RESOURCE_MISC_BUFFER_STRUCTURED;
    }
    if ((desc.mBufferUsage & eGFXBufferUsage_IndirectArguments) != 0)
        misc |= D3D11_RESOURCE_MISC_DRAWINDIRECT_ARGS;
    return misc;
}

// The view format of a buffer: R32_TYPELESS for raw views, none for structured buffers, else the
// format of one vertex element.
DXGI_FORMAT ViewFormatOf(const GFXPlatformBufferDesc& desc, bool raw)
{
    if (raw)
        return DXGI_FORMAT_R32_TYPELESS;
    return static_cast<DXGI_FORMAT>(GetVertexFormatDXGIFormat(static_cast<int32_t>(desc.mBufferFormat)));
}

ID3D11ShaderResourceView* CreateBufferShaderView(ID3D11Device1* device, ID3D11Buffer* buffer,
                                                 const GFXPlatformBufferDesc& desc, bool raw, uint32_t elements)
{
    D3D11_SHADER_RESOURCE_VIEW_DESC view{};
    view.Format = ViewFormatOf(desc, raw);
    if (raw)
    {
        view.ViewDimension = D3D11_SRV_DIMENSION_BUFFEREX;
        view.BufferEx = D3D11_BUFFEREX_SRV{0, elements, D3D11_BUFFEREX_SRV_FLAG_RAW};
    }
    else
    {
        view.ViewDimension = D3D11_SRV_DIMENSION_BUFFER;
        view.Buffer = D3D11_BUFFER_SRV{0, elements};
    }
    ID3D11ShaderResourceView* made = nullptr;
    if (FAILED(device->CreateShaderResourceView(buffer, &view, &made)))
        ReleaseBufferObject(made);
    return made;
}

ID3D11UnorderedAccessView* CreateBufferUnorderedView(ID3D11Device1* device, ID3D11Buffer* buffer,
                                                     const GFXPlatformBufferDesc& desc, bool raw, uint32_t elements)
{
    D3D11_UNORDERED_ACCESS_VIEW_DESC view{};
    view.Format = ViewFormatOf(desc, raw);
    view.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
    view.Buffer = D3D11_BUFFER_UAV{0, elements, raw ? uint32_t(D3D11_BUFFER_UAV_FLAG_RAW) : 0u};
    ID3D11UnorderedAccessView* made = nullptr;
    if (FAILED(device->CreateUnorderedAccessView(buffer, &view, &made)))
        ReleaseBufferObject(made);
    return made;
}

// Releases what a record holds; the record itself stays.
void ReleaseBufferObjects(GFXPlatformBuffer& buffer)
{
    for (ID3D11UnorderedAccessView*& view : buffer.mpUnorderedAccessView)
        ReleaseBufferObject(view);
    for (ID3D11ShaderResourceView*& view : buffer.mpShaderResourceView)
        ReleaseBufferObject(view);
    ReleaseBufferObject(buffer.mpBuffer);
}

// The map type of a write into a buffer with one copy: a DYNAMIC buffer is written by discarding
// its contents when the whole buffer is written and without overwriting what the GPU may read
// otherwise (it cannot be mapped for a plain write); a STAGING buffer is mapped for a plain write.
D3D11_MAP SingleCopyMapType(const GFXPlatformBuffer& buffer, uint32_t offset, uint32_t size)
{
    if (buffer.mD3DUsage != D3D11_USAGE_DYNAMIC)
        return D3D11_MAP_WRITE;
    if (buffer.mResourceUsage == 2)
        return D3D11_MAP_WRITE_DISCARD;
    if (buffer.mResourceUsage == 3)
        return D3D11_MAP_WRITE_NO_OVERWRITE;
    return offset == 0 && size == buffer.mBytesPerCopy ? D3D11_MAP_WRITE_DISCARD : D3D11_MAP_WRITE_NO_OVERWRITE;
}
} // namespace

void CopyMappedBytes(const void* mapped, void* destination, uint32_t size)
{
    if (size != 0)
        std::memcpy(destination, mapped, size);
}

GFXBufferUsageFacts GetBufferUsageFacts(uint32_t resourceUsage, uint32_t bufferUsage)
{
    switch (resourceUsage)
    {
    case 0: return {D3D11_USAGE_IMMUTABLE, 0};
    case 1:
    case 2:
    case 3:
        // The GPU writes buffers with unordered access, and views over them stay on the GPU.
        if ((bufferUsage & kViewUsage) != 0)
            return {D3D11_USAGE_DEFAULT, 0};
        return {D3D11_USAGE_DYNAMIC, D3D11_CPU_ACCESS_WRITE};
    // A read-back buffer is also filled from the CPU (mapped for writing by uploads).
    case 5: return {D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE};
    case 6: return {D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_WRITE};
    default: return {D3D11_USAGE_DEFAULT, 0};
    }
}

uint32_t GetPlatformBufferByteWidth(uint32_t bufferUsage, uint32_t size)
{
    const uint64_t step = (bufferUsage & eGFXBufferUsage_Uniform) != 0 ? 256 : 4;
    const uint64_t width = (uint64_t(size) + step - 1) / step * step;
    return width <= 0xFFFFFFFFu ? static_cast<uint32_t>(width) : 0;
}

GFXPlatformBuffer* CreatePlatformBuffer(const GFXPlatformBufferDesc& desc)
{
    ID3D11Device1* device = RenderDevice::GetDevice();
    if (device == nullptr || desc.mSize == 0)
        return nullptr;
    const bool raw = (desc.mBufferUsage & eGFXBufferUsage_Raw) != 0;
    const uint32_t elementWidth = raw ? 4 : (desc.mStride > 1 ? desc.mStride : 1);
    const uint32_t elements = desc.mSize / elementWidth;
    const uint32_t byteWidth = GetPlatformBufferByteWidth(desc.mBufferUsage, desc.mSize);
    if (byteWidth == 0)
    {
        CountFailedBytes(0xFFFFFFFFu);
        return nullptr;
    }
    // Views need whole elements: a buffer whose views would be empty is refused before the device.
    if ((desc.mBufferUsage & kViewUsage) != 0 && elements == 0)
        return nullptr;

    const GFXBufferUsageFacts usage = GetBufferUsageFacts(desc.mResourceUsage, desc.mBufferUsage);
    D3D11_BUFFER_DESC bufferDesc{};
    bufferDesc.ByteWidth = byteWidth;
    bufferDesc.Usage = static_cast<D3D11_USAGE>(usage.mD3DUsage);
    bufferDesc.BindFlags = BindFlagsOf(desc.mBufferUsage);
    bufferDesc.CPUAccessFlags = usage.mCPUAccess;
    bufferDesc.MiscFlags = MiscFlagsOf(desc);
    if ((bufferDesc.MiscFlags & D3D11_RESOURCE_MISC_BUFFER_STRUCTURED) != 0)
        bufferDesc.StructureByteStride = desc.mStride;

    // The device reads the whole byte width from the initial data: contents shorter than that go
    // over in a zero-padded copy.
    void* padded = nullptr;
    const void* initial = desc.mpInitialData;
    if (initial != nullptr && byteWidth != desc.mSize)
    {
        padded = MainHeap::Alloc(byteWidth, 16);
        if (padded == nullptr)
        {
            CountFailedBytes(byteWidth);
            return nullptr;
        }
        std::memcpy(padded, initial, desc.mSize);
        std::memset(static_cast<uint8_t*>(padded) + desc.mSize, 0, byteWidth - desc.mSize);
        initial = padded;
    }
    const D3D11_SUBRESOURCE_DATA data{initial, 0, 0};
    ID3D11Buffer* deviceBuffer = nullptr;
    const HRESULT result = device->CreateBuffer(&bufferDesc, initial != nullptr ? &data : nullptr, &deviceBuffer);
    MainHeap::Free(padded);
    if (FAILED(result) || deviceBuffer == nullptr)
    {
        ReleaseBufferObject(deviceBuffer);
        CountFailedBytes(byteWidth);
        return nullptr;
    }

    GFXPlatformBuffer* buffer = new (std::nothrow) GFXPlatformBuffer;
    if (buffer == nullptr)
    {
        ReleaseBufferObject(deviceBuffer);
        return nullptr;
    }
    buffer->mpBuffer = deviceBuffer;
    bool viewsMade = true;
    if ((desc.mBufferUsage & eGFXBufferUsage_ShaderResource) != 0)
    {
        buffer->mpShaderResourceView[0] = CreateBufferShaderView(device, deviceBuffer, desc, raw, elements);
        viewsMade = buffer->mpShaderResourceView[0] != nullptr;
    }
    if (viewsMade && (desc.mBufferUsage & eGFXBufferUsage_UnorderedAccess) != 0)
    {
        buffer->mpUnorderedAccessView[0] = CreateBufferUnorderedView(device, deviceBuffer, desc, raw, elements);
        viewsMade = buffer->mpUnorderedAccessView[0] != nullptr;
    }
    if (!viewsMade)
    {
        ReleaseBufferObjects(*buffer);
        delete buffer;
        return nullptr;
    }
    buffer->mResourceUsage = desc.mResourceUsage;
    buffer->mD3DUsage = usage.mD3DUsage;
    buffer->mBytesPerCopy = byteWidth;
    buffer->mCopyIndex = 0;
    buffer->mCopyCount = 1;
    GPUMemoryStats::SetRecord(GetGPUMemoryStats(), buffer->mObject.mMemory, GetBufferMemoryCategory(desc), byteWidth);
    return buffer;
}

void DeletePlatformBuffer(GFXPlatformBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    ReleaseBufferObjects(*buffer);
    GPUMemoryStats::RemoveRecord(GetGPUMemoryStats(), buffer->mObject.mMemory);
    delete buffer;
}

bool UpdatePlatformBuffer(GFXPlatformBuffer* buffer, const GFXPlatformBufferUpdate& update)
{
    if (buffer == nullptr || buffer->mpBuffer == nullptr)
        return false;
    const uint32_t offset = update.mOffset < buffer->mBytesPerCopy ? update.mOffset : buffer->mBytesPerCopy;
    const uint32_t room = buffer->mBytesPerCopy - offset;
    const uint32_t size = update.mSize < room ? update.mSize : room;
    if (size == 0)
        return true;
    GFXPlatformContext_DX11* context = GetGFXPlatformContext();
    if (context == nullptr || update.mpData == nullptr)
        return false;
    // An immutable buffer keeps the contents it was made with.
    if (buffer->mD3DUsage == D3D11_USAGE_IMMUTABLE)
        return false;
    if (buffer->mD3DUsage == D3D11_USAGE_DEFAULT && buffer->mCopyCount <= 1)
    {
        const D3D11_BOX box{offset, 0, 0, offset + size, 1, 1};
        context->mpContext->UpdateSubresource1(buffer->mpBuffer, 0, &box, update.mpData, 0, 0, 0);
        return true;
    }

    D3D11_MAP mapType = D3D11_MAP_WRITE_NO_OVERWRITE;
    if (buffer->mCopyCount <= 1)
        mapType = SingleCopyMapType(*buffer, offset, size);
    else if (context->mFrameFence != buffer->mLastWriteFence)
    {
        // The first write of a frame moves to the next copy, once the GPU is done with it.
        buffer->mLastWriteFence = context->mFrameFence;
        buffer->mCopyIndex = (buffer->mCopyIndex + 1) % buffer->mCopyCount;
        WaitForGPUFence(buffer->mCopyFence[buffer->mCopyIndex]);
        buffer->mCopyFence[buffer->mCopyIndex] = context->mFrameFence;
    }
    D3D11_MAPPED_SUBRESOURCE mapped{};
    if (FAILED(context->mpContext->Map(buffer->mpBuffer, 0, mapType, 0, &mapped)) || mapped.pData == nullptr)
        return false;
    uint8_t* destination =
        static_cast<uint8_t*>(mapped.pData) + offset + size_t(buffer->mCopyIndex) * buffer->mBytesPerCopy;
    std::memcpy(destination, update.mpData, size);
    context->mpContext->Unmap(buffer->mpBuffer, 0);
    return true;
}

bool MapBufferRead(GFXPlatformBuffer* buffer, const GFXPlatformBufferRead& read)
{
    GFXPlatformContext_DX11* context = GetGFXPlatformContext();
    if (buffer == nullptr || buffer->mpBuffer == nullptr || context == nullptr || read.mpCallback == nullptr)
        return false;
    // The callback is handed exactly the requested bytes: they must lie inside the copy.
    if (uint64_t(read.mOffset) + read.mSize > buffer->mBytesPerCopy)
        return false;
    D3D11_MAPPED_SUBRESOURCE mapped{};
    if (FAILED(context->mpContext->Map(buffer->mpBuffer, 0, D3D11_MAP_READ, 0, &mapped)) || mapped.pData == nullptr)
        return false;
    const uint8_t* source =
        static_cast<const uint8_t*>(mapped.pData) + read.mOffset + size_t(buffer->mCopyIndex) * buffer->mBytesPerCopy;
    read.mpCallback(source, read.mpDestination, read.mSize);
    context->mpContext->Unmap(buffer->mpBuffer, 0);
    return true;
}

void CopyPlatformBuffer(GFXPlatformBuffer* destination, const GFXPlatformBuffer* source)
{
    GFXPlatformContext_DX11* context = GetGFXPlatformContext();
    if (context == nullptr || destination == nullptr || source == nullptr || destination->mpBuffer == nullptr ||
        source->mpBuffer == nullptr)
        return;
    context->mpContext->CopyResource(destination->mpBuffer, source->mpBuffer);
}
