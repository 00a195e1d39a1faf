#include "vulkan/VulkanObjects.h"

#include "d3d11/recording/FormatTable.h"

#include <algorithm>
#include <cstring>

namespace vkdev
{
const IID kVulkanObjectId = {0x766b6f62, 0x6a65, 0x6374, {0x49, 0x6d, 0x70, 0x6c, 0x56, 0x75, 0x6c, 0x6b}};

namespace
{
// A DYNAMIC buffer's slices take at most this much memory together (and at least three slices).
constexpr VkDeviceSize kRingBytes = 8u << 20;
constexpr uint32_t kMaxSlices = 1024;

VkDeviceSize AlignUp(VkDeviceSize value, VkDeviceSize alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

bool BindHostMemory(Resource& resource, VkMemoryPropertyFlags preferred)
{
    Core& core = *resource.core;
    VkMemoryRequirements requirements{};
    vk.GetBufferMemoryRequirements(core.device, resource.buffer, &requirements);
    resource.memory = core.Allocate(
        requirements, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, preferred);
    void* mapped = nullptr;
    if (resource.memory == VK_NULL_HANDLE ||
        vk.BindBufferMemory(core.device, resource.buffer, resource.memory, 0) != VK_SUCCESS ||
        vk.MapMemory(core.device, resource.memory, 0, VK_WHOLE_SIZE, 0, &mapped) != VK_SUCCESS)
        return false;
    resource.mapped = static_cast<uint8_t*>(mapped);
    return true;
}

struct BindUsage
{
    UINT bind;
    VkImageUsageFlags usage;
    VkFormatFeatureFlags feature;
};

// The usage each bind flag gives an image, and the format feature a view needs to keep it.
constexpr BindUsage kBindUsages[] = {
    {D3D11_BIND_SHADER_RESOURCE, VK_IMAGE_USAGE_SAMPLED_BIT, VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT},
    {D3D11_BIND_RENDER_TARGET, VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT, VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT},
    {D3D11_BIND_DEPTH_STENCIL, VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT,
     VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT},
    {D3D11_BIND_UNORDERED_ACCESS, VK_IMAGE_USAGE_STORAGE_BIT, VK_FORMAT_FEATURE_STORAGE_IMAGE_BIT},
};

// The usage a view of the image may carry: the image's, less what the view's format cannot do (an
// sRGB view of a storage image is sampled or rendered to, never stored to). False when that is all
// of the image's usage, which needs no restriction.
bool RestrictedViewUsage(const Resource& resource, VkFormat format, VkImageUsageFlags& usage)
{
    VkFormatProperties properties{};
    vk.GetPhysicalDeviceFormatProperties(resource.core->physical, format, &properties);
    usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    bool restricted = false;
    for (const BindUsage& row : kBindUsages)
    {
        if ((resource.bindFlags & row.bind) == 0)
            continue;
        if ((properties.optimalTilingFeatures & row.feature) != 0)
            usage |= row.usage;
        else
            restricted = true;
    }
    return restricted;
}
} // namespace

Resource::~Resource()
{
    if (!core)
        return;
    std::lock_guard<CoreLock> guard(core->lock);
    VkDevice device = core->device;
    VkBuffer ownBuffer = buffer;
    VkImage ownImage = image;
    VkDeviceMemory ownMemory = memory;
    // Work still pending may use it: it goes when the work recorded so far has completed.
    core->Defer([device, ownBuffer, ownImage, ownMemory] {
        if (ownBuffer != VK_NULL_HANDLE)
            vk.DestroyBuffer(device, ownBuffer, nullptr);
        if (ownImage != VK_NULL_HANDLE)
            vk.DestroyImage(device, ownImage, nullptr);
        if (ownMemory != VK_NULL_HANDLE)
            vk.FreeMemory(device, ownMemory, nullptr);
    });
}

VkImageAspectFlags Resource::Aspects() const
{
    if (!IsDepthFormat(vkFormat))
        return VK_IMAGE_ASPECT_COLOR_BIT;
    return HasStencil(vkFormat) ? VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT : VK_IMAGE_ASPECT_DEPTH_BIT;
}

Resource* AsResource(ID3D11Resource* resource)
{
    void* implementation = nullptr;
    if (!resource || FAILED(resource->QueryInterface(kVulkanObjectId, &implementation)))
        return nullptr;
    return static_cast<Resource*>(implementation);
}

bool Resource::MakeBuffer(const D3D11_BUFFER_DESC& desc)
{
    dimension = D3D11_RESOURCE_DIMENSION_BUFFER;
    usage = desc.Usage;
    cpuAccess = desc.CPUAccessFlags;
    bindFlags = desc.BindFlags;
    width = desc.ByteWidth;
    structureStride = desc.StructureByteStride;
    sliceSize = desc.ByteWidth;
    uint32_t sliceCount = 1;
    if (usage == D3D11_USAGE_DYNAMIC)
    {
        const VkPhysicalDeviceLimits& limits = core->properties.limits;
        const VkDeviceSize alignment =
            std::max<VkDeviceSize>({limits.minUniformBufferOffsetAlignment, limits.minStorageBufferOffsetAlignment,
                                    limits.minTexelBufferOffsetAlignment, 256});
        sliceSize = AlignUp(desc.ByteWidth, alignment);
        sliceCount = static_cast<uint32_t>(std::clamp<VkDeviceSize>(kRingBytes / sliceSize, 3, kMaxSlices));
        // Views of a buffer name one place in it, so a buffer that shaders read or write through
        // views keeps one slice: a discard then waits for the work that uses it instead of moving.
        if (bindFlags & (D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_UNORDERED_ACCESS))
            sliceCount = 1;
    }
    // A buffer discarded once a frame needs a slice for each frame in flight and the one being
    // recorded: the ring starts round that many.
    ring.Init(sliceCount, static_cast<uint32_t>(Core::kFramesAhead + 1));
    VkBufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    info.size = sliceSize * sliceCount;
    info.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT |
                 VK_BUFFER_USAGE_VERTEX_BUFFER_BIT | VK_BUFFER_USAGE_INDEX_BUFFER_BIT |
                 VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT | VK_BUFFER_USAGE_STORAGE_BUFFER_BIT |
                 VK_BUFFER_USAGE_INDIRECT_BUFFER_BIT | VK_BUFFER_USAGE_UNIFORM_TEXEL_BUFFER_BIT |
                 VK_BUFFER_USAGE_STORAGE_TEXEL_BUFFER_BIT;
    if (vk.CreateBuffer(core->device, &info, nullptr, &buffer) != VK_SUCCESS)
        return false;
    return BindHostMemory(*this, usage == D3D11_USAGE_DEFAULT || usage == D3D11_USAGE_IMMUTABLE
                                     ? VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT
                                     : VK_MEMORY_PROPERTY_HOST_CACHED_BIT);
}

bool Resource::MakeTexture(DXGI_FORMAT dxgiFormat, UINT bind, UINT misc, uint32_t sampleCount)
{
    format = dxgiFormat;
    bindFlags = bind;
    const d3d11formats::FormatInfo* info = d3d11formats::FindFormat(dxgiFormat);
    vkFormat = VulkanFormat(dxgiFormat, (bind & D3D11_BIND_DEPTH_STENCIL) != 0, core->physical);
    if (!info || vkFormat == VK_FORMAT_UNDEFINED)
        return false;
    blockSize = info->blockSize;
    bytesPerBlock = info->bytesPerBlock;
    if (usage == D3D11_USAGE_STAGING)
    {
        // Subresources one after another (mips inner, array slices outer), rows of whole blocks.
        VkDeviceSize offset = 0;
        const VkDeviceSize alignment = std::max<VkDeviceSize>(16, bytesPerBlock * 4);
        for (uint32_t slice = 0; slice < arraySize; ++slice)
            for (uint32_t mip = 0; mip < mipLevels; ++mip)
            {
                HostSubresource sub;
                sub.width = MipWidth(mip);
                sub.height = MipHeight(mip);
                sub.depth = MipDepth(mip);
                sub.rowPitch = d3d11formats::RowBytes(*info, sub.width);
                sub.slicePitch = sub.rowPitch * d3d11formats::BlockRows(*info, sub.height);
                offset = AlignUp(offset, alignment);
                sub.offset = offset;
                offset += static_cast<VkDeviceSize>(sub.slicePitch) * sub.depth;
                hostSubresources.push_back(sub);
            }
        VkBufferCreateInfo bufferInfo{};
        bufferInfo.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
        bufferInfo.size = std::max<VkDeviceSize>(offset, 4);
        bufferInfo.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT;
        if (vk.CreateBuffer(core->device, &bufferInfo, nullptr, &buffer) != VK_SUCCESS)
            return false;
        return BindHostMemory(*this, VK_MEMORY_PROPERTY_HOST_CACHED_BIT);
    }

    samples = sampleCount;
    const bool depthFormat = IsDepthFormat(vkFormat);
    VkImageCreateInfo imageInfo{};
    imageInfo.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    imageInfo.imageType = dimension == D3D11_RESOURCE_DIMENSION_TEXTURE3D ? VK_IMAGE_TYPE_3D : VK_IMAGE_TYPE_2D;
    imageInfo.format = vkFormat;
    imageInfo.extent = {width, height, depth};
    imageInfo.mipLevels = mipLevels;
    imageInfo.arrayLayers = arraySize;
    imageInfo.samples = static_cast<VkSampleCountFlagBits>(sampleCount);
    imageInfo.tiling = VK_IMAGE_TILING_OPTIMAL;
    imageInfo.usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    for (const BindUsage& row : kBindUsages)
        if (bind & row.bind)
            imageInfo.usage |= row.usage;
    if (!depthFormat)
        imageInfo.flags |= VK_IMAGE_CREATE_MUTABLE_FORMAT_BIT;
    if ((misc & D3D11_RESOURCE_MISC_TEXTURECUBE) && arraySize % 6 == 0 && width == height)
        imageInfo.flags |= VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT;
    imageInfo.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    VkImageFormatProperties limits{};
    if (vk.GetPhysicalDeviceImageFormatProperties(core->physical, imageInfo.format, imageInfo.imageType,
                                                  imageInfo.tiling, imageInfo.usage, imageInfo.flags,
                                                  &limits) != VK_SUCCESS ||
        (limits.sampleCounts & imageInfo.samples) == 0 || limits.maxMipLevels < mipLevels ||
        limits.maxArrayLayers < arraySize || limits.maxExtent.width < width || limits.maxExtent.height < height ||
        limits.maxExtent.depth < depth)
        return false;
    if (vk.CreateImage(core->device, &imageInfo, nullptr, &image) != VK_SUCCESS)
        return false;
    VkMemoryRequirements requirements{};
    vk.GetImageMemoryRequirements(core->device, image, &requirements);
    memory = core->Allocate(requirements, 0, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    if (memory == VK_NULL_HANDLE || vk.BindImageMemory(core->device, image, memory, 0) != VK_SUCCESS)
        return false;
    // Into the one layout it keeps.
    VkImageMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    barrier.srcAccessMask = 0;
    barrier.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
    barrier.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    barrier.newLayout = VK_IMAGE_LAYOUT_GENERAL;
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = image;
    barrier.subresourceRange = {Aspects(), 0, mipLevels, 0, arraySize};
    VkCommandBuffer commands = core->Commands();
    if (commands == VK_NULL_HANDLE)
        return false;
    vk.CmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 0,
                          nullptr, 0, nullptr, 1, &barrier);
    lastWrite = lastUse = core->RecordingSerial();
    return true;
}

bool MakeImageView(Resource& resource, DXGI_FORMAT viewFormat, VkImageViewType type,
                   const VkImageSubresourceRange& range, VkImageView& view)
{
    VkImageViewCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    info.image = resource.image;
    info.viewType = type;
    info.format = IsDepthFormat(resource.vkFormat)
                      ? resource.vkFormat
                      : VulkanFormat(viewFormat != DXGI_FORMAT_UNKNOWN ? viewFormat : resource.format, false,
                                     resource.core->physical);
    info.components = {VK_COMPONENT_SWIZZLE_IDENTITY, VK_COMPONENT_SWIZZLE_IDENTITY, VK_COMPONENT_SWIZZLE_IDENTITY,
                       VK_COMPONENT_SWIZZLE_IDENTITY};
    info.subresourceRange = range;
    if (info.format == VK_FORMAT_UNDEFINED || resource.image == VK_NULL_HANDLE)
        return false;
    VkImageViewUsageCreateInfo usage{};
    usage.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_USAGE_CREATE_INFO;
    if (RestrictedViewUsage(resource, info.format, usage.usage))
        info.pNext = &usage;
    return vk.CreateImageView(resource.core->device, &info, nullptr, &view) == VK_SUCCESS;
}

void ClearToZero(Resource& resource)
{
    Core& core = *resource.core;
    if (resource.InHostMemory())
    {
        VkDeviceSize end = 0;
        for (const HostSubresource& sub : resource.hostSubresources)
            end = std::max<VkDeviceSize>(end, sub.offset + static_cast<VkDeviceSize>(sub.slicePitch) * sub.depth);
        std::memset(resource.mapped, 0, static_cast<size_t>(end));
        return;
    }
    if (resource.blockSize > 1)
    {
        // Block-compressed images cannot be cleared: each subresource gets a copy of zero blocks.
        const uint32_t blocksWide = (resource.MipWidth(0) + resource.blockSize - 1) / resource.blockSize;
        const uint32_t blockRows = (resource.MipHeight(0) + resource.blockSize - 1) / resource.blockSize;
        const std::vector<uint8_t> zeros(static_cast<size_t>(blocksWide) * resource.bytesPerBlock * blockRows *
                                         resource.MipDepth(0));
        for (UINT subresource = 0; subresource < resource.mipLevels * resource.arraySize; ++subresource)
            RecordUpload(resource, subresource, nullptr, zeros.data(), 0, 0);
        return;
    }
    VkCommandBuffer commands = core.Commands();
    if (commands == VK_NULL_HANDLE)
        return;
    const VkImageSubresourceRange range{resource.Aspects(), 0, resource.mipLevels, 0, resource.arraySize};
    if (IsDepthFormat(resource.vkFormat))
    {
        const VkClearDepthStencilValue zero{0.0f, 0};
        vk.CmdClearDepthStencilImage(commands, resource.image, VK_IMAGE_LAYOUT_GENERAL, &zero, 1, &range);
    }
    else
    {
        const VkClearColorValue zero{};
        vk.CmdClearColorImage(commands, resource.image, VK_IMAGE_LAYOUT_GENERAL, &zero, 1, &range);
    }
    VkMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_MEMORY_BARRIER;
    barrier.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
    vk.CmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 1, &barrier,
                          0, nullptr, 0, nullptr);
    resource.lastWrite = resource.lastUse = core.RecordingSerial();
}

void ZeroNewTexture(Resource& resource)
{
    // Host memory is mapped by the caller directly, and block-compressed images are filled through
    // uploads: both are filled now.
    if (resource.InHostMemory() || resource.blockSize > 1 || resource.image == VK_NULL_HANDLE)
        ClearToZero(resource);
    else
        resource.zeroPending.store(true, std::memory_order_release);
}

void ZeroIfPending(Resource* resource)
{
    if (!resource || !resource->zeroPending.load(std::memory_order_acquire))
        return;
    std::lock_guard<CoreLock> guard(resource->core->lock);
    if (resource->zeroPending.exchange(false, std::memory_order_acq_rel))
        ClearToZero(*resource);
}

void RecordUpload(Resource& resource, UINT subresource, const D3D11_BOX* box, const void* data, UINT rowPitch,
                  UINT depthPitch)
{
    Core& core = *resource.core;
    const uint8_t* source = static_cast<const uint8_t*>(data);
    if (!source)
        return;
    if (resource.IsBuffer())
    {
        const uint32_t left = box ? std::min(box->left, resource.width) : 0;
        const uint32_t right = box ? std::min(box->right, resource.width) : resource.width;
        if (right <= left)
            return;
        VkBuffer upload = core.UploadBuffer(source, right - left);
        VkCommandBuffer commands = core.Commands();
        if (upload == VK_NULL_HANDLE || commands == VK_NULL_HANDLE)
            return;
        VkBufferCopy region{0, resource.CurrentOffset() + left, right - left};
        vk.CmdCopyBuffer(commands, upload, resource.buffer, 1, &region);
        resource.lastWrite = resource.lastUse = core.RecordingSerial();
        return;
    }
    uint32_t mip = 0;
    uint32_t slice = 0;
    SplitSubresource(resource, subresource, mip, slice);
    if (slice >= resource.arraySize)
        return;
    const uint32_t block = resource.blockSize;
    const uint32_t mipWidth = resource.MipWidth(mip);
    const uint32_t mipHeight = resource.MipHeight(mip);
    const uint32_t mipDepth = resource.MipDepth(mip);
    D3D11_BOX whole{0, 0, 0, mipWidth, mipHeight, mipDepth};
    D3D11_BOX area = box ? *box : whole;
    area.right = std::min(area.right, mipWidth);
    area.bottom = std::min(area.bottom, mipHeight);
    area.back = std::min(area.back, mipDepth);
    if (area.right <= area.left || area.bottom <= area.top || area.back <= area.front)
        return;
    const uint32_t blocksWide = (area.right - area.left + block - 1) / block;
    const uint32_t blockRows = (area.bottom - area.top + block - 1) / block;
    const uint32_t rowBytes = blocksWide * resource.bytesPerBlock;
    const uint32_t sourceRowPitch = rowPitch ? rowPitch : rowBytes;
    const uint32_t sourceDepthPitch = depthPitch ? depthPitch : sourceRowPitch * blockRows;
    const uint32_t slices = area.back - area.front;
    if (resource.InHostMemory())
    {
        const HostSubresource& sub = resource.hostSubresources[subresource];
        core.WaitFor(resource.lastUse);
        for (uint32_t z = 0; z < slices; ++z)
            for (uint32_t row = 0; row < blockRows; ++row)
                std::memcpy(resource.mapped + sub.offset + static_cast<size_t>(area.front + z) * sub.slicePitch +
                                static_cast<size_t>(area.top / block + row) * sub.rowPitch +
                                static_cast<size_t>(area.left / block) * resource.bytesPerBlock,
                            source + static_cast<size_t>(z) * sourceDepthPitch +
                                static_cast<size_t>(row) * sourceRowPitch,
                            rowBytes);
        return;
    }
    std::vector<uint8_t> tight(static_cast<size_t>(rowBytes) * blockRows * slices);
    for (uint32_t z = 0; z < slices; ++z)
        for (uint32_t row = 0; row < blockRows; ++row)
            std::memcpy(tight.data() + (static_cast<size_t>(z) * blockRows + row) * rowBytes,
                        source + static_cast<size_t>(z) * sourceDepthPitch + static_cast<size_t>(row) * sourceRowPitch,
                        rowBytes);
    VkBuffer upload = core.UploadBuffer(tight.data(), tight.size());
    VkCommandBuffer commands = core.Commands();
    if (upload == VK_NULL_HANDLE || commands == VK_NULL_HANDLE)
        return;
    VkBufferImageCopy region{};
    region.imageSubresource = {resource.Aspects() & ~VkImageAspectFlags(VK_IMAGE_ASPECT_STENCIL_BIT), mip, slice, 1};
    region.imageOffset = {static_cast<int32_t>(area.left), static_cast<int32_t>(area.top),
                          static_cast<int32_t>(area.front)};
    region.imageExtent = {area.right - area.left, area.bottom - area.top, slices};
    vk.CmdCopyBufferToImage(commands, upload, resource.image, VK_IMAGE_LAYOUT_GENERAL, 1, &region);
    resource.lastWrite = resource.lastUse = core.RecordingSerial();
}
} // namespace vkdev
