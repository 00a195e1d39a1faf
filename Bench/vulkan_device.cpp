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

#include "dxbcasm/TestShaders.h"
#include "vulkan/VulkanDeviceObject.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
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
        const uint32_t offset = static_cast<uint32_t>(constants.sliceSize) * (group % constants.sliceCount);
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
} // namespace
