#pragma once

// The Vulkan loader opened at run time, the first time an instance is wanted: a run on the recording
// device never maps it, so its start-up has none of its relocations. The library is Debian's
// libvulkan1 (its soname below); once opened it stays for the life of the process. Vulkan's types and
// constants come from its header (compiled with VK_NO_PROTOTYPES, so no call binds to the loader when
// linking); its functions only through `vk`, resolved through vkGetInstanceProcAddr.

#include <vulkan/vulkan.h>

#include <string>

// Every Vulkan function the device calls, with when it is resolved:
// - Global: through the loader with no instance, when the loader is opened;
// - Instance: through the first instance made (the device's functions as well: the loader's answers
//   dispatch on the handle they are given, whichever instance made it);
// - Window: the surface and swap chain functions, through the first instance made for a window;
// - Validation: the debug messenger, through the first instance made with the validation layer.
#define VH_VULKAN_FUNCTIONS(X)                          \
    X(Global, CreateInstance)                           \
    X(Global, EnumerateInstanceLayerProperties)         \
    X(Instance, DestroyInstance)                        \
    X(Instance, EnumeratePhysicalDevices)               \
    X(Instance, EnumerateDeviceExtensionProperties)     \
    X(Instance, GetPhysicalDeviceProperties)            \
    X(Instance, GetPhysicalDeviceQueueFamilyProperties) \
    X(Instance, GetPhysicalDeviceMemoryProperties)      \
    X(Instance, GetPhysicalDeviceFeatures)              \
    X(Instance, GetPhysicalDeviceFeatures2)             \
    X(Instance, GetPhysicalDeviceFormatProperties)      \
    X(Instance, GetPhysicalDeviceImageFormatProperties) \
    X(Instance, CreateDevice)                           \
    X(Instance, DestroyDevice)                          \
    X(Instance, DeviceWaitIdle)                         \
    X(Instance, GetDeviceQueue)                         \
    X(Instance, QueueSubmit)                            \
    X(Instance, CreateCommandPool)                      \
    X(Instance, DestroyCommandPool)                     \
    X(Instance, AllocateCommandBuffers)                 \
    X(Instance, FreeCommandBuffers)                     \
    X(Instance, BeginCommandBuffer)                     \
    X(Instance, EndCommandBuffer)                       \
    X(Instance, ResetCommandBuffer)                     \
    X(Instance, CreateFence)                            \
    X(Instance, DestroyFence)                           \
    X(Instance, GetFenceStatus)                         \
    X(Instance, ResetFences)                            \
    X(Instance, WaitForFences)                          \
    X(Instance, CreateSemaphore)                        \
    X(Instance, DestroySemaphore)                       \
    X(Instance, AllocateMemory)                         \
    X(Instance, FreeMemory)                             \
    X(Instance, MapMemory)                              \
    X(Instance, CreateBuffer)                           \
    X(Instance, DestroyBuffer)                          \
    X(Instance, GetBufferMemoryRequirements)            \
    X(Instance, BindBufferMemory)                       \
    X(Instance, CreateBufferView)                       \
    X(Instance, DestroyBufferView)                      \
    X(Instance, CreateImage)                            \
    X(Instance, DestroyImage)                           \
    X(Instance, GetImageMemoryRequirements)             \
    X(Instance, BindImageMemory)                        \
    X(Instance, CreateImageView)                        \
    X(Instance, DestroyImageView)                       \
    X(Instance, CreateSampler)                          \
    X(Instance, DestroySampler)                         \
    X(Instance, CreateShaderModule)                     \
    X(Instance, DestroyShaderModule)                    \
    X(Instance, CreateDescriptorSetLayout)              \
    X(Instance, DestroyDescriptorSetLayout)             \
    X(Instance, CreateDescriptorPool)                   \
    X(Instance, DestroyDescriptorPool)                  \
    X(Instance, AllocateDescriptorSets)                 \
    X(Instance, UpdateDescriptorSets)                   \
    X(Instance, CreatePipelineLayout)                   \
    X(Instance, DestroyPipelineLayout)                  \
    X(Instance, CreateGraphicsPipelines)                \
    X(Instance, CreateComputePipelines)                 \
    X(Instance, DestroyPipeline)                        \
    X(Instance, CreateRenderPass)                       \
    X(Instance, DestroyRenderPass)                      \
    X(Instance, CreateFramebuffer)                      \
    X(Instance, DestroyFramebuffer)                     \
    X(Instance, CmdPipelineBarrier)                     \
    X(Instance, CmdBeginRenderPass)                     \
    X(Instance, CmdEndRenderPass)                       \
    X(Instance, CmdBindPipeline)                        \
    X(Instance, CmdBindDescriptorSets)                  \
    X(Instance, CmdBindVertexBuffers)                   \
    X(Instance, CmdBindIndexBuffer)                     \
    X(Instance, CmdSetViewport)                         \
    X(Instance, CmdSetScissor)                          \
    X(Instance, CmdSetBlendConstants)                   \
    X(Instance, CmdSetStencilReference)                 \
    X(Instance, CmdDraw)                                \
    X(Instance, CmdDrawIndexed)                         \
    X(Instance, CmdDrawIndirect)                        \
    X(Instance, CmdDrawIndexedIndirect)                 \
    X(Instance, CmdDispatch)                            \
    X(Instance, CmdDispatchIndirect)                    \
    X(Instance, CmdCopyBuffer)                          \
    X(Instance, CmdCopyImage)                           \
    X(Instance, CmdCopyBufferToImage)                   \
    X(Instance, CmdCopyImageToBuffer)                   \
    X(Instance, CmdBlitImage)                           \
    X(Instance, CmdFillBuffer)                          \
    X(Instance, CmdClearColorImage)                     \
    X(Instance, CmdClearDepthStencilImage)              \
    X(Window, DestroySurfaceKHR)                        \
    X(Window, GetPhysicalDeviceSurfaceSupportKHR)       \
    X(Window, GetPhysicalDeviceSurfaceCapabilitiesKHR)  \
    X(Window, GetPhysicalDeviceSurfaceFormatsKHR)       \
    X(Window, CreateSwapchainKHR)                       \
    X(Window, DestroySwapchainKHR)                      \
    X(Window, GetSwapchainImagesKHR)                    \
    X(Window, AcquireNextImageKHR)                      \
    X(Window, QueuePresentKHR)                          \
    X(Validation, CreateDebugUtilsMessengerEXT)         \
    X(Validation, DestroyDebugUtilsMessengerEXT)

namespace vkdev
{
// The Vulkan functions the device calls, each named without its vk prefix (never as the loader's own
// symbols, which a global of that name could interpose). Null until its group is resolved; a group,
// once resolved, keeps its pointers for the life of the process.
struct VulkanFunctions
{
#define VH_VULKAN_FUNCTION_POINTER(group, name) PFN_vk##name name = nullptr;
    VH_VULKAN_FUNCTIONS(VH_VULKAN_FUNCTION_POINTER)
#undef VH_VULKAN_FUNCTION_POINTER
};

extern VulkanFunctions vk;

// The soname of Debian's Vulkan loader.
inline constexpr const char* kVulkanLibraryName = "libvulkan.so.1";

// Opens the loader and resolves the global functions on the first ask (later asks answer at once);
// false with a line in `missing` naming the library or the function that was not there. A failed
// open keeps nothing: the next ask tries again.
bool OpenVulkanLoader(std::string& missing);
// Resolves, through `instance`, the instance and device functions and, when asked, the window's and
// the validation layer's (each group once); false with a line in `missing` naming the first function
// the loader does not answer. A group that fails keeps nothing; the validation layer's messenger
// functions missing is no failure (they stay null, and no messenger is made).
bool ResolveVulkanFunctions(VkInstance instance, bool window, bool validation, std::string& missing);

// What the loader is opened by: the library, and one more global function required of it (none
// when empty). Tests name what is not there to see the device refused; while names other than the
// defaults are set, every open resolves them afresh, and a success keeps the first loader opened.
struct VulkanLoaderNames
{
    std::string library = kVulkanLibraryName;
    std::string alsoRequired;
};
void SetVulkanLoaderNames(const VulkanLoaderNames& names);
} // namespace vkdev
