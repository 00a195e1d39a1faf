#pragma once

// What every object of the Vulkan device shares: the instance, the physical and logical device, the
// one queue, the command buffer being recorded and the submissions in flight, each with a fence and
// a serial number. Work recorded now belongs to serial `RecordingSerial()`; a serial is complete
// when its fence has signalled. Memory and objects that pending work may still use are released
// once the serial that last used them completes. One lock guards it all: the device makes objects
// on any thread while the immediate context records.

#include "d3d11/D3D11.h"
#include "vulkan/CoreLock.h"
#include "vulkan/VulkanLibrary.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vkdev
{
// The Vulkan format a DXGI format is made with (a typeless one as a typed member of its family,
// a depth one as the depth format the device offers), or VK_FORMAT_UNDEFINED.
VkFormat VulkanFormat(DXGI_FORMAT format, bool depthBinding, VkPhysicalDevice physical);
bool IsDepthFormat(VkFormat format);
bool HasStencil(VkFormat format);
bool IsIntegerFormat(DXGI_FORMAT format, bool& isSigned);

class Core
{
public:
    // Instance, physical device (the first of the most capable type), logical device and queue.
    // With `window`, also the surface of the window system's window, which the queue then presents
    // to (the instance enables the surface extensions the window names, the device swap chains).
    static HRESULT Make(bool validation, bool window, std::shared_ptr<Core>& out, std::string& missing);
    ~Core();

    CoreLock lock;
    VkInstance instance = VK_NULL_HANDLE;
    VkDebugUtilsMessengerEXT messenger = VK_NULL_HANDLE;
    VkPhysicalDevice physical = VK_NULL_HANDLE;
    VkPhysicalDeviceProperties properties{};
    VkPhysicalDeviceMemoryProperties memory{};
    VkPhysicalDeviceFeatures features{};
    VkDevice device = VK_NULL_HANDLE;
    uint32_t family = 0;
    VkQueue queue = VK_NULL_HANDLE;
    VkCommandPool pool = VK_NULL_HANDLE;
    bool lost = false;
    // The window's surface (null when headless or once the window has closed), destroyed after the
    // device or when the window is about to close, and how the swap chain that shows its frames
    // there now lets go of it (a surface has one at a time; empty when none does).
    VkSurfaceKHR surface = VK_NULL_HANDLE;
    std::function<void()> letGoOfSurface;
    // The window is closing: what presents to it lets go, then the surface goes.
    void ReleaseSurface();

    // The command buffer being recorded (begun on first use), with a barrier that orders it after
    // everything recorded before.
    VkCommandBuffer Commands();
    // The command buffer being recorded, with no barrier: for draws inside the open render pass.
    VkCommandBuffer Recording() const { return mRecording; }
    // How many times `Commands()` has handed out the command buffer: every piece of work recorded
    // outside a render pass, and every pass begun. Equal counts mean nothing was recorded between.
    uint64_t WorkRecorded() const { return mWorkRecorded; }
    // A render pass the context began and has not ended: anything recorded outside draws ends it.
    bool passOpen = false;
    void EndPass();
    uint64_t RecordingSerial() const { return mSubmitted + 1; }
    // The serial holding the last work recorded: the one being recorded, or the last submitted.
    uint64_t LastWorkSerial() const { return mRecording != VK_NULL_HANDLE ? mSubmitted + 1 : mSubmitted; }
    uint64_t SubmittedSerial() const { return mSubmitted; }
    // Submits what was recorded (nothing when nothing was). The submission may first wait for
    // `wait` (at the transfer stage: a swap chain image being acquired) and then signal `signal`
    // (its present waits for it).
    HRESULT Submit(VkSemaphore wait = VK_NULL_HANDLE, VkSemaphore signal = VK_NULL_HANDLE);
    // Submits when `serial` is the one being recorded, then waits for it; false on device loss.
    bool WaitFor(uint64_t serial);
    // Whether `serial` has completed, without waiting.
    bool IsComplete(uint64_t serial);
    // Ends a frame: submits its work, then waits while more than `kFramesAhead` frames are pending,
    // so the CPU never runs further ahead of the GPU (nor holds more memory for it).
    static constexpr size_t kFramesAhead = 3;
    HRESULT EndFrame();

    // Lockstep (set when the core is made): every flush point (Flush, Present, a query poll that may
    // flush) submits and waits for the GPU, and counts one more flush point, so that a poll that may
    // not flush finds complete exactly the queries ended before the last flush point, as the
    // recording device answers. A parity run compares the two devices' calls frame by frame.
    bool lockstep = false;
    uint64_t FlushPoints() const { return mFlushPoints; }
    // Submits what was recorded; in lockstep also waits for it and counts a flush point.
    HRESULT FlushPoint();
    // Runs `release` once the serial being recorded completes (at once when nothing is pending).
    void Defer(std::function<void()> release);

    // Memory of a type in `typeBits` with `required` properties, `preferred` ones when there is one.
    VkDeviceMemory Allocate(const VkMemoryRequirements& requirements, VkMemoryPropertyFlags required,
                            VkMemoryPropertyFlags preferred);
    // A host-visible buffer with `size` bytes copied in, released when the recording serial completes.
    VkBuffer UploadBuffer(const void* bytes, VkDeviceSize size);

private:
    struct Submission
    {
        uint64_t serial = 0;
        VkFence fence = VK_NULL_HANDLE;
        VkCommandBuffer commands = VK_NULL_HANDLE;
    };
    struct Deferred
    {
        uint64_t serial = 0;
        std::function<void()> release;
    };
    void Retire();

    VkCommandBuffer mRecording = VK_NULL_HANDLE;
    uint64_t mSubmitted = 0;
    uint64_t mCompleted = 0;
    uint64_t mFlushPoints = 0;
    uint64_t mWorkRecorded = 0;
    std::deque<Submission> mInFlight;
    std::deque<Deferred> mDeferred;
    std::deque<uint64_t> mFrames;
    std::vector<VkFence> mFreeFences;
    std::vector<VkCommandBuffer> mFreeCommands;
};

void AddValidationMessage(std::string message);
} // namespace vkdev
