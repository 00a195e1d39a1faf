#include "vulkan/VulkanCore.h"

#include "window/WindowSystem.h"

#include <cstdio>
#include <cstring>

namespace vkdev
{
namespace
{
struct FormatRow
{
    DXGI_FORMAT dxgi;
    VkFormat vulkan;
};

// Typeless formats take their family's UNORM (or FLOAT, UINT) member; the image is made with mutable
// format so that views of other members fit.
constexpr FormatRow kFormats[] = {
    {DXGI_FORMAT_R32G32B32A32_TYPELESS, VK_FORMAT_R32G32B32A32_SFLOAT},
    {DXGI_FORMAT_R32G32B32A32_FLOAT, VK_FORMAT_R32G32B32A32_SFLOAT},
    {DXGI_FORMAT_R32G32B32A32_UINT, VK_FORMAT_R32G32B32A32_UINT},
    {DXGI_FORMAT_R32G32B32A32_SINT, VK_FORMAT_R32G32B32A32_SINT},
    {DXGI_FORMAT_R32G32B32_TYPELESS, VK_FORMAT_R32G32B32_SFLOAT},
    {DXGI_FORMAT_R32G32B32_FLOAT, VK_FORMAT_R32G32B32_SFLOAT},
    {DXGI_FORMAT_R32G32B32_UINT, VK_FORMAT_R32G32B32_UINT},
    {DXGI_FORMAT_R32G32B32_SINT, VK_FORMAT_R32G32B32_SINT},
    {DXGI_FORMAT_R16G16B16A16_TYPELESS, VK_FORMAT_R16G16B16A16_SFLOAT},
    {DXGI_FORMAT_R16G16B16A16_FLOAT, VK_FORMAT_R16G16B16A16_SFLOAT},
    {DXGI_FORMAT_R16G16B16A16_UNORM, VK_FORMAT_R16G16B16A16_UNORM},
    {DXGI_FORMAT_R16G16B16A16_UINT, VK_FORMAT_R16G16B16A16_UINT},
    {DXGI_FORMAT_R16G16B16A16_SNORM, VK_FORMAT_R16G16B16A16_SNORM},
    {DXGI_FORMAT_R16G16B16A16_SINT, VK_FORMAT_R16G16B16A16_SINT},
    {DXGI_FORMAT_R32G32_TYPELESS, VK_FORMAT_R32G32_SFLOAT},
    {DXGI_FORMAT_R32G32_FLOAT, VK_FORMAT_R32G32_SFLOAT},
    {DXGI_FORMAT_R32G32_UINT, VK_FORMAT_R32G32_UINT},
    {DXGI_FORMAT_R32G32_SINT, VK_FORMAT_R32G32_SINT},
    {DXGI_FORMAT_R10G10B10A2_TYPELESS, VK_FORMAT_A2B10G10R10_UNORM_PACK32},
    {DXGI_FORMAT_R10G10B10A2_UNORM, VK_FORMAT_A2B10G10R10_UNORM_PACK32},
    {DXGI_FORMAT_R10G10B10A2_UINT, VK_FORMAT_A2B10G10R10_UINT_PACK32},
    {DXGI_FORMAT_R11G11B10_FLOAT, VK_FORMAT_B10G11R11_UFLOAT_PACK32},
    {DXGI_FORMAT_R8G8B8A8_TYPELESS, VK_FORMAT_R8G8B8A8_UNORM},
    {DXGI_FORMAT_R8G8B8A8_UNORM, VK_FORMAT_R8G8B8A8_UNORM},
    {DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, VK_FORMAT_R8G8B8A8_SRGB},
    {DXGI_FORMAT_R8G8B8A8_UINT, VK_FORMAT_R8G8B8A8_UINT},
    {DXGI_FORMAT_R8G8B8A8_SNORM, VK_FORMAT_R8G8B8A8_SNORM},
    {DXGI_FORMAT_R8G8B8A8_SINT, VK_FORMAT_R8G8B8A8_SINT},
    {DXGI_FORMAT_R16G16_TYPELESS, VK_FORMAT_R16G16_SFLOAT},
    {DXGI_FORMAT_R16G16_FLOAT, VK_FORMAT_R16G16_SFLOAT},
    {DXGI_FORMAT_R16G16_UNORM, VK_FORMAT_R16G16_UNORM},
    {DXGI_FORMAT_R16G16_UINT, VK_FORMAT_R16G16_UINT},
    {DXGI_FORMAT_R16G16_SNORM, VK_FORMAT_R16G16_SNORM},
    {DXGI_FORMAT_R16G16_SINT, VK_FORMAT_R16G16_SINT},
    {DXGI_FORMAT_R32_TYPELESS, VK_FORMAT_R32_SFLOAT},
    {DXGI_FORMAT_R32_FLOAT, VK_FORMAT_R32_SFLOAT},
    {DXGI_FORMAT_R32_UINT, VK_FORMAT_R32_UINT},
    {DXGI_FORMAT_R32_SINT, VK_FORMAT_R32_SINT},
    {DXGI_FORMAT_R8G8_TYPELESS, VK_FORMAT_R8G8_UNORM},
    {DXGI_FORMAT_R8G8_UNORM, VK_FORMAT_R8G8_UNORM},
    {DXGI_FORMAT_R8G8_UINT, VK_FORMAT_R8G8_UINT},
    {DXGI_FORMAT_R8G8_SNORM, VK_FORMAT_R8G8_SNORM},
    {DXGI_FORMAT_R8G8_SINT, VK_FORMAT_R8G8_SINT},
    {DXGI_FORMAT_R16_TYPELESS, VK_FORMAT_R16_SFLOAT},
    {DXGI_FORMAT_R16_FLOAT, VK_FORMAT_R16_SFLOAT},
    {DXGI_FORMAT_R16_UNORM, VK_FORMAT_R16_UNORM},
    {DXGI_FORMAT_R16_UINT, VK_FORMAT_R16_UINT},
    {DXGI_FORMAT_R16_SNORM, VK_FORMAT_R16_SNORM},
    {DXGI_FORMAT_R16_SINT, VK_FORMAT_R16_SINT},
    {DXGI_FORMAT_R8_TYPELESS, VK_FORMAT_R8_UNORM},
    {DXGI_FORMAT_R8_UNORM, VK_FORMAT_R8_UNORM},
    {DXGI_FORMAT_R8_UINT, VK_FORMAT_R8_UINT},
    {DXGI_FORMAT_R8_SNORM, VK_FORMAT_R8_SNORM},
    {DXGI_FORMAT_R8_SINT, VK_FORMAT_R8_SINT},
    {DXGI_FORMAT_A8_UNORM, VK_FORMAT_R8_UNORM},
    {DXGI_FORMAT_R9G9B9E5_SHAREDEXP, VK_FORMAT_E5B9G9R9_UFLOAT_PACK32},
    {DXGI_FORMAT_BC1_TYPELESS, VK_FORMAT_BC1_RGBA_UNORM_BLOCK},
    {DXGI_FORMAT_BC1_UNORM, VK_FORMAT_BC1_RGBA_UNORM_BLOCK},
    {DXGI_FORMAT_BC1_UNORM_SRGB, VK_FORMAT_BC1_RGBA_SRGB_BLOCK},
    {DXGI_FORMAT_BC2_TYPELESS, VK_FORMAT_BC2_UNORM_BLOCK},
    {DXGI_FORMAT_BC2_UNORM, VK_FORMAT_BC2_UNORM_BLOCK},
    {DXGI_FORMAT_BC2_UNORM_SRGB, VK_FORMAT_BC2_SRGB_BLOCK},
    {DXGI_FORMAT_BC3_TYPELESS, VK_FORMAT_BC3_UNORM_BLOCK},
    {DXGI_FORMAT_BC3_UNORM, VK_FORMAT_BC3_UNORM_BLOCK},
    {DXGI_FORMAT_BC3_UNORM_SRGB, VK_FORMAT_BC3_SRGB_BLOCK},
    {DXGI_FORMAT_BC4_TYPELESS, VK_FORMAT_BC4_UNORM_BLOCK},
    {DXGI_FORMAT_BC4_UNORM, VK_FORMAT_BC4_UNORM_BLOCK},
    {DXGI_FORMAT_BC4_SNORM, VK_FORMAT_BC4_SNORM_BLOCK},
    {DXGI_FORMAT_BC5_TYPELESS, VK_FORMAT_BC5_UNORM_BLOCK},
    {DXGI_FORMAT_BC5_UNORM, VK_FORMAT_BC5_UNORM_BLOCK},
    {DXGI_FORMAT_BC5_SNORM, VK_FORMAT_BC5_SNORM_BLOCK},
    {DXGI_FORMAT_B5G6R5_UNORM, VK_FORMAT_R5G6B5_UNORM_PACK16},
    {DXGI_FORMAT_B5G5R5A1_UNORM, VK_FORMAT_A1R5G5B5_UNORM_PACK16},
    {DXGI_FORMAT_B8G8R8A8_UNORM, VK_FORMAT_B8G8R8A8_UNORM},
    {DXGI_FORMAT_B8G8R8X8_UNORM, VK_FORMAT_B8G8R8A8_UNORM},
    {DXGI_FORMAT_B8G8R8A8_TYPELESS, VK_FORMAT_B8G8R8A8_UNORM},
    {DXGI_FORMAT_B8G8R8A8_UNORM_SRGB, VK_FORMAT_B8G8R8A8_SRGB},
    {DXGI_FORMAT_B8G8R8X8_TYPELESS, VK_FORMAT_B8G8R8A8_UNORM},
    {DXGI_FORMAT_B8G8R8X8_UNORM_SRGB, VK_FORMAT_B8G8R8A8_SRGB},
    {DXGI_FORMAT_BC6H_TYPELESS, VK_FORMAT_BC6H_UFLOAT_BLOCK},
    {DXGI_FORMAT_BC6H_UF16, VK_FORMAT_BC6H_UFLOAT_BLOCK},
    {DXGI_FORMAT_BC6H_SF16, VK_FORMAT_BC6H_SFLOAT_BLOCK},
    {DXGI_FORMAT_BC7_TYPELESS, VK_FORMAT_BC7_UNORM_BLOCK},
    {DXGI_FORMAT_BC7_UNORM, VK_FORMAT_BC7_UNORM_BLOCK},
    {DXGI_FORMAT_BC7_UNORM_SRGB, VK_FORMAT_BC7_SRGB_BLOCK},
    {DXGI_FORMAT_B4G4R4A4_UNORM, VK_FORMAT_A4R4G4B4_UNORM_PACK16},
};

bool OffersDepth(VkPhysicalDevice physical, VkFormat format)
{
    VkFormatProperties properties{};
    vk.GetPhysicalDeviceFormatProperties(physical, format, &properties);
    return (properties.optimalTilingFeatures & VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT) != 0;
}

VKAPI_ATTR VkBool32 VKAPI_CALL OnValidationMessage(VkDebugUtilsMessageSeverityFlagBitsEXT,
                                                   VkDebugUtilsMessageTypeFlagsEXT,
                                                   const VkDebugUtilsMessengerCallbackDataEXT* data, void*)
{
    AddValidationMessage(data && data->pMessage ? data->pMessage : "(validation message without text)");
    return VK_FALSE;
}

bool HasLayer(const char* name)
{
    uint32_t count = 0;
    vk.EnumerateInstanceLayerProperties(&count, nullptr);
    std::vector<VkLayerProperties> layers(count);
    vk.EnumerateInstanceLayerProperties(&count, layers.data());
    for (const VkLayerProperties& layer : layers)
        if (std::strcmp(layer.layerName, name) == 0)
            return true;
    return false;
}

bool HasDeviceExtension(VkPhysicalDevice physical, const char* name)
{
    uint32_t count = 0;
    vk.EnumerateDeviceExtensionProperties(physical, nullptr, &count, nullptr);
    std::vector<VkExtensionProperties> extensions(count);
    vk.EnumerateDeviceExtensionProperties(physical, nullptr, &count, extensions.data());
    for (const VkExtensionProperties& extension : extensions)
        if (std::strcmp(extension.extensionName, name) == 0)
            return true;
    return false;
}

// Whether the family can draw and compute and, when there is a surface, present to it.
bool Serves(VkPhysicalDevice physical, uint32_t family, const VkQueueFamilyProperties& properties, VkSurfaceKHR surface)
{
    const VkQueueFlags wanted = VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT;
    if ((properties.queueFlags & wanted) != wanted)
        return false;
    if (surface == VK_NULL_HANDLE)
        return true;
    VkBool32 presents = VK_FALSE;
    return vk.GetPhysicalDeviceSurfaceSupportKHR(physical, family, surface, &presents) == VK_SUCCESS &&
           presents == VK_TRUE && HasDeviceExtension(physical, VK_KHR_SWAPCHAIN_EXTENSION_NAME);
}

int TypeRank(VkPhysicalDeviceType type)
{
    switch (type)
    {
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return 4;
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return 3;
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return 2;
    case VK_PHYSICAL_DEVICE_TYPE_CPU: return 1;
    default: return 0;
    }
}

// Device loss is final: every later submission fails too.
HRESULT Checked(VkResult result, bool& lost)
{
    if (result == VK_SUCCESS)
        return S_OK;
    if (result == VK_ERROR_DEVICE_LOST && !lost)
    {
        lost = true;
        std::fputs("engine: the Vulkan device was lost\n", stderr);
    }
    return result == VK_ERROR_DEVICE_LOST ? DXGI_ERROR_DEVICE_REMOVED : E_FAIL;
}
} // namespace

VkFormat VulkanFormat(DXGI_FORMAT format, bool depthBinding, VkPhysicalDevice physical)
{
    // Depth formats, and the typeless families a depth-stencil texture is made of.
    VkFormat depth = VK_FORMAT_UNDEFINED;
    switch (format)
    {
    case DXGI_FORMAT_D32_FLOAT: depth = VK_FORMAT_D32_SFLOAT; break;
    case DXGI_FORMAT_D16_UNORM: depth = VK_FORMAT_D16_UNORM; break;
    case DXGI_FORMAT_D24_UNORM_S8_UINT:
    case DXGI_FORMAT_D32_FLOAT_S8X24_UINT: depth = VK_FORMAT_D24_UNORM_S8_UINT; break;
    case DXGI_FORMAT_R32_TYPELESS: depth = depthBinding ? VK_FORMAT_D32_SFLOAT : VK_FORMAT_UNDEFINED; break;
    case DXGI_FORMAT_R16_TYPELESS: depth = depthBinding ? VK_FORMAT_D16_UNORM : VK_FORMAT_UNDEFINED; break;
    case DXGI_FORMAT_R24G8_TYPELESS:
    case DXGI_FORMAT_R32G8X24_TYPELESS: depth = VK_FORMAT_D24_UNORM_S8_UINT; break;
    default: break;
    }
    if (depth == VK_FORMAT_D24_UNORM_S8_UINT && physical != VK_NULL_HANDLE && !OffersDepth(physical, depth))
        depth = VK_FORMAT_D32_SFLOAT_S8_UINT;
    if (depth != VK_FORMAT_UNDEFINED)
        return depth;
    for (const FormatRow& row : kFormats)
        if (row.dxgi == format)
            return row.vulkan;
    return VK_FORMAT_UNDEFINED;
}

bool IsDepthFormat(VkFormat format)
{
    return format == VK_FORMAT_D32_SFLOAT || format == VK_FORMAT_D16_UNORM || format == VK_FORMAT_D24_UNORM_S8_UINT ||
           format == VK_FORMAT_D32_SFLOAT_S8_UINT;
}

bool HasStencil(VkFormat format)
{
    return format == VK_FORMAT_D24_UNORM_S8_UINT || format == VK_FORMAT_D32_SFLOAT_S8_UINT;
}

bool IsIntegerFormat(DXGI_FORMAT format, bool& isSigned)
{
    switch (format)
    {
    case DXGI_FORMAT_R32G32B32A32_SINT:
    case DXGI_FORMAT_R32G32B32_SINT:
    case DXGI_FORMAT_R16G16B16A16_SINT:
    case DXGI_FORMAT_R32G32_SINT:
    case DXGI_FORMAT_R8G8B8A8_SINT:
    case DXGI_FORMAT_R16G16_SINT:
    case DXGI_FORMAT_R32_SINT:
    case DXGI_FORMAT_R8G8_SINT:
    case DXGI_FORMAT_R16_SINT:
    case DXGI_FORMAT_R8_SINT: isSigned = true; return true;
    case DXGI_FORMAT_R32G32B32A32_UINT:
    case DXGI_FORMAT_R32G32B32_UINT:
    case DXGI_FORMAT_R16G16B16A16_UINT:
    case DXGI_FORMAT_R32G32_UINT:
    case DXGI_FORMAT_R10G10B10A2_UINT:
    case DXGI_FORMAT_R8G8B8A8_UINT:
    case DXGI_FORMAT_R16G16_UINT:
    case DXGI_FORMAT_R32_UINT:
    case DXGI_FORMAT_R8G8_UINT:
    case DXGI_FORMAT_R16_UINT:
    case DXGI_FORMAT_R8_UINT: isSigned = false; return true;
    default: return false;
    }
}

HRESULT Core::Make(bool validation, bool window, std::shared_ptr<Core>& out, std::string& missing)
{
    if (!OpenVulkanLoader(missing))
        return DXGI_ERROR_UNSUPPORTED;
    std::shared_ptr<Core> core = std::make_shared<Core>();
    // A headless instance enables no surface extension at all.
    std::vector<std::string> windowExtensions;
    std::string failure;
    if (window && !GetWindowSystem().GetVulkanInstanceExtensions(windowExtensions, failure))
    {
        missing = "the window offers no Vulkan surface: " + failure;
        return DXGI_ERROR_UNSUPPORTED;
    }
    std::vector<const char*> extensions;
    for (const std::string& name : windowExtensions)
        extensions.push_back(name.c_str());
    if (validation)
        extensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
    VkApplicationInfo application{};
    application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    application.pApplicationName = "engine";
    application.pEngineName = "engine";
    application.apiVersion = VK_API_VERSION_1_1;
    const char* layers[] = {"VK_LAYER_KHRONOS_validation"};
    if (validation && !HasLayer(layers[0]))
    {
        missing = "the validation layer VK_LAYER_KHRONOS_validation is not installed";
        return DXGI_ERROR_UNSUPPORTED;
    }
    VkDebugUtilsMessengerCreateInfoEXT messengerInfo{};
    messengerInfo.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT;
    messengerInfo.messageSeverity =
        VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
    // Correctness only: the performance advice (images kept in the GENERAL layout) is not a fault.
    messengerInfo.messageType =
        VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT;
    messengerInfo.pfnUserCallback = &OnValidationMessage;
    VkInstanceCreateInfo instanceInfo{};
    instanceInfo.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    instanceInfo.pApplicationInfo = &application;
    instanceInfo.enabledExtensionCount = static_cast<uint32_t>(extensions.size());
    instanceInfo.ppEnabledExtensionNames = extensions.data();
    if (validation)
    {
        instanceInfo.enabledLayerCount = 1;
        instanceInfo.ppEnabledLayerNames = layers;
        instanceInfo.pNext = &messengerInfo;
    }
    VkResult result = vk.CreateInstance(&instanceInfo, nullptr, &core->instance);
    if (result != VK_SUCCESS)
    {
        missing = result == VK_ERROR_INCOMPATIBLE_DRIVER || result == VK_ERROR_INITIALIZATION_FAILED
                      ? "no Vulkan driver was found (result " + std::to_string(result) + ")"
                      : "no Vulkan instance could be made (result " + std::to_string(result) + ")";
        return DXGI_ERROR_UNSUPPORTED;
    }
    if (!ResolveVulkanFunctions(core->instance, window, validation, missing))
        return DXGI_ERROR_UNSUPPORTED;
    if (validation && vk.CreateDebugUtilsMessengerEXT != nullptr)
        vk.CreateDebugUtilsMessengerEXT(core->instance, &messengerInfo, nullptr, &core->messenger);
    const std::weak_ptr<Core> owner = core;
    const auto beforeClose = [owner] {
        if (const std::shared_ptr<Core> alive = owner.lock())
            alive->ReleaseSurface();
    };
    if (window && !GetWindowSystem().CreateVulkanSurface(core->instance, core->surface, beforeClose, failure))
    {
        missing = "no Vulkan surface could be made on the window: " + failure;
        return DXGI_ERROR_UNSUPPORTED;
    }

    uint32_t count = 0;
    vk.EnumeratePhysicalDevices(core->instance, &count, nullptr);
    std::vector<VkPhysicalDevice> physicals(count);
    vk.EnumeratePhysicalDevices(core->instance, &count, physicals.data());
    int bestRank = -1;
    for (VkPhysicalDevice candidate : physicals)
    {
        VkPhysicalDeviceProperties properties{};
        vk.GetPhysicalDeviceProperties(candidate, &properties);
        uint32_t familyCount = 0;
        vk.GetPhysicalDeviceQueueFamilyProperties(candidate, &familyCount, nullptr);
        std::vector<VkQueueFamilyProperties> families(familyCount);
        vk.GetPhysicalDeviceQueueFamilyProperties(candidate, &familyCount, families.data());
        for (uint32_t i = 0; i < familyCount; ++i)
        {
            if (TypeRank(properties.deviceType) > bestRank && Serves(candidate, i, families[i], core->surface))
            {
                bestRank = TypeRank(properties.deviceType);
                core->physical = candidate;
                core->family = i;
                core->properties = properties;
                break;
            }
        }
    }
    if (core->physical == VK_NULL_HANDLE)
    {
        missing = core->surface != VK_NULL_HANDLE
                      ? "no Vulkan physical device with a graphics and compute queue that presents to the window"
                      : "no Vulkan physical device with a graphics and compute queue";
        return DXGI_ERROR_UNSUPPORTED;
    }
    vk.GetPhysicalDeviceMemoryProperties(core->physical, &core->memory);
    vk.GetPhysicalDeviceFeatures(core->physical, &core->features);

    const float priority = 1.0f;
    VkDeviceQueueCreateInfo queueInfo{};
    queueInfo.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
    queueInfo.queueFamilyIndex = core->family;
    queueInfo.queueCount = 1;
    queueInfo.pQueuePriorities = &priority;
    // Only what the device offers of what the engine's shaders and formats use.
    VkPhysicalDeviceFeatures enabled{};
    enabled.textureCompressionBC = core->features.textureCompressionBC;
    enabled.independentBlend = core->features.independentBlend;
    enabled.geometryShader = core->features.geometryShader;
    enabled.tessellationShader = core->features.tessellationShader;
    enabled.depthClamp = core->features.depthClamp;
    enabled.fillModeNonSolid = core->features.fillModeNonSolid;
    enabled.samplerAnisotropy = core->features.samplerAnisotropy;
    enabled.fragmentStoresAndAtomics = core->features.fragmentStoresAndAtomics;
    enabled.shaderStorageImageExtendedFormats = core->features.shaderStorageImageExtendedFormats;
    // Translated programs write typed UAVs without a format in the program, and vertex programs that
    // read SV_VertexID use the draw parameters.
    enabled.shaderStorageImageWriteWithoutFormat = core->features.shaderStorageImageWriteWithoutFormat;
    VkPhysicalDeviceShaderDrawParametersFeatures drawParameters{};
    drawParameters.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_SHADER_DRAW_PARAMETERS_FEATURES;
    VkPhysicalDeviceFeatures2 offered{};
    offered.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2;
    offered.pNext = &drawParameters;
    vk.GetPhysicalDeviceFeatures2(core->physical, &offered);
    VkDeviceCreateInfo deviceInfo{};
    deviceInfo.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    deviceInfo.pNext = drawParameters.shaderDrawParameters ? &drawParameters : nullptr;
    deviceInfo.queueCreateInfoCount = 1;
    deviceInfo.pQueueCreateInfos = &queueInfo;
    deviceInfo.pEnabledFeatures = &enabled;
    const char* swapchainExtension = VK_KHR_SWAPCHAIN_EXTENSION_NAME;
    if (core->surface != VK_NULL_HANDLE)
    {
        deviceInfo.enabledExtensionCount = 1;
        deviceInfo.ppEnabledExtensionNames = &swapchainExtension;
    }
    result = vk.CreateDevice(core->physical, &deviceInfo, nullptr, &core->device);
    if (result != VK_SUCCESS)
    {
        missing = std::string("the Vulkan device ") + core->properties.deviceName + " could not be opened (result " +
                  std::to_string(result) + ")";
        return DXGI_ERROR_UNSUPPORTED;
    }
    vk.GetDeviceQueue(core->device, core->family, 0, &core->queue);
    VkCommandPoolCreateInfo poolInfo{};
    poolInfo.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    poolInfo.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    poolInfo.queueFamilyIndex = core->family;
    if (vk.CreateCommandPool(core->device, &poolInfo, nullptr, &core->pool) != VK_SUCCESS)
    {
        missing = "no Vulkan command pool";
        return E_OUTOFMEMORY;
    }
    out = std::move(core);
    return S_OK;
}

Core::~Core()
{
    if (device != VK_NULL_HANDLE)
    {
        vk.DeviceWaitIdle(device);
        if (mRecording != VK_NULL_HANDLE)
            vk.EndCommandBuffer(mRecording);
        for (Submission& submission : mInFlight)
            mFreeFences.push_back(submission.fence);
        mInFlight.clear();
        for (Deferred& deferred : mDeferred)
            deferred.release();
        mDeferred.clear();
        for (VkFence fence : mFreeFences)
            vk.DestroyFence(device, fence, nullptr);
        if (pool != VK_NULL_HANDLE)
            vk.DestroyCommandPool(device, pool, nullptr);
        vk.DestroyDevice(device, nullptr);
    }
    // The swap chains made on it are gone with their owners, before the device.
    if (surface != VK_NULL_HANDLE)
        vk.DestroySurfaceKHR(instance, surface, nullptr);
    if (messenger != VK_NULL_HANDLE)
        vk.DestroyDebugUtilsMessengerEXT(instance, messenger, nullptr);
    // An instance whose own functions the loader never answered cannot be destroyed through them.
    if (instance != VK_NULL_HANDLE && vk.DestroyInstance != nullptr)
        vk.DestroyInstance(instance, nullptr);
}

void Core::ReleaseSurface()
{
    std::lock_guard<CoreLock> guard(lock);
    if (surface == VK_NULL_HANDLE)
        return;
    if (letGoOfSurface)
        letGoOfSurface();
    vk.DestroySurfaceKHR(instance, surface, nullptr);
    surface = VK_NULL_HANDLE;
}

VkCommandBuffer Core::Commands()
{
    if (mRecording == VK_NULL_HANDLE)
    {
        if (!mFreeCommands.empty())
        {
            mRecording = mFreeCommands.back();
            mFreeCommands.pop_back();
            vk.ResetCommandBuffer(mRecording, 0);
        }
        else
        {
            VkCommandBufferAllocateInfo info{};
            info.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
            info.commandPool = pool;
            info.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
            info.commandBufferCount = 1;
            if (vk.AllocateCommandBuffers(device, &info, &mRecording) != VK_SUCCESS)
                return VK_NULL_HANDLE;
        }
        VkCommandBufferBeginInfo begin{};
        begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
        begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
        vk.BeginCommandBuffer(mRecording, &begin);
    }
    EndPass();
    ++mWorkRecorded;
    // Each piece of work sees everything recorded before it, whole.
    VkMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_MEMORY_BARRIER;
    barrier.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
    vk.CmdPipelineBarrier(mRecording, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 1,
                          &barrier, 0, nullptr, 0, nullptr);
    return mRecording;
}

void Core::EndPass()
{
    if (passOpen && mRecording != VK_NULL_HANDLE)
        vk.CmdEndRenderPass(mRecording);
    passOpen = false;
}

HRESULT Core::Submit(VkSemaphore wait, VkSemaphore signal)
{
    if (lost)
        return DXGI_ERROR_DEVICE_REMOVED;
    if (mRecording == VK_NULL_HANDLE)
        return S_OK;
    EndPass();
    // What the work wrote is then visible to mapped reads.
    VkMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_MEMORY_BARRIER;
    barrier.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_HOST_READ_BIT | VK_ACCESS_HOST_WRITE_BIT;
    vk.CmdPipelineBarrier(mRecording, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 1, &barrier, 0,
                          nullptr, 0, nullptr);
    vk.EndCommandBuffer(mRecording);
    VkFence fence = VK_NULL_HANDLE;
    if (!mFreeFences.empty())
    {
        fence = mFreeFences.back();
        mFreeFences.pop_back();
        vk.ResetFences(device, 1, &fence);
    }
    else
    {
        VkFenceCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
        if (vk.CreateFence(device, &info, nullptr, &fence) != VK_SUCCESS)
            return E_OUTOFMEMORY;
    }
    VkSubmitInfo submit{};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &mRecording;
    const VkPipelineStageFlags waitStage = VK_PIPELINE_STAGE_TRANSFER_BIT;
    if (wait != VK_NULL_HANDLE)
    {
        submit.waitSemaphoreCount = 1;
        submit.pWaitSemaphores = &wait;
        submit.pWaitDstStageMask = &waitStage;
    }
    if (signal != VK_NULL_HANDLE)
    {
        submit.signalSemaphoreCount = 1;
        submit.pSignalSemaphores = &signal;
    }
    const HRESULT result = Checked(vk.QueueSubmit(queue, 1, &submit, fence), lost);
    if (FAILED(result))
    {
        mFreeFences.push_back(fence);
        return result;
    }
    mInFlight.push_back(Submission{++mSubmitted, fence, mRecording});
    mRecording = VK_NULL_HANDLE;
    Retire();
    return S_OK;
}

void Core::Retire()
{
    while (!mInFlight.empty() && vk.GetFenceStatus(device, mInFlight.front().fence) == VK_SUCCESS)
    {
        mCompleted = mInFlight.front().serial;
        mFreeFences.push_back(mInFlight.front().fence);
        mFreeCommands.push_back(mInFlight.front().commands);
        mInFlight.pop_front();
    }
    if (mInFlight.empty() && mRecording == VK_NULL_HANDLE)
        mCompleted = mSubmitted;
    while (!mDeferred.empty() && mDeferred.front().serial <= mCompleted)
    {
        std::function<void()> release = std::move(mDeferred.front().release);
        mDeferred.pop_front();
        release();
    }
}

bool Core::IsComplete(uint64_t serial)
{
    Retire();
    return serial <= mCompleted;
}

bool Core::WaitFor(uint64_t serial)
{
    if (serial > mSubmitted && FAILED(Submit()))
        return false;
    while (!lost && serial > mCompleted && !mInFlight.empty())
    {
        const HRESULT result =
            Checked(vk.WaitForFences(device, 1, &mInFlight.front().fence, VK_TRUE, UINT64_MAX), lost);
        if (FAILED(result))
            return false;
        Retire();
    }
    Retire();
    return !lost && serial <= mCompleted;
}

HRESULT Core::EndFrame()
{
    const HRESULT result = FlushPoint();
    if (FAILED(result))
        return result;
    mFrames.push_back(mSubmitted);
    while (mFrames.size() > kFramesAhead)
    {
        const uint64_t oldest = mFrames.front();
        mFrames.pop_front();
        if (!WaitFor(oldest))
            return DXGI_ERROR_DEVICE_REMOVED;
    }
    return S_OK;
}

HRESULT Core::FlushPoint()
{
    const HRESULT result = Submit();
    if (FAILED(result) || !lockstep)
        return result;
    if (!WaitFor(mSubmitted))
        return DXGI_ERROR_DEVICE_REMOVED;
    ++mFlushPoints;
    return S_OK;
}

void Core::Defer(std::function<void()> release)
{
    if (mRecording == VK_NULL_HANDLE && mInFlight.empty())
    {
        release();
        return;
    }
    mDeferred.push_back(Deferred{RecordingSerial(), std::move(release)});
}

VkDeviceMemory Core::Allocate(const VkMemoryRequirements& requirements, VkMemoryPropertyFlags required,
                              VkMemoryPropertyFlags preferred)
{
    int chosen = -1;
    for (uint32_t i = 0; i < memory.memoryTypeCount; ++i)
    {
        const VkMemoryPropertyFlags flags = memory.memoryTypes[i].propertyFlags;
        if ((requirements.memoryTypeBits & (1u << i)) == 0 || (flags & required) != required)
            continue;
        if (chosen < 0 ||
            ((flags & preferred) == preferred && (memory.memoryTypes[chosen].propertyFlags & preferred) != preferred))
            chosen = static_cast<int>(i);
    }
    if (chosen < 0)
        return VK_NULL_HANDLE;
    VkMemoryAllocateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    info.allocationSize = requirements.size;
    info.memoryTypeIndex = static_cast<uint32_t>(chosen);
    VkDeviceMemory allocated = VK_NULL_HANDLE;
    if (vk.AllocateMemory(device, &info, nullptr, &allocated) != VK_SUCCESS)
        return VK_NULL_HANDLE;
    return allocated;
}

VkBuffer Core::UploadBuffer(const void* bytes, VkDeviceSize size)
{
    VkBufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    info.size = size > 0 ? size : 4;
    info.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
    VkBuffer buffer = VK_NULL_HANDLE;
    if (vk.CreateBuffer(device, &info, nullptr, &buffer) != VK_SUCCESS)
        return VK_NULL_HANDLE;
    VkMemoryRequirements requirements{};
    vk.GetBufferMemoryRequirements(device, buffer, &requirements);
    VkDeviceMemory memoryOf =
        Allocate(requirements, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, 0);
    void* mapped = nullptr;
    if (memoryOf == VK_NULL_HANDLE || vk.BindBufferMemory(device, buffer, memoryOf, 0) != VK_SUCCESS ||
        vk.MapMemory(device, memoryOf, 0, VK_WHOLE_SIZE, 0, &mapped) != VK_SUCCESS)
    {
        vk.DestroyBuffer(device, buffer, nullptr);
        if (memoryOf != VK_NULL_HANDLE)
            vk.FreeMemory(device, memoryOf, nullptr);
        return VK_NULL_HANDLE;
    }
    if (bytes && size)
        std::memcpy(mapped, bytes, size);
    VkDevice owner = device;
    // The copy that reads it is recorded next, in the serial being recorded.
    mDeferred.push_back(Deferred{RecordingSerial(), [owner, buffer, memoryOf] {
                                     vk.DestroyBuffer(owner, buffer, nullptr);
                                     vk.FreeMemory(owner, memoryOf, nullptr);
                                 }});
    return buffer;
}
} // namespace vkdev
