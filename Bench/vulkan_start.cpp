// The Vulkan device's start, in process CPU (the driver's threads included) and the resident memory
// it adds at its peak (counter peak_MB: the process's high-water mark, reset before each start,
// less what was resident before it): the instance, the device and its queue, the frame's targets at
// 1280 x 720 (colour and depth), the two pipelines of the road's idle frame (the resolve and the
// blended cursor), and a first frame through them (the targets cleared, the two draws, the frame
// submitted and waited for); then everything is released, as a run that ends does.
// - Engine: through the device's own objects, as the executable starts it (Core::Make, the Device,
//   its shaders, states, buffer and targets, the frame recorded through its context).
// - Bare: a Vulkan program making the same on the same driver (same instance, no extensions or
//   layers; the same device features, queue and command pool; images, views, render pass,
//   framebuffer, set layouts, pipelines of the same SPIR-V and states, a uniform buffer) and nothing
//   else. A floor: it leaves out the DXBC translation (the SPIR-V is translated before the timing;
//   the engine keeps its translations by the blob's bytes, so only its first start translates), the
//   zero fill of every new texture that Direct3D's callers see, and the device's bookkeeping.
// The average hides the first start of a process, which loads the driver (the loader, the ICDs and
// the compiler they link): counter first_MB is the peak growth of one start in a process of its own
// (this program run again with ENGINE_BENCH_VULKAN_FIRST_START naming the side), from the moment it
// starts (the Bare side's translation and the engine's first instance included, as the Engine side
// translates and makes its instance within the start), and process_MB that process's whole peak.
// Counter pipelines: the pipelines the engine's device made in a start (one per key).

#include "dxbcasm/TestShaders.h"
#include "vulkan/ShaderTranslator.h"
#include "vulkan/VulkanDevice.h"
#include "vulkan/VulkanDeviceObject.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
using vkdev::vk;
constexpr uint32_t kStartWidth = 1280;
constexpr uint32_t kStartHeight = 720;

double StartProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A field of /proc/self/status in kB (0 when it cannot be read).
long StatusKb(const char* field)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    long value = 0;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof(line), status))
        if (std::strncmp(line, field, length) == 0)
        {
            value = std::strtol(line + length, nullptr, 10);
            break;
        }
    std::fclose(status);
    return value;
}

// Resets the high-water mark of resident memory to what is resident now; false where the kernel
// does not allow it (the counter is then left out).
bool ResetPeak()
{
    FILE* refs = std::fopen("/proc/self/clear_refs", "w");
    if (!refs)
        return false;
    const bool done = std::fputs("5", refs) >= 0;
    return std::fclose(refs) == 0 && done;
}

struct Timing
{
    double seconds = 0;
    double peakMb = 0;
    bool peaks = true;
};

template <class Start>
void TimeStarts(benchmark::State& state, Start&& start)
{
    setenv("LP_NUM_THREADS", "2", 0);
    Timing timing;
    for (auto _ : state)
    {
        timing.peaks = timing.peaks && ResetPeak();
        const long before = StatusKb("VmRSS:");
        const double began = StartProcessSeconds();
        if (!start())
        {
            state.SkipWithError("no Vulkan device");
            return;
        }
        const double seconds = StartProcessSeconds() - began;
        state.SetIterationTime(seconds);
        timing.peakMb += static_cast<double>(StatusKb("VmHWM:") - before) / 1024.0;
    }
    if (timing.peaks && state.iterations() > 0)
        state.counters["peak_MB"] = timing.peakMb / static_cast<double>(state.iterations());
}

D3D11_BLEND_DESC StartBlend(bool enabled)
{
    D3D11_BLEND_DESC desc{};
    for (D3D11_RENDER_TARGET_BLEND_DESC& target : desc.RenderTarget)
        target = {
            enabled ? TRUE : FALSE, D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_OP_ADD,
            D3D11_BLEND_ONE,        D3D11_BLEND_ZERO,      D3D11_BLEND_OP_ADD,        D3D11_COLOR_WRITE_ENABLE_ALL};
    return desc;
}

const std::vector<uint8_t>& VertexBlob()
{
    static const std::vector<uint8_t> blob = dxbcasm::MakeTestShader(dxbcasm::TestShader::EmptyInputVertex);
    return blob;
}

const std::vector<uint8_t>& PixelBlob()
{
    static const std::vector<uint8_t> blob = dxbcasm::MakeTestShader(dxbcasm::TestShader::ConstantBufferPixel);
    return blob;
}

template <class T>
void ReleaseAll(std::initializer_list<T*> objects)
{
    for (T* object : objects)
        if (object)
            object->Release();
}

uint64_t gEnginePipelines = 0; // made by the device of the last engine start

bool StartEngine()
{
    std::shared_ptr<vkdev::Core> core;
    std::string missing;
    if (FAILED(vkdev::Core::Make(false, false, core, missing)))
        return false;
    vkdev::Device* device = new vkdev::Device(core, D3D_FEATURE_LEVEL_11_1);
    ID3D11DeviceContext1* context = nullptr;
    device->GetImmediateContext1(&context);
    ID3D11VertexShader* vertex = nullptr;
    ID3D11PixelShader* pixel = nullptr;
    ID3D11BlendState* blends[2] = {};
    ID3D11Buffer* constants = nullptr;
    ID3D11Texture2D* colour = nullptr;
    ID3D11Texture2D* depth = nullptr;
    ID3D11RenderTargetView* colourView = nullptr;
    ID3D11DepthStencilView* depthView = nullptr;
    D3D11_TEXTURE2D_DESC colourDesc{kStartWidth,
                                    kStartHeight,
                                    1,
                                    1,
                                    DXGI_FORMAT_R8G8B8A8_UNORM,
                                    {1, 0},
                                    D3D11_USAGE_DEFAULT,
                                    D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE,
                                    0,
                                    0};
    D3D11_TEXTURE2D_DESC depthDesc = colourDesc;
    depthDesc.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
    depthDesc.BindFlags = D3D11_BIND_DEPTH_STENCIL;
    const D3D11_BUFFER_DESC constantDesc{
        256, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0};
    const D3D11_BLEND_DESC blendOff = StartBlend(false);
    const D3D11_BLEND_DESC blendOn = StartBlend(true);
    const bool made = device->CreateVertexShader(VertexBlob().data(), VertexBlob().size(), nullptr, &vertex) == S_OK &&
                      device->CreatePixelShader(PixelBlob().data(), PixelBlob().size(), nullptr, &pixel) == S_OK &&
                      device->CreateBlendState(&blendOff, &blends[0]) == S_OK &&
                      device->CreateBlendState(&blendOn, &blends[1]) == S_OK &&
                      device->CreateBuffer(&constantDesc, nullptr, &constants) == S_OK &&
                      device->CreateTexture2D(&colourDesc, nullptr, &colour) == S_OK &&
                      device->CreateTexture2D(&depthDesc, nullptr, &depth) == S_OK &&
                      device->CreateRenderTargetView(colour, nullptr, &colourView) == S_OK &&
                      device->CreateDepthStencilView(depth, nullptr, &depthView) == S_OK;
    if (made)
    {
        const float black[4] = {0, 0, 0, 1};
        const D3D11_VIEWPORT viewport{0, 0, kStartWidth, kStartHeight, 0, 1};
        context->OMSetRenderTargets(1, &colourView, depthView);
        context->RSSetViewports(1, &viewport);
        context->ClearRenderTargetView(colourView, black);
        context->ClearDepthStencilView(depthView, D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 1.0f, 0);
        context->VSSetShader(vertex, nullptr, 0);
        context->PSSetShader(pixel, nullptr, 0);
        context->PSSetConstantBuffers(0, 1, &constants);
        context->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        context->OMSetBlendState(blends[0], nullptr, 0xffffffffu);
        context->Draw(4, 0);
        context->OMSetBlendState(blends[1], nullptr, 0xffffffffu);
        D3D11_MAPPED_SUBRESOURCE mapped{};
        if (context->Map(constants, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped) == S_OK)
        {
            const float white[4] = {1, 1, 1, 1};
            std::memcpy(mapped.pData, white, sizeof(white));
            context->Unmap(constants, 0);
        }
        context->Draw(4, 0);
        context->ClearState();
        std::lock_guard<vkdev::CoreLock> hold(core->lock);
        core->EndFrame();
        core->WaitFor(core->LastWorkSerial());
    }
    gEnginePipelines = device->GetPipelines().PipelinesMade();
    ReleaseAll<ID3D11DeviceChild>(
        {vertex, pixel, blends[0], blends[1], constants, colour, depth, colourView, depthView});
    context->Release();
    device->Release();
    return made;
}

constexpr const char* kFirstStartVariable = "ENGINE_BENCH_VULKAN_FIRST_START";
constexpr const char* kFirstStartChild = "VulkanFirstStartChild";

// One start of the side ("engine" or "bare") in a process of its own: sets first_MB and process_MB
// from what the child writes to a pipe ("<growth kB> <peak kB>"); leaves them out when it fails.
void FirstStartInChild(benchmark::State& state, const char* side)
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    const std::string variable = std::string(kFirstStartVariable) + "=" + side + ":" + std::to_string(fds[1]);
    std::vector<char*> environment;
    for (char** each = environ; *each; ++each)
        if (std::strncmp(*each, kFirstStartVariable, std::strlen(kFirstStartVariable)) != 0)
            environment.push_back(*each);
    environment.push_back(const_cast<char*>(variable.c_str()));
    environment.push_back(nullptr);
    // (The library names it with its iteration count: "<name>/iterations:1".)
    const std::string filter = std::string("--benchmark_filter=^") + kFirstStartChild + "/";
    char* arguments[] = {const_cast<char*>("/proc/self/exe"), const_cast<char*>(filter.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, arguments, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char text[64] = {};
    size_t got = 0;
    while (spawned == 0 && got + 1 < sizeof(text))
    {
        const ssize_t read = ::read(fds[0], text + got, sizeof(text) - 1 - got);
        if (read <= 0)
            break;
        got += static_cast<size_t>(read);
    }
    close(fds[0]);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return;
    long growth = 0;
    long peak = 0;
    if (std::sscanf(text, "%ld %ld", &growth, &peak) == 2)
    {
        state.counters["first_MB"] = static_cast<double>(growth) / 1024.0;
        state.counters["process_MB"] = static_cast<double>(peak) / 1024.0;
    }
}

// bench goal: VulkanStart Bare <= 1.2 (floor)
void BM_VulkanStart_Engine(benchmark::State& state)
{
    TimeStarts(state, StartEngine);
    state.counters["pipelines"] = static_cast<double>(gEnginePipelines);
    FirstStartInChild(state, "engine");
}
BENCHMARK(BM_VulkanStart_Engine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The SPIR-V and bindings of the two programs, translated once for the program (outside the timing).
struct BareShaders
{
    vkshader::ShaderTranslator translator;
    const vkshader::TranslatedShader* vertex = nullptr;
    const vkshader::TranslatedShader* pixel = nullptr;
    BareShaders()
    {
        if (translator.Translate(dxbc::ProgramType::Vertex, VertexBlob().data(), VertexBlob().size(), &vertex) != S_OK)
            vertex = nullptr;
        if (translator.Translate(dxbc::ProgramType::Pixel, PixelBlob().data(), PixelBlob().size(), &pixel) != S_OK)
            pixel = nullptr;
    }
};

uint32_t MemoryType(const VkPhysicalDeviceMemoryProperties& memory, uint32_t typeBits, VkMemoryPropertyFlags required,
                    VkMemoryPropertyFlags preferred)
{
    uint32_t chosen = UINT32_MAX;
    for (uint32_t i = 0; i < memory.memoryTypeCount; ++i)
    {
        const VkMemoryPropertyFlags flags = memory.memoryTypes[i].propertyFlags;
        if ((typeBits & (1u << i)) == 0 || (flags & required) != required)
            continue;
        if ((flags & preferred) == preferred)
            return i;
        if (chosen == UINT32_MAX)
            chosen = i;
    }
    return chosen;
}

bool StartBare(const BareShaders& shaders)
{
    if (!shaders.vertex || !shaders.pixel)
        return false;
    VkApplicationInfo application{};
    application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    application.pApplicationName = "engine";
    application.pEngineName = "engine";
    application.apiVersion = VK_API_VERSION_1_1;
    VkInstanceCreateInfo instanceInfo{};
    instanceInfo.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    instanceInfo.pApplicationInfo = &application;
    VkInstance instance = VK_NULL_HANDLE;
    if (vk.CreateInstance(&instanceInfo, nullptr, &instance) != VK_SUCCESS)
        return false;
    uint32_t count = 1;
    VkPhysicalDevice physical = VK_NULL_HANDLE;
    vk.EnumeratePhysicalDevices(instance, &count, &physical);
    uint32_t familyCount = 0;
    vk.GetPhysicalDeviceQueueFamilyProperties(physical, &familyCount, nullptr);
    std::vector<VkQueueFamilyProperties> families(familyCount);
    vk.GetPhysicalDeviceQueueFamilyProperties(physical, &familyCount, families.data());
    uint32_t family = 0;
    for (uint32_t i = 0; i < familyCount; ++i)
        if ((families[i].queueFlags & (VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT)) ==
            (VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT))
        {
            family = i;
            break;
        }
    VkPhysicalDeviceMemoryProperties memory{};
    vk.GetPhysicalDeviceMemoryProperties(physical, &memory);
    VkPhysicalDeviceFeatures features{};
    vk.GetPhysicalDeviceFeatures(physical, &features);
    VkPhysicalDeviceFeatures enabled{};
    enabled.textureCompressionBC = features.textureCompressionBC;
    enabled.independentBlend = features.independentBlend;
    enabled.geometryShader = features.geometryShader;
    enabled.tessellationShader = features.tessellationShader;
    enabled.depthClamp = features.depthClamp;
    enabled.fillModeNonSolid = features.fillModeNonSolid;
    enabled.samplerAnisotropy = features.samplerAnisotropy;
    enabled.fragmentStoresAndAtomics = features.fragmentStoresAndAtomics;
    enabled.shaderStorageImageExtendedFormats = features.shaderStorageImageExtendedFormats;
    enabled.shaderStorageImageWriteWithoutFormat = features.shaderStorageImageWriteWithoutFormat;
    VkPhysicalDeviceShaderDrawParametersFeatures drawParameters{};
    drawParameters.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_SHADER_DRAW_PARAMETERS_FEATURES;
    VkPhysicalDeviceFeatures2 offered{};
    offered.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2;
    offered.pNext = &drawParameters;
    vk.GetPhysicalDeviceFeatures2(physical, &offered);
    const float priority = 1.0f;
    VkDeviceQueueCreateInfo queueInfo{};
    queueInfo.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
    queueInfo.queueFamilyIndex = family;
    queueInfo.queueCount = 1;
    queueInfo.pQueuePriorities = &priority;
    VkDeviceCreateInfo deviceInfo{};
    deviceInfo.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    deviceInfo.pNext = drawParameters.shaderDrawParameters ? &drawParameters : nullptr;
    deviceInfo.queueCreateInfoCount = 1;
    deviceInfo.pQueueCreateInfos = &queueInfo;
    deviceInfo.pEnabledFeatures = &enabled;
    VkDevice device = VK_NULL_HANDLE;
    if (vk.CreateDevice(physical, &deviceInfo, nullptr, &device) != VK_SUCCESS)
    {
        vk.DestroyInstance(instance, nullptr);
        return false;
    }
    VkQueue queue = VK_NULL_HANDLE;
    vk.GetDeviceQueue(device, family, 0, &queue);
    VkCommandPoolCreateInfo poolInfo{};
    poolInfo.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    poolInfo.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    poolInfo.queueFamilyIndex = family;
    VkCommandPool commandPool = VK_NULL_HANDLE;
    vk.CreateCommandPool(device, &poolInfo, nullptr, &commandPool);

    // The targets: colour and depth images in device memory, their views.
    const VkFormat depthFormat = vkdev::VulkanFormat(DXGI_FORMAT_D24_UNORM_S8_UINT, true, physical);
    const VkFormat formats[2] = {VK_FORMAT_R8G8B8A8_UNORM, depthFormat};
    const VkImageUsageFlags usages[2] = {VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_SAMPLED_BIT,
                                         VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT};
    const VkImageAspectFlags aspects[2] = {VK_IMAGE_ASPECT_COLOR_BIT,
                                           VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT};
    VkImage images[2] = {};
    VkDeviceMemory imageMemory[2] = {};
    VkImageView views[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        VkImageCreateInfo imageInfo{};
        imageInfo.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
        imageInfo.imageType = VK_IMAGE_TYPE_2D;
        imageInfo.format = formats[i];
        imageInfo.extent = {kStartWidth, kStartHeight, 1};
        imageInfo.mipLevels = 1;
        imageInfo.arrayLayers = 1;
        imageInfo.samples = VK_SAMPLE_COUNT_1_BIT;
        imageInfo.tiling = VK_IMAGE_TILING_OPTIMAL;
        imageInfo.usage = usages[i] | VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
        imageInfo.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
        vk.CreateImage(device, &imageInfo, nullptr, &images[i]);
        VkMemoryRequirements requirements{};
        vk.GetImageMemoryRequirements(device, images[i], &requirements);
        VkMemoryAllocateInfo allocate{};
        allocate.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
        allocate.allocationSize = requirements.size;
        allocate.memoryTypeIndex =
            MemoryType(memory, requirements.memoryTypeBits, 0, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
        vk.AllocateMemory(device, &allocate, nullptr, &imageMemory[i]);
        vk.BindImageMemory(device, images[i], imageMemory[i], 0);
        VkImageViewCreateInfo viewInfo{};
        viewInfo.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
        viewInfo.image = images[i];
        viewInfo.viewType = VK_IMAGE_VIEW_TYPE_2D;
        viewInfo.format = formats[i];
        viewInfo.subresourceRange = {aspects[i], 0, 1, 0, 1};
        vk.CreateImageView(device, &viewInfo, nullptr, &views[i]);
    }

    // The render pass (loading and storing, GENERAL) and its framebuffer.
    VkAttachmentDescription attachments[2]{};
    for (int i = 0; i < 2; ++i)
    {
        attachments[i].format = formats[i];
        attachments[i].samples = VK_SAMPLE_COUNT_1_BIT;
        attachments[i].loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
        attachments[i].storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        attachments[i].stencilLoadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
        attachments[i].stencilStoreOp = VK_ATTACHMENT_STORE_OP_STORE;
        attachments[i].initialLayout = VK_IMAGE_LAYOUT_GENERAL;
        attachments[i].finalLayout = VK_IMAGE_LAYOUT_GENERAL;
    }
    const VkAttachmentReference colourReference{0, VK_IMAGE_LAYOUT_GENERAL};
    const VkAttachmentReference depthReference{1, VK_IMAGE_LAYOUT_GENERAL};
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = 1;
    subpass.pColorAttachments = &colourReference;
    subpass.pDepthStencilAttachment = &depthReference;
    VkRenderPassCreateInfo passInfo{};
    passInfo.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
    passInfo.attachmentCount = 2;
    passInfo.pAttachments = attachments;
    passInfo.subpassCount = 1;
    passInfo.pSubpasses = &subpass;
    VkRenderPass pass = VK_NULL_HANDLE;
    vk.CreateRenderPass(device, &passInfo, nullptr, &pass);
    VkFramebufferCreateInfo framebufferInfo{};
    framebufferInfo.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
    framebufferInfo.renderPass = pass;
    framebufferInfo.attachmentCount = 2;
    framebufferInfo.pAttachments = views;
    framebufferInfo.width = kStartWidth;
    framebufferInfo.height = kStartHeight;
    framebufferInfo.layers = 1;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    vk.CreateFramebuffer(device, &framebufferInfo, nullptr, &framebuffer);

    // Set layouts (the pixel program's constant buffer, empty sets for the other stages), the
    // pipeline layout, the modules and the two pipelines.
    VkDescriptorSetLayoutCreateInfo emptyInfo{};
    emptyInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
    VkDescriptorSetLayout emptySet = VK_NULL_HANDLE;
    vk.CreateDescriptorSetLayout(device, &emptyInfo, nullptr, &emptySet);
    const VkDescriptorSetLayoutBinding constantBinding{shaders.pixel->bindings.at(0).binding,
                                                       VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC, 1,
                                                       VK_SHADER_STAGE_FRAGMENT_BIT, nullptr};
    VkDescriptorSetLayoutCreateInfo pixelSetInfo{};
    pixelSetInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
    pixelSetInfo.bindingCount = 1;
    pixelSetInfo.pBindings = &constantBinding;
    VkDescriptorSetLayout pixelSet = VK_NULL_HANDLE;
    vk.CreateDescriptorSetLayout(device, &pixelSetInfo, nullptr, &pixelSet);
    VkDescriptorSetLayout sets[vkshader::kGraphicsDescriptorSets];
    for (VkDescriptorSetLayout& set : sets)
        set = emptySet;
    const uint32_t pixelSetIndex = vkshader::DescriptorSetOf(dxbc::ProgramType::Pixel);
    sets[pixelSetIndex] = pixelSet;
    VkPipelineLayoutCreateInfo layoutInfo{};
    layoutInfo.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
    layoutInfo.setLayoutCount = vkshader::kGraphicsDescriptorSets;
    layoutInfo.pSetLayouts = sets;
    VkPipelineLayout layout = VK_NULL_HANDLE;
    vk.CreatePipelineLayout(device, &layoutInfo, nullptr, &layout);
    VkShaderModule modules[2] = {};
    const vkshader::TranslatedShader* programs[2] = {shaders.vertex, shaders.pixel};
    VkPipelineShaderStageCreateInfo stages[2]{};
    for (int i = 0; i < 2; ++i)
    {
        VkShaderModuleCreateInfo moduleInfo{};
        moduleInfo.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
        moduleInfo.codeSize = programs[i]->spirv.size() * sizeof(uint32_t);
        moduleInfo.pCode = programs[i]->spirv.data();
        vk.CreateShaderModule(device, &moduleInfo, nullptr, &modules[i]);
        stages[i].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
        stages[i].stage = i == 0 ? VK_SHADER_STAGE_VERTEX_BIT : VK_SHADER_STAGE_FRAGMENT_BIT;
        stages[i].module = modules[i];
        stages[i].pName = "main";
    }
    VkPipelineVertexInputStateCreateInfo vertexInput{};
    vertexInput.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
    VkPipelineInputAssemblyStateCreateInfo assembly{};
    assembly.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
    assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
    VkPipelineViewportStateCreateInfo viewportState{};
    viewportState.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO;
    viewportState.viewportCount = 1;
    viewportState.scissorCount = 1;
    VkPipelineRasterizationStateCreateInfo rasterization{};
    rasterization.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO;
    rasterization.polygonMode = VK_POLYGON_MODE_FILL;
    rasterization.cullMode = VK_CULL_MODE_BACK_BIT;
    rasterization.frontFace = VK_FRONT_FACE_CLOCKWISE;
    rasterization.lineWidth = 1.0f;
    const VkSampleMask sampleMask = 0xffffffffu;
    VkPipelineMultisampleStateCreateInfo multisample{};
    multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
    multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
    multisample.pSampleMask = &sampleMask;
    VkPipelineDepthStencilStateCreateInfo depthStencil{};
    depthStencil.sType = VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO;
    depthStencil.depthTestEnable = VK_TRUE;
    depthStencil.depthWriteEnable = VK_TRUE;
    depthStencil.depthCompareOp = VK_COMPARE_OP_LESS;
    const VkStencilOpState keep{
        VK_STENCIL_OP_KEEP, VK_STENCIL_OP_KEEP, VK_STENCIL_OP_KEEP, VK_COMPARE_OP_ALWAYS, 0xff, 0xff, 0};
    depthStencil.front = keep;
    depthStencil.back = keep;
    depthStencil.maxDepthBounds = 1.0f;
    const VkDynamicState dynamics[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR,
                                       VK_DYNAMIC_STATE_BLEND_CONSTANTS, VK_DYNAMIC_STATE_STENCIL_REFERENCE};
    VkPipelineDynamicStateCreateInfo dynamic{};
    dynamic.sType = VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO;
    dynamic.dynamicStateCount = 4;
    dynamic.pDynamicStates = dynamics;
    VkPipeline pipelines[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        VkPipelineColorBlendAttachmentState attachment{};
        attachment.blendEnable = i == 1 ? VK_TRUE : VK_FALSE;
        attachment.srcColorBlendFactor = VK_BLEND_FACTOR_SRC_ALPHA;
        attachment.dstColorBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
        attachment.colorBlendOp = VK_BLEND_OP_ADD;
        attachment.srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
        attachment.dstAlphaBlendFactor = VK_BLEND_FACTOR_ZERO;
        attachment.alphaBlendOp = VK_BLEND_OP_ADD;
        attachment.colorWriteMask = 0xf;
        VkPipelineColorBlendStateCreateInfo blend{};
        blend.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
        blend.attachmentCount = 1;
        blend.pAttachments = &attachment;
        VkGraphicsPipelineCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
        info.stageCount = 2;
        info.pStages = stages;
        info.pVertexInputState = &vertexInput;
        info.pInputAssemblyState = &assembly;
        info.pViewportState = &viewportState;
        info.pRasterizationState = &rasterization;
        info.pMultisampleState = &multisample;
        info.pDepthStencilState = &depthStencil;
        info.pColorBlendState = &blend;
        info.pDynamicState = &dynamic;
        info.layout = layout;
        info.renderPass = pass;
        vk.CreateGraphicsPipelines(device, VK_NULL_HANDLE, 1, &info, nullptr, &pipelines[i]);
    }

    // The constant buffer (host memory, mapped), its descriptor set.
    VkBufferCreateInfo bufferInfo{};
    bufferInfo.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    bufferInfo.size = 256;
    bufferInfo.usage = VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT;
    VkBuffer buffer = VK_NULL_HANDLE;
    vk.CreateBuffer(device, &bufferInfo, nullptr, &buffer);
    VkMemoryRequirements bufferRequirements{};
    vk.GetBufferMemoryRequirements(device, buffer, &bufferRequirements);
    VkMemoryAllocateInfo bufferAllocate{};
    bufferAllocate.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    bufferAllocate.allocationSize = bufferRequirements.size;
    bufferAllocate.memoryTypeIndex =
        MemoryType(memory, bufferRequirements.memoryTypeBits,
                   VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, 0);
    VkDeviceMemory bufferMemory = VK_NULL_HANDLE;
    vk.AllocateMemory(device, &bufferAllocate, nullptr, &bufferMemory);
    vk.BindBufferMemory(device, buffer, bufferMemory, 0);
    void* mapped = nullptr;
    vk.MapMemory(device, bufferMemory, 0, VK_WHOLE_SIZE, 0, &mapped);
    const float white[4] = {1, 1, 1, 1};
    if (mapped)
        std::memcpy(mapped, white, sizeof(white));
    const VkDescriptorPoolSize poolSize{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC, 1};
    VkDescriptorPoolCreateInfo descriptorPoolInfo{};
    descriptorPoolInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    descriptorPoolInfo.maxSets = 1;
    descriptorPoolInfo.poolSizeCount = 1;
    descriptorPoolInfo.pPoolSizes = &poolSize;
    VkDescriptorPool descriptorPool = VK_NULL_HANDLE;
    vk.CreateDescriptorPool(device, &descriptorPoolInfo, nullptr, &descriptorPool);
    VkDescriptorSetAllocateInfo setInfo{};
    setInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
    setInfo.descriptorPool = descriptorPool;
    setInfo.descriptorSetCount = 1;
    setInfo.pSetLayouts = &pixelSet;
    VkDescriptorSet set = VK_NULL_HANDLE;
    vk.AllocateDescriptorSets(device, &setInfo, &set);
    const VkDescriptorBufferInfo described{buffer, 0, 256};
    VkWriteDescriptorSet write{};
    write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
    write.dstSet = set;
    write.dstBinding = constantBinding.binding;
    write.descriptorCount = 1;
    write.descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC;
    write.pBufferInfo = &described;
    vk.UpdateDescriptorSets(device, 1, &write, 0, nullptr);

    // The first frame: the images to GENERAL, cleared; the two draws; submitted and waited for.
    VkCommandBufferAllocateInfo commandInfo{};
    commandInfo.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    commandInfo.commandPool = commandPool;
    commandInfo.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    commandInfo.commandBufferCount = 1;
    VkCommandBuffer commands = VK_NULL_HANDLE;
    vk.AllocateCommandBuffers(device, &commandInfo, &commands);
    VkFenceCreateInfo fenceInfo{};
    fenceInfo.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
    VkFence fence = VK_NULL_HANDLE;
    vk.CreateFence(device, &fenceInfo, nullptr, &fence);
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vk.BeginCommandBuffer(commands, &begin);
    VkImageMemoryBarrier toGeneral[2]{};
    for (int i = 0; i < 2; ++i)
    {
        toGeneral[i].sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
        toGeneral[i].dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
        toGeneral[i].oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
        toGeneral[i].newLayout = VK_IMAGE_LAYOUT_GENERAL;
        toGeneral[i].srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        toGeneral[i].dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        toGeneral[i].image = images[i];
        toGeneral[i].subresourceRange = {aspects[i], 0, 1, 0, 1};
    }
    vk.CmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0,
                          nullptr, 2, toGeneral);
    const VkClearColorValue black{{0, 0, 0, 1}};
    const VkClearDepthStencilValue far{1.0f, 0};
    const VkImageSubresourceRange colourRange{aspects[0], 0, 1, 0, 1};
    const VkImageSubresourceRange depthRange{aspects[1], 0, 1, 0, 1};
    vk.CmdClearColorImage(commands, images[0], VK_IMAGE_LAYOUT_GENERAL, &black, 1, &colourRange);
    vk.CmdClearDepthStencilImage(commands, images[1], VK_IMAGE_LAYOUT_GENERAL, &far, 1, &depthRange);
    VkMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_MEMORY_BARRIER;
    barrier.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
    vk.CmdPipelineBarrier(commands, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 1,
                          &barrier, 0, nullptr, 0, nullptr);
    const VkRect2D area{{0, 0}, {kStartWidth, kStartHeight}};
    const VkViewport viewport{0, kStartHeight, kStartWidth, -static_cast<float>(kStartHeight), 0, 1};
    VkRenderPassBeginInfo passBegin{};
    passBegin.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    passBegin.renderPass = pass;
    passBegin.framebuffer = framebuffer;
    passBegin.renderArea = area;
    vk.CmdBeginRenderPass(commands, &passBegin, VK_SUBPASS_CONTENTS_INLINE);
    for (VkPipeline pipeline : pipelines)
    {
        const uint32_t offset = 0;
        vk.CmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
        vk.CmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, layout, pixelSetIndex, 1, &set, 1, &offset);
        vk.CmdSetViewport(commands, 0, 1, &viewport);
        vk.CmdSetScissor(commands, 0, 1, &area);
        vk.CmdDraw(commands, 4, 1, 0, 0);
    }
    vk.CmdEndRenderPass(commands);
    vk.EndCommandBuffer(commands);
    VkSubmitInfo submit{};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &commands;
    const bool done = vk.QueueSubmit(queue, 1, &submit, fence) == VK_SUCCESS &&
                      vk.WaitForFences(device, 1, &fence, VK_TRUE, UINT64_MAX) == VK_SUCCESS &&
                      pipelines[0] != VK_NULL_HANDLE && pipelines[1] != VK_NULL_HANDLE;

    vk.DestroyFence(device, fence, nullptr);
    vk.DestroyDescriptorPool(device, descriptorPool, nullptr);
    vk.DestroyBuffer(device, buffer, nullptr);
    vk.FreeMemory(device, bufferMemory, nullptr);
    for (VkPipeline pipeline : pipelines)
        vk.DestroyPipeline(device, pipeline, nullptr);
    for (VkShaderModule module : modules)
        vk.DestroyShaderModule(device, module, nullptr);
    vk.DestroyPipelineLayout(device, layout, nullptr);
    vk.DestroyDescriptorSetLayout(device, pixelSet, nullptr);
    vk.DestroyDescriptorSetLayout(device, emptySet, nullptr);
    vk.DestroyFramebuffer(device, framebuffer, nullptr);
    vk.DestroyRenderPass(device, pass, nullptr);
    for (int i = 0; i < 2; ++i)
    {
        vk.DestroyImageView(device, views[i], nullptr);
        vk.DestroyImage(device, images[i], nullptr);
        vk.FreeMemory(device, imageMemory[i], nullptr);
    }
    vk.DestroyCommandPool(device, commandPool, nullptr);
    vk.DestroyDevice(device, nullptr);
    vk.DestroyInstance(instance, nullptr);
    return done;
}

void BM_VulkanStart_Bare(benchmark::State& state)
{
    // The loader and its functions come with the first instance the engine makes; the programs are
    // translated before the timing.
    std::shared_ptr<vkdev::Core> first;
    std::string missing;
    if (FAILED(vkdev::Core::Make(false, false, first, missing)))
    {
        state.SkipWithError("no Vulkan device");
        return;
    }
    first.reset();
    static const BareShaders shaders;
    TimeStarts(state, [] { return StartBare(shaders); });
    FirstStartInChild(state, "bare");
}
BENCHMARK(BM_VulkanStart_Bare)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The child of FirstStartInChild: one start of the side its variable names, from the process's
// first resident memory on; writes the growth of the peak and the peak itself (kB) to the pipe.
void VulkanFirstStartChild(benchmark::State& state, std::string side, int pipeFd)
{
    for (auto _ : state)
    {
        setenv("LP_NUM_THREADS", "2", 0);
        ResetPeak();
        const long before = StatusKb("VmRSS:");
        bool done = false;
        if (side == "engine")
            done = StartEngine();
        else if (side == "bare")
        {
            const BareShaders shaders;
            std::shared_ptr<vkdev::Core> first;
            std::string missing;
            done = SUCCEEDED(vkdev::Core::Make(false, false, first, missing));
            first.reset();
            done = done && StartBare(shaders);
        }
        const long peak = StatusKb("VmHWM:");
        if (done)
            dprintf(pipeFd, "%ld %ld\n", peak - before, peak);
        close(pipeFd);
        if (!done)
            _exit(1);
    }
}

// Registered only in the child, so that the table never lists it.
const bool kFirstStartChildRegistered = [] {
    const char* value = std::getenv(kFirstStartVariable);
    const char* colon = value ? std::strchr(value, ':') : nullptr;
    if (!colon)
        return false;
    const std::string side(value, colon);
    const int pipeFd = std::atoi(colon + 1);
    benchmark::RegisterBenchmark(kFirstStartChild, [side, pipeFd](benchmark::State& state) {
        VulkanFirstStartChild(state, side, pipeFd);
    })->Iterations(1);
    return true;
}();
} // namespace
