// The Vulkan device's CPU side, on one software device made for the whole program:
// - Draws: 1,000 draws with a state change every 10 (the blend state switched between two, and the
//   pixel constant buffer mapped WRITE_DISCARD with a new colour), recorded through the device's
//   context, beside a hand-written command buffer doing the same: the same pipelines bound, the
//   constants written into the next slice of a mapped ring and bound by a dynamic offset, the same
//   draws. Both record into a fresh command buffer and render pass each pass; the submission and
//   the wait for the GPU are outside the timing (the vertices all fall on one point, so the GPU
//   has nothing to rasterise either way).
// - Pipeline lookup of a state already seen beside a hash map lookup on the same key bytes.
// - CreatePixelShader of a blob already translated (its object made and released) beside hashing
//   the blob's bytes and comparing them with a kept copy.
// - The frame: the clears, the resolve and the cursor that an idle frame of the road records at
//   1280 x 720, then the present, through the device's context, beside a bare Vulkan program that
//   records and submits the same clears and draws (a floor, see BM_VulkanFrame_Bare). Both are
//   timed in process CPU (the driver's threads included: on the software device they do the
//   clears), the present's wait for the frames ahead included.

#include "dxbcasm/TestShaders.h"
#include "vulkan/VulkanDevice.h"
#include "vulkan/VulkanDeviceObject.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace
{
using vkdev::vk;
constexpr int kGroups = 100;
constexpr int kDrawsPerGroup = 10;
constexpr uint32_t kTargetSize = 16;

struct BenchDevice
{
    std::shared_ptr<vkdev::Core> core;
    vkdev::Device* device = nullptr;
    ID3D11DeviceContext1* context = nullptr;
    std::vector<uint8_t> vertexBlob;
    std::vector<uint8_t> pixelBlob;
    ID3D11VertexShader* vertex = nullptr;
    ID3D11PixelShader* pixel = nullptr;
    ID3D11Texture2D* target = nullptr;
    ID3D11RenderTargetView* targetView = nullptr;
    ID3D11BlendState* blends[2] = {};
    ID3D11Buffer* constants = nullptr;
    bool ready = false;
};

D3D11_BLEND_DESC BlendDesc(bool enabled)
{
    D3D11_BLEND_DESC desc{};
    for (D3D11_RENDER_TARGET_BLEND_DESC& target : desc.RenderTarget)
        target = {
            enabled ? TRUE : FALSE, D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_OP_ADD,
            D3D11_BLEND_ONE,        D3D11_BLEND_ZERO,      D3D11_BLEND_OP_ADD,        D3D11_COLOR_WRITE_ENABLE_ALL};
    return desc;
}

// One device for the program, with a target, two blend states and a DYNAMIC constant buffer.
BenchDevice& GetBenchDevice()
{
    static BenchDevice made = [] {
        BenchDevice bench;
        setenv("LP_NUM_THREADS", "2", 0);
        std::string missing;
        if (FAILED(vkdev::Core::Make(false, false, bench.core, missing)))
            return bench;
        bench.device = new vkdev::Device(bench.core, D3D_FEATURE_LEVEL_11_1);
        bench.device->GetImmediateContext1(&bench.context);
        bench.vertexBlob = dxbcasm::MakeTestShader(dxbcasm::TestShader::EmptyInputVertex);
        bench.pixelBlob = dxbcasm::MakeTestShader(dxbcasm::TestShader::ConstantBufferPixel);
        const D3D11_TEXTURE2D_DESC targetDesc{kTargetSize,
                                              kTargetSize,
                                              1,
                                              1,
                                              DXGI_FORMAT_R8G8B8A8_UNORM,
                                              {1, 0},
                                              D3D11_USAGE_DEFAULT,
                                              D3D11_BIND_RENDER_TARGET,
                                              0,
                                              0};
        const D3D11_BUFFER_DESC constantDesc{
            256, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0};
        const D3D11_BLEND_DESC blendOff = BlendDesc(false);
        const D3D11_BLEND_DESC blendOn = BlendDesc(true);
        bench.ready = bench.device->CreateVertexShader(bench.vertexBlob.data(), bench.vertexBlob.size(), nullptr,
                                                       &bench.vertex) == S_OK &&
                      bench.device->CreatePixelShader(bench.pixelBlob.data(), bench.pixelBlob.size(), nullptr,
                                                      &bench.pixel) == S_OK &&
                      bench.device->CreateTexture2D(&targetDesc, nullptr, &bench.target) == S_OK &&
                      bench.device->CreateRenderTargetView(bench.target, nullptr, &bench.targetView) == S_OK &&
                      bench.device->CreateBlendState(&blendOff, &bench.blends[0]) == S_OK &&
                      bench.device->CreateBlendState(&blendOn, &bench.blends[1]) == S_OK &&
                      bench.device->CreateBuffer(&constantDesc, nullptr, &bench.constants) == S_OK;
        return bench;
    }();
    return made;
}

// Submits the work recorded and waits for it (outside the timing), sleeping on the submission's
// fence as the hand-written side does. Polling a query instead would keep the processor from the
// driver's threads, which then finish their work inside the next timing.
void FinishOnGpu(BenchDevice& bench)
{
    vkdev::Core& core = *bench.core;
    std::lock_guard<vkdev::CoreLock> hold(core.lock);
    core.WaitFor(core.LastWorkSerial());
}

// The groups of draws, each after a blend state and new constants. Out of line (as the hand-written
// side's), so that an instruction count can take the recording alone.
[[gnu::noinline]] void RecordDraws(ID3D11DeviceContext1* context, BenchDevice& bench)
{
    float colour[4] = {0, 0, 0, 1};
    for (int group = 0; group < kGroups; ++group)
    {
        context->OMSetBlendState(bench.blends[group & 1], nullptr, 0xffffffffu);
        D3D11_MAPPED_SUBRESOURCE mapped{};
        context->Map(bench.constants, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped);
        colour[0] = static_cast<float>(group) / kGroups;
        std::memcpy(mapped.pData, colour, sizeof(colour));
        context->Unmap(bench.constants, 0);
        for (int draw = 0; draw < kDrawsPerGroup; ++draw)
            context->Draw(3, 0);
    }
}

// The depth-stencil description the context draws with when no state is bound.
D3D11_DEPTH_STENCIL_DESC DefaultDepthStencil()
{
    D3D11_DEPTH_STENCIL_DESC desc{};
    desc.DepthEnable = TRUE;
    desc.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
    desc.DepthFunc = D3D11_COMPARISON_LESS;
    desc.StencilReadMask = 0xff;
    desc.StencilWriteMask = 0xff;
    desc.FrontFace = {D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_COMPARISON_ALWAYS};
    desc.BackFace = desc.FrontFace;
    return desc;
}

void BM_VulkanDraws_Engine(benchmark::State& state)
{
    BenchDevice& bench = GetBenchDevice();
    if (!bench.ready)
    {
        state.SkipWithError("no Vulkan device");
        return;
    }
    ID3D11DeviceContext1* context = bench.context;
    context->ClearState();
    context->OMSetRenderTargets(1, &bench.targetView, nullptr);
    const D3D11_VIEWPORT viewport{0, 0, kTargetSize, kTargetSize, 0, 1};
    context->RSSetViewports(1, &viewport);
    context->VSSetShader(bench.vertex, nullptr, 0);
    context->PSSetShader(bench.pixel, nullptr, 0);
    context->PSSetConstantBuffers(0, 1, &bench.constants);
    context->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    // Once untimed, so that the pipelines are made before the timing, as the hand-written side
    // makes its own before its loop.
    RecordDraws(context, bench);
    FinishOnGpu(bench);
    for (auto _ : state)
    {
        RecordDraws(context, bench);
        state.PauseTiming();
        FinishOnGpu(bench);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kGroups * kDrawsPerGroup);
}
BENCHMARK(BM_VulkanDraws_Engine);

// What the hand-written side records with: the same pipelines and render pass as the context's, a
// framebuffer over the target, and one descriptor set over the ring of constants.
struct HandWritten
{
    VkRenderPass pass = VK_NULL_HANDLE;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    VkPipeline pipelines[2] = {};
    VkPipelineLayout layout = VK_NULL_HANDLE;
    uint32_t setIndex = 0;
    VkDescriptorSet set = VK_NULL_HANDLE;
    const vkdev::Resource* constants = nullptr;
};

// The hand-written side's command buffer, as the context's records it: the render pass and its
// dynamic state, then per group the pipeline, the constants written into the next slice of the
// ring and bound by a dynamic offset, and the draws. Out of line, as the context's side, so that
// an instruction count can take the recording alone.
[[gnu::noinline]] void RecordHandWritten(VkCommandBuffer commands, const HandWritten& with)
{
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vk.BeginCommandBuffer(commands, &begin);
    const VkRect2D area{{0, 0}, {kTargetSize, kTargetSize}};
    VkRenderPassBeginInfo passBegin{};
    passBegin.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    passBegin.renderPass = with.pass;
    passBegin.framebuffer = with.framebuffer;
    passBegin.renderArea = area;
    vk.CmdBeginRenderPass(commands, &passBegin, VK_SUBPASS_CONTENTS_INLINE);
    const VkViewport viewport{0, kTargetSize, kTargetSize, -static_cast<float>(kTargetSize), 0, 1};
    vk.CmdSetViewport(commands, 0, 1, &viewport);
    vk.CmdSetScissor(commands, 0, 1, &area);
    const float blendConstants[4] = {1, 1, 1, 1};
    vk.CmdSetBlendConstants(commands, blendConstants);
    vk.CmdSetStencilReference(commands, VK_STENCIL_FACE_FRONT_AND_BACK, 0);
    const vkdev::Resource& constants = *with.constants;
    float colour[4] = {0, 0, 0, 1};
    for (int group = 0; group < kGroups; ++group)
    {
        vk.CmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, with.pipelines[group & 1]);
        const uint32_t offset = static_cast<uint32_t>(constants.sliceSize) * (group % constants.ring.Count());
        colour[0] = static_cast<float>(group) / kGroups;
        std::memcpy(constants.mapped + offset, colour, sizeof(colour));
        vk.CmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, with.layout, with.setIndex, 1, &with.set, 1,
                                 &offset);
        for (int draw = 0; draw < kDrawsPerGroup; ++draw)
            vk.CmdDraw(commands, 3, 1, 0, 0);
    }
    vk.CmdEndRenderPass(commands);
    vk.EndCommandBuffer(commands);
}

void BM_VulkanDraws_HandWritten(benchmark::State& state)
{
    BenchDevice& bench = GetBenchDevice();
    if (!bench.ready)
    {
        state.SkipWithError("no Vulkan device");
        return;
    }
    vkdev::Core& core = *bench.core;
    VkDevice device = core.device;
    vkdev::Pipelines& pipelines = bench.device->GetPipelines();
    // The same programs, render pass and pipelines the context uses.
    vkdev::ShaderProgram* vertex = nullptr;
    vkdev::ShaderProgram* pixel = nullptr;
    pipelines.Program(dxbc::ProgramType::Vertex, bench.vertexBlob.data(), bench.vertexBlob.size(), &vertex);
    pipelines.Program(dxbc::ProgramType::Pixel, bench.pixelBlob.data(), bench.pixelBlob.size(), &pixel);
    vkdev::PassKey passKey;
    std::memset(&passKey, 0, sizeof(passKey));
    passKey.colourCount = 1;
    passKey.colours[0] = VK_FORMAT_R8G8B8A8_UNORM;
    passKey.samples = 1;
    const VkRenderPass pass = pipelines.RenderPass(passKey);
    VkPipeline pipeline[2];
    for (int i = 0; i < 2; ++i)
    {
        vkdev::GraphicsKey key;
        std::memset(&key, 0, sizeof(key));
        key.vertex = vertex;
        key.pixel = pixel;
        key.blend = BlendDesc(i == 1);
        key.depthStencil = DefaultDepthStencil();
        key.rasterizer.FillMode = D3D11_FILL_SOLID;
        key.rasterizer.CullMode = D3D11_CULL_BACK;
        key.rasterizer.DepthClipEnable = TRUE;
        key.sampleMask = 0xffffffffu;
        key.topology = D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST;
        key.colourCount = 1;
        key.colours[0] = VK_FORMAT_R8G8B8A8_UNORM;
        key.samples = 1;
        pipeline[i] = pipelines.Graphics(key, nullptr);
    }
    const VkPipelineLayout layout = pipelines.GraphicsLayout(vertex, pixel);
    vkdev::Resource* target = vkdev::AsResource(bench.target);
    vkdev::Resource* constants = vkdev::AsResource(bench.constants);
    if (pass == VK_NULL_HANDLE || pipeline[0] == VK_NULL_HANDLE || pipeline[1] == VK_NULL_HANDLE || !target ||
        !constants)
    {
        state.SkipWithError("the pipelines could not be made");
        return;
    }
    // A framebuffer, one descriptor set over the ring of constants, a command buffer and a fence.
    VkImageView view = VK_NULL_HANDLE;
    vkdev::MakeImageView(*target, DXGI_FORMAT_R8G8B8A8_UNORM, VK_IMAGE_VIEW_TYPE_2D,
                         {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1}, view);
    VkFramebufferCreateInfo framebufferInfo{};
    framebufferInfo.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
    framebufferInfo.renderPass = pass;
    framebufferInfo.attachmentCount = 1;
    framebufferInfo.pAttachments = &view;
    framebufferInfo.width = framebufferInfo.height = kTargetSize;
    framebufferInfo.layers = 1;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    vk.CreateFramebuffer(device, &framebufferInfo, nullptr, &framebuffer);
    const VkDescriptorPoolSize poolSize{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC, 1};
    VkDescriptorPoolCreateInfo poolInfo{};
    poolInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    poolInfo.maxSets = 1;
    poolInfo.poolSizeCount = 1;
    poolInfo.pPoolSizes = &poolSize;
    VkDescriptorPool pool = VK_NULL_HANDLE;
    vk.CreateDescriptorPool(device, &poolInfo, nullptr, &pool);
    VkDescriptorSetAllocateInfo setInfo{};
    setInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
    setInfo.descriptorPool = pool;
    setInfo.descriptorSetCount = 1;
    setInfo.pSetLayouts = &pixel->setLayout;
    VkDescriptorSet set = VK_NULL_HANDLE;
    vk.AllocateDescriptorSets(device, &setInfo, &set);
    const VkDescriptorBufferInfo bufferInfo{constants->buffer, 0, 256};
    VkWriteDescriptorSet write{};
    write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
    write.dstSet = set;
    write.dstBinding = 0;
    write.descriptorCount = 1;
    write.descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC;
    write.pBufferInfo = &bufferInfo;
    vk.UpdateDescriptorSets(device, 1, &write, 0, nullptr);
    VkCommandBufferAllocateInfo commandInfo{};
    commandInfo.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    commandInfo.commandPool = core.pool;
    commandInfo.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    commandInfo.commandBufferCount = 1;
    VkCommandBuffer commands = VK_NULL_HANDLE;
    vk.AllocateCommandBuffers(device, &commandInfo, &commands);
    VkFenceCreateInfo fenceInfo{};
    fenceInfo.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
    VkFence fence = VK_NULL_HANDLE;
    vk.CreateFence(device, &fenceInfo, nullptr, &fence);

    const HandWritten with{
        pass, framebuffer, {pipeline[0], pipeline[1]}, layout, vkshader::DescriptorSetOf(dxbc::ProgramType::Pixel),
        set,  constants};
    for (auto _ : state)
    {
        RecordHandWritten(commands, with);
        state.PauseTiming();
        VkSubmitInfo submit{};
        submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
        submit.commandBufferCount = 1;
        submit.pCommandBuffers = &commands;
        vk.QueueSubmit(core.queue, 1, &submit, fence);
        vk.WaitForFences(device, 1, &fence, VK_TRUE, UINT64_MAX);
        vk.ResetFences(device, 1, &fence);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kGroups * kDrawsPerGroup);
    vk.DestroyFence(device, fence, nullptr);
    vk.FreeCommandBuffers(device, core.pool, 1, &commands);
    vk.DestroyDescriptorPool(device, pool, nullptr);
    vk.DestroyFramebuffer(device, framebuffer, nullptr);
    vk.DestroyImageView(device, view, nullptr);
}
BENCHMARK(BM_VulkanDraws_HandWritten);

// A graphics key of the kind the context makes, for the pipeline of the bench device's programs.
bool SeenKey(BenchDevice& bench, vkdev::GraphicsKey& key)
{
    vkdev::Pipelines& pipelines = bench.device->GetPipelines();
    vkdev::ShaderProgram* vertex = nullptr;
    vkdev::ShaderProgram* pixel = nullptr;
    pipelines.Program(dxbc::ProgramType::Vertex, bench.vertexBlob.data(), bench.vertexBlob.size(), &vertex);
    pipelines.Program(dxbc::ProgramType::Pixel, bench.pixelBlob.data(), bench.pixelBlob.size(), &pixel);
    std::memset(&key, 0, sizeof(key));
    key.vertex = vertex;
    key.pixel = pixel;
    key.blend = BlendDesc(true);
    key.depthStencil.DepthFunc = D3D11_COMPARISON_LESS;
    key.rasterizer.FillMode = D3D11_FILL_SOLID;
    key.rasterizer.CullMode = D3D11_CULL_NONE;
    key.sampleMask = 0xffffffffu;
    key.topology = D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST;
    key.colourCount = 1;
    key.colours[0] = VK_FORMAT_R8G8B8A8_UNORM;
    key.samples = 1;
    return vertex && pixel && pipelines.Graphics(key, nullptr) != VK_NULL_HANDLE;
}

void BM_VulkanPipelineLookup_Engine(benchmark::State& state)
{
    BenchDevice& bench = GetBenchDevice();
    vkdev::GraphicsKey key;
    if (!bench.ready || !SeenKey(bench, key))
    {
        state.SkipWithError("no Vulkan device");
        return;
    }
    vkdev::Pipelines& pipelines = bench.device->GetPipelines();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(&key);
        VkPipeline pipeline = pipelines.Graphics(key, nullptr);
        benchmark::DoNotOptimize(pipeline);
    }
}
BENCHMARK(BM_VulkanPipelineLookup_Engine);

// std::unordered_map keyed by the same bytes as a string: hashes them, then compares the one found.
void BM_VulkanPipelineLookup_HashMap(benchmark::State& state)
{
    BenchDevice& bench = GetBenchDevice();
    vkdev::GraphicsKey key;
    if (!bench.ready || !SeenKey(bench, key))
    {
        state.SkipWithError("no Vulkan device");
        return;
    }
    std::unordered_map<std::string, VkPipeline> map;
    const std::string bytes(reinterpret_cast<const char*>(&key), sizeof(key));
    map.emplace(bytes, bench.device->GetPipelines().Graphics(key, nullptr));
    // As many keys as a scene's pipelines, past the size below which the standard map compares
    // every key instead of hashing.
    for (size_t i = 1; i < 64; ++i)
    {
        std::string other = bytes;
        other[0] = static_cast<char>(other[0] ^ static_cast<char>(i));
        map.emplace(std::move(other), VK_NULL_HANDLE);
    }
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(bytes.data());
        auto found = map.find(bytes);
        VkPipeline pipeline = found != map.end() ? found->second : VK_NULL_HANDLE;
        benchmark::DoNotOptimize(pipeline);
    }
}
BENCHMARK(BM_VulkanPipelineLookup_HashMap);

void BM_VulkanCreatePixelShader_Engine(benchmark::State& state)
{
    BenchDevice& bench = GetBenchDevice();
    if (!bench.ready)
    {
        state.SkipWithError("no Vulkan device");
        return;
    }
    const std::vector<uint8_t> blob = bench.pixelBlob;
    for (auto _ : state)
    {
        ID3D11PixelShader* shader = nullptr;
        bench.device->CreatePixelShader(blob.data(), blob.size(), nullptr, &shader);
        benchmark::DoNotOptimize(shader);
        if (shader)
            shader->Release();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(blob.size()));
}
BENCHMARK(BM_VulkanCreatePixelShader_Engine);

void BM_VulkanCreatePixelShader_HashAndCompare(benchmark::State& state)
{
    const std::vector<uint8_t> blob = GetBenchDevice().pixelBlob;
    const std::vector<uint8_t> kept = blob;
    const size_t keptHash =
        std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(kept.data()), kept.size()));
    for (auto _ : state)
    {
        const size_t hash =
            std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(blob.data()), blob.size()));
        const bool same =
            hash == keptHash && blob.size() == kept.size() && std::memcmp(blob.data(), kept.data(), blob.size()) == 0;
        benchmark::DoNotOptimize(same);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(blob.size()));
}
BENCHMARK(BM_VulkanCreatePixelShader_HashAndCompare);

// The frame at 1280 x 720, as the road's idle frame records it: the scene's target and depth
// cleared, the resolve target and its depth cleared, the resolve drawn into it, its depth cleared
// three times over (once for each view after the first: the same value each time), the cursor drawn
// with blending, and the present. The draws use the bench device's programs, whose vertices all fall
// on one point: both sides record and submit the same draws and the GPU rasterises nothing for
// either, so the pair compares what recording, clearing and submitting cost.
constexpr uint32_t kFrameWidth = 1280;
constexpr uint32_t kFrameHeight = 720;

struct FrameTargets
{
    ID3D11Texture2D* textures[4] = {}; // scene colour, scene depth, resolve colour, resolve depth
    ID3D11RenderTargetView* colours[2] = {};
    ID3D11DepthStencilView* depths[2] = {};
    bool ready = false;

    explicit FrameTargets(BenchDevice& bench)
    {
        D3D11_TEXTURE2D_DESC colourDesc{kFrameWidth,
                                        kFrameHeight,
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
        ready = true;
        for (int i = 0; i < 2; ++i)
            ready = ready && bench.device->CreateTexture2D(&colourDesc, nullptr, &textures[2 * i]) == S_OK &&
                    bench.device->CreateTexture2D(&depthDesc, nullptr, &textures[2 * i + 1]) == S_OK &&
                    bench.device->CreateRenderTargetView(textures[2 * i], nullptr, &colours[i]) == S_OK &&
                    bench.device->CreateDepthStencilView(textures[2 * i + 1], nullptr, &depths[i]) == S_OK;
    }
    ~FrameTargets()
    {
        for (int i = 0; i < 2; ++i)
        {
            if (colours[i])
                colours[i]->Release();
            if (depths[i])
                depths[i]->Release();
        }
        for (ID3D11Texture2D* texture : textures)
            if (texture)
                texture->Release();
    }
};

double ProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void RecordFrame(ID3D11DeviceContext1* context, BenchDevice& bench, const FrameTargets& targets)
{
    const float black[4] = {0, 0, 0, 1};
    const D3D11_VIEWPORT viewport{0, 0, kFrameWidth, kFrameHeight, 0, 1};
    context->OMSetRenderTargets(1, &targets.colours[0], targets.depths[0]);
    context->RSSetViewports(1, &viewport);
    context->ClearRenderTargetView(targets.colours[0], black);
    context->ClearDepthStencilView(targets.depths[0], D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 1.0f, 0);
    context->OMSetRenderTargets(1, &targets.colours[1], targets.depths[1]);
    context->ClearDepthStencilView(targets.depths[1], D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 1.0f, 0);
    context->ClearRenderTargetView(targets.colours[1], black);
    context->VSSetShader(bench.vertex, nullptr, 0);
    context->PSSetShader(bench.pixel, nullptr, 0);
    context->PSSetConstantBuffers(0, 1, &bench.constants);
    context->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    context->OMSetBlendState(bench.blends[0], nullptr, 0xffffffffu);
    context->Draw(4, 0);
    for (int view = 0; view < 3; ++view)
    {
        context->RSSetViewports(1, &viewport);
        context->ClearDepthStencilView(targets.depths[1], D3D11_CLEAR_DEPTH, 1.0f, 0);
    }
    context->OMSetBlendState(bench.blends[1], nullptr, 0xffffffffu);
    D3D11_MAPPED_SUBRESOURCE mapped{};
    if (context->Map(bench.constants, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped) == S_OK)
    {
        const float colour[4] = {1, 1, 1, 1};
        std::memcpy(mapped.pData, colour, sizeof(colour));
        context->Unmap(bench.constants, 0);
    }
    context->Draw(4, 0);
    ID3D11RenderTargetView* none = nullptr;
    context->OMSetRenderTargets(1, &none, nullptr);
}

// bench goal: VulkanFrame Bare <= 1.3 (floor)
void BM_VulkanFrame_Engine(benchmark::State& state)
{
    BenchDevice& bench = GetBenchDevice();
    if (!bench.ready)
    {
        state.SkipWithError("no Vulkan device");
        return;
    }
    FrameTargets targets(bench);
    if (!targets.ready)
    {
        state.SkipWithError("the frame's targets could not be made");
        return;
    }
    ID3D11DeviceContext1* context = bench.context;
    context->ClearState();
    const d3d11choice::Implementation& vulkan = vkdev::GetImplementation();
    // Once untimed, so that the pipelines are made before the timing.
    RecordFrame(context, bench, targets);
    vulkan.present(targets.textures[2]);
    FinishOnGpu(bench);
    for (auto _ : state)
    {
        const double start = ProcessSeconds();
        RecordFrame(context, bench, targets);
        vulkan.present(targets.textures[2]);
        state.SetIterationTime(ProcessSeconds() - start);
    }
    FinishOnGpu(bench);
    context->ClearState();
}
BENCHMARK(BM_VulkanFrame_Engine)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A floor: a bare Vulkan program on the same device, queue and command pool that records the
// frame's clears and draws with the commands the device uses (transfer clears of whole images
// in the GENERAL layout, each after a barrier; a render pass that loads and stores; the same
// pipelines, bound each draw with their dynamic state) and submits the frame as the present does,
// keeping at most as many frames ahead as the device. It leaves out what it needs no device for:
// the binding of Direct3D objects, the dirty state, keys and look-ups, framebuffers made per pass
// and the resource serials. It clears the resolve's depth once where the frame asks three times:
// the repeats write what the image holds already.
void BM_VulkanFrame_Bare(benchmark::State& state)
{
    BenchDevice& bench = GetBenchDevice();
    if (!bench.ready)
    {
        state.SkipWithError("no Vulkan device");
        return;
    }
    FrameTargets targets(bench);
    vkdev::Core& core = *bench.core;
    VkDevice device = core.device;
    vkdev::Pipelines& pipelines = bench.device->GetPipelines();
    vkdev::ShaderProgram* vertex = nullptr;
    vkdev::ShaderProgram* pixel = nullptr;
    pipelines.Program(dxbc::ProgramType::Vertex, bench.vertexBlob.data(), bench.vertexBlob.size(), &vertex);
    pipelines.Program(dxbc::ProgramType::Pixel, bench.pixelBlob.data(), bench.pixelBlob.size(), &pixel);
    vkdev::PassKey passKey;
    std::memset(&passKey, 0, sizeof(passKey));
    passKey.colourCount = 1;
    passKey.colours[0] = VK_FORMAT_R8G8B8A8_UNORM;
    passKey.depth = vkdev::VulkanFormat(DXGI_FORMAT_D24_UNORM_S8_UINT, true, core.physical);
    passKey.samples = 1;
    const VkRenderPass pass = pipelines.RenderPass(passKey);
    VkPipeline pipeline[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        vkdev::GraphicsKey key;
        std::memset(&key, 0, sizeof(key));
        key.vertex = vertex;
        key.pixel = pixel;
        key.blend = BlendDesc(i == 1);
        key.depthStencil = DefaultDepthStencil();
        key.rasterizer.FillMode = D3D11_FILL_SOLID;
        key.rasterizer.CullMode = D3D11_CULL_BACK;
        key.rasterizer.DepthClipEnable = TRUE;
        key.sampleMask = 0xffffffffu;
        key.topology = D3D_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP;
        key.colourCount = 1;
        key.colours[0] = VK_FORMAT_R8G8B8A8_UNORM;
        key.depth = passKey.depth;
        key.samples = 1;
        pipeline[i] = pipelines.Graphics(key, nullptr);
    }
    const VkPipelineLayout layout = pipelines.GraphicsLayout(vertex, pixel);
    vkdev::Resource* images[4] = {};
    for (int i = 0; i < 4; ++i)
        images[i] = targets.ready ? vkdev::AsResource(targets.textures[i]) : nullptr;
    vkdev::Resource* constants = vkdev::AsResource(bench.constants);
    if (pass == VK_NULL_HANDLE || pipeline[0] == VK_NULL_HANDLE || pipeline[1] == VK_NULL_HANDLE || !images[2] ||
        !images[3] || !images[0] || !images[1] || !constants)
    {
        state.SkipWithError("the pipelines or targets could not be made");
        return;
    }
    VkImageView views[2] = {};
    vkdev::MakeImageView(*images[2], DXGI_FORMAT_R8G8B8A8_UNORM, VK_IMAGE_VIEW_TYPE_2D,
                         {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1}, views[0]);
    vkdev::MakeImageView(*images[3], DXGI_FORMAT_D24_UNORM_S8_UINT, VK_IMAGE_VIEW_TYPE_2D,
                         {VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT, 0, 1, 0, 1}, views[1]);
    VkFramebufferCreateInfo framebufferInfo{};
    framebufferInfo.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
    framebufferInfo.renderPass = pass;
    framebufferInfo.attachmentCount = 2;
    framebufferInfo.pAttachments = views;
    framebufferInfo.width = kFrameWidth;
    framebufferInfo.height = kFrameHeight;
    framebufferInfo.layers = 1;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    vk.CreateFramebuffer(device, &framebufferInfo, nullptr, &framebuffer);
    const VkDescriptorPoolSize poolSize{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC, 1};
    VkDescriptorPoolCreateInfo poolInfo{};
    poolInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    poolInfo.maxSets = 1;
    poolInfo.poolSizeCount = 1;
    poolInfo.pPoolSizes = &poolSize;
    VkDescriptorPool pool = VK_NULL_HANDLE;
    vk.CreateDescriptorPool(device, &poolInfo, nullptr, &pool);
    VkDescriptorSetAllocateInfo setInfo{};
    setInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
    setInfo.descriptorPool = pool;
    setInfo.descriptorSetCount = 1;
    setInfo.pSetLayouts = &pixel->setLayout;
    VkDescriptorSet set = VK_NULL_HANDLE;
    vk.AllocateDescriptorSets(device, &setInfo, &set);
    const VkDescriptorBufferInfo bufferInfo{constants->buffer, 0, 256};
    VkWriteDescriptorSet write{};
    write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
    write.dstSet = set;
    write.dstBinding = 0;
    write.descriptorCount = 1;
    write.descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC;
    write.pBufferInfo = &bufferInfo;
    vk.UpdateDescriptorSets(device, 1, &write, 0, nullptr);
    // A command buffer and a fence for each frame in flight, and the one being recorded.
    constexpr size_t kRing = vkdev::Core::kFramesAhead + 1;
    VkCommandBuffer commands[kRing] = {};
    VkFence fences[kRing] = {};
    VkCommandBufferAllocateInfo commandInfo{};
    commandInfo.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    commandInfo.commandPool = core.pool;
    commandInfo.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    commandInfo.commandBufferCount = kRing;
    vk.AllocateCommandBuffers(device, &commandInfo, commands);
    VkFenceCreateInfo fenceInfo{};
    fenceInfo.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
    fenceInfo.flags = VK_FENCE_CREATE_SIGNALED_BIT;
    for (VkFence& fence : fences)
        vk.CreateFence(device, &fenceInfo, nullptr, &fence);
    FinishOnGpu(bench);

    const uint32_t setIndex = vkshader::DescriptorSetOf(dxbc::ProgramType::Pixel);
    const VkRect2D area{{0, 0}, {kFrameWidth, kFrameHeight}};
    const VkViewport viewport{0, kFrameHeight, kFrameWidth, -static_cast<float>(kFrameHeight), 0, 1};
    VkMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_MEMORY_BARRIER;
    barrier.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
    const VkClearColorValue black{{0, 0, 0, 1}};
    const VkClearDepthStencilValue far{1.0f, 0};
    const VkImageSubresourceRange colourRange{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    const VkImageSubresourceRange depthStencilRange{VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT, 0, 1, 0,
                                                    1};
    const VkImageSubresourceRange depthRange{VK_IMAGE_ASPECT_DEPTH_BIT, 0, 1, 0, 1};
    size_t frame = 0;
    const auto draw = [&](VkCommandBuffer buffer, int which, uint32_t offset) {
        VkRenderPassBeginInfo passBegin{};
        passBegin.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
        passBegin.renderPass = pass;
        passBegin.framebuffer = framebuffer;
        passBegin.renderArea = area;
        vk.CmdPipelineBarrier(buffer, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 1,
                              &barrier, 0, nullptr, 0, nullptr);
        vk.CmdBeginRenderPass(buffer, &passBegin, VK_SUBPASS_CONTENTS_INLINE);
        vk.CmdBindPipeline(buffer, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline[which]);
        vk.CmdBindDescriptorSets(buffer, VK_PIPELINE_BIND_POINT_GRAPHICS, layout, setIndex, 1, &set, 1, &offset);
        vk.CmdSetViewport(buffer, 0, 1, &viewport);
        vk.CmdSetScissor(buffer, 0, 1, &area);
        const float blendConstants[4] = {1, 1, 1, 1};
        vk.CmdSetBlendConstants(buffer, blendConstants);
        vk.CmdSetStencilReference(buffer, VK_STENCIL_FACE_FRONT_AND_BACK, 0);
        vk.CmdDraw(buffer, 4, 1, 0, 0);
        vk.CmdEndRenderPass(buffer);
    };
    for (auto _ : state)
    {
        const double start = ProcessSeconds();
        const size_t slot = frame++ % kRing;
        VkCommandBuffer buffer = commands[slot];
        vk.WaitForFences(device, 1, &fences[slot], VK_TRUE, UINT64_MAX);
        vk.ResetFences(device, 1, &fences[slot]);
        vk.ResetCommandBuffer(buffer, 0);
        VkCommandBufferBeginInfo begin{};
        begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
        begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
        vk.BeginCommandBuffer(buffer, &begin);
        const auto clear = [&](const vkdev::Resource& image, const VkImageSubresourceRange& range) {
            vk.CmdPipelineBarrier(buffer, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 1,
                                  &barrier, 0, nullptr, 0, nullptr);
            if (range.aspectMask == VK_IMAGE_ASPECT_COLOR_BIT)
                vk.CmdClearColorImage(buffer, image.image, VK_IMAGE_LAYOUT_GENERAL, &black, 1, &range);
            else
                vk.CmdClearDepthStencilImage(buffer, image.image, VK_IMAGE_LAYOUT_GENERAL, &far, 1, &range);
        };
        clear(*images[0], colourRange);
        clear(*images[1], depthStencilRange);
        clear(*images[3], depthStencilRange);
        clear(*images[2], colourRange);
        draw(buffer, 0, 0);
        clear(*images[3], depthRange);
        const uint32_t offset = static_cast<uint32_t>(constants->sliceSize) * (frame % constants->ring.Count());
        const float colour[4] = {1, 1, 1, 1};
        std::memcpy(constants->mapped + offset, colour, sizeof(colour));
        draw(buffer, 1, offset);
        VkMemoryBarrier host{};
        host.sType = VK_STRUCTURE_TYPE_MEMORY_BARRIER;
        host.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
        host.dstAccessMask = VK_ACCESS_HOST_READ_BIT | VK_ACCESS_HOST_WRITE_BIT;
        vk.CmdPipelineBarrier(buffer, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 1, &host, 0,
                              nullptr, 0, nullptr);
        vk.EndCommandBuffer(buffer);
        VkSubmitInfo submit{};
        submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
        submit.commandBufferCount = 1;
        submit.pCommandBuffers = &buffer;
        vk.QueueSubmit(core.queue, 1, &submit, fences[slot]);
        state.SetIterationTime(ProcessSeconds() - start);
    }
    vk.WaitForFences(device, kRing, fences, VK_TRUE, UINT64_MAX);
    for (VkFence fence : fences)
        vk.DestroyFence(device, fence, nullptr);
    vk.FreeCommandBuffers(device, core.pool, kRing, commands);
    vk.DestroyDescriptorPool(device, pool, nullptr);
    vk.DestroyFramebuffer(device, framebuffer, nullptr);
    for (VkImageView view : views)
        vk.DestroyImageView(device, view, nullptr);
}
BENCHMARK(BM_VulkanFrame_Bare)->UseManualTime()->Unit(benchmark::kMicrosecond);
} // namespace
