#pragma once

// The window's side of a swap chain of the Vulkan device: a Vulkan swap chain on the core's surface
// (a B8G8R8A8 UNORM format when the surface offers one, FIFO), into which each present blits the
// back buffer (an image of the device, R8G8B8A8 as the swap chain was asked, which the frame dumps
// read), converting its format and stretching it to the surface's size. The blit waits for the
// acquired image and signals that image's semaphore, for which its present waits. A surface out of
// date or no longer matching makes the swap chain again before the next present; a window of no
// size (minimised) shows nothing until it has one.

#include "vulkan/VulkanCore.h"

#include <deque>

namespace vkdev
{
class Resource;

class Presenter
{
public:
    // `imageCount`: the images the swap chain asked for (the surface may want more).
    Presenter(std::shared_ptr<Core> core, uint32_t imageCount);
    // Waits for the device, then destroys the swap chain (the surface stays with the core).
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // Shows the back buffer in the window. S_OK also when the window shows nothing this time (no
    // size, out of date twice, no image in time, closed); DXGI_ERROR_DEVICE_REMOVED once the device
    // is lost. Presents that did not reach the open window (of some size) are counted, and said at
    // the end.
    HRESULT Show(Resource& backBuffer);
    // Makes the swap chain again at the surface's size (the back buffers were resized).
    void Remake();

private:
    struct Acquire
    {
        VkSemaphore semaphore = VK_NULL_HANDLE;
        uint64_t serial = 0; // the submission that waits for it
    };

    enum class Outcome
    {
        Reached,
        Missed,
        NothingToShowIn, // a window of no size
    };
    HRESULT Deliver(Resource& backBuffer, Outcome& outcome);
    // False when there is nothing to present to now (no size) or the surface refuses.
    bool Make();
    void Destroy();
    VkSemaphore TakeAcquireSemaphore();
    // Records the blit of the back buffer into image `index`, between the layouts the present needs.
    bool RecordBlit(Resource& backBuffer, uint32_t index);
    // Says once why the window shows nothing.
    void Note(const std::string& why);

    std::shared_ptr<Core> mCore;
    uint32_t mImageCount;
    VkSwapchainKHR mSwapchain = VK_NULL_HANDLE;
    VkFormat mFormat = VK_FORMAT_UNDEFINED;
    VkExtent2D mExtent{};
    std::vector<VkImage> mImages;
    // One per image: the blit into it signals it, its present waits for it.
    std::vector<VkSemaphore> mBlitDone;
    // Acquire semaphores in use until the submission that waits for them completes.
    std::deque<Acquire> mAcquires;
    std::vector<VkSemaphore> mFreeAcquires;
    uint64_t mReached = 0;
    uint64_t mMissed = 0;
    bool mStale = false;
    bool mMinimised = false;
    bool mNoted = false;
};
} // namespace vkdev
