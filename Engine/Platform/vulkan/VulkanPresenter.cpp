#include "vulkan/VulkanPresenter.h"

#include "vulkan/VulkanObjects.h"

#include <algorithm>
#include <cstdio>

namespace vkdev
{
namespace
{
using Lock = std::lock_guard<CoreLock>;

// How long a present waits for an image before the window skips that frame.
constexpr uint64_t kAcquireTimeoutNs = 2'000'000'000;

VkFormatFeatureFlags OptimalFeatures(VkPhysicalDevice physical, VkFormat format)
{
    VkFormatProperties properties{};
    vk.GetPhysicalDeviceFormatProperties(physical, format, &properties);
    return properties.optimalTilingFeatures;
}

void Transition(VkCommandBuffer commands, VkImage image, VkImageLayout from, VkImageLayout to, VkAccessFlags srcAccess,
                VkAccessFlags dstAccess, VkPipelineStageFlags dstStage)
{
    VkImageMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    barrier.srcAccessMask = srcAccess;
    barrier.dstAccessMask = dstAccess;
    barrier.oldLayout = from;
    barrier.newLayout = to;
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = image;
    barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    // The transfer stage is where the submission waits for the acquired image.
    vk.CmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TRANSFER_BIT, dstStage, 0, 0, nullptr, 0, nullptr, 1, &barrier);
}
} // namespace

Presenter::Presenter(std::shared_ptr<Core> core, uint32_t imageCount)
    : mCore(std::move(core)), mImageCount(std::max(imageCount, 2u))
{
    Lock guard(mCore->lock);
    // The window is about to close: the swap chain goes before the surface and the window.
    mCore->letGoOfSurface = [this] { Destroy(); };
}

Presenter::~Presenter()
{
    Lock guard(mCore->lock);
    mCore->letGoOfSurface = nullptr;
    if (mMissed > 0)
        std::fprintf(stderr, "engine: Vulkan device: %llu of %llu presents did not reach the window\n",
                     static_cast<unsigned long long>(mMissed), static_cast<unsigned long long>(mMissed + mReached));
    Destroy();
    for (const Acquire& acquire : mAcquires)
        mFreeAcquires.push_back(acquire.semaphore);
    mAcquires.clear();
    for (VkSemaphore semaphore : mFreeAcquires)
        vk.DestroySemaphore(mCore->device, semaphore, nullptr);
}

void Presenter::Note(const std::string& why)
{
    if (mNoted)
        return;
    mNoted = true;
    std::fprintf(stderr, "engine: Vulkan device: the window shows nothing: %s\n", why.c_str());
}

void Presenter::Destroy()
{
    Core& core = *mCore;
    if (mSwapchain == VK_NULL_HANDLE && mBlitDone.empty())
        return;
    // Blits and presents still pending use the images and semaphores.
    vk.DeviceWaitIdle(core.device);
    core.IsComplete(core.SubmittedSerial());
    for (VkSemaphore semaphore : mBlitDone)
        vk.DestroySemaphore(core.device, semaphore, nullptr);
    mBlitDone.clear();
    mImages.clear();
    if (mSwapchain != VK_NULL_HANDLE)
        vk.DestroySwapchainKHR(core.device, mSwapchain, nullptr);
    mSwapchain = VK_NULL_HANDLE;
}

bool Presenter::Make()
{
    Core& core = *mCore;
    Destroy();
    mStale = false;
    mMinimised = false;
    if (core.surface == VK_NULL_HANDLE)
        return false; // the window has closed
    VkSurfaceCapabilitiesKHR capabilities{};
    VkResult result = vk.GetPhysicalDeviceSurfaceCapabilitiesKHR(core.physical, core.surface, &capabilities);
    if (result != VK_SUCCESS)
    {
        Note("its surface answers no capabilities (result " + std::to_string(result) + ")");
        return false;
    }
    VkExtent2D extent = capabilities.currentExtent;
    // A surface whose size its swap chain sets takes the size it had, within its limits.
    if (extent.width == UINT32_MAX)
        extent = {std::clamp(mExtent.width, capabilities.minImageExtent.width, capabilities.maxImageExtent.width),
                  std::clamp(mExtent.height, capabilities.minImageExtent.height, capabilities.maxImageExtent.height)};
    // Minimised: nothing to show in until it has a size again.
    mMinimised = extent.width == 0 || extent.height == 0;
    if (mMinimised)
        return false;
    if ((capabilities.supportedUsageFlags & VK_IMAGE_USAGE_TRANSFER_DST_BIT) == 0)
    {
        Note("its surface's images take no transfers");
        return false;
    }
    uint32_t count = 0;
    vk.GetPhysicalDeviceSurfaceFormatsKHR(core.physical, core.surface, &count, nullptr);
    std::vector<VkSurfaceFormatKHR> formats(count);
    vk.GetPhysicalDeviceSurfaceFormatsKHR(core.physical, core.surface, &count, formats.data());
    formats.resize(count);
    if (formats.empty())
    {
        Note("its surface offers no format");
        return false;
    }
    VkSurfaceFormatKHR chosen = formats.front();
    for (const VkSurfaceFormatKHR& format : formats)
        if (format.format == VK_FORMAT_B8G8R8A8_UNORM)
        {
            chosen = format;
            break;
        }
    uint32_t images = std::max(capabilities.minImageCount, mImageCount);
    if (capabilities.maxImageCount != 0)
        images = std::min(images, capabilities.maxImageCount);
    const VkCompositeAlphaFlagsKHR alphas = capabilities.supportedCompositeAlpha;
    const VkCompositeAlphaFlagBitsKHR alpha = (alphas & VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR) != 0
                                                  ? VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR
                                                  : static_cast<VkCompositeAlphaFlagBitsKHR>(alphas & (~alphas + 1));

    VkSwapchainCreateInfoKHR info{};
    info.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR;
    info.surface = core.surface;
    info.minImageCount = images;
    info.imageFormat = chosen.format;
    info.imageColorSpace = chosen.colorSpace;
    info.imageExtent = extent;
    info.imageArrayLayers = 1;
    info.imageUsage = VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.preTransform = capabilities.currentTransform;
    info.compositeAlpha = alpha;
    info.presentMode = VK_PRESENT_MODE_FIFO_KHR;
    info.clipped = VK_TRUE;
    result = vk.CreateSwapchainKHR(core.device, &info, nullptr, &mSwapchain);
    if (result != VK_SUCCESS)
    {
        mSwapchain = VK_NULL_HANDLE;
        Note("no swap chain could be made on its surface (result " + std::to_string(result) + ")");
        return false;
    }
    mFormat = chosen.format;
    mExtent = extent;
    count = 0;
    vk.GetSwapchainImagesKHR(core.device, mSwapchain, &count, nullptr);
    mImages.resize(count);
    vk.GetSwapchainImagesKHR(core.device, mSwapchain, &count, mImages.data());
    mImages.resize(count);
    VkSemaphoreCreateInfo semaphoreInfo{};
    semaphoreInfo.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
    mBlitDone.assign(count, VK_NULL_HANDLE);
    for (VkSemaphore& semaphore : mBlitDone)
        if (vk.CreateSemaphore(core.device, &semaphoreInfo, nullptr, &semaphore) != VK_SUCCESS)
        {
            Destroy();
            return false;
        }
    return true;
}

void Presenter::Remake()
{
    Lock guard(mCore->lock);
    if (!mCore->lost)
        Make();
}

VkSemaphore Presenter::TakeAcquireSemaphore()
{
    // The submission that waited for it has completed: it is unsignalled and free again.
    while (!mAcquires.empty() && mCore->IsComplete(mAcquires.front().serial))
    {
        mFreeAcquires.push_back(mAcquires.front().semaphore);
        mAcquires.pop_front();
    }
    if (!mFreeAcquires.empty())
    {
        const VkSemaphore semaphore = mFreeAcquires.back();
        mFreeAcquires.pop_back();
        return semaphore;
    }
    VkSemaphoreCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
    VkSemaphore semaphore = VK_NULL_HANDLE;
    if (vk.CreateSemaphore(mCore->device, &info, nullptr, &semaphore) != VK_SUCCESS)
        return VK_NULL_HANDLE;
    return semaphore;
}

bool Presenter::RecordBlit(Resource& backBuffer, uint32_t index)
{
    Core& core = *mCore;
    VkCommandBuffer commands = core.Commands();
    if (commands == VK_NULL_HANDLE)
        return false;
    const VkImage image = mImages[index];
    Transition(commands, image, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 0,
               VK_ACCESS_TRANSFER_WRITE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT);
    VkImageBlit region{};
    region.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.srcOffsets[1] = {static_cast<int32_t>(backBuffer.width), static_cast<int32_t>(backBuffer.height), 1};
    region.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.dstOffsets[1] = {static_cast<int32_t>(mExtent.width), static_cast<int32_t>(mExtent.height), 1};
    // Stretched to the window as DXGI's scaling does, smoothly where the format filters.
    const bool sameSize = backBuffer.width == mExtent.width && backBuffer.height == mExtent.height;
    const bool filters =
        (OptimalFeatures(core.physical, backBuffer.vkFormat) & VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT) != 0;
    vk.CmdBlitImage(commands, backBuffer.image, VK_IMAGE_LAYOUT_GENERAL, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1,
                    &region, !sameSize && filters ? VK_FILTER_LINEAR : VK_FILTER_NEAREST);
    Transition(commands, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR,
               VK_ACCESS_TRANSFER_WRITE_BIT, 0, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT);
    backBuffer.lastUse = core.RecordingSerial();
    return true;
}

HRESULT Presenter::Show(Resource& backBuffer)
{
    Lock guard(mCore->lock);
    // A window that has closed shows nothing, and misses nothing.
    if (mCore->surface == VK_NULL_HANDLE)
        return mCore->lost ? DXGI_ERROR_DEVICE_REMOVED : S_OK;
    Outcome outcome = Outcome::Missed;
    const HRESULT result = Deliver(backBuffer, outcome);
    if (outcome != Outcome::NothingToShowIn)
        ++(outcome == Outcome::Reached ? mReached : mMissed);
    return result;
}

HRESULT Presenter::Deliver(Resource& backBuffer, Outcome& outcome)
{
    Core& core = *mCore;
    if (core.lost)
        return DXGI_ERROR_DEVICE_REMOVED;
    if (backBuffer.image == VK_NULL_HANDLE || backBuffer.samples != 1)
        return S_OK;
    if (mExtent.width == 0)
        mExtent = {backBuffer.width, backBuffer.height};
    if ((mSwapchain == VK_NULL_HANDLE || mStale) && !Make())
    {
        if (mMinimised)
            outcome = Outcome::NothingToShowIn;
        return S_OK;
    }
    if ((OptimalFeatures(core.physical, backBuffer.vkFormat) & VK_FORMAT_FEATURE_BLIT_SRC_BIT) == 0 ||
        (OptimalFeatures(core.physical, mFormat) & VK_FORMAT_FEATURE_BLIT_DST_BIT) == 0)
    {
        Note("the back buffer's format cannot be blitted into the surface's");
        return S_OK;
    }
    const VkSemaphore acquired = TakeAcquireSemaphore();
    if (acquired == VK_NULL_HANDLE)
        return E_OUTOFMEMORY;
    uint32_t index = 0;
    VkResult result = VK_ERROR_OUT_OF_DATE_KHR;
    // Out of date: the window changed under the swap chain; made again, it gets one more try.
    for (int attempt = 0; attempt < 2 && result == VK_ERROR_OUT_OF_DATE_KHR; ++attempt)
    {
        if (attempt > 0 && !Make())
            break;
        result = vk.AcquireNextImageKHR(core.device, mSwapchain, kAcquireTimeoutNs, acquired, VK_NULL_HANDLE, &index);
    }
    if (result != VK_SUCCESS && result != VK_SUBOPTIMAL_KHR)
    {
        // Nothing signals the semaphore: it is free again.
        mFreeAcquires.push_back(acquired);
        if (result == VK_ERROR_DEVICE_LOST)
        {
            core.lost = true;
            return DXGI_ERROR_DEVICE_REMOVED;
        }
        mStale = result == VK_ERROR_OUT_OF_DATE_KHR || result == VK_ERROR_SURFACE_LOST_KHR;
        return S_OK;
    }
    // Still shown, but the swap chain no longer matches the window: made again before the next.
    mStale = result == VK_SUBOPTIMAL_KHR;
    if (!RecordBlit(backBuffer, index))
    {
        // The image is acquired and the semaphore will signal: both go with the swap chain.
        Destroy();
        vk.DestroySemaphore(core.device, acquired, nullptr);
        return E_OUTOFMEMORY;
    }
    const HRESULT submitted = core.Submit(acquired, mBlitDone[index]);
    mAcquires.push_back(Acquire{acquired, core.SubmittedSerial()});
    if (FAILED(submitted))
        return submitted;
    VkPresentInfoKHR present{};
    present.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
    present.waitSemaphoreCount = 1;
    present.pWaitSemaphores = &mBlitDone[index];
    present.swapchainCount = 1;
    present.pSwapchains = &mSwapchain;
    present.pImageIndices = &index;
    result = vk.QueuePresentKHR(core.queue, &present);
    if (result == VK_ERROR_DEVICE_LOST)
    {
        core.lost = true;
        return DXGI_ERROR_DEVICE_REMOVED;
    }
    if (result == VK_SUCCESS || result == VK_SUBOPTIMAL_KHR)
        outcome = Outcome::Reached;
    if (result != VK_SUCCESS)
        mStale = true;
    return S_OK;
}
} // namespace vkdev
