#include "vulkan/VulkanDevice.h"

#include "d3d11/recording/FormatTable.h"
#include "d3d11/recording/MemoryObjects.h"
#include "d3d11/recording/MemorySwapChain.h"
#include "vulkan/VulkanDeviceObject.h"
#include "vulkan/VulkanObjects.h"
#include "vulkan/VulkanWindowSwapChain.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

namespace vkdev
{
namespace
{
using Lock = std::lock_guard<CoreLock>;

struct Shared
{
    std::mutex lock;
    Settings settings;
    std::vector<std::string> messages;
};

Shared& GetShared()
{
    static Shared sShared;
    return sShared;
}

template <class Interface, class Object>
HRESULT HandOut(Object* object, Interface** out)
{
    if (!object)
        return E_OUTOFMEMORY;
    *out = object;
    return S_OK;
}

template <class Interface, class Desc>
HRESULT MakeState(const Desc* desc, Interface** state)
{
    if (!desc || !state)
        return E_INVALIDARG;
    return HandOut(new (std::nothrow) d3d11rec::MemoryState<Interface, Desc>(*desc), state);
}

template <class Interface>
HRESULT MakeShader(Pipelines& pipelines, dxbc::ProgramType stage, const void* bytecode, SIZE_T length,
                   Interface** shader)
{
    if (!bytecode || length == 0 || !shader)
        return E_INVALIDARG;
    ShaderProgram* program = nullptr;
    const HRESULT result = pipelines.Program(stage, bytecode, length, &program);
    if (FAILED(result))
        return result;
    return HandOut(new (std::nothrow) Shader<Interface>(program), shader);
}

void Refuse(const char* call, DXGI_FORMAT format)
{
    std::fprintf(stderr, "engine: Vulkan device: %s: format %u is not offered for this use\n", call,
                 static_cast<unsigned>(format));
}

// Which D3D11 support bits each Vulkan format feature carries.
UINT HonouredSupport(UINT support, const VkFormatProperties& properties)
{
    const VkFormatFeatureFlags image = properties.optimalTilingFeatures;
    if ((image & VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT) == 0)
        support &= ~(D3D11_FORMAT_SUPPORT_SHADER_SAMPLE | D3D11_FORMAT_SUPPORT_SHADER_SAMPLE_COMPARISON |
                     D3D11_FORMAT_SUPPORT_SHADER_GATHER | D3D11_FORMAT_SUPPORT_MIP_AUTOGEN);
    if ((image & VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT) == 0)
        support &= ~(D3D11_FORMAT_SUPPORT_RENDER_TARGET | D3D11_FORMAT_SUPPORT_MULTISAMPLE_RENDERTARGET |
                     D3D11_FORMAT_SUPPORT_MULTISAMPLE_RESOLVE | D3D11_FORMAT_SUPPORT_DISPLAY);
    if ((image & VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BLEND_BIT) == 0)
        support &= ~D3D11_FORMAT_SUPPORT_BLENDABLE;
    if ((image & VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT) == 0)
        support &= ~D3D11_FORMAT_SUPPORT_DEPTH_STENCIL;
    if ((image & VK_FORMAT_FEATURE_STORAGE_IMAGE_BIT) == 0)
        support &= ~D3D11_FORMAT_SUPPORT_TYPED_UNORDERED_ACCESS_VIEW;
    if ((properties.bufferFeatures & VK_FORMAT_FEATURE_VERTEX_BUFFER_BIT) == 0)
        support &= ~D3D11_FORMAT_SUPPORT_IA_VERTEX_BUFFER;
    if ((image & (VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT | VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT |
                  VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT | VK_FORMAT_FEATURE_TRANSFER_DST_BIT)) == 0)
        support &= ~(D3D11_FORMAT_SUPPORT_TEXTURE1D | D3D11_FORMAT_SUPPORT_TEXTURE2D | D3D11_FORMAT_SUPPORT_TEXTURE3D |
                     D3D11_FORMAT_SUPPORT_TEXTURECUBE | D3D11_FORMAT_SUPPORT_MIP | D3D11_FORMAT_SUPPORT_SHADER_LOAD);
    return support;
}

HRESULT MakeDevice(D3D_FEATURE_LEVEL level, ID3D11Device1** device, ID3D11DeviceContext1** context,
                   std::string& missing)
{
    Settings settings;
    {
        Shared& shared = GetShared();
        std::lock_guard<std::mutex> guard(shared.lock);
        settings = shared.settings;
    }
    std::shared_ptr<Core> core;
    const HRESULT result = Core::Make(settings.validation, settings.window, core, missing);
    if (FAILED(result))
        return result;
    core->lockstep = settings.lockstep;
    Device* made = new (std::nothrow) Device(std::move(core), level);
    if (!made)
        return E_OUTOFMEMORY;
    made->GetImmediateContext1(context);
    *device = made;
    return S_OK;
}

bool ReadRgba8(ID3D11Texture2D* texture, std::vector<uint8_t>& pixels, UINT& width, UINT& height)
{
    Resource* resource = AsResource(texture);
    if (!resource || resource->image == VK_NULL_HANDLE || resource->mipLevels == 0)
        return false;
    ZeroIfPending(resource);
    const bool rgba = resource->vkFormat == VK_FORMAT_R8G8B8A8_UNORM || resource->vkFormat == VK_FORMAT_R8G8B8A8_SRGB;
    const bool bgra = resource->vkFormat == VK_FORMAT_B8G8R8A8_UNORM || resource->vkFormat == VK_FORMAT_B8G8R8A8_SRGB;
    if (!rgba && !bgra)
        return false;
    Core& core = *resource->core;
    Lock guard(core.lock);
    const VkDeviceSize size = static_cast<VkDeviceSize>(resource->width) * resource->height * 4;
    VkBufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    info.size = size;
    info.usage = VK_BUFFER_USAGE_TRANSFER_DST_BIT;
    VkBuffer buffer = VK_NULL_HANDLE;
    if (vk.CreateBuffer(core.device, &info, nullptr, &buffer) != VK_SUCCESS)
        return false;
    VkMemoryRequirements requirements{};
    vk.GetBufferMemoryRequirements(core.device, buffer, &requirements);
    VkDeviceMemory memory =
        core.Allocate(requirements, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT,
                      VK_MEMORY_PROPERTY_HOST_CACHED_BIT);
    bool read = false;
    void* mapped = nullptr;
    VkCommandBuffer commands = VK_NULL_HANDLE;
    if (memory != VK_NULL_HANDLE && vk.BindBufferMemory(core.device, buffer, memory, 0) == VK_SUCCESS &&
        (commands = core.Commands()) != VK_NULL_HANDLE)
    {
        VkBufferImageCopy region{};
        region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        region.imageExtent = {resource->width, resource->height, 1};
        vk.CmdCopyImageToBuffer(commands, resource->image, VK_IMAGE_LAYOUT_GENERAL, buffer, 1, &region);
        resource->lastUse = core.RecordingSerial();
        if (core.WaitFor(core.RecordingSerial()) &&
            vk.MapMemory(core.device, memory, 0, VK_WHOLE_SIZE, 0, &mapped) == VK_SUCCESS)
        {
            const uint8_t* bytes = static_cast<const uint8_t*>(mapped);
            pixels.assign(bytes, bytes + size);
            if (bgra)
                for (size_t i = 0; i + 3 < pixels.size(); i += 4)
                    std::swap(pixels[i], pixels[i + 2]);
            width = resource->width;
            height = resource->height;
            read = true;
        }
    }
    VkDevice owner = core.device;
    core.Defer([owner, buffer, memory] {
        vk.DestroyBuffer(owner, buffer, nullptr);
        if (memory != VK_NULL_HANDLE)
            vk.FreeMemory(owner, memory, nullptr);
    });
    return read;
}

// A present ends the frame's recording: the work goes to the GPU.
HRESULT Present(ID3D11Texture2D* backBuffer)
{
    Resource* resource = AsResource(backBuffer);
    if (!resource)
        return S_OK;
    ZeroIfPending(resource);
    Lock guard(resource->core->lock);
    return resource->core->EndFrame();
}

const d3d11choice::Implementation kVulkan{"Vulkan", [] { return D3D_FEATURE_LEVEL_11_1; }, &MakeDevice, &ReadRgba8,
                                          &Present};
} // namespace

void AddValidationMessage(std::string message)
{
    std::fprintf(stderr, "Vulkan validation: %s\n", message.c_str());
    Shared& shared = GetShared();
    std::lock_guard<std::mutex> guard(shared.lock);
    shared.messages.push_back(std::move(message));
}

void Configure(const Settings& settings)
{
    Shared& shared = GetShared();
    std::lock_guard<std::mutex> guard(shared.lock);
    shared.settings = settings;
}

Settings CurrentSettings()
{
    Shared& shared = GetShared();
    std::lock_guard<std::mutex> guard(shared.lock);
    return shared.settings;
}

const d3d11choice::Implementation& GetImplementation()
{
    return kVulkan;
}

std::vector<std::string> TakeValidationMessages()
{
    Shared& shared = GetShared();
    std::lock_guard<std::mutex> guard(shared.lock);
    return std::exchange(shared.messages, {});
}

bool CurrentDynamicOffset(ID3D11Buffer* buffer, uint64_t& offset)
{
    Resource* resource = AsResource(buffer);
    if (!resource || !resource->IsBuffer())
        return false;
    Lock guard(resource->core->lock);
    offset = resource->CurrentOffset();
    return true;
}

HRESULT Adapter::GetParent(REFIID riid, void** parent)
{
    if (!parent)
        return E_POINTER;
    *parent = nullptr;
    if (riid != IID_IDXGIFactory && riid != IID_IDXGIFactory2 && riid != IID_IDXGIObject)
        return E_NOINTERFACE;
    // The headless factory: its swap chain's back buffer is made through the device it is given. With
    // a window, the window's factory wraps its swap chains to show each present there as well.
    IDXGIFactory2* factory = new (std::nothrow) d3d11rec::MemoryFactory;
    if (factory && mCore->surface != VK_NULL_HANDLE)
    {
        IDXGIFactory2* headless = factory;
        factory = new (std::nothrow) WindowFactory(mCore, headless);
        headless->Release();
    }
    if (!factory)
        return E_OUTOFMEMORY;
    HRESULT result = factory->QueryInterface(riid, parent);
    factory->Release();
    return result;
}

HRESULT Adapter::GetDesc(DXGI_ADAPTER_DESC* desc)
{
    if (!desc)
        return E_INVALIDARG;
    DXGI_ADAPTER_DESC1 full;
    GetDesc1(&full);
    std::memcpy(desc, &full, sizeof(*desc));
    return S_OK;
}

HRESULT Adapter::GetDesc1(DXGI_ADAPTER_DESC1* desc)
{
    if (!desc)
        return E_INVALIDARG;
    *desc = DXGI_ADAPTER_DESC1{};
    const VkPhysicalDeviceProperties& properties = mCore->properties;
    for (size_t i = 0; i < 127 && properties.deviceName[i] != '\0'; ++i)
        desc->Description[i] = static_cast<char16_t>(static_cast<unsigned char>(properties.deviceName[i]));
    desc->VendorId = properties.vendorID;
    desc->DeviceId = properties.deviceID;
    const bool software = properties.deviceType == VK_PHYSICAL_DEVICE_TYPE_CPU;
    uint64_t local = 0;
    uint64_t shared = 0;
    for (uint32_t i = 0; i < mCore->memory.memoryHeapCount; ++i)
    {
        const VkMemoryHeap& heap = mCore->memory.memoryHeaps[i];
        if ((heap.flags & VK_MEMORY_HEAP_DEVICE_LOCAL_BIT) && !software)
            local += heap.size;
        else
            shared += heap.size;
    }
    desc->DedicatedVideoMemory = static_cast<SIZE_T>(local);
    desc->SharedSystemMemory = static_cast<SIZE_T>(shared);
    desc->Flags = software ? DXGI_ADAPTER_FLAG_SOFTWARE : DXGI_ADAPTER_FLAG_NONE;
    return S_OK;
}

Device::Device(std::shared_ptr<Core> core, D3D_FEATURE_LEVEL level) : mCore(std::move(core)), mLevel(level) {}

Device::~Device()
{
    mContext.ClearState();
    Lock guard(mCore->lock);
    mCore->Submit();
}

HRESULT Device::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_ID3D11Device || riid == IID_ID3D11Device1)
        *object = static_cast<ID3D11Device1*>(this);
    else if (riid == IID_IDXGIObject || riid == IID_IDXGIDevice || riid == IID_IDXGIDevice1)
        *object = static_cast<IDXGIDevice1*>(this);
    else
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG Device::AddRef()
{
    return ++mReferences;
}

ULONG Device::Release()
{
    ULONG left = --mReferences;
    if (left == 0)
        delete this;
    return left;
}

HRESULT Device::CreateBuffer(const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                             ID3D11Buffer** buffer)
{
    if (!desc || !buffer || desc->ByteWidth == 0)
        return E_INVALIDARG;
    Lock guard(mCore->lock);
    Buffer* created = new (std::nothrow) Buffer(mCore, *desc);
    if (!created)
        return E_OUTOFMEMORY;
    if (!created->MakeBuffer(*desc))
    {
        created->Release();
        return E_OUTOFMEMORY;
    }
    if (initialData && initialData->pSysMem)
    {
        if (created->usage == D3D11_USAGE_DEFAULT || created->usage == D3D11_USAGE_IMMUTABLE)
            RecordUpload(*created, 0, nullptr, initialData->pSysMem, 0, 0);
        else
            std::memcpy(created->mapped, initialData->pSysMem, desc->ByteWidth);
    }
    *buffer = created;
    return S_OK;
}

namespace
{
template <class Texture, class Desc>
HRESULT MakeTexture(const std::shared_ptr<Core>& core, const Desc& desc, D3D11_RESOURCE_DIMENSION dimension, UINT depth,
                    UINT arraySize, UINT samples, const D3D11_SUBRESOURCE_DATA* initialData, Texture** out,
                    const char* call)
{
    Lock guard(core->lock);
    Texture* created = new (std::nothrow) Texture(core, desc);
    if (!created)
        return E_OUTOFMEMORY;
    created->dimension = dimension;
    created->usage = desc.Usage;
    created->cpuAccess = desc.CPUAccessFlags;
    created->width = desc.Width;
    created->height = desc.Height;
    created->depth = depth;
    created->arraySize = arraySize;
    created->mipLevels = desc.MipLevels ? desc.MipLevels : d3d11rec::FullMipCount(desc.Width, desc.Height, depth);
    if (!created->MakeTexture(desc.Format, desc.BindFlags, desc.MiscFlags, samples))
    {
        Refuse(call, desc.Format);
        created->Release();
        return E_INVALIDARG;
    }
    if (initialData)
        for (UINT i = 0; i < created->mipLevels * created->arraySize; ++i)
            RecordUpload(*created, i, nullptr, initialData[i].pSysMem, initialData[i].SysMemPitch,
                         initialData[i].SysMemSlicePitch);
    else
        ZeroNewTexture(*created);
    *out = created;
    return S_OK;
}
} // namespace

HRESULT Device::CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                                ID3D11Texture2D** texture)
{
    if (!desc || !texture || !d3d11formats::FindFormat(desc->Format) || desc->Width == 0 || desc->Height == 0 ||
        desc->ArraySize == 0)
        return E_INVALIDARG;
    Texture2D* made = nullptr;
    const HRESULT result =
        MakeTexture(mCore, *desc, D3D11_RESOURCE_DIMENSION_TEXTURE2D, 1, desc->ArraySize,
                    desc->SampleDesc.Count ? desc->SampleDesc.Count : 1, initialData, &made, "CreateTexture2D");
    *texture = made;
    return result;
}

HRESULT Device::CreateTexture3D(const D3D11_TEXTURE3D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                                ID3D11Texture3D** texture)
{
    if (!desc || !texture || !d3d11formats::FindFormat(desc->Format) || desc->Width == 0 || desc->Height == 0 ||
        desc->Depth == 0)
        return E_INVALIDARG;
    Texture3D* made = nullptr;
    const HRESULT result = MakeTexture(mCore, *desc, D3D11_RESOURCE_DIMENSION_TEXTURE3D, desc->Depth, 1, 1, initialData,
                                       &made, "CreateTexture3D");
    *texture = made;
    return result;
}

namespace
{
// A texel view of a buffer's bytes from `first` element on, `count` of them, in `format`.
template <class View>
bool MakeBufferView(Resource& buffer, VkFormat format, uint32_t elementBytes, uint32_t first, uint32_t count,
                    View& made, const char* call)
{
    const VkDeviceSize offset = static_cast<VkDeviceSize>(first) * elementBytes;
    const VkDeviceSize range = static_cast<VkDeviceSize>(count) * elementBytes;
    const VkPhysicalDeviceLimits& limits = buffer.core->properties.limits;
    if (format == VK_FORMAT_UNDEFINED || elementBytes == 0 || count == 0 || offset + range > buffer.width ||
        offset % limits.minTexelBufferOffsetAlignment != 0 || count > limits.maxTexelBufferElements)
    {
        std::fprintf(stderr, "engine: Vulkan device: %s: the buffer view (element %u, %u elements) does not fit\n",
                     call, first, count);
        return false;
    }
    VkBufferViewCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_BUFFER_VIEW_CREATE_INFO;
    info.buffer = buffer.buffer;
    info.format = format;
    info.offset = offset;
    info.range = range;
    made.bufferOffset = offset;
    made.bufferRange = range;
    return vk.CreateBufferView(buffer.core->device, &info, nullptr, &made.bufferView) == VK_SUCCESS;
}

// The format and element size of a buffer view: typed views their format's, raw and structured
// views 32-bit words.
VkFormat BufferViewFormat(DXGI_FORMAT format, bool words, VkPhysicalDevice physical, uint32_t& elementBytes)
{
    if (words || format == DXGI_FORMAT_UNKNOWN)
    {
        elementBytes = 4;
        return VK_FORMAT_R32_UINT;
    }
    const d3d11formats::FormatInfo* info = d3d11formats::FindFormat(format);
    elementBytes = info ? info->bytesPerBlock : 0;
    return VulkanFormat(format, false, physical);
}
} // namespace

HRESULT Device::CreateShaderResourceView(ID3D11Resource* resource, const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                                         ID3D11ShaderResourceView** view)
{
    Resource* viewed = AsResource(resource);
    if (!viewed || !view || viewed->usage == D3D11_USAGE_STAGING)
        return E_INVALIDARG;
    D3D11_SHADER_RESOURCE_VIEW_DESC kept{};
    if (desc)
        kept = *desc;
    else
    {
        kept.Format = viewed->format;
        kept.ViewDimension = viewed->dimension == D3D11_RESOURCE_DIMENSION_TEXTURE3D ? D3D11_SRV_DIMENSION_TEXTURE3D
                             : viewed->arraySize > 1 ? D3D11_SRV_DIMENSION_TEXTURE2DARRAY
                                                     : D3D11_SRV_DIMENSION_TEXTURE2D;
        kept.Texture2DArray = {0, viewed->mipLevels, 0, viewed->arraySize};
    }
    Lock guard(mCore->lock);
    ShaderResourceView* made = new (std::nothrow) ShaderResourceView(resource, kept);
    if (!made)
        return E_OUTOFMEMORY;
    made->core = mCore;
    made->viewed = viewed;
    bool fine = false;
    if (viewed->IsBuffer())
    {
        const bool bufferEx = kept.ViewDimension == D3D11_SRV_DIMENSION_BUFFEREX;
        const uint32_t first = bufferEx ? kept.BufferEx.FirstElement : kept.Buffer.FirstElement;
        uint32_t count = bufferEx ? kept.BufferEx.NumElements : kept.Buffer.NumElements;
        uint32_t elementBytes = 0;
        const VkFormat format = BufferViewFormat(kept.Format, bufferEx, mCore->physical, elementBytes);
        if (viewed->IsBuffer() && kept.Format == DXGI_FORMAT_UNKNOWN && elementBytes == 4 && !bufferEx)
            count = count * std::max(1u, viewed->structureStride) / 4; // structured: words of its elements
        fine = MakeBufferView(*viewed, format, elementBytes, first, count, *made, "CreateShaderResourceView");
    }
    else if (viewed->image != VK_NULL_HANDLE)
    {
        VkImageSubresourceRange range{IsDepthFormat(viewed->vkFormat) ? VkImageAspectFlags(VK_IMAGE_ASPECT_DEPTH_BIT)
                                                                      : VkImageAspectFlags(VK_IMAGE_ASPECT_COLOR_BIT),
                                      0, 1, 0, 1};
        VkImageViewType type = VK_IMAGE_VIEW_TYPE_2D;
        auto mips = [&](UINT most, UINT levels) {
            range.baseMipLevel = most;
            range.levelCount = levels == UINT(-1) || most + levels > viewed->mipLevels
                                   ? (most < viewed->mipLevels ? viewed->mipLevels - most : 1)
                                   : levels;
        };
        switch (kept.ViewDimension)
        {
        case D3D11_SRV_DIMENSION_TEXTURE2D: mips(kept.Texture2D.MostDetailedMip, kept.Texture2D.MipLevels); break;
        case D3D11_SRV_DIMENSION_TEXTURE2DARRAY:
            mips(kept.Texture2DArray.MostDetailedMip, kept.Texture2DArray.MipLevels);
            range.baseArrayLayer = kept.Texture2DArray.FirstArraySlice;
            range.layerCount = kept.Texture2DArray.ArraySize;
            type = VK_IMAGE_VIEW_TYPE_2D_ARRAY;
            break;
        case D3D11_SRV_DIMENSION_TEXTURECUBE:
            mips(kept.TextureCube.MostDetailedMip, kept.TextureCube.MipLevels);
            range.layerCount = 6;
            type = VK_IMAGE_VIEW_TYPE_CUBE;
            break;
        case D3D11_SRV_DIMENSION_TEXTURE3D:
            mips(kept.Texture3D.MostDetailedMip, kept.Texture3D.MipLevels);
            type = VK_IMAGE_VIEW_TYPE_3D;
            break;
        default: break;
        }
        fine = range.baseMipLevel < viewed->mipLevels && range.baseArrayLayer < viewed->arraySize &&
               range.layerCount <= viewed->arraySize - range.baseArrayLayer &&
               (viewed->bindFlags & D3D11_BIND_SHADER_RESOURCE) &&
               MakeImageView(*viewed, kept.Format, type, range, made->imageView);
        made->range = range;
        if (!fine)
            Refuse("CreateShaderResourceView", kept.Format);
    }
    if (!fine)
    {
        made->Release();
        return E_INVALIDARG;
    }
    *view = made;
    return S_OK;
}

HRESULT Device::CreateUnorderedAccessView(ID3D11Resource* resource, const D3D11_UNORDERED_ACCESS_VIEW_DESC* desc,
                                          ID3D11UnorderedAccessView** view)
{
    Resource* viewed = AsResource(resource);
    if (!viewed || !view || (viewed->bindFlags & D3D11_BIND_UNORDERED_ACCESS) == 0)
        return E_INVALIDARG;
    D3D11_UNORDERED_ACCESS_VIEW_DESC kept{};
    if (desc)
        kept = *desc;
    else if (viewed->dimension == D3D11_RESOURCE_DIMENSION_TEXTURE3D)
    {
        // Every depth slice of the top mip: a 2D view of a 3D image is not one Vulkan makes.
        kept.Format = viewed->format;
        kept.ViewDimension = D3D11_UAV_DIMENSION_TEXTURE3D;
        kept.Texture3D = {0, 0, ~0u};
    }
    else
    {
        kept.Format = viewed->format;
        kept.ViewDimension = viewed->arraySize > 1 ? D3D11_UAV_DIMENSION_TEXTURE2DARRAY : D3D11_UAV_DIMENSION_TEXTURE2D;
        kept.Texture2DArray = {0, 0, viewed->arraySize};
    }
    Lock guard(mCore->lock);
    UnorderedAccessView* made = new (std::nothrow) UnorderedAccessView(resource, kept);
    if (!made)
        return E_OUTOFMEMORY;
    made->core = mCore;
    made->viewed = viewed;
    bool fine = false;
    if (viewed->IsBuffer())
    {
        const bool raw = (kept.Buffer.Flags & D3D11_BUFFER_UAV_FLAG_RAW) != 0;
        uint32_t elementBytes = 0;
        const VkFormat format = BufferViewFormat(kept.Format, raw, mCore->physical, elementBytes);
        uint32_t count = kept.Buffer.NumElements;
        if (!raw && kept.Format == DXGI_FORMAT_UNKNOWN)
            count = count * std::max(1u, viewed->structureStride) / 4;
        VkFormatProperties properties{};
        vk.GetPhysicalDeviceFormatProperties(mCore->physical, format, &properties);
        fine = (properties.bufferFeatures & VK_FORMAT_FEATURE_STORAGE_TEXEL_BUFFER_BIT) &&
               MakeBufferView(*viewed, format, elementBytes, kept.Buffer.FirstElement, count, *made,
                              "CreateUnorderedAccessView");
    }
    else if (viewed->image != VK_NULL_HANDLE && !IsDepthFormat(viewed->vkFormat))
    {
        VkImageSubresourceRange range{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        VkImageViewType type = VK_IMAGE_VIEW_TYPE_2D;
        switch (kept.ViewDimension)
        {
        case D3D11_UAV_DIMENSION_TEXTURE2D: range.baseMipLevel = kept.Texture2D.MipSlice; break;
        case D3D11_UAV_DIMENSION_TEXTURE2DARRAY:
            range.baseMipLevel = kept.Texture2DArray.MipSlice;
            range.baseArrayLayer = kept.Texture2DArray.FirstArraySlice;
            range.layerCount = kept.Texture2DArray.ArraySize;
            type = VK_IMAGE_VIEW_TYPE_2D_ARRAY;
            break;
        case D3D11_UAV_DIMENSION_TEXTURE3D:
            range.baseMipLevel = kept.Texture3D.MipSlice;
            type = VK_IMAGE_VIEW_TYPE_3D;
            break;
        default: break;
        }
        fine = range.baseMipLevel < viewed->mipLevels && range.baseArrayLayer < viewed->arraySize &&
               range.layerCount <= viewed->arraySize - range.baseArrayLayer &&
               MakeImageView(*viewed, kept.Format, type, range, made->imageView);
        made->range = range;
    }
    if (!fine)
    {
        Refuse("CreateUnorderedAccessView", kept.Format);
        made->Release();
        return E_INVALIDARG;
    }
    *view = made;
    return S_OK;
}

namespace
{
// A target view: its subresources, and its image view when the image is 2D.
template <class Interface, class Desc>
HRESULT MakeTargetView(ID3D11Resource* resource, const Desc& desc, const VkImageSubresourceRange& range,
                       VkImageViewType type, bool attachable, Interface** view, const char* call)
{
    Resource* viewed = AsResource(resource);
    Lock guard(viewed->core->lock);
    if (range.baseMipLevel >= viewed->mipLevels || range.baseArrayLayer >= viewed->arraySize ||
        range.layerCount > viewed->arraySize - range.baseArrayLayer)
        return E_INVALIDARG;
    View<Interface, Desc>* made = new (std::nothrow) View<Interface, Desc>(resource, desc);
    if (!made)
        return E_OUTOFMEMORY;
    made->core = viewed->core;
    made->range = range;
    made->viewed = viewed;
    made->viewFormat = IsDepthFormat(viewed->vkFormat)
                           ? viewed->vkFormat
                           : VulkanFormat(desc.Format != DXGI_FORMAT_UNKNOWN ? desc.Format : viewed->format, false,
                                          viewed->core->physical);
    if (attachable && viewed->dimension == D3D11_RESOURCE_DIMENSION_TEXTURE2D &&
        !MakeImageView(*viewed, desc.Format, type, range, made->imageView))
    {
        Refuse(call, desc.Format);
        made->Release();
        return E_INVALIDARG;
    }
    *view = made;
    return S_OK;
}
} // namespace

HRESULT Device::CreateRenderTargetView(ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                                       ID3D11RenderTargetView** view)
{
    Resource* viewed = AsResource(resource);
    if (!viewed || !view || viewed->image == VK_NULL_HANDLE || IsDepthFormat(viewed->vkFormat))
        return E_INVALIDARG;
    D3D11_RENDER_TARGET_VIEW_DESC kept{};
    if (desc)
        kept = *desc;
    else
        kept.Format = viewed->format;
    VkImageSubresourceRange range{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    VkImageViewType type = VK_IMAGE_VIEW_TYPE_2D;
    switch (kept.ViewDimension)
    {
    case D3D11_RTV_DIMENSION_TEXTURE2D: range.baseMipLevel = kept.Texture2D.MipSlice; break;
    case D3D11_RTV_DIMENSION_TEXTURE2DARRAY:
        range.baseMipLevel = kept.Texture2DArray.MipSlice;
        range.baseArrayLayer = kept.Texture2DArray.FirstArraySlice;
        range.layerCount = kept.Texture2DArray.ArraySize;
        type = VK_IMAGE_VIEW_TYPE_2D_ARRAY;
        break;
    case D3D11_RTV_DIMENSION_TEXTURE2DMSARRAY:
        range.baseArrayLayer = kept.Texture2DMSArray.FirstArraySlice;
        range.layerCount = kept.Texture2DMSArray.ArraySize;
        type = VK_IMAGE_VIEW_TYPE_2D_ARRAY;
        break;
    case D3D11_RTV_DIMENSION_TEXTURE3D: range.baseMipLevel = kept.Texture3D.MipSlice; break;
    default: break;
    }
    return MakeTargetView(resource, kept, range, type, true, view, "CreateRenderTargetView");
}

HRESULT Device::CreateDepthStencilView(ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                                       ID3D11DepthStencilView** view)
{
    Resource* viewed = AsResource(resource);
    if (!viewed || !view || viewed->image == VK_NULL_HANDLE || !IsDepthFormat(viewed->vkFormat))
        return E_INVALIDARG;
    D3D11_DEPTH_STENCIL_VIEW_DESC kept{};
    if (desc)
        kept = *desc;
    else
        kept.Format = viewed->format;
    VkImageSubresourceRange range{viewed->Aspects(), 0, 1, 0, 1};
    VkImageViewType type = VK_IMAGE_VIEW_TYPE_2D;
    switch (kept.ViewDimension)
    {
    case D3D11_DSV_DIMENSION_TEXTURE2D: range.baseMipLevel = kept.Texture2D.MipSlice; break;
    case D3D11_DSV_DIMENSION_TEXTURE2DARRAY:
        range.baseMipLevel = kept.Texture2DArray.MipSlice;
        range.baseArrayLayer = kept.Texture2DArray.FirstArraySlice;
        range.layerCount = kept.Texture2DArray.ArraySize;
        type = VK_IMAGE_VIEW_TYPE_2D_ARRAY;
        break;
    case D3D11_DSV_DIMENSION_TEXTURE2DMSARRAY:
        range.baseArrayLayer = kept.Texture2DMSArray.FirstArraySlice;
        range.layerCount = kept.Texture2DMSArray.ArraySize;
        type = VK_IMAGE_VIEW_TYPE_2D_ARRAY;
        break;
    default: break;
    }
    return MakeTargetView(resource, kept, range, type, true, view, "CreateDepthStencilView");
}

HRESULT Device::CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT elementCount, const void* bytecode,
                                  SIZE_T bytecodeLength, ID3D11InputLayout** layout)
{
    if ((!elements && elementCount) || !bytecode || bytecodeLength == 0 || !layout)
        return E_INVALIDARG;
    // Locations are the registers of the vertex shader's input signature.
    std::vector<vkshader::SignatureInput> inputs;
    std::string why;
    if (!vkshader::ParseInputSignature(bytecode, bytecodeLength, &inputs, &why))
    {
        std::fprintf(stderr, "engine: Vulkan device: CreateInputLayout: %s\n", why.c_str());
        return E_INVALIDARG;
    }
    InputLayout* made = new (std::nothrow) InputLayout;
    if (!made)
        return E_OUTOFMEMORY;
    static std::atomic<uint64_t> sLayoutSerials{0};
    made->serial = sLayoutSerials.fetch_add(1, std::memory_order_relaxed) + 1;
    std::array<uint32_t, D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT> appendAt{};
    std::vector<bool> fed(inputs.size(), false);
    const char* fault = nullptr;
    for (UINT i = 0; i < elementCount && !fault; ++i)
    {
        const D3D11_INPUT_ELEMENT_DESC& element = elements[i];
        const d3d11formats::FormatInfo* info = d3d11formats::FindFormat(element.Format);
        const VkFormat format = VulkanFormat(element.Format, false, mCore->physical);
        if (element.InputSlot >= D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT || !info || format == VK_FORMAT_UNDEFINED ||
            !element.SemanticName)
        {
            fault = "an element's slot or format";
            break;
        }
        if (element.InputSlotClass == D3D11_INPUT_PER_INSTANCE_DATA && element.InstanceDataStepRate > 1)
        {
            fault = "an instance step rate above one";
            break;
        }
        const uint32_t offset = element.AlignedByteOffset == D3D11_APPEND_ALIGNED_ELEMENT ? appendAt[element.InputSlot]
                                                                                          : element.AlignedByteOffset;
        appendAt[element.InputSlot] = offset + info->bytesPerBlock;
        for (size_t j = 0; j < inputs.size(); ++j)
            if (inputs[j].semanticIndex == element.SemanticIndex &&
                strcasecmp(inputs[j].semantic.c_str(), element.SemanticName) == 0)
            {
                fed[j] = true;
                made->attributes.push_back(
                    VkVertexInputAttributeDescription{inputs[j].reg, element.InputSlot, format, offset});
                made->slotMask |= 1u << element.InputSlot;
                if (element.InputSlotClass == D3D11_INPUT_PER_INSTANCE_DATA)
                    made->instancedMask |= 1u << element.InputSlot;
            }
    }
    // Every input the program reads that the input assembler does not make itself needs an element.
    for (size_t j = 0; j < inputs.size() && !fault; ++j)
        if (!fed[j] && inputs[j].systemValue == 0)
            fault = "an input of the vertex shader that no element feeds";
    if (fault)
    {
        std::fprintf(stderr, "engine: Vulkan device: CreateInputLayout refused: %s\n", fault);
        made->Release();
        return E_INVALIDARG;
    }
    *layout = made;
    return S_OK;
}

HRESULT Device::CreateVertexShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage*,
                                   ID3D11VertexShader** shader)
{
    return MakeShader(mPipelines, dxbc::ProgramType::Vertex, bytecode, length, shader);
}

HRESULT Device::CreateGeometryShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage*,
                                     ID3D11GeometryShader** shader)
{
    return MakeShader(mPipelines, dxbc::ProgramType::Geometry, bytecode, length, shader);
}

HRESULT Device::CreatePixelShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage*, ID3D11PixelShader** shader)
{
    return MakeShader(mPipelines, dxbc::ProgramType::Pixel, bytecode, length, shader);
}

HRESULT Device::CreateHullShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage*, ID3D11HullShader** shader)
{
    return MakeShader(mPipelines, dxbc::ProgramType::Hull, bytecode, length, shader);
}

HRESULT Device::CreateDomainShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage*,
                                   ID3D11DomainShader** shader)
{
    return MakeShader(mPipelines, dxbc::ProgramType::Domain, bytecode, length, shader);
}

HRESULT Device::CreateComputeShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage*,
                                    ID3D11ComputeShader** shader)
{
    return MakeShader(mPipelines, dxbc::ProgramType::Compute, bytecode, length, shader);
}

HRESULT Device::CreateBlendState(const D3D11_BLEND_DESC* desc, ID3D11BlendState** state)
{
    return MakeState(desc, state);
}

HRESULT Device::CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc, ID3D11DepthStencilState** state)
{
    return MakeState(desc, state);
}

HRESULT Device::CreateRasterizerState(const D3D11_RASTERIZER_DESC* desc, ID3D11RasterizerState** state)
{
    return MakeState(desc, state);
}

namespace
{
VkSamplerAddressMode AddressOf(D3D11_TEXTURE_ADDRESS_MODE mode)
{
    switch (mode)
    {
    case D3D11_TEXTURE_ADDRESS_MIRROR:
    case D3D11_TEXTURE_ADDRESS_MIRROR_ONCE: return VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT;
    case D3D11_TEXTURE_ADDRESS_CLAMP: return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    case D3D11_TEXTURE_ADDRESS_BORDER: return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER;
    default: return VK_SAMPLER_ADDRESS_MODE_REPEAT;
    }
}
} // namespace

Sampler::~Sampler()
{
    if (sampler == VK_NULL_HANDLE)
        return;
    std::lock_guard<CoreLock> guard(core->lock);
    VkDevice device = core->device;
    VkSampler own = sampler;
    core->Defer([device, own] { vk.DestroySampler(device, own, nullptr); });
}

HRESULT Device::CreateSamplerState(const D3D11_SAMPLER_DESC* desc, ID3D11SamplerState** state)
{
    if (!desc || !state)
        return E_INVALIDARG;
    Sampler* made = new (std::nothrow) Sampler(mCore, *desc);
    if (!made)
        return E_OUTOFMEMORY;
    const VkPhysicalDeviceLimits& limits = mCore->properties.limits;
    const UINT filter = desc->Filter;
    VkSamplerCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    info.minFilter = (filter & 0x10) ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
    info.magFilter = (filter & 0x04) ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
    info.mipmapMode = (filter & 0x01) ? VK_SAMPLER_MIPMAP_MODE_LINEAR : VK_SAMPLER_MIPMAP_MODE_NEAREST;
    info.addressModeU = AddressOf(desc->AddressU);
    info.addressModeV = AddressOf(desc->AddressV);
    info.addressModeW = AddressOf(desc->AddressW);
    info.mipLodBias = std::clamp(desc->MipLODBias, -limits.maxSamplerLodBias, limits.maxSamplerLodBias);
    info.anisotropyEnable = (filter & 0x40) && mCore->features.samplerAnisotropy;
    info.maxAnisotropy = std::clamp(static_cast<float>(desc->MaxAnisotropy), 1.0f, limits.maxSamplerAnisotropy);
    info.compareEnable = (filter & 0x80) != 0;
    info.compareOp = desc->ComparisonFunc >= 1 && desc->ComparisonFunc <= 8
                         ? static_cast<VkCompareOp>(desc->ComparisonFunc - 1)
                         : VK_COMPARE_OP_NEVER;
    info.minLod = desc->MinLOD;
    info.maxLod = std::max(desc->MinLOD, desc->MaxLOD);
    // The nearest of the border colours Vulkan offers.
    const FLOAT* border = desc->BorderColor;
    info.borderColor = border[3] < 0.5f                           ? VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK
                       : border[0] + border[1] + border[2] < 1.5f ? VK_BORDER_COLOR_FLOAT_OPAQUE_BLACK
                                                                  : VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE;
    Lock guard(mCore->lock);
    if (vk.CreateSampler(mCore->device, &info, nullptr, &made->sampler) != VK_SUCCESS)
    {
        made->Release();
        return E_OUTOFMEMORY;
    }
    *state = made;
    return S_OK;
}

HRESULT Device::CreateQuery(const D3D11_QUERY_DESC* desc, ID3D11Query** query)
{
    if (!desc || !query)
        return E_INVALIDARG;
    return HandOut(new (std::nothrow) Query(*desc), query);
}

UINT Device::FormatSupport(DXGI_FORMAT format)
{
    const UINT support = d3d11formats::FormatSupport(format);
    const VkFormat vulkan = VulkanFormat(format, (support & D3D11_FORMAT_SUPPORT_DEPTH_STENCIL) != 0, mCore->physical);
    if (support == 0 || vulkan == VK_FORMAT_UNDEFINED)
        return 0;
    VkFormatProperties properties{};
    vk.GetPhysicalDeviceFormatProperties(mCore->physical, vulkan, &properties);
    return HonouredSupport(support, properties);
}

HRESULT Device::CheckFormatSupport(DXGI_FORMAT format, UINT* support)
{
    if (!support)
        return E_INVALIDARG;
    *support = FormatSupport(format);
    return *support ? S_OK : E_FAIL;
}

HRESULT Device::CheckMultisampleQualityLevels(DXGI_FORMAT format, UINT sampleCount, UINT* qualityLevels)
{
    if (!qualityLevels)
        return E_INVALIDARG;
    *qualityLevels = 0;
    const UINT support = FormatSupport(format);
    const bool countKnown = sampleCount == 1 || sampleCount == 2 || sampleCount == 4 || sampleCount == 8;
    if (!support || !countKnown)
        return S_OK;
    const VkPhysicalDeviceLimits& limits = mCore->properties.limits;
    const VkSampleCountFlags offered = (support & D3D11_FORMAT_SUPPORT_DEPTH_STENCIL)
                                           ? limits.framebufferDepthSampleCounts
                                           : limits.framebufferColorSampleCounts;
    const bool multisampled = (support & D3D11_FORMAT_SUPPORT_MULTISAMPLE_RENDERTARGET) != 0;
    if (sampleCount == 1 || (multisampled && (offered & sampleCount) != 0))
        *qualityLevels = 1;
    return S_OK;
}

HRESULT Device::CheckFeatureSupport(D3D11_FEATURE feature, void* data, UINT dataSize)
{
    if (!data)
        return E_INVALIDARG;
    if (feature == D3D11_FEATURE_D3D11_OPTIONS && dataSize == sizeof(D3D11_FEATURE_DATA_D3D11_OPTIONS))
    {
        // What the Vulkan device does as the engine asks: constant buffers by offset and range,
        // no-overwrite maps of dynamic buffers, copies and updates with flags.
        D3D11_FEATURE_DATA_D3D11_OPTIONS options{};
        options.OutputMergerLogicOp = mCore->features.logicOp;
        options.DiscardAPIsSeenByDriver = TRUE;
        options.FlagsForUpdateAndCopySeenByDriver = TRUE;
        options.CopyWithOverlap = FALSE;
        options.ConstantBufferPartialUpdate = TRUE;
        options.ConstantBufferOffsetting = TRUE;
        options.MapNoOverwriteOnDynamicConstantBuffer = TRUE;
        options.MapNoOverwriteOnDynamicBufferSRV = TRUE;
        options.ExtendedDoublesShaderInstructions = mCore->features.shaderFloat64;
        *static_cast<D3D11_FEATURE_DATA_D3D11_OPTIONS*>(data) = options;
        return S_OK;
    }
    if (feature == D3D11_FEATURE_FORMAT_SUPPORT && dataSize == sizeof(D3D11_FEATURE_DATA_FORMAT_SUPPORT))
    {
        auto* query = static_cast<D3D11_FEATURE_DATA_FORMAT_SUPPORT*>(data);
        query->OutFormatSupport = FormatSupport(query->InFormat);
        return query->OutFormatSupport ? S_OK : E_FAIL;
    }
    return E_INVALIDARG;
}

void Device::GetImmediateContext(ID3D11DeviceContext** context)
{
    if (!context)
        return;
    AddRef();
    *context = &mContext;
}

void Device::GetImmediateContext1(ID3D11DeviceContext1** context)
{
    if (!context)
        return;
    AddRef();
    *context = &mContext;
}

HRESULT Device::GetParent(REFIID riid, void** parent)
{
    if (!parent)
        return E_POINTER;
    *parent = nullptr;
    Adapter* adapter = new (std::nothrow) Adapter(mCore);
    if (!adapter)
        return E_OUTOFMEMORY;
    const HRESULT result = adapter->QueryInterface(riid, parent);
    adapter->Release();
    return result;
}

HRESULT Device::GetAdapter(IDXGIAdapter** adapter)
{
    return GetParent(IID_IDXGIAdapter, reinterpret_cast<void**>(adapter));
}

HRESULT Device::SetMaximumFrameLatency(UINT maxLatency)
{
    if (maxLatency > 16)
        return E_INVALIDARG;
    mFrameLatency = maxLatency == 0 ? 3 : maxLatency;
    return S_OK;
}

HRESULT Device::GetMaximumFrameLatency(UINT* maxLatency)
{
    if (!maxLatency)
        return E_INVALIDARG;
    *maxLatency = mFrameLatency;
    return S_OK;
}
} // namespace vkdev
